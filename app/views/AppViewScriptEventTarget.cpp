#include "app/views/AppViewScriptEventTarget.h"

#include "app/views/ScriptFunction.h"

#include <algorithm>

namespace txcore {

AppViewScriptEventTarget::AppViewScriptEventTarget() : alive_(std::make_shared<bool>(true)) {}

AppViewScriptEventTarget::~AppViewScriptEventTarget()
{
    *alive_ = false;
}

void AppViewScriptEventTarget::addScriptListener(const korr::String& name,
                                                 ScriptFunction* function)
{
    if (!function)
        return;
    const std::string key = name.toUtf8();
    auto found = lists_.find(key);
    if (found == lists_.end()) {
        lists_.emplace(key, std::make_shared<ItemList>(ItemList{Item{function}}));
        return;
    }
    privateList(key)->push_back(Item{function});
}

AppViewScriptEventTarget::ItemList* AppViewScriptEventTarget::privateList(const std::string& name)
{
    auto found = lists_.find(name);
    if (found == lists_.end())
        return nullptr;
    if (found->second.use_count() > 1)
        found->second = std::make_shared<ItemList>(*found->second);
    return found->second.get();
}

bool AppViewScriptEventTarget::removeFirst(const std::string& name, ScriptFunction* function)
{
    ItemList* list = privateList(name);
    if (!list)
        return false;
    const auto entry = std::find_if(list->begin(), list->end(), [function](const Item& item) {
        return item.function.equals(function);
    });
    if (entry != list->end())
        list->erase(entry);
    if (list->empty()) {
        lists_.erase(name);
        return true;
    }
    return false;
}

void AppViewScriptEventTarget::removeScriptListener(const korr::String& name,
                                                    ScriptFunction* function)
{
    if (function)
        removeFirst(name.toUtf8(), function);
}

void AppViewScriptEventTarget::removeScriptListenerEverywhere(ScriptFunction* function)
{
    if (!function)
        return;
    std::vector<std::string> names;
    names.reserve(lists_.size());
    for (const auto& [name, list] : lists_)
        names.push_back(name);
    for (const std::string& name : names)
        removeFirst(name, function);
}

void AppViewScriptEventTarget::fireScriptEvent(AppView* view, const std::string& name,
                                               const korr::Variant* args, std::size_t count)
{
    const auto found = lists_.find(name);
    if (found == lists_.end())
        return;
    // The firing's own references: to the list as it is now, and to the
    // flag that tells whether this object still exists.
    const std::shared_ptr<const ItemList> list = found->second;
    const std::shared_ptr<bool> alive = alive_;
    bool metDead = false;
    for (const Item& item : *list) {
        ScriptFunction* function = item.function.get();
        if (!function) {
            metDead = true;
            continue;
        }
        function->call(view, args, count);
        if (!*alive)
            return;
    }
    if (!metDead)
        return;
    ItemList* own = privateList(name);
    if (!own)
        return;
    own->erase(std::remove_if(own->begin(), own->end(),
                              [](const Item& item) { return !item.function.isValid(); }),
               own->end());
    if (own->empty())
        lists_.erase(name);
}

void AppViewScriptEventTarget::fireScriptEvent(AppView* view, const std::string& name,
                                               const korr::Variant& record)
{
    fireScriptEvent(view, name, &record, 1);
}

bool AppViewScriptEventTarget::hasListeners(const std::string& name) const
{
    return lists_.count(name) != 0;
}

std::size_t AppViewScriptEventTarget::entryCount(const std::string& name) const
{
    const auto found = lists_.find(name);
    return found == lists_.end() ? 0 : found->second->size();
}

} // namespace txcore
