#pragma once
// The colour groups of the toolkit:
//   - ColourGroupSystem, "System": the 31 system colours, entry index = the
//     wxSystemColour number (0 "Scrollbar" ... 30 "MenuBar");
//   - ColourGroupStatic, "Named": 146 fixed opaque colours in a fixed order
//     (ColourNames.h), which decides ties in indexOfColour (Aqua before Cyan);
//   - ColourGroupCustomBase: a group that owns the sources added to it;
//   - ColourGroupPreferences, "Preferences": the user's scheme colours that
//     the settings add (ColourScheme.h, addPreferenceColour).
// The singletons are made on first use and never destroyed, so colours may
// keep plain pointers to their entries for the program's life.
//
// The GUI toolkit calls ColourGroupSystem::notifyChanged when the platform's
// colours change: each System entry, in index order, tells its observers
// once. Main thread only.
#include "core/foundation/ui/ColourGroup.h"
#include "core/foundation/ui/ColourSources.h"

#include <memory>
#include <vector>

namespace korr::gui::wx {

class ColourGroupSystem final : public ColourGroup
{
public:
    static ColourGroupSystem& instance();

    int count() const override { return int(entries_.size()); }
    ColourSourceSystem* entry(int index) const override;

    // Every entry, in index order, tells its observers.
    void notifyChanged();

private:
    ColourGroupSystem();
    std::vector<std::unique_ptr<ColourSourceSystem>> entries_;
};

class ColourGroupStatic final : public ColourGroup
{
public:
    static ColourGroupStatic& instance();

    int count() const override { return int(entries_.size()); }
    ColourSourceStatic* entry(int index) const override;

private:
    ColourGroupStatic();
    std::vector<std::unique_ptr<ColourSourceStatic>> entries_;
};

class ColourGroupCustomBase : public ColourGroup
{
public:
    explicit ColourGroupCustomBase(String name) : ColourGroup(std::move(name)) {}
    // Destroys the entries.
    ~ColourGroupCustomBase() override;

    int count() const override { return int(entries_.size()); }
    IColourSource* entry(int index) const override;

    // Appends the source and takes it over. A null source throws
    // korr::InternalException "Null pointer in 'push_back()'" and adds nothing.
    void add(IColourSource* source);
    // Destroys the entry (its followers keep their value and follow nothing);
    // a source that is no entry changes nothing.
    void remove(const IColourSource* source);
    // The first entry whose source is the given one (for a preference entry:
    // whose inner colour follows it), or null.
    IColourSource* findWrapping(const IColourSource* source) const;

private:
    std::vector<std::unique_ptr<IColourSource>> entries_;
};

class ColourGroupPreferences final : public ColourGroupCustomBase
{
public:
    static ColourGroupPreferences& instance();

private:
    ColourGroupPreferences() : ColourGroupCustomBase(String("Preferences")) {}
};

} // namespace korr::gui::wx
