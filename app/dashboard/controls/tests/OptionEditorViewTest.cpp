// The option editor on a real session: the editor flags of the dial and
// spin settings, the check box of an on/off option (its label, its writes,
// read-only), the units label, the object property's stored forms and its
// editing of several views at once, the live-data registrations.
#include "app/dashboard/controls/OptionEditorView.h"
#include "app/dashboard/controls/ComTypeCheckBox.h"
#include "app/dashboard/controls/tests/EditViewsFixture.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "gui/widgets/Label.h"

namespace editviewstest {
namespace {

using txcore::ComTypeCheckBox;
using txcore::OptionEditorView;

class OptionEditorViewTest : public EditViewsTest
{
protected:
    OptionEditorView* makeEditor(vellora::MetaObject* object)
    {
        auto* view = new OptionEditorView(frame);
        view->setSession(session.get());
        view->setObject(object);
        return view;
    }
    static String shownText(wxWindow* window)
    {
        return window ? String(window->GetLabel()) : String("(none)");
    }
};

TEST_F(OptionEditorViewTest, DialAndSpinSettingsGiveTheEditorFlags)
{
    OptionEditorView* view = makeEditor(boost);
    const struct
    {
        bool dial;
        bool spin;
        unsigned flags;
    } cases[] = {{true, true, 0}, {false, true, 4}, {true, false, 2}, {false, false, 6}};
    for (const auto& c : cases) {
        view->setShowDial(c.dial);
        view->setShowSpinButtons(c.spin);
        EXPECT_EQ(view->editorFlags(), c.flags) << c.dial << c.spin;
        EXPECT_NE(view->editor(), nullptr);
    }
}

TEST_F(OptionEditorViewTest, AnOnOffOptionWithShowCheckboxIsACheckBoxNamedAfterIt)
{
    OptionEditorView* view = makeEditor(launch);
    EXPECT_EQ(dynamic_cast<ComTypeCheckBox*>(view->editor()), nullptr) << "a drop-down first";
    view->setShowCheckbox(true);
    auto* box = dynamic_cast<ComTypeCheckBox*>(view->editor());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(shownText(box), String("Launch Control"));
    view->setCheckboxLabel(String("Launch"));
    EXPECT_EQ(shownText(view->editor()), String("Launch"));

    // Not on/off: the object's own editor, the setting notwithstanding.
    view->setObject(idleStep);
    EXPECT_EQ(dynamic_cast<ComTypeCheckBox*>(view->editor()), nullptr);

    launch->setFlag(vellora::EcuObject::kReadOnly, true);
    view->setObject(launch);
    EXPECT_EQ(dynamic_cast<ComTypeCheckBox*>(view->editor()), nullptr);
    EXPECT_EQ(shownText(view->editor()), String("{ Read Only }"));
}

// Checked for a set bit; unchecking writes 0 and checking 1 into the bit,
// the byte's other bits kept; a change of the byte elsewhere shows.
TEST_F(OptionEditorViewTest, TheCheckBoxWritesTheSwitchAndFollowsTheMemory)
{
    setSwitchByte(0xF1);
    OptionEditorView* view = makeEditor(launch);
    view->setShowCheckbox(true);
    auto* box = dynamic_cast<ComTypeCheckBox*>(view->editor());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->GetValue());
    box->SetValue(false);
    EXPECT_EQ(switchByte(), 0xF0);
    box->SetValue(true);
    EXPECT_EQ(switchByte(), 0xF1);
    setSwitchByte(0x80);
    korr::testing::pumpEvents();
    EXPECT_FALSE(box->GetValue()) << "the calibration's change shows";
}

TEST_F(OptionEditorViewTest, UnitsShowBesideTheEditorOnlyWhenTheObjectHasThem)
{
    OptionEditorView* view = makeEditor(idleStep);
    ASSERT_NE(view->unitsLabel(), nullptr);
    EXPECT_EQ(shownText(view->unitsLabel()), vdf->unitsText(idleStep->unitsRecord(ecu)));
    view->setShowUnits(false);
    EXPECT_EQ(view->unitsLabel(), nullptr);
    view->setShowUnits(true);
    // Other units show on the view's next refresh.
    idleStep->setUnits(vellora::UnitsRecord("rev/min", ""));
    view->refresh();
    ASSERT_NE(view->unitsLabel(), nullptr);
    EXPECT_EQ(shownText(view->unitsLabel()), vdf->unitsText(idleStep->unitsRecord(ecu)));
    EXPECT_TRUE(shownText(view->unitsLabel()).Contains("rev")) << shownText(view->unitsLabel());
    view->setObject(boost);
    EXPECT_EQ(view->unitsLabel(), nullptr) << "empty units: no label";
}

// Stored as text and id; a layout with the text alone reads the object from
// it; the object read back is the definition's.
TEST_F(OptionEditorViewTest, TheObjectPropertyIsReadFromItsIdOrItsText)
{
    OptionEditorView* view = makeEditor(launch);
    view->setShowCheckbox(true);
    view->setShowDial(false);
    EXPECT_EQ(property(*view, "object")->valueText(), String("options:Launch Control"));
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"view", out);
        view->serialize(out);
    }
    String xml;
    out.writeToString(xml, false);
    ASSERT_TRUE(xml.Contains("model=\"options\"")) << xml;

    const auto read = [&](const String& text) {
        auto* copy = new OptionEditorView(frame);
        copy->setSession(session.get());
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(text);
        // As a layout loads: the page's session on the archive.
        const txcore::ViewSessionArchiveScope loading(in, session.get());
        korr::ArchiveElement root(L"view", in);
        copy->serialize(in);
        return copy;
    };
    OptionEditorView* copy = read(xml);
    EXPECT_EQ(copy->object().get(), launch);
    EXPECT_TRUE(copy->showCheckbox());
    EXPECT_FALSE(copy->showDial());
    EXPECT_NE(dynamic_cast<ComTypeCheckBox*>(copy->editor()), nullptr) << "rebuilt once loaded";

    // Without the id element: the text names the object.
    const int from = xml.Find("<id");
    const int to = xml.Find("</id>") >= 0 ? xml.Find("</id>") + 5 : xml.find("/>", from) + 2;
    ASSERT_GT(from, 0) << xml;
    String withoutId = xml;
    withoutId.erase(std::size_t(from), std::size_t(to - from));
    ASSERT_FALSE(withoutId.Contains("model=")) << withoutId;
    EXPECT_EQ(read(withoutId)->object().get(), launch) << withoutId;
}

// Two views of different objects show no common value; setting the object
// through both changes the one that differs.
TEST_F(OptionEditorViewTest, SeveralViewsObjectsAreEditedTogether)
{
    OptionEditorView* first = makeEditor(launch);
    OptionEditorView* second = makeEditor(idleStep);
    korr::Property* members[] = {property(*first, "object"), property(*second, "object")};
    korr::RefCountedGuardedPtr<korr::Property> both = members[0]->makeMulti(members, 2);
    ASSERT_TRUE(both);
    EXPECT_FALSE(both->isUniform());
    both->setValueText(String("options:Idle Step"));
    EXPECT_EQ(first->object().get(), idleStep);
    EXPECT_EQ(second->object().get(), idleStep);
    EXPECT_TRUE(both->isUniform());
}

TEST_F(OptionEditorViewTest, LiveDataKeepsOneListenerPerRangeAndNeedsAnEcu)
{
    korr::EcuObjectDAQ orphan;
    try {
        orphan.registerObject(launch);
        FAIL() << "no ECU: no registration";
    } catch (const korr::Exception& e) {
        EXPECT_STREQ(e.what(), "EcuObjectDAQ: ECU not set");
    }

    korr::EcuObjectDAQ daq;
    daq.setEcu(ecu);
    daq.registerObject(launch);
    daq.registerObject(rawByte);
    daq.registerObject(launch);
    daq.registerObject(idleStep);
    ASSERT_EQ(daq.registrations().size(), 2u) << "the switch and its byte share a range";
    EXPECT_EQ(daq.registrations()[0].objects.size(), 2u);
    EXPECT_EQ(daq.registrations()[0].listener.requestClass, korr::EcuObjectDAQ::kRequestClass);
    daq.setEcu(ecu);
    EXPECT_EQ(daq.registrations().size(), 2u) << "the same ECU changes nothing";
    daq.setEcu(nullptr);
    EXPECT_TRUE(daq.registrations().empty());

    // The view keeps its object's range read unless the calibration holds
    // it, and drops it for another.
    OptionEditorView* view = makeEditor(liveFlag);
    ASSERT_EQ(view->liveData().registrations().size(), 1u);
    EXPECT_EQ(view->liveData().registrations()[0].objects[0].get(), liveFlag);
    view->setObject(idleStep);
    EXPECT_TRUE(view->liveData().registrations().empty());
}

TEST_F(OptionEditorViewTest, TheViewReportsItsObjectAndParametersAmongTheChannels)
{
    OptionEditorView* view = makeEditor(launch);
    txcore::ViewObjectList shown;
    txcore::ViewObjectList channels;
    view->collectObjects(shown);
    view->collectReferencedObjects(channels);
    EXPECT_EQ(shown, txcore::ViewObjectList{launch});
    EXPECT_TRUE(channels.empty());
    view->setObject(boost);
    view->collectReferencedObjects(channels);
    EXPECT_EQ(channels, txcore::ViewObjectList{boost});
}

} // namespace
} // namespace editviewstest
