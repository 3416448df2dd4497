#pragma once
// txcore::AppViewScriptEventTarget: the listeners that scripts attach to a
// view, by event name. A view's own code fires its events ("change" with the
// new value, "checked", "unchecked", "click", "frequency_changed", ...) and
// every live listener of the name is called with the view and the
// arguments.
//
// Each name has a shared list of entries; an entry is a guarded pointer to a
// script function and goes dead, without being removed, when the function
// is collected. A firing holds its own reference to the list, so listeners
// may add or remove listeners while it runs: the change goes to a private
// copy (copy on write) and the firing goes on over the list it started with.
// Dead entries met during a firing are removed from the view's list after
// it, keeping the order of the others (a list left empty takes its name
// with it). Names are compared exactly (case
// sensitive); a script's name is used as its UTF-8 form.
//
// A listener may destroy the view (and with it this object) while it is
// called: the firing then stops without touching the lists again.
// Main thread only: the copy on write is for re-entrancy, not for threads.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Variant.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace txcore {

class AppView;
class ScriptFunction;

class AppViewScriptEventTarget
{
public:
    struct Item
    {
        korr::GuardedPtr<ScriptFunction> function;
    };
    using ItemList = std::vector<Item>;

    AppViewScriptEventTarget();
    ~AppViewScriptEventTarget();
    AppViewScriptEventTarget(const AppViewScriptEventTarget&) = delete;
    AppViewScriptEventTarget& operator=(const AppViewScriptEventTarget&) = delete;

    // Appends an entry for the function to the list of the name, making the
    // list (and the name) when there is none. A null function is ignored.
    void addScriptListener(const korr::String& name, ScriptFunction* function);
    // Removes the first entry of the function from the list of the name; an
    // emptied list takes the name with it. An unknown name does nothing.
    void removeScriptListener(const korr::String& name, ScriptFunction* function);
    // The same for every name (one entry per name).
    void removeScriptListenerEverywhere(ScriptFunction* function);

    // Calls every live listener of the name in list order with the view and
    // the arguments; nothing when the name has no list.
    void fireScriptEvent(AppView* view, const std::string& name, const korr::Variant* args,
                         std::size_t count);
    // One argument record.
    void fireScriptEvent(AppView* view, const std::string& name, const korr::Variant& record);
    void fireScriptEvent(AppView* view, const std::string& name)
    {
        fireScriptEvent(view, name, nullptr, 0);
    }

    bool hasListeners(const std::string& name) const;
    // The entries of the name's list, dead ones included; 0 without a list.
    std::size_t entryCount(const std::string& name) const;
    std::size_t nameCount() const { return lists_.size(); }

private:
    // The name's list, copied first when a firing still holds it; null when
    // the name has none.
    ItemList* privateList(const std::string& name);
    bool removeFirst(const std::string& name, ScriptFunction* function);

    std::unordered_map<std::string, std::shared_ptr<ItemList>> lists_;
    // Cleared by the destructor: a firing learns that a listener destroyed
    // the view.
    std::shared_ptr<bool> alive_;
};

} // namespace txcore
