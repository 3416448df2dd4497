#pragma once
// txcore::CommandRegistry: the handlers of the command table's commands as
// their features declare them. Each item is {id, handler, enabledWhen}: the
// typed id of its row, what the command runs (with the checked state after
// the toggle of a checkable command, and the event arguments) and, where
// the command's enabled state follows a rule of its own, that rule.
//
// Each feature adds its items from its own file in the frame's registration
// step (AppMainFrame::registerCommands), which runs the features in one fixed
// order before the command table is made; the features above the frame add
// theirs through FrameServices::registerCommands, last. An id takes one
// item: a second add for it, or an add without handler, is refused and
// leaves the registry as it was, so the first declaration stays. A row that
// gets no item stays disabled (AppActions): never a command that silently
// does nothing.
//
// enabledWhen is asked whenever the frame's state snapshot changes
// (AppActions::updateEnabled); a command without a rule keeps the state the
// frame's group rules give it. Header only, so that a feature library above
// the frame registers without linking it. Main thread only.
#include "app/views/CommandIds.h"

#include <functional>
#include <utility>
#include <vector>

namespace korr::gui::wx {
struct ActionEventArgs;
}

namespace txcore {

class CommandRegistry
{
public:
    using Handler = std::function<void(bool checked, korr::gui::wx::ActionEventArgs& args)>;
    using EnabledWhen = std::function<bool()>;

    struct Item
    {
        CommandId id{nullptr, 0};
        Handler handler;
        EnabledWhen enabledWhen;
    };

    CommandRegistry() : items_(cmd::kCount) {}

    // Adds the item; false (nothing added) when the id has one already or
    // the handler is empty.
    bool add(CommandId id, Handler handler, EnabledWhen enabledWhen = {})
    {
        if (!handler || id.row >= items_.size() || items_[id.row].handler)
            return false;
        items_[id.row] = Item{id, std::move(handler), std::move(enabledWhen)};
        return true;
    }
    // The id's item, or null.
    const Item* find(CommandId id) const
    {
        if (id.row >= items_.size() || !items_[id.row].handler)
            return nullptr;
        return &items_[id.row];
    }
    bool has(CommandId id) const { return find(id) != nullptr; }

private:
    // By row; an empty handler marks a row without item.
    std::vector<Item> items_;
};

} // namespace txcore
