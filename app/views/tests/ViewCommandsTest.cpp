#include "app/views/ViewCommands.h"

#include "app/views/testsupport/ViewTestSupport.h"
#include "core/runtime/help/HelpId.h"
#include "gui/widgets/Action.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <wx/bitmap.h>
#include <wx/frame.h>

using namespace txcore;
using namespace txcore::testing;
using korr::gui::wx::Action;
using korr::gui::wx::ActionEventArgs;

namespace {

// The view the fake focus is in.
AppView* focusedView = nullptr;
AppView* fakeFocus()
{
    return focusedView;
}

// A view whose handlers record their calls; its sort handler marks the
// arguments handled yet answers false.
class CommandView : public TestView
{
public:
    using TestView::TestView;

    bool onSortAscending(bool, ActionEventArgs& args) override
    {
        ++sortCount;
        args.handled = true;
        return false;
    }
    bool onColourMode(ColourMode mode, bool checked, ActionEventArgs&) override
    {
        modes.push_back(static_cast<int>(mode));
        lastChecked = checked;
        return true;
    }

    int sortCount = 0;
    std::vector<int> modes;
    bool lastChecked = false;
};

struct ViewCommands : ::testing::Test
{
    ViewCommands() : frame(new wxFrame(nullptr, wxID_ANY, "commands")), view(new CommandView(frame))
    {
        focusedView = view;
    }
    ~ViewCommands() override
    {
        focusedView = nullptr;
        frame->Destroy();
    }

    // Emits the command's activation signal with the handled flag preset.
    static bool fire(Action& command, bool presetHandled = true, bool checked = false)
    {
        ActionEventArgs args;
        args.handled = presetHandled;
        args.action = &command;
        command.triggered.emit(checked, args);
        return args.handled;
    }

    wxFrame* frame;
    CommandView* view;
    // The bindings find the view the fake focus is in.
    const CurrentViewFinder finder = &fakeFocus;
};

TEST_F(ViewCommands, TheHandlerOfTheCurrentViewDecidesTheHandledFlag)
{
    Action interpolate, sort, rename;
    bindViewCommand(interpolate, "actions/context/interpolate", korr::gui::wx::Icon(),
                    &AppView::onInterpolate, finder);
    bindViewCommand(sort, "actions/context/sortAscending", korr::gui::wx::Icon(),
                    &AppView::onSortAscending, finder);
    bindViewCommand(rename, "actions/context/zoomToAll",
                    korr::gui::wx::Icon::fromBitmap(wxBitmap(16, 16, 32)), &AppView::onZoomToAll,
                    finder);
    EXPECT_FALSE(rename.icon().isEmpty());

    EXPECT_TRUE(fire(interpolate, false));
    EXPECT_EQ(view->interpolateCount, 1);
    // The answer overwrites what the handler put into the arguments.
    EXPECT_FALSE(fire(sort));
    EXPECT_EQ(view->sortCount, 1);
    // A default handler: not handled.
    EXPECT_FALSE(fire(rename));

    // Focus outside every view: nothing runs, not handled.
    focusedView = nullptr;
    EXPECT_FALSE(fire(interpolate));
    EXPECT_EQ(view->interpolateCount, 1);

    // The view is found anew at each emission: another view takes the
    // command.
    auto* other = new CommandView(frame);
    focusedView = other;
    EXPECT_TRUE(fire(interpolate, false));
    EXPECT_EQ(other->interpolateCount, 1);
    EXPECT_EQ(view->interpolateCount, 1);
}

TEST_F(ViewCommands, ValuedCommandsPassTheValueGivenAtBinding)
{
    Action pasted, gradient;
    bindViewCommand(pasted, "actions/context/setStatePasted", korr::gui::wx::Icon(),
                    &AppView::onSetState, vellora::CalState::Pasted, finder);
    bindViewCommand(gradient, "actions/context/colourModeGradient", korr::gui::wx::Icon(),
                    &AppView::onColourMode, ColourMode::Gradient, finder);
    EXPECT_TRUE(fire(pasted, false));
    EXPECT_TRUE(fire(gradient, false, true));
    EXPECT_EQ(view->states, std::vector<int>{4});
    EXPECT_EQ(view->modes, std::vector<int>{4});
    EXPECT_TRUE(view->lastChecked);
    focusedView = nullptr;
    EXPECT_FALSE(fire(pasted));
    EXPECT_EQ(view->states.size(), 1u);
}

TEST_F(ViewCommands, TheWholeTableIsBoundFromTheCommandsByHelpId)
{
    korr::defineHelpId("actions/context/selectStateChanged").title = "Select &Changed";
    std::map<std::string, std::unique_ptr<Action>> commands;
    for (const ViewCommandEntry& entry : viewCommandTable())
        commands.emplace(entry.helpId, std::make_unique<Action>());
    // A table without one of the commands: that entry is passed over.
    commands.erase("actions/context/closeLog");
    const int bound = bindViewCommands(
        [&](std::string_view id) -> Action* {
            const auto found = commands.find(std::string(id));
            return found == commands.end() ? nullptr : found->second.get();
        },
        finder);
    EXPECT_EQ(bound, static_cast<int>(viewCommandTable().size()) - 1);

    Action& selectChanged = *commands.at("actions/context/selectStateChanged");
    EXPECT_EQ(selectChanged.helpKey(), "actions/context/selectStateChanged");
    EXPECT_EQ(selectChanged.label(), "Select &Changed");
    // The six set-state commands pass their own states.
    for (const char* id :
         {"actions/context/setStateUnchanged", "actions/context/setStateCalibrated",
          "actions/context/setStateChanged", "actions/context/setStateCalculated",
          "actions/context/setStatePasted", "actions/context/setStateOptimized"})
        EXPECT_TRUE(fire(*commands.at(id), false)) << id;
    EXPECT_EQ(view->states, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // A colour-mode command, and the first plain one.
    EXPECT_TRUE(fire(*commands.at("actions/context/colourModeStateText"), false));
    EXPECT_EQ(view->modes, std::vector<int>{3});
    EXPECT_TRUE(fire(*commands.at("actions/context/interpolate"), false));
    EXPECT_EQ(view->interpolateCount, 1);
}

// A view class of its own for the commands of one class, and a class
// derived from it.
class MapLikeView : public CommandView
{
public:
    using CommandView::CommandView;
    void rescale() { ++rescaleCount; }
    int rescaleCount = 0;
};

class DerivedMapLikeView : public MapLikeView
{
public:
    using MapLikeView::MapLikeView;
};

TEST_F(ViewCommands, AClassCommandIsHandledOnlyByAViewOfThatClass)
{
    Action rescale;
    bindMapViewCommand<MapLikeView>(rescale, "actions/context/fuel/rescale", korr::gui::wx::Icon(),
                                    &MapLikeView::rescale, finder);
    EXPECT_EQ(rescale.helpKey(), "actions/context/fuel/rescale");
    auto* map = new MapLikeView(frame);
    auto* derived = new DerivedMapLikeView(frame);
    struct Case
    {
        const char* name;
        AppView* focused;
        bool presetHandled;
        bool handled;
        MapLikeView* reached;
    };
    const Case cases[] = {
        {"a view of the class", map, false, true, map},
        {"a view of a derived class", derived, false, true, derived},
        {"a view of another class", view, true, false, nullptr},
        {"no view", nullptr, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        focusedView = c.focused;
        const int mapBefore = map->rescaleCount;
        const int derivedBefore = derived->rescaleCount;
        EXPECT_EQ(fire(rescale, c.presetHandled), c.handled);
        EXPECT_EQ(map->rescaleCount - mapBefore, c.reached == map ? 1 : 0);
        EXPECT_EQ(derived->rescaleCount - derivedBefore, c.reached == derived ? 1 : 0);
    }
}

} // namespace
