#include "app/frame/EngineHistoryLogEcu.h"

#include "app/frame/AppMainFrame.h"
#include "app/installation/windows/EngineHistoryLogDialog.h"
#include "app/mediator/EcuMediator.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuEngineHistoryLogTransactions.h"

namespace txcore {

namespace {

bool runModal(::EcuMediator* mediator, vellora::EcuTransaction* transaction,
              const korr::String& title)
{
    vellora::EcuTransactionPtr held(transaction);
    return mediator && mediator->runWithProgressModal(held.get(), title);
}

// The base that holds the delegate's ECU side comes first, so that the
// side is made before the delegate that refers to it.
struct FrameDelegateEcu
{
    explicit FrameDelegateEcu(AppMainFrame& frame) : ecu(frame) {}
    FrameEngineHistoryLogEcu ecu;
};

class FrameEngineHistoryLogDelegate : private FrameDelegateEcu, public TxEngineHistoryLogDelegate
{
public:
    explicit FrameEngineHistoryLogDelegate(AppMainFrame& frame)
        : FrameDelegateEcu(frame), TxEngineHistoryLogDelegate(ecu)
    {}
};

} // namespace

FrameEngineHistoryLogEcu::FrameEngineHistoryLogEcu(AppMainFrame& frame) : frame_(&frame) {}

::EcuMediator* FrameEngineHistoryLogEcu::mediator() const
{
    AppMainFrame* frame = frame_.get();
    return frame ? frame->mediator() : nullptr;
}

bool FrameEngineHistoryLogEcu::runRead(const korr::String& path, const korr::String& title)
{
    return runModal(mediator(), new vellora::EcuDownloadEngineHistoryLog(path), title);
}

bool FrameEngineHistoryLogEcu::runWrite(const korr::String& path, std::uint16_t passcode,
                                        const korr::String& title)
{
    return runModal(mediator(), new vellora::EcuWriteEngineHistoryLog(path, passcode), title);
}

korr::GuardedPtr<vellora::Vdf> FrameEngineHistoryLogEcu::calibrationVdf()
{
    ::EcuMediator* mediator = this->mediator();
    vellora::Ecu* ecu = mediator ? mediator->ecu() : nullptr;
    vellora::ICalibration* calibration = ecu ? ecu->calibration() : nullptr;
    return korr::GuardedPtr<vellora::Vdf>(calibration ? calibration->vdf() : nullptr);
}

korr::GuardedPtr<vellora::ICalibration> FrameEngineHistoryLogEcu::currentCalibration()
{
    ::EcuMediator* mediator = this->mediator();
    vellora::Ecu* ecu = mediator ? mediator->ecu() : nullptr;
    return korr::GuardedPtr<vellora::ICalibration>(ecu ? ecu->calibration() : nullptr);
}

korr::RCPtr<EngineHistoryLogDelegate> makeEngineHistoryLogDelegate(AppMainFrame& frame)
{
    return korr::RCPtr<EngineHistoryLogDelegate>(new FrameEngineHistoryLogDelegate(frame));
}

std::shared_ptr<void> registerEngineHistoryLogWindow(vellora::EcuServicesPtr services)
{
    static constexpr CommandId kCommand = cmd::engineHistoryLog;
    AppMainFrame::registerWindow(kCommand, AppMainFrame::SecondCall::Single,
                                 [services](AppMainFrame& frame) -> wxTopLevelWindow* {
                                     return new EngineHistoryLogDialog(
                                         &frame, makeEngineHistoryLogDelegate(frame), services);
                                 });
    return std::shared_ptr<void>(nullptr, [](void*) {
        AppMainFrame::registerWindow(kCommand, AppMainFrame::SecondCall::Single, nullptr);
    });
}

} // namespace txcore
