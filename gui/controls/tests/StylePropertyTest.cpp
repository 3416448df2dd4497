/*
 * Tests a property that edits one style of a StyleSheet as text, alone, combined with others and
 * through its editor. Reads fall back to the parent sheet, while writes land in the sheet's own
 * entries, which the tests check with findLocal(). The property doesn't keep its sheet alive, so
 * several tests destroy the sheet first and expect a read-only property. makeMulti() joins
 * properties of the same kind into one that writes to every member.
 */
#include "gui/controls/StyleProperty.h"

#include "core/foundation/base/Exception.h"
#include "core/models/properties/NumberPolicies.h"
#include "gui/graphics/StyleSheet.h"
#include "gui/widgets/TextEdit.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <memory>

namespace korr::gui::wx {
namespace {

using Multi = MultiProperty<StyleProperty>;

// The key must name a known style, since constructing the property throws an Exception otherwise.
// The sheet stays owned by the caller.
RefCountedGuardedPtr<StyleProperty> property(StyleSheet* sheet, const char* key = "padding")
{
    return RefCountedGuardedPtr<StyleProperty>(
        new StyleProperty(String(key), sheet, String("Padding"), String("Room inside.")));
}

TEST(StylePropertyTest, ReadsAlongParentsWritesTheSheetAndResets)
{
    StyleSheet parent;
    parent.setProperty("padding", "4dp");
    StyleSheet sheet(&parent);
    auto p = property(&sheet);
    EXPECT_EQ(p->id(), String("padding"));
    EXPECT_EQ(p->name(), String("Padding"));

    // The sheet has no padding of its own yet, so the parent's 4dp shows through.
    EXPECT_EQ(p->valueText(), String("4dp"));
    EXPECT_TRUE(p->isDefault()); // inherited values count as default
    p->setValueText(String("2px"));
    EXPECT_EQ(sheet.findLocal(p->key())->text, "2px");
    EXPECT_FALSE(p->isDefault());
    EXPECT_EQ(p->value().toString(), String("2px"));

    // Unsetting removes the effect of the local 2px, and the parent's 4dp is read again.
    p->setUnset(true);
    EXPECT_TRUE(p->isDefault());
    EXPECT_EQ(p->valueText(), String("4dp"));

    try {
        // The throw comes from construction itself, so FAIL() is reached only if the unknown key
        // is accepted.
        property(&sheet, "no_style_of_this_name");
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), String("Style not found: no_style_of_this_name"));
    }
}

TEST(StylePropertyTest, AGoneSheetReadsEmptyAndIsReadOnly)
{
    auto sheet = std::make_unique<StyleSheet>();
    sheet->setProperty("padding", "3px");
    auto p = property(sheet.get());
    EXPECT_FALSE(p->isReadOnly());
    sheet.reset();
    EXPECT_TRUE(p->isReadOnly());
    EXPECT_EQ(p->valueText(), String());
    // Empty text from a gone sheet doesn't count as the default, unlike an inherited value.
    EXPECT_FALSE(p->isDefault());
    p->setValueText(String("9px")); // nothing to write to, nothing happens
}

TEST(StylePropertyTest, MultiPropertiesCombineFlatAndWriteAll)
{
    StyleSheet a, b, c;
    a.setProperty("padding", "Dark");
    b.setProperty("padding", "Dark");
    c.setProperty("padding", "Light");
    auto pa = property(&a), pb = property(&b), pc = property(&c);

    // The inner multi-property of b and c becomes a member of the outer set, so flattening must
    // turn {a, {b, c}} into {a, b, c}.
    Property* bc[] = {pb.get(), pc.get()};
    RefCountedGuardedPtr<Property> inner = pb->makeMulti(bc, 2);
    ASSERT_TRUE(inner.get());
    Property* set[] = {pa.get(), inner.get()};
    RefCountedGuardedPtr<Property> outer = pa->makeMulti(set, 2);
    auto* multi = dynamic_cast<Multi*>(outer.get());
    ASSERT_NE(multi, nullptr);
    ASSERT_EQ(multi->members().size(), 3u); // never nested
    EXPECT_EQ(multi->members()[1].get(), pb.get());
    EXPECT_TRUE(multi->isMulti());
    // Dark, Dark and Light differ; writing 5px to all three makes the set uniform below.
    EXPECT_FALSE(multi->isUniform());
    EXPECT_EQ(multi->valueText(), String("Dark"));

    multi->setValueText(String("5px"));
    for (StyleSheet* s : {&a, &b, &c})
        EXPECT_EQ(s->findLocal(pa->key())->text, "5px");
    EXPECT_TRUE(multi->isUniform());

    // One disabled member is enough to disable the whole set.
    pb->setEnabled(false);
    EXPECT_FALSE(multi->isEnabled());
}

TEST(StylePropertyTest, MultiPropertyEdgeCases)
{
    auto first = std::make_unique<StyleSheet>();
    StyleSheet other;
    other.setProperty("padding", "1px");
    auto pf = property(first.get()), po = property(&other);

    // Another kind of property in the set: no multi-property.
    int width = 3;
    auto number = makeProperty(
        SignedIntPolicy(), describeProperty("width", "Width"), [&] { return width; },
        [&](int w) { width = w; });
    Property* mixed[] = {pf.get(), number.get()};
    EXPECT_FALSE(pf->makeMulti(mixed, 2).get());

    // Read-only (the first sheet is gone): nothing is written.
    Property* both[] = {pf.get(), po.get()};
    RefCountedGuardedPtr<Property> multi = pf->makeMulti(both, 2);
    ASSERT_TRUE(multi.get());
    // One member without a sheet makes the whole set read-only, so the write is dropped for the
    // other member too and its 1px stays.
    first.reset();
    EXPECT_TRUE(multi->isReadOnly());
    multi->setValueText(String("7px"));
    EXPECT_EQ(other.findLocal(po->key())->text, "1px");
}

TEST(StylePropertyTest, EditorWritesEachChange)
{
    wxFrame frame(nullptr, wxID_ANY, "style");
    StyleSheet sheet;
    sheet.setProperty("padding", "2px");
    auto p = property(&sheet);
    EditorRequest request;
    request.parent = &frame;
    wxWindow* editor = p->createEditor(request);
    auto* edit = dynamic_cast<TextEdit*>(editor);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(String(edit->GetValue()), String("2px"));
    EXPECT_TRUE(edit->HasFlag(wxBORDER_THEME));
    // ChangeValue() sends no wxEVT_TEXT, so the change is announced by hand through textChanged.
    // The sheet must hold 6em at once, before the editor is destroyed.
    edit->ChangeValue("6em");
    edit->textChanged(String("6em"));
    EXPECT_EQ(sheet.findLocal(p->key())->text, "6em");
    p->destroyEditor(nullptr, editor);
}

} // namespace
} // namespace korr::gui::wx
