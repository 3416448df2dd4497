#pragma once
// The process-wide hold mode of live values: off (the value as read), the
// lowest or the highest value seen since the last reset. Views that show
// live values read it and follow its change signal. Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "platform/hooks/GlobalHook.h"

namespace korr {

enum class HoldMode : int
{
    Off = 0,
    Min = 1,
    Max = 2,
};

// "Off / Normal", "Min / Low", "Max / High".
String holdModeLabel(HoldMode mode);

// The reset of the recorded extremes of every parameter of the current
// definition, installed by the program's main frame (nothing without one).
struct HoldModeResetTag;
using HoldModeResetHook = GlobalHook<HoldModeResetTag, void()>;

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
    // The next value read becomes both extremes of each parameter.
    void resetExtremes();

    Signal<HoldMode> changed;
    // After the recorded extremes were reset: lists that keep extremes of
    // their own start them again.
    Signal<> extremesReset;

private:
    HoldMode mode_ = HoldMode::Off;
};

} // namespace korr
