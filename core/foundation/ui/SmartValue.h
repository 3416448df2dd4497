#pragma once
// korr::gui::wx::SmartValueBase, SmartValue and WrappingSource: the one form
// of the toolkit's followed values, over a traits type for the value (the
// smart colours of SmartColour.h, the smart gradients of
// gui/graphics/SmartGradient.h), with the error of a refused loop
// (CircularReferenceError) and adoptDefault.
//
// SmartValueBase is a value source with its observer list, the rules of
// SourceObserverList: the observer added last is told first; one added twice
// is held (and told) twice; removeObserver takes out every registration of
// it; registrations may change while the observers are told. A concrete
// source's destructor calls handOver with its replacement before anything
// else, so that every observer hears whom to follow from now on.
//
// WrappingSource is a group's named entry that wraps an owned smart value.
//
// SmartValue is a value that follows a source (or holds a literal value) and
// tells its own observers when its value changes. It caches its value:
// reading it never walks a chain. A change is pushed once along the chain
// and stops where a value does not change. It is registered as observer
// with its source and with its default source, once when they are the same
// object, and never with itself; it owns neither. When it is destroyed its
// observers are handed its own source, so a chain A -> B -> C becomes
// A -> C when B goes. Following a source that is the value itself or
// follows it throws CircularReferenceError and changes nothing.
//
// The traits type gives the interfaces and the few rules that differ:
//   Source, Observer, Value    the source and observer interfaces, the value;
//   valueOf(source)            the source's current value;
//   tellChanged(observer, source), tellReplaced(observer, old, replacement)
//                              the observer interface's two calls;
//   unset()                    the process-wide unset source;
//   circularReference()        the error a refused loop throws;
//   literalName(value), literalQualifiedName(value)
//                              the texts of a value that follows nothing;
//   resetTellsAlways           resetToDefault tells the observers also when
//                              the value stays;
//   resetToUnsetFollowsNothing resetToDefault to the unset default source
//                              keeps the default value and follows nothing;
//   Overrides<Self>            a base (deriving SmartValueBase<Traits> and
//                              Observer) that implements the interfaces'
//                              value getter, source() and observer calls on
//                              Self's members (value, followed,
//                              followedChanged, followedReplaced); Self is a
//                              SmartValue or a WrappingSource.
//
// Main thread only.
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"
#include "core/foundation/ui/SourceObserverList.h"

#include <cstddef>
#include <utility>

namespace korr::gui::wx {

class CircularReferenceError : public NonFatalException
{
public:
    // The translated "SmartColour: Circular reference detected.".
    CircularReferenceError();
    explicit CircularReferenceError(const String& message) : NonFatalException(message) {}
};

template <class Traits>
class SmartValueBase : public Traits::Source
{
public:
    using Source = typename Traits::Source;
    using Observer = typename Traits::Observer;

    void addObserver(Observer* observer) override { observers_.add(observer); }
    void removeObserver(Observer* observer) override { observers_.remove(observer); }

    bool hasObserver(const Observer* observer) const { return observers_.contains(observer); }
    // The registrations held (an observer added twice counts twice).
    std::size_t observerCount() const { return observers_.size(); }

protected:
    SmartValueBase() = default;
    // A copy starts without observers.
    SmartValueBase(const SmartValueBase&) : Source() {}
    SmartValueBase& operator=(const SmartValueBase&) { return *this; }
    ~SmartValueBase() override = default;

    // The change call on every observer, from the front.
    void notifyObservers()
    {
        observers_.tellAll([this](Observer* observer) { Traits::tellChanged(observer, this); });
    }
    // The replacement call on every observer, from the front; then the list
    // is empty.
    void handOver(Source* replacement)
    {
        observers_.tellAll([this, replacement](Observer* observer) {
            Traits::tellReplaced(observer, this, replacement);
        });
        observers_.clear();
    }
    // True while the observers are being told.
    bool isNotifying() const { return observers_.isTelling(); }

private:
    SourceObserverList<Observer> observers_;
};

template <class Traits>
class SmartValue : public Traits::template Overrides<SmartValue<Traits>>
{
public:
    using Source = typename Traits::Source;
    using Value = typename Traits::Value;

    // Follows the unset source, which is also the default.
    SmartValue()
    {
        setSource(Traits::unset());
        setDefaultSource(Traits::unset());
    }
    // Follows the source (null: the unset source), which is also the default.
    explicit SmartValue(Source* source)
    {
        if (!source)
            source = Traits::unset();
        setSource(source);
        setDefaultSource(source);
    }
    // A literal value; it is also the default.
    explicit SmartValue(const Value& value) : value_(value), defaultValue_(value) {}
    // Takes the other's source and value, default source and default value;
    // never its observers.
    SmartValue(const SmartValue& other) : Base()
    {
        setSource(other.source_);
        update(other.value_);
        setDefaultSource(other.defaultSource_);
        defaultValue_ = other.defaultValue_;
    }
    // Hands the observers this value's source, then unregisters.
    ~SmartValue() override
    {
        this->handOver(source_);
        if (defaultSource_ && defaultSource_ != source_)
            detach(defaultSource_);
        if (source_)
            detach(source_);
    }

    // Follows the other's source and takes its value (the observers are told
    // when it differs); the default stays. Nothing for the value itself.
    SmartValue& operator=(const SmartValue& other)
    {
        if (&other == this)
            return *this;
        setSource(other.source_);
        update(other.value_);
        return *this;
    }

    // The source's name, or the text of the literal value.
    String name() const override { return source_ ? source_->name() : Traits::literalName(value_); }
    // The source's qualified name, or the text of the literal value.
    String qualifiedName() const override
    {
        return source_ ? source_->qualifiedName() : Traits::literalQualifiedName(value_);
    }
    bool refersTo(const Source* other) const override
    {
        return other == this || (source_ && source_->refersTo(other));
    }

    const Value& value() const { return value_; }
    Source* defaultSource() const { return defaultSource_; }
    const Value& defaultValue() const { return defaultValue_; }
    // False while the value follows the unset source.
    bool isSet() const { return source_ != Traits::unset(); }

    // Follows the source (null: keeps the value and follows nothing); the
    // observers are told when the value changes. CircularReferenceError.
    void setSource(Source* source)
    {
        if (source == source_)
            return;
        if (source && source->refersTo(this))
            throw Traits::circularReference();
        if (source_ && source_ != defaultSource_)
            detach(source_);
        source_ = source;
        if (!source)
            return;
        if (source != defaultSource_)
            attach(source);
        update(Traits::valueOf(*source));
    }
    // The default source and, from it, the default value; nobody is told.
    void setDefaultSource(Source* source)
    {
        if (defaultSource_ && defaultSource_ != source_) {
            if (source == defaultSource_)
                return;
            detach(defaultSource_);
        }
        defaultSource_ = source;
        if (!source)
            return;
        if (source != source_ && source != this)
            attach(source);
        defaultValue_ = Traits::valueOf(*source);
    }
    // Holds the literal value; the observers are told when it changes.
    void setValue(const Value& value)
    {
        if (source_) {
            if (source_ != defaultSource_)
                detach(source_);
            source_ = nullptr;
        }
        update(value);
    }
    // The current source and value become the default.
    void makeCurrentDefault()
    {
        if (defaultSource_ != source_) {
            if (defaultSource_)
                detach(defaultSource_);
            defaultSource_ = source_;
        }
        defaultValue_ = value_;
    }
    // Back to the default source or the default value (the traits say
    // whether the observers are told also when the value stays). Nothing
    // when the value follows its default source already. A default source is
    // not checked when it is set: one that has come to follow this value
    // throws CircularReferenceError here, and nothing changes.
    void resetToDefault()
    {
        if (source_ && source_ == defaultSource_)
            return;
        if (defaultSource_ && defaultSource_->refersTo(this))
            throw Traits::circularReference();
        if (source_ && source_ != defaultSource_)
            detach(source_);
        source_ = Traits::resetToUnsetFollowsNothing && defaultSource_ == Traits::unset()
                      ? nullptr
                      : defaultSource_;
        const Value& value = source_ ? Traits::valueOf(*source_) : defaultValue_;
        if constexpr (Traits::resetTellsAlways) {
            value_ = value;
            this->notifyObservers();
        } else {
            update(value);
        }
    }
    bool isDefault() const
    {
        if (source_ || defaultSource_)
            return source_ == defaultSource_;
        return value_ == defaultValue_;
    }

    // With a source: equal when the other follows the same source object.
    // Without: equal when the other has none either and the values match.
    bool operator==(const SmartValue& other) const
    {
        if (source_)
            return other.source_ == source_;
        return !other.source_ && other.value_ == value_;
    }

    // What the observer interface's calls come to: a new value of the
    // followed source is taken; a followed source that goes is replaced by
    // the one it hands over (a replacement that would close a loop leaves
    // the value as it is, following nothing).
    void followedChanged(Source* source)
    {
        if (source && source == source_)
            update(Traits::valueOf(*source));
    }
    void followedReplaced(Source* old, Source* replacement)
    {
        if (old == source_) {
            try {
                setSource(replacement);
            } catch (const CircularReferenceError&) {
                // Told from a destructor: keep the value, follow nothing.
                setSource(nullptr);
            }
        }
        if (old == defaultSource_)
            setDefaultSource(replacement);
    }

protected:
    // Stores the value and tells the observers when it differs.
    void update(const Value& value)
    {
        if (value == value_)
            return;
        value_ = value;
        this->notifyObservers();
    }

private:
    using Base = typename Traits::template Overrides<SmartValue<Traits>>;
    friend Base;

    Source* followed() const { return source_; }
    // The value's own registrations with a source it follows.
    void attach(Source* source) { source->addObserver(this); }
    void detach(Source* source) { source->removeObserver(this); }

    Value value_{};
    Source* source_ = nullptr;
    Value defaultValue_{};
    Source* defaultSource_ = nullptr;
};

// A named entry of a group that wraps an owned smart value (its inner
// value, which follows a source or holds a literal) and passes the inner
// value's changes on to its own observers. Its value and followed source are
// the inner value's. When it goes it stops observing the inner value, then
// hands its observers null. The concrete entry gives the qualified name.
template <class Traits, class Smart>
class WrappingSource : public Traits::template Overrides<WrappingSource<Traits, Smart>>
{
public:
    using Source = typename Traits::Source;

    // The inner value follows the source (null: the unset source), which is
    // also its default.
    WrappingSource(Source* source, String name) : inner_(source), name_(std::move(name))
    {
        inner_.addObserver(this);
    }
    // The inner value is a copy of `inner` (its default included).
    WrappingSource(const Smart& inner, String name) : inner_(inner), name_(std::move(name))
    {
        inner_.addObserver(this);
    }
    WrappingSource(const WrappingSource&) = delete;
    WrappingSource& operator=(const WrappingSource&) = delete;
    ~WrappingSource() override
    {
        inner_.removeObserver(this);
        this->handOver(nullptr);
    }

    String name() const override { return name_; }
    bool refersTo(const Source* other) const override
    {
        return other == this || inner_.refersTo(other);
    }

    Smart& inner() { return inner_; }
    const Smart& inner() const { return inner_; }

    // From the inner value: passed on to the observers.
    void followedChanged(Source* source)
    {
        if (source == &inner_)
            this->notifyObservers();
    }
    void followedReplaced(Source*, Source*) {}

private:
    using Base = typename Traits::template Overrides<WrappingSource>;
    friend Base;

    const typename Traits::Value& value() const { return inner_.value(); }
    Source* followed() const { return inner_.source(); }

    Smart inner_;
    String name_;
};

// Gives `target` the default source and default value of `from` without
// changing what it follows (a literal default is made current for a moment
// and adopted).
template <class Smart>
void adoptDefault(Smart& target, const Smart& from)
{
    if (auto* source = from.defaultSource()) {
        target.setDefaultSource(source);
        return;
    }
    const Smart current(target);
    target.setValue(from.defaultValue());
    target.makeCurrentDefault();
    target = current;
}

} // namespace korr::gui::wx
