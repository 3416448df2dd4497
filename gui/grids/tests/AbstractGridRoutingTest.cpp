// The grid window's own routing, bound in its constructor: every event type
// reaches its handler, and what derived grids and owners bind later runs
// before it, as handlers in front of a class's table did.
#include "gui/grids/tests/TestGrid.h"
#include "testing/KeyEvents.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace korr::gui::wx {
namespace {

// Records which handler of the grid an event reached. The handlers stop
// there, so nothing is closed or laid out. (Painting is seen in the drawing
// tests.)
class RecordingGrid : public korr::testing::TestGrid
{
public:
    explicit RecordingGrid(wxWindow* parent) : TestGrid(parent)
    {
        // A derived grid's own binding, made after the grid's.
        Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) {
            log.push_back("derived key up");
            event.Skip();
        });
    }

    std::vector<std::string> log;

protected:
    void onSysColourChanged(wxSysColourChangedEvent&) override { log.push_back("colours"); }
    void onClose(wxCloseEvent&) override { log.push_back("close"); }
    void onContextMenu(wxContextMenuEvent&) override { log.push_back("menu"); }
    void onSize(wxSizeEvent&) override { log.push_back("size"); }
    void onScroll(wxScrollWinEvent& event) override
    {
        log.push_back("scroll " + std::to_string(event.GetEventType()));
    }

public:
    void onKeyDown(wxKeyEvent&) override { log.push_back("key down"); }
    void onKeyUp(wxKeyEvent&) override { log.push_back("key up"); }
};

// The window's own handlers, without the scrolling helper pushed in front.
void process(wxWindow& window, wxEvent& event)
{
    static_cast<wxEvtHandler&>(window).ProcessEvent(event);
}

struct Frame
{
    Frame() : frame(new wxFrame(nullptr, wxID_ANY, "grid")), grid(new RecordingGrid(frame))
    {
        grid->log.clear();
    }
    ~Frame() { frame->Destroy(); }
    wxFrame* frame;
    RecordingGrid* grid;
};

} // namespace

TEST(AbstractGridRouting, EveryEventTypeReachesItsHandler)
{
    Frame f;
    struct Case
    {
        std::unique_ptr<wxEvent> event;
        std::string handler;
    };
    std::vector<Case> cases;
    cases.push_back({std::make_unique<wxSysColourChangedEvent>(), "colours"});
    cases.push_back({std::make_unique<wxCloseEvent>(wxEVT_CLOSE_WINDOW), "close"});
    cases.push_back({std::make_unique<wxContextMenuEvent>(wxEVT_CONTEXT_MENU), "menu"});
    cases.push_back({std::make_unique<wxSizeEvent>(wxSize(10, 10)), "size"});
    for (wxEventType type :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
          wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
          wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        cases.push_back(
            {std::make_unique<wxScrollWinEvent>(type), "scroll " + std::to_string(type)});
    cases.push_back(
        {std::make_unique<wxKeyEvent>(korr::testing::keyEvent(wxEVT_KEY_DOWN)), "key down"});

    for (Case& c : cases) {
        SCOPED_TRACE(c.handler);
        f.grid->log.clear();
        process(*f.grid, *c.event);
        EXPECT_EQ(f.grid->log, std::vector<std::string>{c.handler});
    }
}

TEST(AbstractGridRouting, LaterBindingsComeFirstAndMayKeepTheEvent)
{
    Frame f;
    // A derived grid's binding runs before the grid's handler.
    wxKeyEvent up = korr::testing::keyEvent(wxEVT_KEY_UP);
    process(*f.grid, up);
    EXPECT_EQ(f.grid->log, (std::vector<std::string>{"derived key up", "key up"}));

    // An owner's binding on the made grid comes first too; one that does
    // not let the event go on keeps it from the grid.
    bool consume = true;
    f.grid->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& event) {
        f.grid->log.push_back("owner");
        if (!consume)
            event.Skip();
    });
    for (bool keeps : {true, false}) {
        SCOPED_TRACE(keeps);
        consume = keeps;
        f.grid->log.clear();
        wxKeyEvent down = korr::testing::keyEvent(wxEVT_KEY_DOWN);
        process(*f.grid, down);
        const std::vector<std::string> expected =
            keeps ? std::vector<std::string>{"owner"}
                  : std::vector<std::string>{"owner", "key down"};
        EXPECT_EQ(f.grid->log, expected);
    }
}

} // namespace korr::gui::wx
