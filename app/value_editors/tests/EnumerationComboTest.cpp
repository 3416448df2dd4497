// The enumeration combos over a small ECU definition held in memory:
// listing, showing the calibration's value, writing a choice back and
// following calibration changes without writing back.
#include "app/value_editors/EnumerationCombo.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "gui/controls/ListViewComboPopup.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

using namespace korr;
using namespace korr::gui::wx;

namespace enumeration_combo_test {

struct FrameFixture
{
    FrameFixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "enumeration", wxPoint(40, 40), wxSize(320, 200));
        panel = new wxPanel(frame);
        frame->Show();
    }
    ~FrameFixture() { delete frame; }
    wxFrame* frame;
    wxPanel* panel;
};

// A definition with one enumeration "Mode" (off 0, on 1, auto 2), an option
// at 0x10 that uses it and a plain option at 0x20 without one; the
// calibration is attached to the definition.
struct DefinitionFixture
{
    DefinitionFixture()
    {
        panel = frame.panel;
        vdf.attachCalibration(&cal);
        vellora::Enumeration* mode = vdf.createEnumeration();
        mode->setName("Mode");
        mode->addEntry("off", vellora::Var::ofInt32(0));
        mode->addEntry("on", vellora::Var::ofInt32(1));
        mode->addEntry("auto", vellora::Var::ofInt32(2));
        option = makeOption("Fan mode", 0x10);
        option->setEnumerationIndex(0);
        plain = makeOption("Fan speed", 0x20);
        cal.poke(0x10, {2});
    }
    vellora::Option* makeOption(const char* name, std::uint32_t address)
    {
        vellora::Option* o = vdf.createOption();
        o->setName(name);
        o->setDataType(11);
        o->setAddress(address, 1);
        return o;
    }
    std::vector<std::string> texts(const ComboBox& combo) const
    {
        std::vector<std::string> out;
        for (int n = 0; n < combo.count(); ++n)
            out.push_back(combo.itemText(n).utf8_string());
        return out;
    }

    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x100, &vdf};
    vellora::Option* option = nullptr;
    vellora::Option* plain = nullptr;
    // Destroyed first, with the combos on it.
    FrameFixture frame;
    wxPanel* panel = nullptr;
};

TEST(EnumerationComboTest, ListsTheEnumerationAndShowsTheValue)
{
    DefinitionFixture f;
    const std::uint32_t before = f.cal.changeCount();
    auto* combo = new EnumerationCombo(f.panel, {f.option, nullptr});
    EXPECT_EQ(f.texts(*combo), (std::vector<std::string>{"off", "on", "auto"}));
    EXPECT_EQ(combo->text(), String("auto"));
    EXPECT_EQ(combo->calibration(), &f.cal);
    EXPECT_EQ(f.cal.changeCount(), before); // showing the value wrote nothing

    auto* native = new EnumerationComboNative(f.panel, {f.option, &f.cal});
    EXPECT_EQ(native->count(), 3);
    EXPECT_EQ(native->text(), String("auto"));
    EXPECT_EQ(f.cal.changeCount(), before);
}

TEST(EnumerationComboTest, WithoutAnEnumerationOrObjectItStaysEmpty)
{
    DefinitionFixture f;
    auto* plain = new EnumerationCombo(f.panel, {f.plain, nullptr});
    EXPECT_EQ(plain->count(), 0);
    EXPECT_EQ(plain->text(), String());
    auto* none = new EnumerationComboNative(f.panel, {nullptr, &f.cal});
    EXPECT_EQ(none->count(), 0);

    // Rebinding a filled combo to an object without one empties it.
    auto* combo = new EnumerationCombo(f.panel, {f.option, nullptr});
    ASSERT_EQ(combo->count(), 3);
    combo->bind({f.plain, nullptr});
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(combo->text(), String());
    EXPECT_EQ(f.cal.byteAt(0x10), 2); // clearing wrote nothing back
}

TEST(EnumerationComboTest, AChoiceWritesTheValueBack)
{
    DefinitionFixture f;
    auto* combo = new EnumerationCombo(f.panel, {f.option, nullptr});
    combo->setSelection(1);
    EXPECT_EQ(f.cal.byteAt(0x10), 1);
    combo->selectNextWrapping(); // double-click cycling
    EXPECT_EQ(f.cal.byteAt(0x10), 2);

    auto* native = new EnumerationComboNative(f.panel, {f.option, nullptr});
    native->setSelection(0);
    EXPECT_EQ(f.cal.byteAt(0x10), 0);
}

// Two entries of one value: choosing the other one of the value shown
// changes nothing, so nothing is written (no undo step, no ECU write).
TEST(EnumerationComboTest, ChoosingTheValueShownWritesNothing)
{
    DefinitionFixture f;
    vellora::Enumeration* mode = f.vdf.enumerationAt(0);
    mode->addEntry("automatic", vellora::Var::ofInt32(2));
    for (const bool native : {false, true}) {
        SCOPED_TRACE(native);
        const std::uint32_t before = f.cal.changeCount();
        if (native) {
            auto* combo = new EnumerationComboNative(f.panel, {f.option, nullptr});
            combo->setSelection(3);
        } else {
            auto* combo = new EnumerationCombo(f.panel, {f.option, nullptr});
            combo->setSelection(3);
            EXPECT_EQ(combo->text(), String("automatic"));
        }
        EXPECT_EQ(f.cal.changeCount(), before);
        EXPECT_EQ(f.cal.byteAt(0x10), 2);
    }
}

TEST(EnumerationComboTest, CalibrationChangesShowWithoutWritingBack)
{
    DefinitionFixture f;
    auto* combo = new EnumerationCombo(f.panel, {f.option, nullptr});
    auto* native = new EnumerationComboNative(f.panel, {f.option, nullptr});
    std::vector<std::string> shown;
    combo->textChanged.connect([&](const String& t) { shown.push_back(t.utf8_string()); });

    struct Case
    {
        std::uint8_t value;
        std::vector<vellora::ChangeDetail> changes;
        const char* expected;
    };
    const Case cases[] = {
        {1, {{0x10, 1}}, "on"},   // the object's byte
        {0, {{0x20, 4}}, "on"},   // another object's bytes: not followed
        {0, {{0x0c, 8}}, "off"},  // a range that covers it
        {2, {}, "auto"},          // no details: everything changed
        {2, {{0x10, 1}}, "auto"}, // the same text: nothing shown again
    };
    for (const Case& c : cases) {
        f.cal.poke(0x10, {c.value});
        const std::uint32_t before = f.cal.changeCount();
        f.cal.calChanged.emit(c.changes);
        EXPECT_EQ(combo->text(), String(c.expected)) << int(c.value);
        EXPECT_EQ(native->text(), String(c.expected)) << int(c.value);
        EXPECT_EQ(f.cal.changeCount(), before) << "written back at " << int(c.value);
        EXPECT_EQ(f.cal.byteAt(0x10), c.value);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"on", "off", "auto"}));
}

// A map cell follows its map and what the map depends on (here its x
// axis's channel), nothing else.
TEST(EnumerationComboTest, AMapCellFollowsTheMapsDependencies)
{
    DefinitionFixture f;
    vellora::Parameter* speed = f.vdf.createParameter();
    speed->setName("Speed");
    speed->setDataType(11);
    speed->setAddress(0x30, 1);
    vellora::Map* map = f.vdf.createMap();
    map->setName("Fan map");
    map->setDataType(11);
    map->setAddress(0x40, 1);
    map->setEnumeration(0);
    map->axisObject(0).setCount(2);
    map->axisObject(0).setStartAndStep(0, 100);
    map->axisObject(0).setChannelIndex(speed->vdfIndex());
    map->axisObject(1).setCount(1);
    f.cal.poke(0x40, {0, 1});
    vellora::SiteIndex second;
    second.count = 2;
    second.index = {1, 0, 0};
    auto* combo = new EnumerationCombo(f.panel, {map, nullptr, second});
    ASSERT_EQ(combo->text(), String("on"));

    f.cal.poke(0x41, {2});
    f.cal.calChanged.emit({{0x50, 1}});
    EXPECT_EQ(combo->text(), String("on")) << "a change elsewhere leaves the cell";
    f.cal.calChanged.emit({{0x30, 1}});
    EXPECT_EQ(combo->text(), String("auto")) << "an axis change shows the cell again";
}

TEST(EnumerationComboTest, ForgetsACalibrationOrObjectThatDies)
{
    FrameFixture frame;
    EnumerationCombo* combo = nullptr;
    {
        DefinitionFixture f;
        combo = new EnumerationCombo(frame.panel, {f.option, nullptr});
        // What a calibration announces first thing in its destructor.
        f.cal.destroyed.emit(&f.cal);
    }
    EXPECT_EQ(combo->object(), nullptr);
    EXPECT_EQ(combo->calibration(), nullptr);
    combo->setSelection(0); // nothing to write into
    EXPECT_EQ(combo->selection(), 0);
}

// Both enumeration combos with their lists open: the toolkit's list, and the
// native control's own pop-up (a window of the platform, caught by the area
// under and around the combo).
TEST(EnumerationComboScreenshot, BothBasesWithTheListOpen)
{
    wxInitAllImageHandlers();
    // The picture of an area once it has stopped changing (two reads in a
    // row agree) and is no longer `before`.
    const auto same = [](const wxImage& a, const wxImage& b) {
        return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
               std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
    };
    const auto steadyShot = [&](const wxRect& area, const wxImage& before = wxImage()) {
        wxImage last;
        wxImage image;
        korr::testing::settleUntil(
            [&] {
                last = image;
                image = captureScreen(area);
                return same(last, image) && !same(before, image);
            },
            korr::testing::kEventWait, korr::testing::Round::Yield);
        return image;
    };
    for (const int mode : {0, 1}) {
        const std::string look = mode ? "dark" : "light";
        SCOPED_TRACE(look);
        // The theme as the program applies it; the combos are made in it.
        korr::testing::ThemeScope theme(mode);
        DefinitionFixture f;
        f.frame.frame->SetSize(360, 300);
        auto* combo = new EnumerationCombo(f.panel, EnumerationBinding{f.option, nullptr});
        combo->SetSize(10, 10, 200, -1);
        combo->ShowPopup();
        ASSERT_TRUE(korr::testing::settleUntil([&] { return combo->IsPopupShown(); }));
        const wxRect listShown =
            combo->GetScreenRect().Union(combo->popup()->GetScreenRect().Inflate(2));
        wxImage image = steadyShot(listShown);
        ASSERT_TRUE(image.IsOk());
        image.SaveFile(korr::testing::screenshotPath("enumeration-combo-" + look + ".png").string(),
                       wxBITMAP_TYPE_PNG);
        // The chosen value and the list's entries read on their grounds.
        const wxRect list(combo->popup()->GetScreenPosition() - listShown.GetPosition(),
                          combo->popup()->GetSize());
        EXPECT_TRUE(korr::testing::readsOnItsGround(image, list));
        EXPECT_TRUE(korr::testing::readsOnItsGround(
            image, wxRect(combo->GetScreenPosition() - listShown.GetPosition(), combo->GetSize())));
        combo->HidePopup();

        auto* native = new EnumerationComboNative(f.panel, EnumerationBinding{f.option, nullptr});
        native->SetSize(10, 60, 200, -1);
        korr::testing::settle(5, korr::testing::Round::Yield);
        wxRect nativeShown = native->GetScreenRect();
        nativeShown.Inflate(20, 0);
        nativeShown.y -= 8;
        nativeShown.height += 150;
        const wxImage closed = steadyShot(nativeShown);
        native->Popup();
        image = steadyShot(nativeShown, closed);
        ASSERT_TRUE(image.IsOk());
        image.SaveFile(
            korr::testing::screenshotPath("enumeration-combo-native-" + look + ".png").string(),
            wxBITMAP_TYPE_PNG);
        EXPECT_TRUE(korr::testing::readsOnItsGround(image, wxRect(image.GetSize())));
        native->Dismiss();
        korr::testing::settle(5, korr::testing::Round::Yield);
    }
}

} // namespace enumeration_combo_test
