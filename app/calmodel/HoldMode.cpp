#include "app/calmodel/HoldMode.h"

namespace korr {

String holdModeLabel(HoldMode mode)
{
    switch (mode) {
    case HoldMode::Min:
        return String("Min / Low");
    case HoldMode::Max:
        return String("Max / High");
    case HoldMode::Off:
        break;
    }
    return String("Off / Normal");
}

HoldModeHandler& HoldModeHandler::instance()
{
    static HoldModeHandler handler;
    return handler;
}

void HoldModeHandler::setMode(HoldMode mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    if (mode != HoldMode::Off)
        resetExtremes();
    changed(mode);
}

void HoldModeHandler::resetExtremes()
{
    extremesReset();
}

void HoldModeHandler::setMode(int mode)
{
    if (mode < 0 || mode > 2)
        return;
    setMode(static_cast<HoldMode>(mode));
}

} // namespace korr
