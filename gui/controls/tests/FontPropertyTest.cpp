// The font property: its text forms, its refusal of texts and Variants, its
// element in a property model's archive, equality by the whole selection,
// the selector editor and the property of several views.
#include "gui/controls/FontProperty.h"

#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "gui/controls/FontDialog.h"
#include "gui/controls/FontSelector.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

namespace korr::gui::wx {
namespace {

// A view's font behind a property.
struct Owner
{
    // The getter and setter lambdas capture this, so an Owner must stay where it was built and is
    // kept as a local in the tests. The flags go into the property's description.
    explicit Owner(unsigned flags = 0)
    {
        selection.font = wxFont(wxFontInfo(11).FaceName("DejaVu Sans"));
        // The selection uses its own face and 11 point size, which differ from the policy's 9
        // point font, so the two cannot be mistaken for each other in a comparison.
        selection.useDefaultFace = false;
        property = new FontProperty(
            FontPropertyPolicy(wxFont(wxFontInfo(9).FaceName("DejaVu Sans Mono"))),
            describeProperty(String("label_font"), String("Label Font"), String(), flags),
            [this] { return selection; },
            [this](const FontSelection& s) {
                ++sets;
                selection = s;
            });
        property->changedSignal.connect([this](const FontSelection&) { ++changes; });
    }
    FontSelection selection;
    // Setter calls are counted apart from changedSignal emissions, so a test can tell a write that
    // never happened from one that was not announced.
    int sets = 0;
    int changes = 0;
    // Declared last and so released first, while the selection its lambdas refer to still exists.
    RCPtr<FontProperty> property;
};

// Turns a PropertyError into its message so that the wording can be compared. An exception of
// another type passes through and fails the test, and the fixed text at the end stands for a call
// that returned normally.
String messageOfCall(const std::function<void()>& call)
{
    try {
        call();
    } catch (const PropertyError& e) {
        return e.message();
    }
    return String("(nothing thrown)");
}

TEST(FontProperty, ShowsItsDescriptionAndRefusesTextsAndVariants)
{
    Owner owner;
    // The description is made relative to the policy's font, so the expected text has to be built
    // with that same font.
    const String text = owner.selection.describe(owner.property->policy().font);
    EXPECT_EQ(owner.property->valueText(), text);
    EXPECT_EQ(owner.property->value().toString(), text);

    const String fromString("Font: Property not convertable from string");
    const String fromVariant("Font: Property not convertable from variant");
    // The text offered is the property's own current text, which shows that the refusal does not
    // depend on what the text says.
    EXPECT_EQ(messageOfCall([&] { owner.property->setValueText(text); }), fromString);
    EXPECT_EQ(messageOfCall([&] { owner.property->setValue(Variant(text)); }), fromVariant);
    EXPECT_EQ(messageOfCall([&] { owner.property->setValue(Variant(12)); }), fromVariant);
    EXPECT_EQ(owner.sets, 0);

    // Read-only (the owner gone): text is ignored, a Variant still refused.
    owner.property->expire();
    EXPECT_EQ(messageOfCall([&] { owner.property->setValueText(text); }),
              String("(nothing thrown)"));
    EXPECT_EQ(messageOfCall([&] { owner.property->setValue(Variant(text)); }), fromVariant);
    EXPECT_EQ(owner.sets, 0);
}

TEST(FontProperty, TheFlagsAndNumbersMakeSelectionsDiffer)
{
    Owner a;
    Owner b;
    // Two separate owners with equal selections compare equal, which gives the cases below their
    // starting point: each one changes a single thing.
    EXPECT_TRUE(a.property->equals(*b.property));
    struct Case
    {
        const char* what;
        std::function<void(FontSelection&)> change;
    };
    const Case cases[] = {
        {"default face", [](FontSelection& s) { s.useDefaultFace = true; }},
        {"default style", [](FontSelection& s) { s.useDefaultStyle = false; }},
        {"weight", [](FontSelection& s) { s.weight = 700; }},
        {"style", [](FontSelection& s) { s.style = 93; }},
        {"size", [](FontSelection& s) { s.font.SetPointSize(14); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Owner other;
        // The field is changed behind the property's back, without the setter. equals still sees
        // it because the property reads its value through the getter.
        c.change(other.selection);
        EXPECT_FALSE(a.property->equals(*other.property));
    }
    // Another property type is never equal.
    auto text = makeProperty(
        StringPropertyPolicy(), describeProperty(String("t"), String("T")), [] { return String(); },
        [](const String&) {});
    EXPECT_FALSE(a.property->equals(*text));
}

TEST(FontProperty, StoredInItsFontElement)
{
    Owner saved;
    // The saved selection must differ from that of a fresh Owner, or loading it would have nothing
    // to set and the first case could not expect a setter call.
    saved.selection.useDefaultStyle = false;
    saved.selection.weight = 700;
    PropertyModel out;
    out.add(saved.property.get());
    ArchiveXml writer(ArchiveWrite);
    {
        // The inner scope closes the root element before the archive is turned into text.
        ArchiveElement root(L"properties", writer);
        out.serialize(writer);
    }
    String xml;
    writer.writeToString(xml, false);
    const std::size_t element = xml.find(String("<label_font>"));
    ASSERT_NE(element, String::npos) << xml.toUtf8();
    // The search starts at the offset of label_font, so a font element earlier in the text would
    // not count.
    EXPECT_NE(xml.find(String("<font>"), element), String::npos) << xml.toUtf8();

    struct Case
    {
        const char* what;
        String xml;
        // Setter calls expected while loading: one when the stored selection differs from the
        // current one, none when there is no font element or the stored selection is equal.
        int sets;
    };
    const Case cases[] = {
        {"the stored selection", xml, 1},
        {"no font element", String("<properties><label_font/></properties>"), 0},
        {"the selection it holds", String(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Owner loaded;
        String source = c.xml;
        // This case builds its input from the loaded property itself, so reading it back meets an
        // equal selection and the setter stays uncalled.
        if (source.empty()) {
            // What the loaded one holds, written out and read back.
            PropertyModel own;
            own.add(loaded.property.get());
            ArchiveXml w(ArchiveWrite);
            {
                ArchiveElement root(L"properties", w);
                own.serialize(w);
            }
            w.writeToString(source, false);
        }
        // A copy taken before reading, to prove that the cases without a setter call leave the
        // selection as it was.
        const FontSelection before = loaded.selection;
        PropertyModel in;
        in.add(loaded.property.get());
        ArchiveXml reader(ArchiveRead);
        reader.readFromString(source);
        {
            ArchiveElement root(L"properties", reader);
            in.serialize(reader);
        }
        EXPECT_EQ(loaded.sets, c.sets);
        if (c.sets)
            EXPECT_TRUE(loaded.selection == saved.selection);
        else
            EXPECT_TRUE(loaded.selection == before);
    }
}

class FontPropertyEditorTest : public ::testing::Test
{
protected:
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "fonts"); }
    // Runs after the test body, when an Owner declared there is already gone. The tests therefore
    // destroy their selector themselves while its property still exists.
    void TearDown() override { delete frame; }
    wxFrame* frame = nullptr;
};

TEST_F(FontPropertyEditorTest, ChoosingTheFontAlreadySetCallsNoSetter)
{
    Owner owner;
    auto* selector = dynamic_cast<FontSelector*>(owner.property->createEditor(nullptr, frame));
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->selection() == owner.selection);
    EXPECT_EQ(selector->defaultFont(), owner.property->policy().font);

    String title;
    // A negative weight tells the dialog hook below to accept the dialog untouched.
    int weight = -1;
    // Stands in for showing the dialog, so the test needs no user. It may edit the selection first
    // and then answers as if OK had been pressed.
    selector->showDialog = [&](FontDialog& dialog) {
        title = dialog.GetTitle();
        if (weight >= 0) {
            FontSelection chosen = dialog.selection();
            chosen.useDefaultStyle = false;
            chosen.weight = weight;
            dialog.setSelection(chosen);
        }
        return int(wxID_OK);
    };
    selector->openDialog();
    EXPECT_EQ(title, String("Pick Font"));
    // OK on an unchanged selection neither calls the setter nor emits a change.
    EXPECT_EQ(owner.sets, 0);
    EXPECT_EQ(owner.changes, 0);

    weight = 700;
    // The hook captured weight by reference, so this second run picks 700 and causes one setter
    // call and one change.
    selector->openDialog();
    EXPECT_EQ(owner.sets, 1);
    EXPECT_EQ(owner.changes, 1);
    EXPECT_EQ(owner.selection.weight, 700);

    // A change from elsewhere shows in the editor.
    FontSelection other = owner.selection;
    // 300 differs from the 700 just chosen, so an editor that kept its old value would be noticed.
    other.weight = 300;
    owner.property->writeValue(other);
    EXPECT_EQ(selector->selection().weight, 300);
    selector->Destroy();
}

TEST_F(FontPropertyEditorTest, SeveralViewsShareOnePropertyUnlessTheyMayNot)
{
    Owner a;
    Owner b;
    // b must differ from a, so that the combined property starts out not uniform.
    b.selection.weight = 700;
    b.selection.useDefaultStyle = false;
    Property* both[] = {a.property.get(), b.property.get()};
    RefCountedGuardedPtr<Property> multi = a.property->makeMulti(both, 2);
    ASSERT_TRUE(multi);
    EXPECT_FALSE(multi->isUniform());
    EXPECT_THROW(multi->setValue(Variant(String("x"))), PropertyError);

    auto* selector = dynamic_cast<FontSelector*>(multi->createEditor(nullptr, frame));
    ASSERT_NE(selector, nullptr);
    selector->showDialog = [](FontDialog&) { return int(wxID_OK); };
    // Accepting the dialog untouched does write here, unlike with a single view: the two
    // selections differed, so taking the one shown changes at least one of them.
    selector->openDialog();
    EXPECT_TRUE(a.selection == b.selection) << "the one chosen goes to every view";
    EXPECT_TRUE(multi->isUniform());
    selector->Destroy();

    Owner single(PropertyDescription::kNoMultiEdit);
    // The flag on one property is enough to refuse the group. The other one, a, was combined
    // without trouble above.
    Property* locked[] = {single.property.get(), a.property.get()};
    EXPECT_FALSE(single.property->makeMulti(locked, 2));
    auto text = makeProperty(
        StringPropertyPolicy(), describeProperty(String("t"), String("T")), [] { return String(); },
        [](const String&) {});
    // A font and a string property cannot be edited as one, so the result is null.
    Property* mixed[] = {a.property.get(), text.get()};
    EXPECT_FALSE(a.property->makeMulti(mixed, 2));
}

} // namespace
} // namespace korr::gui::wx
