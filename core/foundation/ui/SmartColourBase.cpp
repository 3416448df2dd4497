/*
 * Keeps a colour source's observer registrations in one list and sends that list its two kinds of
 * call, change and replacement. Both pass this source along, so an observer can compare it with
 * the source it follows.
 */
#include "core/foundation/ui/SmartColourBase.h"

namespace korr::gui::wx {

void SmartColourBase::addObserver(IColourObserver* observer)
{
    observers_.add(observer);
}

void SmartColourBase::removeObserver(IColourObserver* observer)
{
    observers_.remove(observer);
}

bool SmartColourBase::hasObserver(const IColourObserver* observer) const
{
    return observers_.contains(observer);
}

std::size_t SmartColourBase::observerCount() const
{
    return observers_.size();
}

void SmartColourBase::notifyObservers()
{
    observers_.tellAll([this](IColourObserver* observer) { observer->onColourChanged(this); });
}

void SmartColourBase::handOver(IColourSource* replacement)
{
    observers_.tellAll([this, replacement](IColourObserver* observer) {
        observer->onColourSourceReplaced(this, replacement);
    });
    // Reached only when the round completes: an exception from an observer leaves tellAll first
    // and the registrations stay.
    observers_.clear();
}

} // namespace korr::gui::wx
