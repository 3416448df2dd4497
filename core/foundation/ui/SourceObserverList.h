#pragma once
// The registrations of a value source's observers, one set of rules for the
// smart colours and the smart gradients.
//
// The observer added last is told first; one added twice is held (and told)
// twice; remove takes out every registration of it. While the observers are
// being told, observers may register and unregister: one added meanwhile is
// told from the next round on, one removed meanwhile is not told any more. A
// round goes through the list once, in time linear in its length; when an
// observer throws, the round ends and the exception passes on.
//
// Main thread only.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace korr::gui::wx {

template <class Observer>
class SourceObserverList
{
public:
    // A null observer is ignored.
    void add(Observer* observer)
    {
        if (observer)
            observers_.push_back(observer);
    }
    void remove(Observer* observer)
    {
        if (!observer)
            return;
        if (depth_ > 0)
        {
            for (Observer*& entry : observers_)
                if (entry == observer)
                {
                    entry = nullptr;
                    holes_ = true;
                }
            return;
        }
        observers_.erase(std::remove(observers_.begin(), observers_.end(), observer),
                         observers_.end());
    }
    bool contains(const Observer* observer) const
    {
        return observer &&
               std::find(observers_.begin(), observers_.end(), observer) != observers_.end();
    }
    // The registrations held (an observer added twice counts twice).
    std::size_t size() const
    {
        return observers_.size() -
               std::size_t(std::count(observers_.begin(), observers_.end(), nullptr));
    }
    // True while a round is going on.
    bool isTelling() const { return depth_ > 0; }

    // tell(observer) on every registration, newest first.
    template <class Tell>
    void tellAll(Tell tell)
    {
        // Observers added meanwhile land behind `i` and wait for the next round.
        ++depth_;
        try
        {
            for (std::size_t i = observers_.size(); i-- > 0;)
                if (Observer* observer = observers_[i])
                    tell(observer);
        }
        catch (...)
        {
            --depth_;
            compact();
            throw;
        }
        --depth_;
        compact();
    }

    // Forgets every registration.
    void clear()
    {
        observers_.clear();
        holes_ = false;
    }

private:
    void compact()
    {
        if (depth_ > 0 || !holes_)
            return;
        observers_.erase(std::remove(observers_.begin(), observers_.end(), nullptr),
                         observers_.end());
        holes_ = false;
    }

    // The newest registration is at the back; entries removed during a round
    // are null until the outermost round ends.
    std::vector<Observer*> observers_;
    int depth_ = 0;
    bool holes_ = false;
};

} // namespace korr::gui::wx
