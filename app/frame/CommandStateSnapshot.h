#pragma once
// txcore::CommandStateSnapshot: the record of the facts the main frame's
// commands depend on, which the frame's command-update pass refreshes first
// (update) and then sets its commands from; whole families of commands are
// set again only when the field that drives them changed. The frame keeps
// one; every command rule reads that one.
//
// What update reads (Inputs, or read from the frame): the mediator M, its
// ECU E (none without M), E's definition D (none without E), E's
// calibration, the comms status word, whether the frame has a current work
// page and the focused view.
//
//   ecu, definition    weak references to E and D: an object that died
//                      reads as null, which the next update counts as a
//                      change (the identity change: E or D differ)
//   ecuCalibration     weak reference to E's calibration; differing is the
//                      holder change
//   commsOpen          bit 0 of the comms status
//   commsReady         bits 0 and 1 set, bit 4 clear
//   hasCalibration     the calibration is alive
//   hasAutoEE          D has an object "Auto EE", else "Auto EE wrt"
//   securable          D lets the ECU have a password
//   hasPinConfig       hasCalibration and D's "pin_config" flags pins
//   hasCalNameObject   hasCalibration and D's calibration name has a length
//   hasLogCodes        an item of D whose name begins with "log code "
//   internalLogging    D has a valid internal log setup
//   serialTelemetry,   the calibration's definition declares serial
//   canTelemetry,      telemetry, CAN telemetry and CAN receive channels
//   canRx              (read with the calibration facts)
//   hasWorkPage        hasCalibration and a current work page
//   viewFlagA, B       the focused view's two command queries (with
//                      hasWorkPage; false without a focused view)
//
// With M, E and D present, the definition's facts are read again only on an
// identity change, the pin and name facts on an identity or holder change.
// Without one of them every boolean is false but commsOpen (bit 0 of E's
// status when E is there) and the holder change is the identity change.
// update answers whether the identity, the holder or one of commsOpen,
// commsReady, hasWorkPage, viewFlagA, viewFlagB changed;
// hasWorkPageChanged and hasCalibrationChanged tell whether those two
// changed in the last update. The first update counts as a change, so that
// the commands take their rules once.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"

#include <cstdint>

class EcuMediator;

namespace vellora {
class Ecu;
class Vdf;
class ICalibration;
} // namespace vellora

namespace txcore {

class AppMainFrame;
class AppView;

class CommandStateSnapshot
{
public:
    struct Inputs
    {
        EcuMediator* mediator = nullptr;
        vellora::Ecu* ecu = nullptr;
        vellora::Vdf* definition = nullptr;
        vellora::ICalibration* calibration = nullptr;
        std::uint32_t commsStatus = 0;
        // The frame has a current work page.
        bool hasWorkPage = false;
        AppView* focusedView = nullptr;
    };
    // The live objects of the frame.
    static Inputs read(AppMainFrame& frame);

    // Brings the record up to date; true when anything it tracks changed.
    bool update(AppMainFrame& frame) { return update(read(frame)); }
    bool update(const Inputs& inputs);

    // The weak references as they read now (null once the object died).
    vellora::Ecu* ecu() const { return ecu_.get(); }
    vellora::Vdf* definition() const { return definition_.get(); }
    const vellora::ICalibration* ecuCalibration() const;

    bool commsOpen() const { return commsOpen_; }
    bool commsReady() const { return commsReady_; }
    bool hasCalibration() const { return hasCalibration_; }
    bool hasAutoEE() const { return hasAutoEE_; }
    bool securable() const { return securable_; }
    bool hasPinConfig() const { return hasPinConfig_; }
    bool hasCalNameObject() const { return hasCalNameObject_; }
    bool hasLogCodes() const { return hasLogCodes_; }
    bool internalLogging() const { return internalLogging_; }
    bool serialTelemetry() const { return serialTelemetry_; }
    bool canTelemetry() const { return canTelemetry_; }
    bool canRx() const { return canRx_; }
    bool hasWorkPage() const { return hasWorkPage_; }
    bool viewFlagA() const { return viewFlagA_; }
    bool viewFlagB() const { return viewFlagB_; }
    bool hasWorkPageChanged() const { return hasWorkPageChanged_; }
    bool hasCalibrationChanged() const { return hasCalibrationChanged_; }

    // How often the definition's facts were read (tests and benchmarks).
    int definitionRecomputes() const { return definitionRecomputes_; }
    // Back to the state before the first update.
    void reset();

private:
    // The calibration held weakly: a guarded one through its guard, one
    // that is not guarded by its address alone.
    void holdCalibration(vellora::ICalibration* calibration);

    korr::GuardedPtr<vellora::Ecu> ecu_;
    korr::GuardedPtr<vellora::Vdf> definition_;
    // Set while a reference was stored: one that reads null then died.
    bool ecuHeld_ = false;
    bool definitionHeld_ = false;
    korr::GuardedPtr<korr::GuardedObject> calibrationGuard_;
    const vellora::ICalibration* calibration_ = nullptr;
    bool calibrationGuarded_ = false;
    bool first_ = true;
    bool commsOpen_ = false;
    bool commsReady_ = false;
    bool hasCalibration_ = false;
    bool hasAutoEE_ = false;
    bool securable_ = false;
    bool hasPinConfig_ = false;
    bool hasCalNameObject_ = false;
    bool hasLogCodes_ = false;
    bool internalLogging_ = false;
    bool serialTelemetry_ = false;
    bool canTelemetry_ = false;
    bool canRx_ = false;
    bool hasWorkPage_ = false;
    bool viewFlagA_ = false;
    bool viewFlagB_ = false;
    bool hasWorkPageChanged_ = false;
    bool hasCalibrationChanged_ = false;
    int definitionRecomputes_ = 0;
};

} // namespace txcore
