// The grid's viewport: paint and mouse events reach the grid, the wheel
// reaches the scrolled window, and keys pressed in an in-place editor of a
// grid inside a dialog: Escape with pass-through stays away from the dialog,
// Tab takes the normal path, typed characters still type.
#include "gui/grids/tests/TestGrid.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using namespace korr;
using namespace korr::gui::wx;
using korr::testing::CountingRenderer;
using korr::testing::GridFrame;
using korr::testing::TestGrid;

namespace {

// Away from where other tests put their windows: without a window manager
// the display gives the keys to the window under the pointer.
const wxPoint kTypingPlace(700, 500);

void pump(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxMilliSleep(5);
    }
}

bool pumpUntil(const std::function<bool()>& condition)
{
    return korr::testing::pumpUntil(
        [&] {
            wxTheApp->Yield(true);
            wxTheApp->ProcessPendingEvents();
            return condition();
        },
        std::chrono::seconds(5));
}

class MouseGrid : public TestGrid
{
public:
    using TestGrid::TestGrid;
    void onMouse(wxMouseEvent& event) override
    {
        mouseTypes.push_back(event.GetEventType());
        TestGrid::onMouse(event);
    }
    std::vector<wxEventType> mouseTypes;
};

// A dialog with a grid, a text field in the grid's viewport (as an in-place
// editor sits) and a button after the grid.
struct EditorDialog
{
    EditorDialog()
    {
        dialog = new wxDialog(nullptr, wxID_ANY, "grid", kTypingPlace, wxSize(360, 240));
        grid = new TestGrid(dialog);
        button = new wxButton(dialog, wxID_CANCEL, "Cancel");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(grid, 1, wxEXPAND);
        sizer->Add(button);
        dialog->SetSizer(sizer);
        grid->setColumnCount(3);
        grid->setRowCount(5);
        editor = new wxTextCtrl(grid->viewport(), wxID_ANY, "", wxPoint(0, 0), wxSize(120, 24));
        editor->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            editorHooks.push_back(event.GetKeyCode());
            event.Skip();
        });
        editor->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) {
            if (event.GetKeyCode() == WXK_SHIFT)
                ++marks;
            event.Skip();
        });
        dialog->Show();
        dialog->Layout();
        pump();
        editor->SetFocus();
        const wxRect rect = editor->GetScreenRect();
        wxUIActionSimulator().MouseMove(rect.GetPosition() + wxPoint(10, 10));
        pump();
    }
    ~EditorDialog()
    {
        dialog->Destroy();
        pump(2);
    }

    // Sends a key through the display, then Shift as a mark, and waits for
    // the mark (or for the editor losing the focus) to be handled.
    void press(int key)
    {
        const int before = marks;
        wxUIActionSimulator simulator;
        simulator.Char(key);
        simulator.KeyDown(WXK_SHIFT);
        simulator.KeyUp(WXK_SHIFT);
        pumpUntil([&] { return marks > before || wxWindow::FindFocus() != editor; });
        pump(3);
    }

    wxDialog* dialog;
    TestGrid* grid;
    wxButton* button;
    wxTextCtrl* editor;
    std::vector<int> editorHooks;
    int marks = 0;
};

} // namespace

TEST(GridViewport, EscapeInAnEditorReachesTheGridAndNotTheDialogWhilePassedThrough)
{
    struct Case
    {
        const char* name;
        bool passThrough;
        bool gridTakesEscape;
        bool dialogStaysOpen;
    };
    for (const Case& k : {Case{"passed through", true, false, true},
                          Case{"taken by the grid", false, true, true},
                          Case{"neither: the dialog closes", false, false, false}}) {
        SCOPED_TRACE(k.name);
        EditorDialog d;
        ASSERT_EQ(wxWindow::FindFocus(), d.editor);
        d.grid->viewport()->setKeyPassThrough(k.passThrough);
        d.grid->consumeEscape = k.gridTakesEscape;
        d.press(WXK_ESCAPE);
        EXPECT_EQ(std::count(d.editorHooks.begin(), d.editorHooks.end(), WXK_ESCAPE), 1);
        EXPECT_EQ(std::count(d.grid->editorKeys.begin(), d.grid->editorKeys.end(), WXK_ESCAPE),
                  1);
        EXPECT_EQ(d.dialog->IsShown(), k.dialogStaysOpen);
    }
}

TEST(GridViewport, WhilePassedThroughTabMovesTheFocusAndCharactersStillType)
{
    EditorDialog d;
    d.press('y');
    EXPECT_EQ(d.editor->GetValue(), "y");
    d.grid->viewport()->setKeyPassThrough(true);
    d.press('x');
    EXPECT_EQ(d.editor->GetValue(), "yx");
    EXPECT_TRUE(d.grid->viewport()->isPassThroughKey([] {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        return key;
    }()));
    d.press(WXK_TAB);
    EXPECT_NE(wxWindow::FindFocus(), d.editor);
    EXPECT_TRUE(d.dialog->IsShown());
}

TEST(GridViewport, PaintAndMouseEventsReachTheGridAndTheWheelScrolls)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "grid");
    frame->SetClientSize(300, 200);
    auto* grid = new MouseGrid(frame);
    auto* renderer = new CountingRenderer;
    grid->setCellRenderer(renderer);
    grid->setColumnCount(2);
    grid->setRowCount(200);
    frame->Show();
    grid->SetSize(frame->GetClientSize());
    pump();

    // A real paint of the viewport draws through the grid's buffer.
    renderer->reset();
    grid->invalidateLayout();
    grid->viewport()->Update();
    pumpUntil([&] { return renderer->count() > 0; });
    EXPECT_GT(renderer->count(), 0);
    EXPECT_EQ(grid->backBufferSize(), grid->viewport()->GetClientSize());

    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = -120;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    wheel.SetEventObject(grid->viewport());
    const int before = grid->viewStart().y;
    grid->viewport()->GetEventHandler()->ProcessEvent(wheel);
    pump(2);
    EXPECT_GT(grid->viewStart().y, before);
    EXPECT_EQ(grid->mouseTypes.back(), wxEVT_MOUSEWHEEL);

    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetEventObject(grid->viewport());
    grid->viewport()->GetEventHandler()->ProcessEvent(motion);
    EXPECT_EQ(grid->mouseTypes.back(), wxEVT_MOTION);
    frame->Destroy();
    pump(2);
}
