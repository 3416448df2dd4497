#include "app/frame/CommandStateSnapshot.h"

#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/mediator/EcuMediator.h"
#include "app/telemetry/model/CanRxChannel.h"
#include "app/telemetry/model/CanTeleChannel.h"
#include "app/telemetry/model/SerialTeleChannel.h"
#include "app/views/AppView.h"
#include "app/views/ViewCommands.h"
#include "ecu/definition/InternalLoggingSetup.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/VdfItem.h"
#include "ecu/transactions/Ecu.h"

namespace txcore {

namespace {

constexpr std::uint32_t kCommsOpen = 0x01;
constexpr std::uint32_t kReadyMask = 0x13;
constexpr std::uint32_t kReady = 0x03;

bool findsAutoEE(const vellora::Vdf& definition)
{
    // The mediator's look-up of its automatic-storing switch.
    return definition.findOption(korr::String("Auto EE"), false, true) ||
           definition.findOption(korr::String("Auto EE wrt"), false, true);
}

bool hasLogCodeItems(const vellora::Vdf& definition)
{
    const korr::String prefix("log code ");
    bool found = false;
    definition.forEachItem([&](vellora::VdfItem& item) {
        if (!found && item.name().startsWith(prefix))
            found = true;
    });
    return found;
}

} // namespace

CommandStateSnapshot::Inputs CommandStateSnapshot::read(AppMainFrame& frame)
{
    Inputs in;
    in.mediator = frame.mediator();
    in.ecu = in.mediator ? in.mediator->ecu() : nullptr;
    in.definition = in.ecu ? in.ecu->vdf() : nullptr;
    in.calibration = in.ecu ? in.ecu->calibration() : nullptr;
    in.commsStatus = in.ecu ? in.ecu->commsApi().statusWord() : 0;
    MainDocumentPanel* panel = frame.documentPanel();
    in.hasWorkPage = panel && panel->currentWorkPage();
    in.focusedView = commandTargetView(frame.currentViewFinder());
    return in;
}

void CommandStateSnapshot::reset()
{
    *this = CommandStateSnapshot();
}

const vellora::ICalibration* CommandStateSnapshot::ecuCalibration() const
{
    // A guarded calibration that died reads as null.
    if (!calibration_ || (calibrationGuarded_ && calibrationGuard_.isNull()))
        return nullptr;
    return calibration_;
}

void CommandStateSnapshot::holdCalibration(vellora::ICalibration* calibration)
{
    calibration_ = calibration;
    auto* guarded = dynamic_cast<korr::GuardedObject*>(calibration);
    calibrationGuarded_ = guarded != nullptr;
    if (guarded)
        calibrationGuard_ = guarded;
    else
        calibrationGuard_.reset();
}

bool CommandStateSnapshot::update(const Inputs& in)
{
    // 1. The live objects: no ECU without a mediator, no definition without
    // an ECU.
    EcuMediator* m = in.mediator;
    vellora::Ecu* e = m ? in.ecu : nullptr;
    vellora::Vdf* d = e ? in.definition : nullptr;
    // 2.
    const bool oldWorkPage = hasWorkPage_;
    const bool oldCalibration = hasCalibration_;
    // 3. The identity change (the references read null once their object died).
    const bool died = (ecuHeld_ && !ecu_) || (definitionHeld_ && !definition_);
    const bool identity = first_ || died || e != ecu_.get() || d != definition_.get();
    first_ = false;
    if (identity) {
        ecu_ = e;
        definition_ = d;
        ecuHeld_ = e != nullptr;
        definitionHeld_ = d != nullptr;
    }
    bool holder = false;
    bool open = false;
    bool ready = false;
    bool workPage = false;
    bool flagA = false;
    bool flagB = false;
    if (m && e && d) {
        // 4.1 The calibration holder.
        vellora::ICalibration* c = in.calibration;
        holder = c != ecuCalibration() || (calibration_ && !ecuCalibration());
        holdCalibration(c);
        hasCalibration_ = c != nullptr;
        // 4.2 The definition's facts.
        if (identity) {
            ++definitionRecomputes_;
            hasAutoEE_ = findsAutoEE(*d);
            securable_ = d->security().isSecurable();
            hasLogCodes_ = hasLogCodeItems(*d);
            internalLogging_ = vellora::hasInternalLogging(d);
        }
        // 4.3 Those that need the calibration.
        if (identity || holder) {
            hasPinConfig_ = hasCalibration_ && !d->pinConfig().empty();
            // The definition files keep the calibration name's length, not
            // its address: the length tells that there is one.
            hasCalNameObject_ = hasCalibration_ && d->calibrationNameSize != 0;
            serialTelemetry_ = hasCalibration_ && korr::HasSerialTelemetry(c);
            canTelemetry_ = hasCalibration_ && korr::HasCanTelemetry(c);
            canRx_ = hasCalibration_ && korr::HasCanRX(c);
        }
        // 4.4
        open = (in.commsStatus & kCommsOpen) != 0;
        ready = (in.commsStatus & kReadyMask) == kReady;
        // 4.5
        if (hasCalibration_ && in.hasWorkPage) {
            workPage = true;
            if (in.focusedView) {
                flagA = in.focusedView->canChangeObject();
                flagB = in.focusedView->canSwitchGraphGrid();
            }
        }
    } else {
        // 5.
        open = e && (in.commsStatus & kCommsOpen) != 0;
        const bool calibrationDied = calibration_ && !ecuCalibration();
        holdCalibration(nullptr);
        hasCalibration_ = false;
        hasAutoEE_ = securable_ = hasPinConfig_ = hasCalNameObject_ = hasLogCodes_ = false;
        internalLogging_ = false;
        serialTelemetry_ = canTelemetry_ = canRx_ = false;
        holder = identity || calibrationDied;
    }
    // 6.
    const bool state = open != commsOpen_ || ready != commsReady_ || workPage != hasWorkPage_ ||
                       flagA != viewFlagA_ || flagB != viewFlagB_;
    // 7.
    commsOpen_ = open;
    commsReady_ = ready;
    hasWorkPage_ = workPage;
    viewFlagA_ = flagA;
    viewFlagB_ = flagB;
    hasWorkPageChanged_ = hasWorkPage_ != oldWorkPage;
    hasCalibrationChanged_ = hasCalibration_ != oldCalibration;
    // 8.
    return identity || holder || state;
}

} // namespace txcore
