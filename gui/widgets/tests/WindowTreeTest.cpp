#include "gui/widgets/WindowTree.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/WxBusyCursor.h"

#include "core/foundation/ui/BusyCursor.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/utils.h>

namespace {

// Records which window processed the probe event, in order.
class Recorder : public wxEvtHandler
{
public:
    Recorder(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name))
    {
        Bind(wxEVT_COMMAND_BUTTON_CLICKED, &Recorder::onEvent, this);
    }

private:
    void onEvent(wxCommandEvent& event)
    {
        log_.push_back(name_);
        event.Skip(); // even a skipped event must not reach the parent
    }
    std::vector<std::string>& log_;
    std::string name_;
};

} // namespace

TEST(WindowTree, EveryWindowOnceChildrenFirst)
{
    std::vector<std::string> log;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tree");
    auto* outer = new wxPanel(frame);
    auto* inner = new wxPanel(outer);
    auto* leaf = new wxPanel(inner);
    auto* sibling = new wxPanel(outer);
    std::vector<std::unique_ptr<Recorder>> recorders;
    for (auto [window, name] :
         std::vector<std::pair<wxWindow*, std::string>>{{frame, "frame"},
                                                        {outer, "outer"},
                                                        {inner, "inner"},
                                                        {leaf, "leaf"},
                                                        {sibling, "sibling"}}) {
        recorders.push_back(std::make_unique<Recorder>(log, name));
        window->PushEventHandler(recorders.back().get());
    }

    wxCommandEvent probe(wxEVT_COMMAND_BUTTON_CLICKED);
    korr::sendToWindowTree(frame, probe);
    EXPECT_EQ(log, (std::vector<std::string>{"leaf", "inner", "sibling", "outer", "frame"}));

    for (wxWindow* w : {static_cast<wxWindow*>(frame), static_cast<wxWindow*>(outer),
                        static_cast<wxWindow*>(inner), static_cast<wxWindow*>(leaf),
                        static_cast<wxWindow*>(sibling)})
        w->PopEventHandler();
    frame->Destroy();
}

TEST(ProgressBar, KeepsItsStateAndName)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bar");
    auto* bar = new korr::gui::wx::ProgressBar(frame, wxID_ANY, 100);
    EXPECT_EQ(bar->GetName(), "gauge");
    EXPECT_EQ(bar->GetRange(), 100);
    bar->setState(korr::gui::wx::ProgressBar::Error);
    EXPECT_EQ(bar->state(), korr::gui::wx::ProgressBar::Error);
    bar->setState(korr::gui::wx::ProgressBar::Normal);
    EXPECT_EQ(bar->state(), korr::gui::wx::ProgressBar::Normal);
    korr::GuardedPtr<korr::gui::wx::ProgressBar> watch(bar);
    EXPECT_TRUE(watch.isValid());
    frame->Destroy();
}

TEST(WxBusyCursor, CoreScopesShowTheLibrarysCursorUntilTheOutermostEnds)
{
    const korr::ui::BusyCursorHook::Scope cursor(korr::gui::wx::wxBusyCursorFunctions());
    EXPECT_FALSE(wxIsBusy());
    {
        const korr::ui::BusyCursor outer;
        EXPECT_TRUE(wxIsBusy());
        {
            const korr::ui::BusyCursor inner;
        }
        EXPECT_TRUE(wxIsBusy());
    }
    EXPECT_FALSE(wxIsBusy());
}
