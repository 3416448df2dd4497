#pragma once
// korr::gui::wx::SmartGradient: a gradient value that follows a gradient
// source (a preference or a preset, GradientGroups.h) and tells its
// observers when its gradient changes: SmartValue (SmartValue.h) over
// GradientTraits, as SmartColour is over ColourTraits. So it has a default
// source and gradient, refuses a circular reference
// (CircularReferenceError "SmartGradient: Circular reference detected.",
// translated) and hands its observers its own source when it goes. Unlike a
// colour, resetToDefault tells the observers only of a new gradient.
//
// Text form: the source's qualified name ("Predefined/HueShift"); parse
// accepts only "Group/Entry" (no bare entry names, unlike colours). The
// archive form is the attribute "value" with that text, or for a literal
// gradient the gradient itself (Gradient.h). Reading a bad text or gradient,
// or a reference that leads back to this gradient, keeps the previous value
// (a smart colour would become unset).
//
// The observer list of every gradient source has the smart colours' rules
// (SourceObserverList): the observer added last is told first, one added
// twice is held twice, removeObserver takes out every registration of it;
// registrations may change while the observers are told.
//
// Main thread only.
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/String.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/foundation/ui/SmartValue.h"
#include "gui/graphics/Gradient.h"

#include <cstddef>
#include <vector>

namespace korr::gui::wx {

class IGradientObserver;

class IGradientSource
{
public:
    virtual ~IGradientSource() = default;
    virtual void addObserver(IGradientObserver* observer) = 0;
    virtual void removeObserver(IGradientObserver* observer) = 0;
    // The current gradient.
    virtual const Gradient& gradient() const = 0;
    // A short text for display.
    virtual String name() const = 0;
    // The text SmartGradient::parse reads back ("Group/Entry"), or empty.
    virtual String qualifiedName() const = 0;
    // True when this source is `other` or follows it.
    virtual bool refersTo(const IGradientSource* other) const = 0;

    // The names the pickers' models use for the same operations.
    const Gradient& data() const { return gradient(); }
    String text() const { return name(); }
    String key() const { return qualifiedName(); }
};

class IGradientObserver
{
public:
    virtual ~IGradientObserver() = default;
    virtual void onGradientChanged(IGradientSource* source) = 0;
    // The old source goes and hands its observers the replacement (maybe
    // null).
    virtual void onGradientSourceReplaced(IGradientSource* old, IGradientSource* replacement) = 0;
};

template <class Self>
class GradientOverrides;

struct GradientTraits
{
    using Source = IGradientSource;
    using Observer = IGradientObserver;
    using Value = Gradient;

    static const Gradient& valueOf(const IGradientSource& source) { return source.gradient(); }
    static void tellChanged(IGradientObserver* observer, IGradientSource* source)
    {
        observer->onGradientChanged(source);
    }
    static void tellReplaced(IGradientObserver* observer, IGradientSource* old,
                             IGradientSource* replacement)
    {
        observer->onGradientSourceReplaced(old, replacement);
    }
    // InvalidGradientSource::instance().
    static IGradientSource* unset();
    // "SmartGradient: Circular reference detected." (translated).
    static CircularReferenceError circularReference();
    // "{Gradient}" (translated) and no qualified name.
    static String literalName(const Gradient& gradient);
    static String literalQualifiedName(const Gradient&) { return String(); }
    // A reset tells the observers only of a new gradient, and follows its
    // default source whichever it is.
    static constexpr bool resetTellsAlways = false;
    static constexpr bool resetToUnsetFollowsNothing = false;

    // The gradient names of the interfaces, on the members of a
    // smart gradient or of a wrapping entry.
    template <class Self>
    using Overrides = GradientOverrides<Self>;
};

// The observer list of every gradient source.
using SmartGradientBase = SmartValueBase<GradientTraits>;

// The interfaces' calls of a smart gradient (SmartValue<GradientTraits>) or a
// wrapping entry: the gradient, the followed source and the observer calls
// on its members.
template <class Self>
class GradientOverrides : public SmartGradientBase, public IGradientObserver
{
public:
    const Gradient& gradient() const override { return self().value(); }
    IGradientSource* source() const { return self().followed(); }
    void onGradientChanged(IGradientSource* source) override { self().followedChanged(source); }
    void onGradientSourceReplaced(IGradientSource* old, IGradientSource* replacement) override
    {
        self().followedReplaced(old, replacement);
    }

protected:
    GradientOverrides() = default;
    GradientOverrides(const GradientOverrides&) = delete;
    GradientOverrides& operator=(const GradientOverrides&) = delete;
    ~GradientOverrides() override = default;

private:
    Self& self() { return static_cast<Self&>(*this); }
    const Self& self() const { return static_cast<const Self&>(*this); }
};

// The unset source: the default gradient (opaque black), empty texts.
class InvalidGradientSource final : public SmartGradientBase
{
public:
    static InvalidGradientSource& instance();

    const Gradient& gradient() const override;
    String name() const override { return String(); }
    String qualifiedName() const override { return String(); }
    bool refersTo(const IGradientSource* other) const override { return other == this; }

private:
    InvalidGradientSource() = default;
    ~InvalidGradientSource() override;
};

extern template class SmartValue<GradientTraits>;

class SmartGradient : public SmartValue<GradientTraits>
{
public:
    // Unset: follows the unset source, which is also the default. From a
    // source (null: the unset source), also the default. From a literal
    // gradient, also the default, without a source.
    using SmartValue::SmartValue;
    SmartGradient() = default;
    // The other's source and gradient, then its default source and gradient.
    SmartGradient(const SmartGradient& other) = default;
    // Follows the other's source and takes its gradient; the default stays.
    SmartGradient& operator=(const SmartGradient& other) = default;

    const Gradient& defaultGradient() const { return defaultValue(); }
    // Holds the literal gradient; the observers are told when it changes.
    void setGradient(const Gradient& gradient) { setValue(gradient); }

    // "Group/Entry" (further parts ignored). False, with the unset gradient,
    // when no such entry exists. CircularReferenceError passes through.
    bool parse(const String& text);
    void serialize(Archive& archive);
};

} // namespace korr::gui::wx
