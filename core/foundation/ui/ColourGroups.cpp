/*
 * Builds the process-wide System, Named and Preferences groups on first use and looks their
 * entries up by index. The two built-in groups fill themselves once from the ColourNames tables
 * and keep that size afterwards, so entry index and table position agree. The custom group starts
 * empty, takes ownership in add and gives entries up only in remove or on destruction. Scheme code
 * reaches the entries through find, entry and findWrapping.
 */
#include "core/foundation/ui/ColourGroups.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/ui/ColourNames.h"

#include <algorithm>

namespace korr::gui::wx {

ColourGroupSystem& ColourGroupSystem::instance()
{
    // Never destroyed: colours with static storage may follow its entries.
    static ColourGroupSystem* const group = new ColourGroupSystem;
    return *group;
}

ColourGroupSystem::ColourGroupSystem() : ColourGroup(String("System"))
{
    entries_.reserve(kSystemColourNameCount);
    for (int i = 0; i < kSystemColourNameCount; ++i)
        entries_.push_back(std::make_unique<ColourSourceSystem>(i, systemColourName(i)));
}

ColourSourceSystem* ColourGroupSystem::entry(int index) const
{
    // An index outside the list gives null: of the 31 System entries, 30 is the last and 31 is
    // refused.
    if (index < 0 || index >= count())
        return nullptr;
    return entries_[std::size_t(index)].get();
}

void ColourGroupSystem::notifyChanged()
{
    for (const auto& entry : entries_)
        entry->notifyChanged();
}

ColourGroupStatic& ColourGroupStatic::instance()
{
    static ColourGroupStatic* const group = new ColourGroupStatic;
    return *group;
}

ColourGroupStatic::ColourGroupStatic() : ColourGroup(String("Named"))
{
    entries_.reserve(kNamedColourCount);
    for (int i = 0; i < kNamedColourCount; ++i)
        entries_.push_back(
            std::make_unique<ColourSourceStatic>(namedColourName(i), namedColourValue(i)));
}

ColourSourceStatic* ColourGroupStatic::entry(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return entries_[std::size_t(index)].get();
}

ColourGroupCustomBase::~ColourGroupCustomBase() = default;

IColourSource* ColourGroupCustomBase::entry(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return entries_[std::size_t(index)].get();
}

void ColourGroupCustomBase::add(IColourSource* source)
{
    // Checked before anything is stored, so entries_ holds no null and findWrapping may
    // dereference each entry.
    if (!source)
        throw InternalException(String("Null pointer in 'push_back()'"));
    entries_.emplace_back(source);
}

void ColourGroupCustomBase::remove(const IColourSource* source)
{
    // Compares addresses only; the argument itself is not dereferenced.
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [source](const auto& entry) { return entry.get() == source; });
    if (it == entries_.end())
        return;
    // Out of the list before it goes: its followers may look the group up.
    std::unique_ptr<IColourSource> gone = std::move(*it);
    // Later entries move down one index.
    entries_.erase(it);
}

IColourSource* ColourGroupCustomBase::findWrapping(const IColourSource* source) const
{
    // Compares direct sources only, in the order of adding, so the earliest of several matches
    // wins.
    for (const auto& entry : entries_) {
        if (entry->source() == source)
            return entry.get();
    }
    return nullptr;
}

ColourGroupPreferences& ColourGroupPreferences::instance()
{
    static ColourGroupPreferences* const group = new ColourGroupPreferences;
    return *group;
}

} // namespace korr::gui::wx
