#pragma once
// korr::gui::wx::ScrollTimer: the timer that repeats a held click on a scroll
// bar's arrow or track. Each notification calls the function it was made
// with; whoever owns the timer stops it by destroying it. Main thread only.
#include <functional>
#include <utility>
#include <wx/timer.h>

namespace korr::gui::wx {

class ScrollTimer : public wxTimer
{
public:
    // The interval between repeats, in milliseconds.
    static constexpr int kRepeatMilliseconds = 100;

    explicit ScrollTimer(std::function<void()> callback) : callback_(std::move(callback)) {}

    void Notify() override
    {
        // A copy: the callback may end the press and so destroy this timer.
        const std::function<void()> callback = callback_;
        if (callback)
            callback();
    }

private:
    std::function<void()> callback_;
};

} // namespace korr::gui::wx
