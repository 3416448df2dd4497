#pragma once
// Colour groups: named, indexed collections of colour sources (the System
// group, the Named group, the Preferences group and groups added by the
// program), and the registry that lists them for SmartColour::parse and the
// colour pickers.
//
// Names are found without regard to letter case. A name that no entry has
// and that begins with "Korr" (exactly so) may be a legacy name:
// "KorrCharcoal", "KorrCharcoalDark", "KorrCharcoalMediumLight",
// "KorrCharcoalLight" and "KorrYellow" (compared exactly) are looked up
// again as "Charcoal", "CharcoalDark", "CharcoalMediumLight",
// "CharcoalLight" and "GoldenYellow".
//
// Unknown groups and names give -1 or null; nothing throws. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/ui/ColourText.h"
#include "core/foundation/ui/IColourSource.h"

#include <vector>

namespace korr::gui::wx {

class ColourGroup : public GuardedObject
{
public:
    explicit ColourGroup(String name) : name_(std::move(name)) {}
    ~ColourGroup() override = default;
    ColourGroup(const ColourGroup&) = delete;
    ColourGroup& operator=(const ColourGroup&) = delete;

    const String& name() const { return name_; }

    // The group name, "/" and the source's name (whether or not the source
    // belongs to the group).
    virtual String qualifiedName(const IColourSource& source) const;
    virtual int count() const = 0;
    // Null outside 0 to count - 1.
    virtual IColourSource* entry(int index) const = 0;
    // The first index whose entry has that colour, else -1.
    virtual int indexOfColour(const ColourRgba& colour) const;
    // The first index whose entry has that name, else -1.
    virtual int indexOfName(const String& name) const;

    // The entry of indexOfName, or null.
    IColourSource* find(const String& name) const;
    // The colour of that entry; opaque black when there is none.
    ColourRgba colourOf(const String& name) const;

private:
    String name_;
};

// The process-wide list of groups: System (0), Named (1), Preferences (2),
// then the added groups in the order added.
class ColourGroupRegistry
{
public:
    static ColourGroupRegistry& instance();

    int count() const;
    // Null outside 0 to count - 1.
    ColourGroup* group(int index) const;
    // The first index whose group name equals the name, else -1.
    int indexOf(const String& name) const;
    // The group of indexOf, or null.
    ColourGroup* find(const String& name) const;
    // The entry of that name in the first group, in registry order, that
    // has one; null when none has.
    IColourSource* findEntry(const String& name) const;

    // Appends a group (not owned; it must be removed before it goes). A null
    // group, or one already listed, changes nothing.
    void add(ColourGroup* group);
    void remove(const ColourGroup* group);

private:
    ColourGroupRegistry() = default;
    std::vector<ColourGroup*> added_;
};

} // namespace korr::gui::wx
