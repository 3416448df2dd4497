#include "core/foundation/ui/SmartColour.h"

#include "core/foundation/ui/ColourGroup.h"
#include "core/foundation/ui/ColourGroups.h"

#include <list>

namespace korr::gui::wx {

CircularReferenceError::CircularReferenceError()
    : NonFatalException(translate("SmartColour: Circular reference detected."))
{}

InvalidColourSource& InvalidColourSource::instance()
{
    // Never destroyed: colours with static storage may still follow it at exit.
    static InvalidColourSource* const source = new InvalidColourSource;
    return *source;
}

namespace {

IColourSource* unset()
{
    return &InvalidColourSource::instance();
}

} // namespace

SmartColour::SmartColour()
{
    setSource(unset());
    setDefaultSource(unset());
}

SmartColour::SmartColour(const ColourRgba& colour) : colour_(colour), defaultColour_(colour) {}

SmartColour::SmartColour(int systemColourIndex)
{
    IColourSource* entry = ColourGroupSystem::instance().entry(systemColourIndex);
    if (!entry)
        entry = unset();
    setSource(entry);
    setDefaultSource(entry);
}

SmartColour::SmartColour(IColourSource* source)
{
    if (!source)
        source = unset();
    setSource(source);
    setDefaultSource(source);
}

SmartColour::SmartColour(const String& text)
{
    ColourRgba literal;
    if (parseColour(text, literal)) {
        colour_ = literal;
        defaultColour_ = literal;
        return;
    }
    parse(text);
}

SmartColour::SmartColour(const char* text) : SmartColour(String(text ? text : "")) {}

SmartColour::SmartColour(const SmartColour& other) : SmartColourBase(), IColourObserver()
{
    setSource(other.source_);
    update(other.colour_);
    setDefaultSource(other.defaultSource_);
    defaultColour_ = other.defaultColour_;
}

SmartColour::~SmartColour()
{
    handOver(source_);
    if (defaultSource_ && defaultSource_ != source_)
        detach(defaultSource_);
    if (source_)
        detach(source_);
}

SmartColour& SmartColour::operator=(const SmartColour& other)
{
    if (&other == this)
        return *this;
    setSource(other.source_);
    update(other.colour_);
    return *this;
}

SmartColour& SmartColour::operator=(IColourSource* source)
{
    if (source != this)
        setSource(source);
    return *this;
}

String SmartColour::name() const
{
    return source_ ? source_->name() : colourHexText(colour_);
}

String SmartColour::qualifiedName() const
{
    return source_ ? source_->qualifiedName() : colourHexText(colour_);
}

bool SmartColour::refersTo(const IColourSource* other) const
{
    return other == this || (source_ && source_->refersTo(other));
}

bool SmartColour::isSet() const
{
    return source_ != unset();
}

void SmartColour::attach(IColourSource* source)
{
    source->addObserver(this);
}

void SmartColour::detach(IColourSource* source)
{
    source->removeObserver(this);
}

void SmartColour::update(const ColourRgba& colour)
{
    if (colour == colour_)
        return;
    colour_ = colour;
    notifyObservers();
}

void SmartColour::setSource(IColourSource* source)
{
    if (source == source_)
        return;
    if (source && source->refersTo(this))
        throw CircularReferenceError();
    if (source_ && source_ != defaultSource_)
        detach(source_);
    source_ = source;
    if (!source)
        return;
    if (source != defaultSource_)
        attach(source);
    update(source->colour());
}

void SmartColour::setDefaultSource(IColourSource* source)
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
    defaultColour_ = source->colour();
}

void SmartColour::setColour(const ColourRgba& colour)
{
    if (source_) {
        if (source_ != defaultSource_)
            detach(source_);
        source_ = nullptr;
    }
    update(colour);
}

void SmartColour::makeCurrentDefault()
{
    if (defaultSource_ != source_) {
        if (defaultSource_)
            detach(defaultSource_);
        defaultSource_ = source_;
    }
    defaultColour_ = colour_;
}

void SmartColour::resetToDefault()
{
    if (source_ && source_ == defaultSource_)
        return;
    // A default source is not checked when it is set; following it must not
    // close a loop.
    if (defaultSource_ && defaultSource_->refersTo(this))
        throw CircularReferenceError();
    if (source_)
        detach(source_);
    source_ = defaultSource_ == unset() ? nullptr : defaultSource_;
    colour_ = source_ ? source_->colour() : defaultColour_;
    notifyObservers();
}

bool SmartColour::isDefault() const
{
    if (source_ || defaultSource_)
        return source_ == defaultSource_;
    return colour_ == defaultColour_;
}

bool SmartColour::parse(const String& text)
{
    if (text.StartsWith("#") || text.Contains(",")) {
        ColourRgba literal;
        if (parseColour(text, literal)) {
            setColour(literal);
            return true;
        }
    } else {
        std::list<String> parts;
        split(parts, text, L'/', false);
        IColourSource* entry = nullptr;
        if (parts.size() == 2) {
            if (ColourGroup* group = ColourGroupRegistry::instance().find(parts.front()))
                entry = group->find(parts.back());
        } else if (!parts.empty()) {
            entry = ColourGroupRegistry::instance().findEntry(text);
        }
        if (entry) {
            setSource(entry);
            return true;
        }
    }
    setSource(unset());
    update(ColourRgba{});
    return false;
}

bool SmartColour::operator==(const SmartColour& other) const
{
    if (source_)
        return other.source_ == source_;
    return !other.source_ && other.colour_ == colour_;
}

void SmartColour::onColourChanged(IColourSource* source)
{
    if (source && source == source_)
        update(source->colour());
}

void SmartColour::onColourSourceReplaced(IColourSource* old, IColourSource* replacement)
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

} // namespace korr::gui::wx
