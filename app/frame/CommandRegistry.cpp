#include "app/frame/CommandRegistry.h"

namespace txcore {

CommandRegistry::CommandRegistry() : items_(cmd::kCount) {}

bool CommandRegistry::add(CommandId id, Handler handler, EnabledWhen enabledWhen)
{
    if (!handler || id.row >= items_.size() || items_[id.row].handler)
        return false;
    items_[id.row] = Item{id, std::move(handler), std::move(enabledWhen)};
    return true;
}

const CommandRegistry::Item* CommandRegistry::find(CommandId id) const
{
    if (id.row >= items_.size() || !items_[id.row].handler)
        return nullptr;
    return &items_[id.row];
}

} // namespace txcore
