#pragma once
// The listeners that scripts attach to a view, by event name ("change",
// "click" ...). Each name has a shared list of entries; an entry is a guarded
// reference to a script function and goes dead, without being removed, when
// the function is collected. The lists are copy-on-write: a firing keeps its
// own reference to the list, so listeners may add or remove listeners (their
// own entry too) while it runs; a change made then goes to a private copy
// and the firing goes on over the list it started with. Dead entries met
// during a firing are removed from the view's list after it, keeping the
// order of the others; a list left empty takes its name with it.
//
// A listener may destroy the view (and with it this object) while it is
// called: the firing then stops without touching the lists again.
//
// Names are compared exactly. Main thread only.
#include "app/views/ViewScripting.h"
#include "core/foundation/base/GuardedObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace txcore {

class AppViewScriptEventTarget
{
public:
    struct Item
    {
        korr::GuardedPtr<IViewScriptFunction> function;
    };
    using ItemList = std::vector<Item>;

    AppViewScriptEventTarget();
    ~AppViewScriptEventTarget();
    AppViewScriptEventTarget(const AppViewScriptEventTarget&) = delete;
    AppViewScriptEventTarget& operator=(const AppViewScriptEventTarget&) = delete;

    // Appends an entry, creating the name's list when there is none. A null
    // function is ignored.
    void add(std::string_view name, IViewScriptFunction* function);
    // Removes the first entry of the function; an emptied list takes its
    // name with it. An unknown name does nothing.
    void remove(std::string_view name, IViewScriptFunction* function);
    // remove for every name (one entry per name).
    void removeEverywhere(IViewScriptFunction* function);
    // Calls every live entry of the name in order, then drops the dead ones
    // it met.
    void fire(AppView& view, std::string_view name, const ViewScriptArgument* arguments, int count);

    // The entries of the name (live or dead); 0 for an unknown name.
    std::size_t entryCount(std::string_view name) const;
    bool hasName(std::string_view name) const;
    std::size_t nameCount() const { return lists_.size(); }

private:
    using Map = std::unordered_map<std::string, std::shared_ptr<ItemList>>;
    // The name's list, copied first when a firing still holds it; the end of
    // the map when the name has none.
    Map::iterator privateList(std::string_view name);
    void removeFirst(Map::iterator list, IViewScriptFunction* function);

    Map lists_;
    // Cleared by the destructor: a firing learns that a listener destroyed
    // the view.
    std::shared_ptr<bool> alive_;
};

} // namespace txcore
