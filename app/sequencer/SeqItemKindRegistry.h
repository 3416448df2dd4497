#pragma once
// The step kinds by name: the kind name of each step class (its class name)
// and a creator per kind, found by name without regard to case (A to Z).
// The sequence store names each step by its kind and creates steps from
// the names it reads; the Add Item list shows the kinds. Start-up fills one
// registry (registerSequencer) and hands it to the sequencer's users.
#include "core/foundation/base/String.h"

#include <functional>
#include <map>
#include <set>
#include <typeindex>
#include <vector>

namespace txcore {

class SeqItem;
class SequencerModel;

class SeqItemKindRegistry
{
public:
    using Creator = std::function<SeqItem*(SequencerModel*)>;

    // A later registration under the same name or type replaces the earlier one.
    void add(std::type_index type, const korr::String& name, Creator creator);
    template <class T>
    void add(const korr::String& name)
    {
        add(std::type_index(typeid(T)), name,
            [](SequencerModel* m) -> SeqItem* { return new T(m); });
    }
    // Keeps the kind's place in the order for a library above this one that
    // adds it later; until then the name makes nothing.
    void reserve(const korr::String& name);
    // A new step of that kind (owned by the caller), or null.
    SeqItem* create(const korr::String& name, SequencerModel* model) const;
    bool contains(const korr::String& name) const;
    // The name registered for the step's run-time type, or an empty text.
    korr::String kindName(const SeqItem& item) const;
    korr::String kindName(std::type_index type) const;
    // The kind names in the order they were first registered.
    const std::vector<korr::String>& kindNames() const { return order_; }

private:
    std::map<std::type_index, korr::String> names_;
    std::map<korr::String, Creator> creators_;
    std::vector<korr::String> order_;
    std::set<korr::String> reserved_;
};

// Enters the sequencer's step kinds in their order.
void registerSequencer(SeqItemKindRegistry& registry);

} // namespace txcore
