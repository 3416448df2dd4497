// The editor of a modifier channel: the factory chooses it for modifiers,
// its program button names the map and programs the modifier through the
// program's map programmer, and as a text entry it is the knob's field.
#include "app/value_editors/ProgrammingKnobEditor.h"

#include "app/value_editors/ComTypeEditor.h"
#include "core/foundation/ui/ExceptionReporter.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/AbstractKnobEdit.h"
#include "gui/widgets/BitmapButton.h"
#include "gui/widgets/SpinKnobEdit.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/tooltip.h>

using namespace korr;
namespace gw = korr::gui::wx;

namespace programming_knob_editor_test {

// Builds a definition with one map and one parameter that modifies it. The calibration is
// constructed with the definition's address, so the definition is declared before it and outlives
// it.
class ProgrammingKnobEditorTest : public ::testing::Test
{
protected:
    ProgrammingKnobEditorTest()
    {
        vdf.attachCalibration(&cal);
        map = vdf.createMap();
        map->setName("Fuel trim map");
        map->setDataType(11);
        map->setAddress(0x40, 1);
        map->axisObject(0).setCount(2);
        map->axisObject(1).setCount(2);
        trim = parameter("Fuel trim", 0x10, 12);
        // The modifier refers to its map by a number that starts at one, so the map with index 0
        // is stored as 1.
        trim->setModifierMap(std::uint16_t(map->vdfIndex() + 1));
        frame = new wxFrame(nullptr, wxID_ANY, "program", wxPoint(40, 40), wxSize(320, 120));
        frame->Show();
    }
    ~ProgrammingKnobEditorTest() override
    {
        // The editors go with the frame while the parameters they show still exist; queued calls
        // are run before the fixture's members are destroyed.
        delete frame;
        korr::testing::runPendingCalls();
    }
    // Makes a parameter of one byte and puts its value into memory. The definition creates the
    // object, and the tests hold a plain pointer that they do not delete.
    vellora::Parameter* parameter(const char* name, std::uint32_t address, std::uint8_t value)
    {
        vellora::Parameter* p = vdf.createParameter();
        p->setName(name);
        p->setDataType(11);
        p->setAddress(address, 1);
        cal.poke(address, {value});
        return p;
    }
    // No calibration is passed here: the editor finds its values through the one attached to the
    // definition.
    wxWindow* edit(vellora::ComType* object)
    {
        return CreateComTypeEditor(object, frame, {}, nullptr, 0, String(), 0);
    }
    // The event is handled before ProcessWindowEvent returns, so a test can check the outcome on
    // the next line.
    static void click(gw::BitmapButton& button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button.GetId());
        event.SetEventObject(&button);
        button.ProcessWindowEvent(event);
    }

    // The button's look.
    gw::ProgramGraphicsScope graphics;
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x100, &vdf};
    vellora::Map* map = nullptr;
    vellora::Parameter* trim = nullptr;
    wxFrame* frame = nullptr;
};

TEST_F(ProgrammingKnobEditorTest, ModifiersGetTheProgramButtonNamingTheirMap)
{
    vellora::Parameter* plain = parameter("Coolant", 0x11, 3);
    vellora::Parameter* lost = parameter("Lost trim", 0x12, 3);
    // No map has this number, yet the parameter still counts as a modifier. It gets the button,
    // but with the short tooltip that names no map.
    lost->setModifierMap(200);

    auto* editor = dynamic_cast<ProgrammingKnobEditor*>(edit(trim));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetName(), "ProgrammingDialEditor");
    ASSERT_NE(editor->programButton()->GetToolTip(), nullptr);
    EXPECT_EQ(editor->programButton()->GetToolTip()->GetTip(), "Program Fuel trim map Map");
    EXPECT_NE(dynamic_cast<gw::SpinKnobEdit*>(editor->knobEditor()), nullptr);

    auto* noMap = dynamic_cast<ProgrammingKnobEditor*>(edit(lost));
    ASSERT_NE(noMap, nullptr);
    EXPECT_EQ(noMap->programButton()->GetToolTip()->GetTip(), "Program");

    // A parameter without a modifier map gets the bare spin knob, with no program button around
    // it.
    EXPECT_EQ(dynamic_cast<ProgrammingKnobEditor*>(edit(plain)), nullptr);
    EXPECT_NE(dynamic_cast<gw::SpinKnobEdit*>(edit(plain)), nullptr);
}

TEST_F(ProgrammingKnobEditorTest, TheButtonProgramsTheModifierOrReportsWhyNot)
{
    auto* editor = dynamic_cast<ProgrammingKnobEditor*>(edit(trim));
    ASSERT_NE(editor, nullptr);
    std::vector<std::string> reported;
    // Replaces the reporter while the test runs, so messages are collected in the vector. The
    // vector is declared first because the lambda refers to it until the scope ends.
    const ui::ExceptionReporterHook::Scope reporter(
        [&](const String& text) { reported.push_back(text.toUtf8()); });

    // Without the program's programmer there is no ECU.
    click(*editor->programButton());
    EXPECT_EQ(reported, std::vector<std::string>{"Invalid ECU."});

    std::vector<vellora::Parameter*> programmed;
    // From here on the button has a programmer to call. It records the address of the modifier, so
    // the check below proves that the edited parameter itself is handed over, and exactly once.
    const vellora::MapProgrammerHook::Scope programmer([&](vellora::Parameter& modifier) {
        programmed.push_back(&modifier);
        return true;
    });
    click(*editor->programButton());
    EXPECT_EQ(programmed, std::vector<vellora::Parameter*>{trim});
    // The count is still the one message from the first click, so the successful run reported
    // nothing.
    EXPECT_EQ(reported.size(), 1u);
    // The editor stays.
    EXPECT_TRUE(editor->knobEditor()->IsShown());
}

// The editor passes the text entry calls on to the knob's inner field, so code that treats it as a
// text control works on the real text. Each call is made on the editor and checked on the field,
// or the other way round.
TEST_F(ProgrammingKnobEditorTest, AsATextEntryItIsTheKnobsField)
{
    auto* editor = dynamic_cast<ProgrammingKnobEditor*>(edit(trim));
    ASSERT_NE(editor, nullptr);
    gw::TextEdit* field = editor->knobEditor()->field();
    EXPECT_EQ(editor->GetValue(), field->GetValue());
    EXPECT_EQ(editor->GetValue(), "12");
    editor->ChangeValue("345");
    EXPECT_EQ(field->GetValue(), "345");
    // The range runs from 1 up to but not including 2, so it covers the "4" of "345".
    editor->SetSelection(1, 2);
    long from = 0;
    long to = 0;
    field->GetSelection(&from, &to);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 2);
    editor->SetInsertionPoint(3);
    EXPECT_EQ(field->GetInsertionPoint(), 3);
    EXPECT_EQ(editor->GetLastPosition(), 3);
    // Removing position 0 takes the "3" away and leaves "45".
    editor->Remove(0, 1);
    EXPECT_EQ(field->GetValue(), "45");
}

// The button sits right of the knob, at full height of the row.
TEST_F(ProgrammingKnobEditorTest, TheButtonSitsBesideTheStretchedKnob)
{
    auto* editor = dynamic_cast<ProgrammingKnobEditor*>(edit(trim));
    ASSERT_NE(editor, nullptr);
    editor->SetSize(wxSize(240, 28));
    // The layout is run explicitly, so the rectangles are current before they are read.
    editor->Layout();
    const wxRect knob = editor->knobEditor()->GetRect();
    const wxRect button = editor->programButton()->GetRect();
    // GetRight is the last column inside a wxRect, so a button directly beside the knob starts one
    // pixel after it.
    EXPECT_GE(button.GetLeft(), knob.GetRight());
    EXPECT_LE(button.GetRight(), 240);
    EXPECT_GT(knob.GetWidth(), button.GetWidth());
}

TEST_F(ProgrammingKnobEditorTest, LooksInBothThemesAtBothScales)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        // Each shot has its own window, made after theme and scale are set; the fixture's frame
        // was created before them.
        auto* window = new wxFrame(nullptr, wxID_ANY, "program", wxPoint(0, 0), wxSize(200, 60));
        auto* editor = dynamic_cast<ProgrammingKnobEditor*>(
            CreateComTypeEditor(trim, window, {}, nullptr, 0, String(), wxBORDER_THEME));
        ASSERT_NE(editor, nullptr);
        // The size is given for 100 percent and scaled by FromDIP, so 180 by 26 becomes 270 by 39
        // at 150 percent.
        window->SetClientSize(editor->FromDIP(wxSize(180, 26)));
        window->Show();
        editor->SetSize(window->GetClientSize());
        editor->Layout();
        korr::testing::settle();
        wxBitmap bitmap;
        // The editor itself is rendered, not the window around it, so the picture holds just the
        // knob and its button.
        gw::renderWindowToBitmap(editor, bitmap, 8);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(std::string("programming-knob-editor-") + shot.name +
                                          ".png")
                .string(),
            wxBITMAP_TYPE_PNG));
        // The button keeps its place beside the knob at each scale.
        EXPECT_GE(editor->programButton()->GetRect().GetLeft(),
                  editor->knobEditor()->GetRect().GetRight());
        EXPECT_LE(editor->programButton()->GetRect().GetRight(), editor->GetClientSize().x);
        // The window goes while its theme and scale are still in force. The modifier belongs to
        // the definition and stays for the next shot.
        delete window;
        korr::testing::pumpEvents();
    }
}

} // namespace programming_knob_editor_test
