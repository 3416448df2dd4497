#pragma once
// How the main frame's commands reach the active view. Each command of the
// command table that acts on the selected view is bound once, at start-up,
// to a command handler of AppView: its activation signal gets a slot object
// that, at every emission, finds the view through the finder its binder
// gave (an empty finder: the active view, the view holding the keyboard
// focus, AppView::activeView; tests may give their own) and runs that
// view's handler, with the value given at binding time first for the
// set-state, select-state and colour-mode commands. The handler's answer is
// the command's handled flag, overwriting whatever the handler put there;
// with no active view nothing runs and the flag is false. The bindings hold
// no view: the view is found anew each time, and the defaults of AppView
// answer false, so a command counts as handled only by views that override
// its handler.
//
// Commands of one class of view (the map views) are bound to a member
// function of that class without arguments: they are handled exactly when
// the active view is of that class, and run the function then; a view of
// another class, or none, leaves them unhandled.
//
// Main thread only.
#include "app/views/AppView.h"
#include "app/views/AppViewCommandTable.h"
#include "gui/widgets/Action.h"

#include <functional>
#include <string_view>

namespace korr::gui::wx {
class Icon;
}

namespace txcore {

// Where a binding finds the current view; empty: AppView::activeView.
using CurrentViewFinder = std::function<AppView*()>;
// The view a command bound with the finder goes to now.
AppView* commandTargetView(const CurrentViewFinder& finder);

// The slot of a plain command handler.
struct DispatchToTxPanelStruct
{
    AppView::Handler handler;
    CurrentViewFinder finder;

    void operator()(bool checked, korr::gui::wx::ActionEventArgs& args) const
    {
        AppView* view = commandTargetView(finder);
        args.handled = view ? (view->*handler)(checked, args) : false;
    }
};

// The slot of a handler that takes a value first (vellora::CalState or
// ColourMode).
template <class Value>
struct DispatchToTxPanelStruct2
{
    using Handler = bool (AppView::*)(Value value, bool checked,
                                      korr::gui::wx::ActionEventArgs& args);
    Handler handler;
    Value value;
    CurrentViewFinder finder;

    void operator()(bool checked, korr::gui::wx::ActionEventArgs& args) const
    {
        AppView* view = commandTargetView(finder);
        args.handled = view ? (view->*handler)(value, checked, args) : false;
    }
};

// The slot of a command of the view class View: a member function without
// arguments and result.
template <class View>
struct DispatchMetaModelView
{
    using Method = void (View::*)();
    Method method;
    CurrentViewFinder finder;

    void operator()(bool, korr::gui::wx::ActionEventArgs& args) const
    {
        args.handled = false;
        auto* view = dynamic_cast<View*>(commandTargetView(finder));
        if (!view)
            return;
        (view->*method)();
        args.handled = true;
    }
};

// The texts of the help id (title, tool tip and status text of the help
// resource) and the icon (an empty icon keeps the command's) on the command.
void prepareCommand(korr::gui::wx::Action& command, const char* helpId,
                    const korr::gui::wx::Icon& icon);

// Prepares the command with the texts of the help id (title, tool tip and
// status text of the help resource) and the icon (an empty icon keeps the
// command's), then connects the slot, which finds its view with `finder`,
// to its activation signal.
void bindViewCommand(korr::gui::wx::Action& command, const char* helpId,
                     const korr::gui::wx::Icon& icon, AppView::Handler handler,
                     const CurrentViewFinder& finder);
void bindViewCommand(korr::gui::wx::Action& command, const char* helpId,
                     const korr::gui::wx::Icon& icon, AppView::StateHandler handler,
                     vellora::CalState state, const CurrentViewFinder& finder);
void bindViewCommand(korr::gui::wx::Action& command, const char* helpId,
                     const korr::gui::wx::Icon& icon, AppView::ColourHandler handler,
                     ColourMode mode, const CurrentViewFinder& finder);
// Binds the command of one entry of the handler-to-command table.
void bindViewCommand(korr::gui::wx::Action& command, const ViewCommandEntry& entry,
                     const korr::gui::wx::Icon& icon, const CurrentViewFinder& finder);

// Prepares the command as above and connects the slot of View's member
// function to its activation signal.
template <class View>
void bindMapViewCommand(korr::gui::wx::Action& command, const char* helpId,
                        const korr::gui::wx::Icon& icon, void (View::*method)(),
                        const CurrentViewFinder& finder = {})
{
    prepareCommand(command, helpId, icon);
    const DispatchMetaModelView<View> slot{method, finder};
    command.triggered.connect(
        [slot](bool checked, korr::gui::wx::ActionEventArgs& args) { slot(checked, args); });
}

// Binds every entry of the handler-to-command table to the command the
// lookup gives for its help id (entries without a command are passed over),
// each finding its view with `finder`; the number of commands bound.
int bindViewCommands(const std::function<korr::gui::wx::Action*(std::string_view helpId)>& lookup,
                     const CurrentViewFinder& finder);

} // namespace txcore
