#pragma once
// A display at a scale for one test, as a desktop at that scale gives it:
// GTK draws text at the scaled font resolution (its "gtk-xft-dpi" setting,
// what Xft.dpi sets on a desktop) and the toolkit's DPI functions answer the
// scaled DPI (a FixedDpi source). At 150 % a 10-point face is drawn 1.5
// times as high, and sizes scaled by the DPI grow with it. Windows made
// inside the scope take the scale; at its end the setting and the DPI
// source from before come back. Without GTK only the DPI source changes.
// Main thread only.
#include "gui/graphics/testsupport/GuiTestSupport.h"

namespace korr::testing {

class DisplayScale
{
public:
    // `percent` of 96 dots per inch.
    explicit DisplayScale(int percent);
    ~DisplayScale();
    DisplayScale(const DisplayScale&) = delete;
    DisplayScale& operator=(const DisplayScale&) = delete;

private:
    FixedDpi dpi_;
    gui::wx::DpiSourceHook::Scope installed_;
    int xftBefore_;
};

} // namespace korr::testing
