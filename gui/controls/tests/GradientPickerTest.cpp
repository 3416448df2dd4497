// The gradient picker: the text it shows and keeps, its swatch, when it
// emits and adds recent entries, its keys, its completion and the dialog
// through the runner seam with the remembered size; a screenshot. The
// gradient property's editors (shared and private pickers, checking,
// refused circular picks).
#include "gui/controls/GradientPicker.h"
#include "gui/controls/AutoCompleteHandler.h"
#include "gui/controls/ColourPicker.h"
#include "gui/controls/SharedPickerSlot.h"
#include "gui/controls/SmartColourProperty.h"
#include "gui/controls/SmartGradientProperty.h"
#include "gui/graphics/GradientGroups.h"
#include "gui/graphics/PresetGradients.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/KeyEvents.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <optional>
#include <string>

using namespace korr;
using namespace korr::gui::wx;

namespace {

SmartGradient preset(const char* name)
{
    SmartGradient g;
    EXPECT_TRUE(g.parse(String("Predefined/") + String(name)));
    return g;
}

class GradientPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        addPresetGradients();
        RecentGradients::list().clear();
        savedSize = GradientPicker::lastDialogSize();
        GradientPicker::lastDialogSize() = wxSize(-1, -1);
        runner.emplace(
            [this](GradientPicker&, const String& title, SmartGradient& gradient, wxSize& size) {
                titles.push_back(title);
                sizes.push_back(size);
                if (dialogResult == wxID_OK) {
                    gradient = dialogChoice;
                    size = wxSize(333, 222);
                }
                return dialogResult;
            });
        frame = new wxFrame(nullptr, wxID_ANY, "picker", wxPoint(30, 30), wxSize(320, 80));
        picker = new GradientPicker(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(picker, 0, wxEXPAND | wxALL, 4);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        korr::testing::settle(3);
        picker->gradientChanged.connect([this](const SmartGradient& g) { emitted.push_back(g); });
    }
    void TearDown() override
    {
        frame->Destroy();
        korr::testing::settle(3);
        runner.reset();
        GradientPicker::lastDialogSize() = savedSize;
        RecentGradients::list().clear();
    }
    void screenshot(const std::string& name);
    void key(int code, bool alt = false)
    {
        wxKeyEvent event = korr::testing::keyEvent(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.m_altDown = alt;
        event.SetEventObject(picker->edit());
        picker->onKeyDown(event);
    }
    wxColour swatchCentre()
    {
        const wxSize size = picker->swatch()->GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            picker->swatch()->render(dc);
        }
        const wxImage image = bitmap.ConvertToImage();
        return wxColour(image.GetRed(size.x / 2, size.y / 2),
                        image.GetGreen(size.x / 2, size.y / 2),
                        image.GetBlue(size.x / 2, size.y / 2));
    }

    wxFrame* frame = nullptr;
    GradientPicker* picker = nullptr;
    std::vector<SmartGradient> emitted;
    std::vector<String> titles;
    std::vector<wxSize> sizes;
    int dialogResult = wxID_CANCEL;
    SmartGradient dialogChoice;
    std::optional<GradientPicker::DialogRunnerHook::Scope> runner;
    wxSize savedSize;
};

TEST_F(GradientPickerTest, UnsetShowsASolidBlackSwatchAndNoText)
{
    EXPECT_FALSE(picker->gradient().isSet());
    EXPECT_EQ(picker->edit()->text(), String());
    EXPECT_EQ(swatchCentre(), *wxBLACK);
    picker->setGradient(preset("Sunset"));
    EXPECT_EQ(picker->edit()->text(), String("Sunset"));
    EXPECT_NE(swatchCentre(), *wxBLACK);
    picker->setGradient(SmartGradient(preset("Sunset").gradient())); // a literal
    EXPECT_EQ(picker->edit()->text(), translate(String("{Gradient}")));
}

TEST_F(GradientPickerTest, OnlyAChangeEmitsAndAddsARecentEntry)
{
    picker->setGradient(preset("HueShift"));
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].qualifiedName(), String("Predefined/HueShift"));
    ASSERT_EQ(RecentGradients::list().size(), 1u);
    picker->setGradient(preset("HueShift"));
    EXPECT_EQ(emitted.size(), 1u);
    EXPECT_EQ(RecentGradients::list().size(), 1u);
}

TEST_F(GradientPickerTest, TypedTextIsKeptAndChangesNothing)
{
    picker->setGradient(preset("HueShift"));
    emitted.clear();
    picker->edit()->ChangeValue("Sunset");
    picker->edit()->editingFinished(String("Sunset"));
    EXPECT_EQ(picker->edit()->text(), String("Sunset"));
    EXPECT_EQ(picker->gradient().qualifiedName(), String("Predefined/HueShift"));
    EXPECT_TRUE(emitted.empty());
    // Escape puts the gradient's name back.
    key(WXK_ESCAPE);
    EXPECT_EQ(picker->edit()->text(), String("HueShift"));
    EXPECT_TRUE(emitted.empty());
}

TEST_F(GradientPickerTest, KeysThatOpenTheDialog)
{
    struct Case
    {
        int code;
        bool alt;
        bool opens;
    };
    const Case cases[] = {
        {WXK_F2, false, true},  {WXK_F4, false, true},  {WXK_UP, true, true},
        {WXK_DOWN, true, true}, {WXK_UP, false, false}, {WXK_DOWN, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        titles.clear();
        key(c.code, c.alt);
        EXPECT_EQ(titles.size(), c.opens ? 1u : 0u);
    }
}

TEST_F(GradientPickerTest, TabGoesOnToTheParentWithTabNavigation)
{
    for (const bool navigation : {true, false}) {
        SCOPED_TRACE(navigation);
        picker->tabNavigation = navigation;
        wxKeyEvent event = korr::testing::keyEvent(wxEVT_KEY_DOWN);
        event.m_keyCode = WXK_TAB;
        picker->onKeyDown(event);
        EXPECT_TRUE(event.GetSkipped());
        EXPECT_EQ(event.ShouldPropagate(), navigation);
    }
}

TEST_F(GradientPickerTest, DialogTitleAndRememberedSize)
{
    picker->openDialog();
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], translate(String("Pick Gradient")));
    EXPECT_EQ(sizes[0], wxSize(-1, -1));
    EXPECT_EQ(GradientPicker::lastDialogSize(), wxSize(-1, -1)); // Cancel keeps none

    dialogResult = wxID_OK;
    dialogChoice = preset("Sunset");
    picker->dialogTitle = String("Trace Colours");
    picker->openDialog();
    EXPECT_EQ(titles[1], String("Trace Colours"));
    EXPECT_EQ(picker->gradient().qualifiedName(), String("Predefined/Sunset"));
    EXPECT_EQ(emitted.size(), 1u);
    EXPECT_EQ(GradientPicker::lastDialogSize(), wxSize(333, 222));

    // The colour picker's dialog keeps a size of its own.
    const wxSize colourSize = ColourPicker::lastDialogSize();
    ColourPicker::lastDialogSize() = wxSize(111, 99);
    dialogResult = wxID_CANCEL;
    picker->openDialog();
    ColourPicker::lastDialogSize() = colourSize;
    EXPECT_EQ(sizes[2], wxSize(333, 222)); // opened at the remembered size
    EXPECT_EQ(picker->gradient().qualifiedName(), String("Predefined/Sunset"));
}

TEST_F(GradientPickerTest, DefaultFollowsTheLoadedValue)
{
    SmartGradient value = preset("HueShift");
    value.setDefaultSource(preset("Sunset").source());
    picker->setGradientAndDefault(value);
    SmartGradient loaded = picker->gradient();
    EXPECT_EQ(loaded.qualifiedName(), String("Predefined/HueShift"));
    loaded.resetToDefault();
    EXPECT_EQ(loaded.qualifiedName(), String("Predefined/Sunset"));

    // A literal default.
    SmartGradient literal(preset("Iridescent").gradient());
    literal.setSource(preset("HueShift").source());
    picker->setGradientAndDefault(literal);
    SmartGradient back = picker->gradient();
    EXPECT_EQ(back.qualifiedName(), String("Predefined/HueShift"));
    back.resetToDefault();
    EXPECT_EQ(back.source(), nullptr);
    EXPECT_EQ(back.gradient(), preset("Iridescent").gradient());
}

TEST_F(GradientPickerTest, CompletionRowSetsItsGradient)
{
    picker->setGradient(preset("Sunset"));
    // The list draws its rows with the picker's renderer, and goes with it.
    picker->completion()->show(String("a"), picker->GetScreenRect());
    korr::testing::settle(3);
    EXPECT_TRUE(picker->completion()->isShown());
    EXPECT_FALSE(picker->completion()->indexes().empty());
    // Wheel steps move the highlight, half steps add up.
    ASSERT_GE(picker->completion()->indexes().size(), 3u);
    const auto wheel = [this](int rotation) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        picker->onWheel(event);
        return picker->completion()->currentItem();
    };
    const ModelIndex a = wheel(-120);
    EXPECT_EQ(wheel(-60), a);
    EXPECT_NE(wheel(-60), a);
    EXPECT_EQ(wheel(120), a);
    GradientModelAutoComplete& model = picker->completionModel();
    const ModelIndex hue = model.indexOfGradient(preset("HueShift"));
    ASSERT_TRUE(hue.isValid());
    picker->completion()->accepted(hue);
    EXPECT_EQ(picker->gradient().qualifiedName(), String("Predefined/HueShift"));
    // A row outside the model is unset: nothing changes.
    picker->completion()->accepted(model.index(model.rowCount() + 5, 0));
    EXPECT_EQ(picker->gradient().qualifiedName(), String("Predefined/HueShift"));
}

// The picker made in the dark theme, applied as the program applies it.
class DarkGradientPickerTest : public GradientPickerTest
{
protected:
    void SetUp() override
    {
        theme.emplace(1);
        GradientPickerTest::SetUp();
    }
    void TearDown() override
    {
        GradientPickerTest::TearDown();
        theme.reset();
    }
    std::optional<korr::testing::ThemeScope> theme;
};

// For a reviewer; the gradient's name reads in its field.
void GradientPickerTest::screenshot(const std::string& name)
{
    wxInitAllImageHandlers();
    picker->setGradient(preset("HueShift"));
    frame->SetClientSize(wxSize(300, picker->GetBestSize().y + 8));
    frame->Layout();
    korr::testing::settle(3);
    // The picture shows the new layout once the window system took the size.
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        return !layoutPending(frame);
    }));
    wxBitmap shot;
    renderWindowToBitmap(picker, shot, 24);
    const wxImage image = shot.ConvertToImage();
    ASSERT_TRUE(image.IsOk());
    image.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
    TextEdit* field = picker->edit();
    const wxPoint origin = field->GetScreenPosition() - picker->GetScreenPosition();
    EXPECT_TRUE(
        korr::testing::readsOnItsGround(image, wxRect(origin, field->GetSize()).Deflate(3)));
}

TEST_F(GradientPickerTest, Screenshot)
{
    screenshot("gradient-picker-light.png");
}

TEST_F(DarkGradientPickerTest, Screenshot)
{
    screenshot("gradient-picker-dark.png");
}

// --- The gradient property's editor ----------------------------------------

class GradientPropertyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        addPresetGradients();
        frame = new wxFrame(nullptr, wxID_ANY, "properties");
        frame->Show();
    }
    void TearDown() override
    {
        frame->Destroy();
        korr::testing::settle(3);
        RecentGradients::list().clear();
    }
    static RCPtr<SmartGradientProperty> make(SmartGradient& gradient, const char* key = "g")
    {
        return RCPtr<SmartGradientProperty>(
            new SmartGradientProperty(String(key), String("Gradient"), gradient));
    }
    static GradientPicker* editor(SmartGradientProperty& property, wxWindow* parent)
    {
        return dynamic_cast<GradientPicker*>(property.createEditor(nullptr, parent));
    }

    wxFrame* frame = nullptr;
};

TEST_F(GradientPropertyTest, ASecondEditorGetsAPrivatePickerDestroyedOnClose)
{
    SmartGradient a = preset("Sunset");
    SmartGradient b = preset("HueShift");
    auto first = make(a, "a");
    auto second = make(b, "b");

    GradientPicker* shared = editor(*first, frame);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared, SmartGradientProperty::sharedPicker().picker());
    EXPECT_NE(&SmartGradientProperty::sharedPicker(), &SmartColourProperty::sharedPicker());
    EXPECT_TRUE(shared->IsShown());
    EXPECT_TRUE(shared->gradient() == a);

    GradientPicker* own = editor(*second, frame);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_TRUE(own->gradient() == b);
    wxWeakRef<wxWindow> ownRef(own);
    second->destroyEditor(nullptr, own);
    korr::testing::settle(3);
    EXPECT_FALSE(ownRef);

    first->destroyEditor(nullptr, shared);
    EXPECT_EQ(SmartGradientProperty::sharedPicker().picker(), shared);
    EXPECT_FALSE(shared->IsShown());
    EXPECT_FALSE(SmartGradientProperty::sharedPicker().inUse());
    // Released: picks no longer reach the first property.
    shared->setGradient(preset("Iridescent"));
    EXPECT_EQ(a.qualifiedName(), String("Predefined/Sunset"));

    // The next edit takes the shared picker again, for the new property only.
    GradientPicker* again = editor(*second, frame);
    EXPECT_EQ(again, shared);
    EXPECT_TRUE(again->gradient() == b);
    again->setGradient(preset("Sunset"));
    EXPECT_EQ(b.qualifiedName(), String("Predefined/Sunset"));
    EXPECT_EQ(a.qualifiedName(), String("Predefined/Sunset"));
    again->setGradient(preset("Iridescent"));
    EXPECT_EQ(b.qualifiedName(), String("Predefined/Iridescent"));
    EXPECT_EQ(a.qualifiedName(), String("Predefined/Sunset"));
    second->destroyEditor(nullptr, again);
}

TEST_F(GradientPropertyTest, ASharedPickerGoneWithItsParentIsMadeAgain)
{
    SmartGradient a = preset("Sunset");
    auto property = make(a);
    auto* host = new wxPanel(frame);
    wxWeakRef<wxWindow> first(editor(*property, host));
    ASSERT_TRUE(first);
    host->Destroy(); // the grid went without closing its editor
    korr::testing::settle(3);
    ASSERT_FALSE(first);
    EXPECT_EQ(SmartGradientProperty::sharedPicker().picker(), nullptr);

    GradientPicker* next = editor(*property, frame);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next, SmartGradientProperty::sharedPicker().picker());
    next->setGradient(preset("HueShift"));
    EXPECT_EQ(a.qualifiedName(), String("Predefined/HueShift"));
    property->destroyEditor(nullptr, next);
}

TEST_F(GradientPropertyTest, PickingTheDefaultChecksAndAnotherGradientUnchecks)
{
    SmartGradient parentGradient = preset("Sunset");
    SmartGradient own = preset("HueShift");
    auto parent = make(parentGradient, "parent");
    auto property = make(own, "own");
    property->inheritFrom(parent.get());
    EXPECT_EQ(own.qualifiedName(), String("Predefined/Sunset"));
    int reports = 0;
    property->changed.connect([&reports] { ++reports; });

    GradientPicker* picker = editor(*property, frame);
    ASSERT_NE(picker, nullptr);
    struct Step
    {
        const char* pick;
        bool checked;
        int reports;
    };
    const Step steps[] = {
        {"HueShift", false, 1},   // unchecked: the change is reported
        {"Sunset", true, 2},      // the default checks
        {"Iridescent", false, 3}, // another one unchecks
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pick);
        picker->setGradient(preset(step.pick));
        EXPECT_EQ(own.qualifiedName(), String("Predefined/") + String(step.pick));
        EXPECT_EQ(property->isChecked(), step.checked);
        EXPECT_EQ(reports, step.reports);
    }
    property->destroyEditor(nullptr, picker);
}

TEST_F(GradientPropertyTest, WithoutAParentEveryPickIsReported)
{
    SmartGradient own = preset("Sunset"); // its own default
    auto property = make(own);
    int reports = 0;
    property->changed.connect([&reports] { ++reports; });
    GradientPicker* picker = editor(*property, frame);
    ASSERT_NE(picker, nullptr);
    int expected = 0;
    for (const char* pick : {"HueShift", "Sunset", "Iridescent", "Sunset"}) {
        SCOPED_TRACE(pick);
        picker->setGradient(preset(pick));
        EXPECT_EQ(reports, ++expected);
        EXPECT_FALSE(property->isChecked());
        EXPECT_EQ(own.qualifiedName(), String("Predefined/") + String(pick));
    }
    property->destroyEditor(nullptr, picker);
}

TEST_F(GradientPropertyTest, APrivatePickerClosedByItsOwnPickGoesAfterwardsAndOnce)
{
    for (bool parentGoesFirst : {false, true}) {
        SCOPED_TRACE(parentGoesFirst ? "its window goes first" : "its window stays");
        SmartGradient a = preset("Sunset");
        SmartGradient b = preset("HueShift");
        auto first = make(a, "a");
        auto second = make(b, "b");
        auto* cell = new wxPanel(frame);
        GradientPicker* shared = editor(*first, cell);
        GradientPicker* own = editor(*second, cell);
        ASSERT_NE(own, shared);
        wxWeakRef<wxWindow> ownRef(own);

        // The host ends the edit on the change; the picker's later slots
        // still run with its gradient.
        second->changed.connect([&second, own] { second->destroyEditor(nullptr, own); });
        String seen;
        own->gradientChanged.connect([&seen](const SmartGradient& g) { seen = g.name(); });
        own->setGradient(preset("Iridescent"));
        EXPECT_EQ(seen, String("Iridescent"));
        ASSERT_TRUE(ownRef);
        EXPECT_FALSE(own->IsShown());
        EXPECT_EQ(b.qualifiedName(), String("Predefined/Iridescent"));

        first->destroyEditor(nullptr, shared);
        if (parentGoesFirst)
            cell->Destroy();
        korr::testing::settle(3);
        EXPECT_FALSE(ownRef);
        if (!parentGoesFirst)
            cell->Destroy();
    }
}

TEST_F(GradientPropertyTest, ACircularPickPutsThePickerBack)
{
    SmartGradient own = preset("Sunset");
    auto property = make(own);
    GradientPicker* picker = editor(*property, frame);
    ASSERT_NE(picker, nullptr);
    int reports = 0;
    property->changed.connect([&reports] { ++reports; });

    picker->setGradient(SmartGradient(&own)); // would make the gradient follow itself
    EXPECT_EQ(own.qualifiedName(), String("Predefined/Sunset"));
    EXPECT_TRUE(picker->gradient() == own);
    EXPECT_EQ(picker->edit()->text(), String("Sunset"));
    EXPECT_EQ(reports, 0);
    property->destroyEditor(nullptr, picker);
}

TEST_F(GradientPropertyTest, APickerThatOutlivesItsPropertyStillSetsTheGradient)
{
    SmartGradient a = preset("Sunset");
    SmartGradient b = preset("HueShift");
    auto first = make(a, "a");
    auto second = make(b, "b");
    GradientPicker* shared = editor(*first, frame);
    GradientPicker* own = editor(*second, frame);
    ASSERT_NE(own, shared);
    second.reset(); // the property goes while its private picker is open
    own->setGradient(preset("Iridescent"));
    EXPECT_EQ(b.qualifiedName(), String("Predefined/Iridescent"));
    own->Destroy();
    first->destroyEditor(nullptr, shared);
}

} // namespace
