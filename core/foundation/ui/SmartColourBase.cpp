#include "core/foundation/ui/SmartColourBase.h"

#include <algorithm>

namespace korr::gui::wx {

void SmartColourBase::addObserver(IColourObserver* observer)
{
    if (observer)
        observers_.push_back(observer);
}

void SmartColourBase::removeObserver(IColourObserver* observer)
{
    if (!observer)
        return;
    if (depth_ > 0) {
        for (IColourObserver*& entry : observers_) {
            if (entry == observer) {
                entry = nullptr;
                holes_ = true;
            }
        }
        return;
    }
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

bool SmartColourBase::hasObserver(const IColourObserver* observer) const
{
    return observer &&
           std::find(observers_.begin(), observers_.end(), observer) != observers_.end();
}

std::size_t SmartColourBase::observerCount() const
{
    return observers_.size() -
           std::size_t(std::count(observers_.begin(), observers_.end(), nullptr));
}

template <class Tell>
void SmartColourBase::tellAll(Tell tell)
{
    // Observers added while told land behind `i` and wait for the next round.
    ++depth_;
    try {
        for (std::size_t i = observers_.size(); i-- > 0;) {
            if (IColourObserver* observer = observers_[i])
                tell(observer);
        }
    } catch (...) {
        --depth_;
        compact();
        throw;
    }
    --depth_;
    compact();
}

void SmartColourBase::compact()
{
    if (depth_ > 0 || !holes_)
        return;
    observers_.erase(std::remove(observers_.begin(), observers_.end(), nullptr), observers_.end());
    holes_ = false;
}

void SmartColourBase::notifyObservers()
{
    tellAll([this](IColourObserver* observer) { observer->onColourChanged(this); });
}

void SmartColourBase::handOver(IColourSource* replacement)
{
    tellAll([this, replacement](IColourObserver* observer) {
        observer->onColourSourceReplaced(this, replacement);
    });
    observers_.clear();
    holes_ = false;
}

} // namespace korr::gui::wx
