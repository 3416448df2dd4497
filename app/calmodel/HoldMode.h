#pragma once
// The process-wide hold mode of live values: off (the value as read), the
// lowest or the highest value seen since the last reset. Views that show
// live values read it and follow its change signal. Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

namespace korr {

enum class HoldMode : int
{
    Off = 0,
    Min = 1,
    Max = 2,
};

// "Off / Normal", "Min / Low", "Max / High".
String holdModeLabel(HoldMode mode);

class HoldModeHandler
{
public:
    static HoldModeHandler& instance();

    HoldMode mode() const { return mode_; }
    // Announces the new mode when it changed; a value outside 0..2 is
    // ignored. A change to Min or Max resets the recorded extremes first,
    // so that holding starts afresh.
    void setMode(HoldMode mode);
    void setMode(int mode);
    // The next value read becomes both extremes of each parameter: emits
    // extremesReset.
    void resetExtremes();

    Signal<HoldMode> changed;
    // The recorded extremes start again: the main frame resets those of
    // every parameter of the current definition (it connects first), lists
    // that keep extremes of their own start theirs.
    Signal<> extremesReset;

private:
    HoldMode mode_ = HoldMode::Off;
};

} // namespace korr
