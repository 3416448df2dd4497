// The grid's viewport: paint and mouse events reach the grid, the wheel
// reaches the scrolled window, and keys pressed in an in-place editor of a
// grid inside a dialog: Escape with pass-through stays away from the dialog,
// Tab takes the normal path, characters are left for the edit.
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/tests/TestGrid.h"
#include "testing/KeyEvents.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

using namespace korr;
using namespace korr::gui::wx;
using korr::testing::CountingRenderer;
using korr::testing::GridFrame;
using korr::testing::TestGrid;

namespace {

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
// editor sits) and a Cancel button. Keys are sent as the GUI library sends
// them on a key press: the key hook to the focused window first, going up.
struct EditorDialog
{
    EditorDialog()
    {
        dialog = new wxDialog(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(360, 240));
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
        dialog->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            dialogHooks.push_back(event.GetKeyCode());
            event.Skip();
        });
        dialog->Show();
        dialog->Layout();
        korr::testing::settle(5);
    }
    ~EditorDialog()
    {
        dialog->Destroy();
        korr::testing::settle(2);
    }

    // True when some window took the key (the native handling would not
    // see it then).
    bool press(int key)
    {
        wxKeyEvent hook = korr::testing::keyEvent(wxEVT_CHAR_HOOK);
        hook.m_keyCode = key;
        hook.m_uniChar = key < WXK_START ? wxChar(key) : wxChar(WXK_NONE);
        hook.SetEventObject(editor);
        const bool taken = editor->GetEventHandler()->ProcessEvent(hook);
        korr::testing::settle(2);
        return taken;
    }

    wxDialog* dialog;
    TestGrid* grid;
    wxButton* button;
    wxTextCtrl* editor;
    std::vector<int> editorHooks;
    std::vector<int> dialogHooks;
};

} // namespace

TEST(GridViewport, EscapeInAnEditorReachesTheGridAndNotTheDialogWhilePassedThrough)
{
    struct Case
    {
        const char* name;
        bool passThrough;
        bool gridTakesEscape;
        bool dialogSeesIt;
    };
    for (const Case& k :
         {Case{"passed through", true, false, false}, Case{"taken by the grid", false, true, false},
          Case{"neither: the dialog closes", false, false, true}}) {
        SCOPED_TRACE(k.name);
        EditorDialog d;
        d.grid->viewport()->setKeyPassThrough(k.passThrough);
        d.grid->consumeEscape = k.gridTakesEscape;
        d.press(WXK_ESCAPE);
        EXPECT_EQ(d.editorHooks, std::vector<int>{WXK_ESCAPE});
        EXPECT_EQ(d.grid->editorKeys, std::vector<int>{WXK_ESCAPE});
        EXPECT_EQ(d.dialogHooks.size(), k.dialogSeesIt ? 1u : 0u);
        EXPECT_EQ(d.dialog->IsShown(), !k.dialogSeesIt);
    }
}

// A passed-through character is left untaken, so that the edit still types
// it; Tab is no pass-through key and goes up to the dialog as usual.
TEST(GridViewport, WhilePassedThroughCharactersStayUntakenAndTabTakesTheNormalPath)
{
    EditorDialog d;
    d.grid->viewport()->setKeyPassThrough(true);
    EXPECT_FALSE(d.press('x'));
    EXPECT_TRUE(d.dialogHooks.empty());
    d.press(WXK_TAB);
    EXPECT_EQ(d.dialogHooks, std::vector<int>{WXK_TAB});
    EXPECT_EQ(d.grid->editorKeys, (std::vector<int>{'x', WXK_TAB}));
    EXPECT_TRUE(d.dialog->IsShown());
    // Off again: a character goes up to the dialog.
    d.grid->viewport()->setKeyPassThrough(false);
    d.press('y');
    EXPECT_EQ(d.dialogHooks, (std::vector<int>{WXK_TAB, 'y'}));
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
    korr::testing::settle(5);

    // A real paint of the viewport draws through the grid's buffer.
    renderer->reset();
    grid->invalidateLayout();
    grid->viewport()->Update();
    korr::testing::settleUntil([&] { return renderer->count() > 0; }, std::chrono::seconds(5));
    EXPECT_GT(renderer->count(), 0);
    EXPECT_EQ(grid->backBufferSize(), grid->viewport()->GetClientSize());

    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = -120;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    wheel.SetEventObject(grid->viewport());
    const int before = grid->viewStart().y;
    grid->viewport()->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_TRUE(korr::testing::settleUntil([&] { return grid->viewStart().y > before; }));
    EXPECT_EQ(grid->mouseTypes.back(), wxEVT_MOUSEWHEEL);

    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetEventObject(grid->viewport());
    grid->viewport()->GetEventHandler()->ProcessEvent(motion);
    EXPECT_EQ(grid->mouseTypes.back(), wxEVT_MOTION);
    frame->Destroy();
    korr::testing::settle(2);
}

namespace {

// A grid whose handlers destroy it, as a slot of one of its signals may,
// then let the event go on.
class SelfDestroyingGrid : public TestGrid
{
public:
    using TestGrid::TestGrid;
    void onMouse(wxMouseEvent& event) override { destroy(event); }
    void onKeyDown(wxKeyEvent& event) override { destroy(event); }
    void onEditorKey(wxKeyEvent& event) override { destroy(event); }
    void destroy(wxEvent& event)
    {
        event.Skip();
        delete this;
    }
};

} // namespace

// The viewport dies with the grid: the events it forwarded end there.
TEST(GridViewport, AnEventWhoseHandlerDestroyedTheGridEndsWithIt)
{
    GridFrame f;
    for (wxEventType type : std::vector<wxEventType>{wxEVT_LEFT_DOWN, wxEVT_MOUSEWHEEL,
                                                     wxEVT_KEY_DOWN, wxEVT_CHAR_HOOK}) {
        SCOPED_TRACE(type);
        auto* grid = new SelfDestroyingGrid(f.frame);
        GuardedPtr<AbstractGrid> alive(grid);
        wxWindow* viewport = grid->viewport();
        if (type == wxEVT_KEY_DOWN || type == wxEVT_CHAR_HOOK) {
            wxKeyEvent event = korr::testing::keyEvent(type);
            event.m_keyCode = 'a';
            event.SetEventObject(viewport);
            EXPECT_TRUE(viewport->GetEventHandler()->ProcessEvent(event));
        } else {
            wxMouseEvent event(type);
            event.SetEventObject(viewport);
            EXPECT_TRUE(viewport->GetEventHandler()->ProcessEvent(event));
        }
        EXPECT_FALSE(alive.isValid());
    }
}
