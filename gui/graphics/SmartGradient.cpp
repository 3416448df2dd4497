#include "gui/graphics/SmartGradient.h"

#include "core/foundation/base/Exception.h"
#include "gui/graphics/GradientGroups.h"

#include <algorithm>
#include <list>

namespace korr::gui::wx {

// --- observer list ----------------------------------------------------------

void SmartGradientBase::addObserver(IGradientObserver* observer)
{
    observers_.add(observer);
}

void SmartGradientBase::removeObserver(IGradientObserver* observer)
{
    observers_.remove(observer);
}

bool SmartGradientBase::hasObserver(const IGradientObserver* observer) const
{
    return observers_.contains(observer);
}

std::size_t SmartGradientBase::observerCount() const
{
    return observers_.size();
}

void SmartGradientBase::notifyObservers()
{
    observers_.tellAll([this](IGradientObserver* observer) { observer->onGradientChanged(this); });
}

void SmartGradientBase::handOver(IGradientSource* replacement)
{
    observers_.tellAll([this, replacement](IGradientObserver* observer) {
        observer->onGradientSourceReplaced(this, replacement);
    });
    observers_.clear();
}

// --- the unset source -------------------------------------------------------

InvalidGradientSource& InvalidGradientSource::instance()
{
    static InvalidGradientSource source;
    return source;
}

InvalidGradientSource::~InvalidGradientSource()
{
    handOver(nullptr);
}

const Gradient& InvalidGradientSource::gradient() const
{
    static const Gradient unset;
    return unset;
}

// --- SmartGradient ----------------------------------------------------------

namespace {

IGradientSource* unset()
{
    return &InvalidGradientSource::instance();
}

CircularReferenceError circularReference()
{
    return CircularReferenceError(translate("SmartGradient: Circular reference detected."));
}

} // namespace

SmartGradient::SmartGradient() : SmartGradient(static_cast<IGradientSource*>(nullptr)) {}

SmartGradient::SmartGradient(IGradientSource* source)
{
    if (!source)
        source = unset();
    setSource(source);
    setDefaultSource(source);
}

SmartGradient::SmartGradient(const Gradient& gradient)
    : gradient_(gradient), defaultGradient_(gradient)
{}

SmartGradient::SmartGradient(const SmartGradient& other)
    : SmartGradientBase(), IGradientObserver()
{
    setSource(other.source_);
    update(other.gradient_);
    setDefaultSource(other.defaultSource_);
    defaultGradient_ = other.defaultGradient_;
}

SmartGradient::~SmartGradient()
{
    handOver(source_);
    if (defaultSource_ && defaultSource_ != source_)
        defaultSource_->removeObserver(this);
    if (source_)
        source_->removeObserver(this);
}

SmartGradient& SmartGradient::operator=(const SmartGradient& other)
{
    if (&other == this)
        return *this;
    setSource(other.source_);
    update(other.gradient_);
    return *this;
}

String SmartGradient::name() const
{
    return source_ ? source_->name() : translate("{Gradient}");
}

String SmartGradient::qualifiedName() const
{
    return source_ ? source_->qualifiedName() : String();
}

bool SmartGradient::refersTo(const IGradientSource* other) const
{
    return other == this || (source_ && source_->refersTo(other));
}

bool SmartGradient::isSet() const
{
    return source_ != unset();
}

void SmartGradient::update(const Gradient& gradient)
{
    if (gradient == gradient_)
        return;
    gradient_ = gradient;
    notifyObservers();
}

void SmartGradient::setSource(IGradientSource* source)
{
    if (source == source_)
        return;
    if (source && source->refersTo(this))
        throw circularReference();
    if (source_ && source_ != defaultSource_)
        source_->removeObserver(this);
    source_ = source;
    if (!source)
        return;
    if (source != defaultSource_)
        source->addObserver(this);
    update(source->gradient());
}

void SmartGradient::setDefaultSource(IGradientSource* source)
{
    if (defaultSource_ && defaultSource_ != source_) {
        if (source == defaultSource_)
            return;
        defaultSource_->removeObserver(this);
    }
    defaultSource_ = source;
    if (!source)
        return;
    if (source != source_ && source != this)
        source->addObserver(this);
    defaultGradient_ = source->gradient();
}

void SmartGradient::setGradient(const Gradient& gradient)
{
    if (source_) {
        if (source_ != defaultSource_)
            source_->removeObserver(this);
        source_ = nullptr;
    }
    update(gradient);
}

void SmartGradient::makeCurrentDefault()
{
    if (defaultSource_ != source_) {
        if (defaultSource_)
            defaultSource_->removeObserver(this);
        defaultSource_ = source_;
    }
    defaultGradient_ = gradient_;
}

void SmartGradient::resetToDefault()
{
    if (source_ && source_ == defaultSource_)
        return;
    if (defaultSource_ && defaultSource_->refersTo(this))
        throw circularReference();
    if (source_ && source_ != defaultSource_)
        source_->removeObserver(this);
    source_ = defaultSource_;
    update(source_ ? source_->gradient() : defaultGradient_);
}

bool SmartGradient::isDefault() const
{
    if (source_ || defaultSource_)
        return source_ == defaultSource_;
    return gradient_ == defaultGradient_;
}

bool SmartGradient::parse(const String& text)
{
    std::list<String> parts;
    split(parts, text, L'/', true);
    if (parts.size() >= 2) {
        if (GradientGroup* group = GradientGroupRegistry::instance().find(parts.front())) {
            if (IGradientSource* entry = group->find(*std::next(parts.begin()))) {
                setSource(entry);
                return true;
            }
        }
    }
    setSource(unset());
    return false;
}

void SmartGradient::serialize(Archive& archive)
{
    if (!archive.loading()) {
        String text = qualifiedName();
        if (!text.IsEmpty()) {
            transferAttribute(archive, L"value", text);
        } else {
            Gradient literal = gradient_;
            literal.serialize(archive);
        }
        return;
    }
    String text;
    transferAttribute(archive, L"value", text);
    if (!text.IsEmpty()) {
        SmartGradient read;
        try {
            if (read.parse(text))
                *this = read;
        } catch (const CircularReferenceError&) {
            // A reference back to this gradient is a bad reference too.
        }
        return;
    }
    Gradient literal;
    if (literal.serialize(archive))
        setGradient(literal);
}

bool SmartGradient::operator==(const SmartGradient& other) const
{
    if (source_)
        return other.source_ == source_;
    return !other.source_ && other.gradient_ == gradient_;
}

void SmartGradient::onGradientChanged(IGradientSource* source)
{
    if (source && source == source_)
        update(source->gradient());
}

void SmartGradient::onGradientSourceReplaced(IGradientSource* old, IGradientSource* replacement)
{
    if (old == source_) {
        try {
            setSource(replacement);
        } catch (const CircularReferenceError&) {
            // Told from a destructor: keep the gradient, follow nothing.
            setSource(nullptr);
        }
    }
    if (old == defaultSource_)
        setDefaultSource(replacement);
}

} // namespace korr::gui::wx
