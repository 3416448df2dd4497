#pragma once
// korr::gui::wx::SmartGradient: a gradient value that follows a gradient
// source (a preference or a preset, GradientGroups.h) and tells its
// observers when its gradient changes, with the rules of SmartColour: a
// default source and gradient, a refused circular reference
// (CircularReferenceError "SmartGradient: Circular reference detected.",
// translated), its observers handed its own source when it goes.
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
#include "core/foundation/ui/SourceObserverList.h"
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

class SmartGradientBase : public IGradientSource
{
public:
    void addObserver(IGradientObserver* observer) override;
    void removeObserver(IGradientObserver* observer) override;

    bool hasObserver(const IGradientObserver* observer) const;
    // The registrations held (one added twice counts twice).
    std::size_t observerCount() const;

protected:
    SmartGradientBase() = default;
    SmartGradientBase(const SmartGradientBase&) : IGradientSource() {}
    SmartGradientBase& operator=(const SmartGradientBase&) { return *this; }
    ~SmartGradientBase() override = default;

    // onGradientChanged(this) on every observer, newest first.
    void notifyObservers();
    // onGradientSourceReplaced(this, replacement) on every observer, newest
    // first; then the list is empty.
    void handOver(IGradientSource* replacement);

private:
    SourceObserverList<IGradientObserver> observers_;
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

class SmartGradient : public SmartGradientBase, public IGradientObserver
{
public:
    // Follows the unset source, which is also the default.
    SmartGradient();
    // Follows the source (null: the unset source), also the default.
    explicit SmartGradient(IGradientSource* source);
    // The literal value, also the default; no source.
    explicit SmartGradient(const Gradient& gradient);
    // The other's source and gradient, then its default source and gradient.
    SmartGradient(const SmartGradient& other);
    // Hands the observers this gradient's source, then unregisters.
    ~SmartGradient() override;

    // Follows the other's source and takes its gradient; the default stays.
    SmartGradient& operator=(const SmartGradient& other);

    // IGradientSource
    const Gradient& gradient() const override { return gradient_; }
    // The source's name, or "{Gradient}" (translated) for a literal.
    String name() const override;
    // The source's qualified name, or empty for a literal.
    String qualifiedName() const override;
    bool refersTo(const IGradientSource* other) const override;

    IGradientSource* source() const { return source_; }
    IGradientSource* defaultSource() const { return defaultSource_; }
    const Gradient& defaultGradient() const { return defaultGradient_; }
    // False while it follows the unset source.
    bool isSet() const;

    // Follows the source (null: keeps the value, follows nothing); the
    // observers are told when the gradient changes. CircularReferenceError.
    void setSource(IGradientSource* source);
    // The default source and, from it, the default gradient; nobody is told.
    void setDefaultSource(IGradientSource* source);
    // Holds the literal gradient; the observers are told when it changes.
    void setGradient(const Gradient& gradient);
    void makeCurrentDefault();
    // Back to the default source or gradient; the observers are told when
    // the gradient changes. CircularReferenceError.
    void resetToDefault();
    bool isDefault() const;

    // "Group/Entry" (further parts ignored). False, with the unset gradient,
    // when no such entry exists. CircularReferenceError passes through.
    bool parse(const String& text);
    void serialize(Archive& archive);

    // With a source: the same source object. Without: no source on the other
    // side either and equal gradients.
    bool operator==(const SmartGradient& other) const;
    bool operator!=(const SmartGradient& other) const { return !(*this == other); }

    // IGradientObserver
    void onGradientChanged(IGradientSource* source) override;
    void onGradientSourceReplaced(IGradientSource* old, IGradientSource* replacement) override;

private:
    void update(const Gradient& gradient);

    Gradient gradient_;
    IGradientSource* source_ = nullptr;
    Gradient defaultGradient_;
    IGradientSource* defaultSource_ = nullptr;
};

} // namespace korr::gui::wx
