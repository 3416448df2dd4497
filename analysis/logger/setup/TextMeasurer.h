#pragma once
// How wide a text is on the WB10 display: the generated screens place their
// legend labels from the right edge by the measured widths. Start-up
// installs the screen's measurer (the 12-point Swiss "Arial" face,
// app/startup) through a guard of DefaultTextMeasurerHook; tests give fixed
// widths. Called on the main thread, like the setup that asks.
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/String.h"

namespace lumo {

class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;
    // The width of the text in pixels.
    virtual int textWidth(const korr::String& text) const = 0;

    // The measurer setups use unless they were given their own: the one a
    // guard of DefaultTextMeasurerHook holds (not owned); none until the GUI
    // installs one (then every character counts 7 pixels).
    static const TextMeasurer* defaultMeasurer();
};

struct DefaultTextMeasurerTag;
using DefaultTextMeasurerHook = korr::GlobalHook<DefaultTextMeasurerTag, const TextMeasurer*>;

} // namespace lumo
