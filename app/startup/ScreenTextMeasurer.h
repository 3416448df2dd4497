#pragma once
// The WB10 setup's text measurer on the screen: widths of texts in the font
// the display logger's legend labels use, a 12-point Swiss face "Arial" of
// normal style and weight, measured on a screen device context.
//
// Linux rarely has Arial: the face is "Arial" when the system knows it, else
// "Liberation Sans" (made to Arial's metrics; Debian's fonts-liberation),
// else the default face of the Swiss family (fontconfig's sans-serif).
//
// Main thread only, after the GUI library has started.
#include "analysis/logger/setup/TextMeasurer.h"

#include <memory>

class wxFont;

namespace korr::gui::wx {

class ScreenTextMeasurer : public lumo::TextMeasurer
{
public:
    ScreenTextMeasurer();
    ~ScreenTextMeasurer() override;

    int textWidth(const korr::String& text) const override;
    // The face the widths come from.
    korr::String faceName() const;

    // The face chosen for "Arial" on this system.
    static korr::String chooseFace();

private:
    std::unique_ptr<wxFont> font_;
};

// A screen measurer, the default of every WB10 setup of the process while it
// lives (a guard of lumo::DefaultTextMeasurerHook); start-up makes one among
// its hooks, once the GUI library runs, and holds it for the program's life.
class DefaultScreenTextMeasurer
{
public:
    DefaultScreenTextMeasurer();
    DefaultScreenTextMeasurer(const DefaultScreenTextMeasurer&) = delete;
    DefaultScreenTextMeasurer& operator=(const DefaultScreenTextMeasurer&) = delete;

    const ScreenTextMeasurer& measurer() const { return measurer_; }

private:
    ScreenTextMeasurer measurer_;
    lumo::DefaultTextMeasurerHook::Scope installed_;
};

} // namespace korr::gui::wx
