/*
 * Implements the lookups of a colour group on top of its virtual count and entry, and the registry
 * that searches across groups. Failed searches travel as -1, which entry and group turn into null,
 * so the find methods need no check of their own. The registry puts three built-in groups before
 * the added ones.
 */
#include "core/foundation/ui/ColourGroup.h"

#include "core/foundation/ui/ColourGroups.h"

#include <algorithm>

namespace korr::gui::wx {

namespace {

bool sameName(const String& a, const String& b)
{
    return a.length() == b.length() && a.CmpNoCase(b) == 0;
}

// The current name of a legacy name, or null.
const char* legacyName(const String& name)
{
    static constexpr std::pair<const char*, const char*> kLegacy[] = {
        {"KorrCharcoal", "Charcoal"},
        {"KorrCharcoalDark", "CharcoalDark"},
        {"KorrCharcoalMediumLight", "CharcoalMediumLight"},
        {"KorrCharcoalLight", "CharcoalLight"},
        {"KorrYellow", "GoldenYellow"},
    };
    // Spares ordinary names the table. This test and the comparisons below respect letter case,
    // unlike sameName.
    if (!name.StartsWith("Korr"))
        return nullptr;
    for (const auto& [old, current] : kLegacy) {
        if (name == old)
            return current;
    }
    return nullptr;
}

} // namespace

String ColourGroup::qualifiedName(const IColourSource& source) const
{
    return name_ + String("/") + source.name();
}

int ColourGroup::indexOfColour(const ColourRgba& colour) const
{
    const int n = count();
    for (int i = 0; i < n; ++i) {
        // Relies on entry returning a non-null source for every index below count.
        if (entry(i)->colour() == colour)
            return i;
    }
    return -1;
}

int ColourGroup::indexOfName(const String& name) const
{
    const auto search = [this](const String& wanted) {
        const int n = count();
        for (int i = 0; i < n; ++i) {
            if (sameName(entry(i)->name(), wanted))
                return i;
        }
        return -1;
    };
    // The name as given goes first, so an entry really called "KorrYellow" wins over
    // "GoldenYellow" in the same group.
    const int index = search(name);
    if (index >= 0)
        return index;
    const char* current = legacyName(name);
    return current ? search(String(current)) : -1;
}

IColourSource* ColourGroup::find(const String& name) const
{
    return entry(indexOfName(name));
}

ColourRgba ColourGroup::colourOf(const String& name) const
{
    const IColourSource* source = find(name);
    return source ? source->colour() : ColourRgba{};
}

ColourGroupRegistry& ColourGroupRegistry::instance()
{
    // Never destroyed, like the groups it lists first.
    static ColourGroupRegistry* const registry = new ColourGroupRegistry;
    return *registry;
}

int ColourGroupRegistry::count() const
{
    // The 3 must match the fixed cases in group, where index 3 maps to added_[0].
    return 3 + int(added_.size());
}

ColourGroup* ColourGroupRegistry::group(int index) const
{
    switch (index) {
    case 0:
        return &ColourGroupSystem::instance();
    case 1:
        return &ColourGroupStatic::instance();
    case 2:
        return &ColourGroupPreferences::instance();
    default:
        if (index < 0 || index >= count())
            return nullptr;
        return added_[std::size_t(index - 3)];
    }
}

int ColourGroupRegistry::indexOf(const String& name) const
{
    const int n = count();
    for (int i = 0; i < n; ++i) {
        if (sameName(group(i)->name(), name))
            return i;
    }
    return -1;
}

ColourGroup* ColourGroupRegistry::find(const String& name) const
{
    return group(indexOf(name));
}

IColourSource* ColourGroupRegistry::findEntry(const String& name) const
{
    const int n = count();
    for (int i = 0; i < n; ++i) {
        // A group's find includes its legacy lookup, so an earlier group's "GoldenYellow" can
        // answer "KorrYellow" before a later group is asked.
        if (IColourSource* entry = group(i)->find(name))
            return entry;
    }
    return nullptr;
}

void ColourGroupRegistry::add(ColourGroup* group)
{
    if (group && std::find(added_.begin(), added_.end(), group) == added_.end())
        added_.push_back(group);
}

void ColourGroupRegistry::remove(const ColourGroup* group)
{
    // Groups added after the removed one move down an index; a group not listed changes nothing.
    added_.erase(std::remove(added_.begin(), added_.end(), group), added_.end());
}

} // namespace korr::gui::wx
