/*
 * Turns the frame's current inputs into command flags and reports whether a refresh is due. Each
 * update compares the inputs with those remembered from the last call, recomputes the
 * definition-dependent flags only on a change of ECU or VDF, then stores the new values for the
 * next comparison.
 */
#include "app/frame/MainFrameState.h"

#include "app/views/AppView.h"
#include "ecu/definition/InternalLoggingSetup.h"
#include "ecu/definition/Vdf.h"

namespace txcore {

// Drops the remembered inputs together with the flags.
void MainFrameState::reset()
{
    *this = MainFrameState();
}

bool MainFrameState::update(const Inputs& in)
{
    const bool ecuChanged = first_ || in.ecu != ecu_;
    const bool vdfChanged = first_ || in.vdf != vdf_;
    const bool calChanged = first_ || in.calibration != calibration_;
    first_ = false;
    ecu_ = in.ecu;
    vdf_ = in.vdf;
    calibration_ = in.calibration;

    const bool complete = in.ecu && in.vdf && in.hasMediator;
    const bool connected = in.ecu && in.connected;
    // Bits 0 and 1 must be set and bit 4 clear: 0x07 masks to 3 and counts as online, 0x13 does
    // not; other bits are ignored.
    const bool online = complete && (in.stateBits & 0x13u) == 3u;
    const bool calibrationOpen = complete && in.calibration != nullptr;
    if (ecuChanged || vdfChanged) {
        ++definitionRecomputes_;
        autoEE_ = complete && in.vdf->findValueObject(korr::String("Auto EE")) != nullptr;
        password_ = complete && in.vdf->security().isSecurable();
        internalLogging_ = complete && vellora::hasInternalLogging(in.vdf);
    }
    if (ecuChanged || vdfChanged || calChanged) {
        outputs_ = calibrationOpen && !in.vdf->pinConfig().empty();
        calibrationName_ = calibrationOpen && in.vdf->calibrationNameSize != 0;
    }
    const bool views = calibrationOpen && in.hasWorkPage;
    const bool step = views && in.activeView && in.activeView->canChangeObject();
    const bool flip = views && in.activeView && in.activeView->canSwitchGraphGrid();

    // Both comparisons need the previous values, so they must run before the members below are
    // overwritten.
    viewsChanged_ = views != viewsCanBeAdded_;
    calibrationChanged_ = calibrationOpen != calibrationOpen_;
    const bool changed = ecuChanged || vdfChanged || calChanged || connected != connected_ ||
                         online != online_ || viewsChanged_ || step != canStep_ ||
                         flip != canSwitch_;
    connected_ = connected;
    online_ = online;
    calibrationOpen_ = calibrationOpen;
    viewsCanBeAdded_ = views;
    canStep_ = step;
    canSwitch_ = flip;
    return changed;
}

} // namespace txcore
