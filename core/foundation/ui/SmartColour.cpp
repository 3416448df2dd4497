#include "core/foundation/ui/SmartColour.h"

#include <algorithm>
#include <utility>

namespace korr::gui::wx {

namespace {

PreferenceColourSource& installedSource()
{
    static PreferenceColourSource source;
    return source;
}

} // namespace

PreferenceColourSource setPreferenceColourSource(PreferenceColourSource source)
{
    return std::exchange(installedSource(), std::move(source));
}

std::optional<ColourWord> preferenceColour(const String& key)
{
    const PreferenceColourSource& source = installedSource();
    if (!source)
        return std::nullopt;
    return source(key);
}

SmartColour::SmartColour(const String& preferenceKey)
{
    if (const std::optional<ColourWord> stored = preferenceColour(preferenceKey)) {
        value_ = *stored;
        set_ = true;
    }
}

SmartColour& SmartColour::operator=(const SmartColour& other)
{
    if (this == &other)
        return *this;
    if (other.set_) {
        setValue(other.value_);
    } else if (set_) {
        set_ = false;
        value_ = kOpaqueBlack;
        notify();
    }
    return *this;
}

SmartColour::~SmartColour()
{
    // Told from a copy: an observer may unregister while it is told.
    const std::vector<IColourObserver*> observers = std::move(observers_);
    observers_.clear();
    for (IColourObserver* observer : observers)
        observer->colourSourceReplaced();
}

void SmartColour::setValue(ColourWord value)
{
    if (set_ && value == value_)
        return;
    value_ = value;
    set_ = true;
    notify();
}

void SmartColour::addObserver(IColourObserver* observer)
{
    if (observer)
        observers_.insert(observers_.begin(), observer);
}

void SmartColour::removeObserver(const IColourObserver* observer)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

bool SmartColour::hasObserver(const IColourObserver* observer) const
{
    return std::find(observers_.begin(), observers_.end(), observer) != observers_.end();
}

void SmartColour::notify()
{
    // The list may change while the observers are told: each entry of the
    // list as it was is told only while its observer is still registered.
    const std::vector<IColourObserver*> observers = observers_;
    for (std::size_t i = 0; i < observers.size(); ++i) {
        if (hasObserver(observers[i]))
            observers[i]->colourChanged();
    }
}

} // namespace korr::gui::wx
