#pragma once
// What the tests of the ECU operation windows share: a fake host of the
// windows, clicks, a timer that acts inside a modal loop, and screenshots.
#include "app/mediator/windows/IEcuWindowHost.h"

#include <functional>
#include <string>
#include <wx/timer.h>

class wxWindow;

namespace txcore::testing {

class FakeWindowHost : public IEcuWindowHost
{
public:
    void verifyCalibration() override { ++verifies; }
    void detectBaudRate() override { ++detects; }
    void setBaudRate(wxWindow* parent) override
    {
        ++rateChoices;
        rateParent = parent;
    }
    void showBaudRateHelp() override { ++helps; }

    int verifies = 0;
    int detects = 0;
    int rateChoices = 0;
    wxWindow* rateParent = nullptr;
    int helps = 0;
};

// Acts every 10 ms until the action answers true (inside a modal loop too).
class Actor : public wxTimer
{
public:
    explicit Actor(std::function<bool()> act) : act_(std::move(act)) { Start(10); }
    void Notify() override
    {
        if (act_())
            Stop();
    }

private:
    std::function<bool()> act_;
};

// A click as the button reports it.
void click(wxWindow* button);
// Shows the window's top-level parent, lets it paint and saves its picture
// under the name in the screenshots folder.
void screenshot(wxWindow* window, const std::string& name);

} // namespace txcore::testing
