#pragma once
// The colour form of the smart values (SmartValue.h): ColourTraits, and
// SmartColourBase, the source with the observer list every colour source of
// the toolkit keeps (SourceObserverList's rules: the observer added last is
// told first, one added twice is held twice, registrations may change while
// the observers are told).
//
// A concrete source's destructor calls handOver with its replacement before
// anything else, so that every observer is told onColourSourceReplaced.
//
// Main thread only.
#include "core/foundation/ui/ColourText.h"
#include "core/foundation/ui/IColourObserver.h"
#include "core/foundation/ui/IColourSource.h"
#include "core/foundation/ui/SmartValue.h"

namespace korr::gui::wx {

template <class Self>
class ColourOverrides;

struct ColourTraits
{
    using Source = IColourSource;
    using Observer = IColourObserver;
    using Value = ColourRgba;

    static ColourRgba valueOf(const IColourSource& source) { return source.colour(); }
    static void tellChanged(IColourObserver* observer, IColourSource* source)
    {
        observer->onColourChanged(source);
    }
    static void tellReplaced(IColourObserver* observer, IColourSource* old,
                             IColourSource* replacement)
    {
        observer->onColourSourceReplaced(old, replacement);
    }
    // InvalidColourSource::instance().
    static IColourSource* unset();
    // "SmartColour: Circular reference detected." (translated).
    static CircularReferenceError circularReference();
    // A literal colour is named by its hexadecimal text.
    static String literalName(const ColourRgba& colour) { return colourHexText(colour); }
    static String literalQualifiedName(const ColourRgba& colour) { return colourHexText(colour); }
    // A reset tells the observers whatever the value; a reset to the unset
    // default follows nothing and shows the default colour.
    static constexpr bool resetTellsAlways = true;
    static constexpr bool resetToUnsetFollowsNothing = true;

    // The colour names of the interfaces, on the members of a smart
    // colour or of a wrapping entry.
    template <class Self>
    using Overrides = ColourOverrides<Self>;
};

using SmartColourBase = SmartValueBase<ColourTraits>;

// The interfaces' calls of a smart colour (SmartValue<ColourTraits>) or a
// wrapping entry: the colour, the followed source and the observer calls on
// its members.
template <class Self>
class ColourOverrides : public SmartValueBase<ColourTraits>, public IColourObserver
{
public:
    ColourRgba colour() const override { return self().value(); }
    IColourSource* source() const override { return self().followed(); }
    void onColourChanged(IColourSource* source) override { self().followedChanged(source); }
    void onColourSourceReplaced(IColourSource* old, IColourSource* replacement) override
    {
        self().followedReplaced(old, replacement);
    }

protected:
    ColourOverrides() = default;
    ColourOverrides(const ColourOverrides&) = delete;
    ColourOverrides& operator=(const ColourOverrides&) = delete;
    ~ColourOverrides() override = default;

private:
    Self& self() { return static_cast<Self&>(*this); }
    const Self& self() const { return static_cast<const Self&>(*this); }
};

} // namespace korr::gui::wx
