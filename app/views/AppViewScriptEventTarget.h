#pragma once
// The listeners that scripts attach to a view, by event name ("change",
// "click" ...). Each name has a shared list of entries; an entry is a guarded
// reference to a script function and goes dead, without being removed, when
// the function is collected. The lists are copy-on-write: a firing keeps its
// own reference to the list, so listeners may add or remove listeners (their
// own entry too) while it runs; a change made then goes to a private copy.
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

    // Appends an entry, creating the name's list when there is none.
    void add(std::string_view name, IViewScriptFunction* function);
    // Removes the first entry of the function; an emptied list takes its
    // name with it. An unknown name does nothing.
    void remove(std::string_view name, IViewScriptFunction* function);
    // remove for every name.
    void removeEverywhere(IViewScriptFunction* function);
    // Calls every live entry of the name in order, then drops the dead ones
    // it met.
    void fire(AppView& view, std::string_view name, const ViewScriptArgument* arguments, int count);

    // The entries of the name (live or dead); 0 for an unknown name.
    std::size_t entryCount(std::string_view name) const;
    bool hasName(std::string_view name) const;

private:
    std::unordered_map<std::string, std::shared_ptr<ItemList>> lists_;
};

} // namespace txcore
