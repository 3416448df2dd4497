#pragma once
// A source of a colour that smart colours follow: a system colour, a named
// colour, a preference, a tint of two sources, or a smart colour itself.
// Observers registered with a source are told of its changes and of its end
// (IColourObserver.h). Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/ColourText.h"

namespace korr::gui::wx {

class IColourObserver;

class IColourSource
{
public:
    virtual ~IColourSource() = default;
    // Registers the observer; one added twice is held twice.
    virtual void addObserver(IColourObserver* observer) = 0;
    // Unregisters every registration of the observer; one that is not
    // registered is ignored.
    virtual void removeObserver(IColourObserver* observer) = 0;
    // The current colour.
    virtual ColourRgba colour() const = 0;
    // A short text for display.
    virtual String name() const = 0;
    // The text SmartColour::parse reads back ("Named/Red", a literal, ...).
    virtual String qualifiedName() const = 0;
    // True when this source is `other` or follows it, directly or through a
    // chain.
    virtual bool refersTo(const IColourSource* other) const = 0;
    // The source this one follows; null for sources that follow nothing.
    virtual IColourSource* source() const = 0;
};

} // namespace korr::gui::wx
