#include "app/views/AppViewScriptEventTarget.h"

#include <algorithm>

namespace txcore {

AppViewScriptEventTarget::AppViewScriptEventTarget() : alive_(std::make_shared<bool>(true)) {}

AppViewScriptEventTarget::~AppViewScriptEventTarget()
{
    *alive_ = false;
}

AppViewScriptEventTarget::Map::iterator AppViewScriptEventTarget::privateList(std::string_view name)
{
    auto found = lists_.find(std::string(name));
    if (found != lists_.end() && found->second.use_count() > 1)
        found->second = std::make_shared<ItemList>(*found->second);
    return found;
}

void AppViewScriptEventTarget::add(std::string_view name, IViewScriptFunction* function)
{
    if (!function)
        return;
    auto list = privateList(name);
    if (list == lists_.end())
        lists_.emplace(std::string(name), std::make_shared<ItemList>(ItemList{Item{function}}));
    else
        list->second->push_back(Item{function});
}

void AppViewScriptEventTarget::removeFirst(Map::iterator list, IViewScriptFunction* function)
{
    ItemList& items = *list->second;
    const auto entry = std::find_if(items.begin(), items.end(), [function](const Item& item) {
        return item.function.equals(function);
    });
    if (entry != items.end())
        items.erase(entry);
    if (items.empty())
        lists_.erase(list);
}

void AppViewScriptEventTarget::remove(std::string_view name, IViewScriptFunction* function)
{
    if (!function)
        return;
    auto list = privateList(name);
    if (list != lists_.end())
        removeFirst(list, function);
}

void AppViewScriptEventTarget::removeEverywhere(IViewScriptFunction* function)
{
    if (!function)
        return;
    std::vector<std::string> names;
    names.reserve(lists_.size());
    for (const auto& entry : lists_)
        names.push_back(entry.first);
    for (const std::string& name : names)
        remove(name, function);
}

void AppViewScriptEventTarget::fire(AppView& view, std::string_view name,
                                    const ViewScriptArgument* arguments, int count)
{
    const auto found = lists_.find(std::string(name));
    if (found == lists_.end())
        return;
    // The firing's own references: to the list as it is now, and to the
    // flag that tells whether this object still exists.
    const std::shared_ptr<const ItemList> list = found->second;
    const std::shared_ptr<bool> alive = alive_;
    bool metDead = false;
    for (const Item& item : *list) {
        IViewScriptFunction* function = item.function.get();
        if (!function) {
            metDead = true;
            continue;
        }
        function->call(view, arguments, count);
        if (!*alive)
            return;
    }
    if (!metDead)
        return;
    auto own = privateList(name);
    if (own == lists_.end())
        return;
    ItemList& items = *own->second;
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](const Item& item) { return !item.function.isValid(); }),
                items.end());
    if (items.empty())
        lists_.erase(own);
}

std::size_t AppViewScriptEventTarget::entryCount(std::string_view name) const
{
    const auto found = lists_.find(std::string(name));
    return found == lists_.end() ? 0 : found->second->size();
}

bool AppViewScriptEventTarget::hasName(std::string_view name) const
{
    return lists_.count(std::string(name)) != 0;
}

} // namespace txcore
