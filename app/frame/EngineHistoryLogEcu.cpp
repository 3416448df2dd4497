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

EcuMediator* frameMediator()
{
    AppMainFrame* frame = AppMainFrame::instance();
    return frame ? frame->mediator() : nullptr;
}

bool runModal(vellora::EcuTransaction* transaction, const korr::String& title)
{
    vellora::EcuTransactionPtr held(transaction);
    EcuMediator* mediator = frameMediator();
    return mediator && mediator->runWithProgressModal(held.get(), title);
}

} // namespace

bool FrameEngineHistoryLogEcu::runRead(const korr::String& path, const korr::String& title)
{
    return runModal(new vellora::EcuDownloadEngineHistoryLog(path), title);
}

bool FrameEngineHistoryLogEcu::runWrite(const korr::String& path, std::uint16_t passcode,
                                        const korr::String& title)
{
    return runModal(new vellora::EcuWriteEngineHistoryLog(path, passcode), title);
}

korr::GuardedPtr<vellora::Vdf> FrameEngineHistoryLogEcu::calibrationVdf()
{
    EcuMediator* mediator = frameMediator();
    vellora::Ecu* ecu = mediator ? mediator->ecu() : nullptr;
    vellora::ICalibration* calibration = ecu ? ecu->calibration() : nullptr;
    return korr::GuardedPtr<vellora::Vdf>(calibration ? calibration->vdf() : nullptr);
}

korr::GuardedPtr<vellora::ICalibration> FrameEngineHistoryLogEcu::currentCalibration()
{
    EcuMediator* mediator = frameMediator();
    vellora::Ecu* ecu = mediator ? mediator->ecu() : nullptr;
    return korr::GuardedPtr<vellora::ICalibration>(ecu ? ecu->calibration() : nullptr);
}

FrameEngineHistoryLogEcu& FrameEngineHistoryLogEcu::instance()
{
    static FrameEngineHistoryLogEcu ecu;
    return ecu;
}

korr::RCPtr<EngineHistoryLogDelegate> makeEngineHistoryLogDelegate()
{
    return korr::RCPtr<EngineHistoryLogDelegate>(
        new TxEngineHistoryLogDelegate(FrameEngineHistoryLogEcu::instance()));
}

std::shared_ptr<void> registerEngineHistoryLogWindow(vellora::EcuServicesPtr services)
{
    static constexpr CommandId kCommand = cmd::engineHistoryLog;
    AppMainFrame::registerWindow(kCommand, AppMainFrame::SecondCall::Single,
                                 [services](AppMainFrame& frame) -> wxTopLevelWindow* {
                                     return new EngineHistoryLogDialog(
                                         &frame, makeEngineHistoryLogDelegate(), services);
                                 });
    return std::shared_ptr<void>(nullptr, [](void*) {
        AppMainFrame::registerWindow(kCommand, AppMainFrame::SecondCall::Single, nullptr);
    });
}

} // namespace txcore
