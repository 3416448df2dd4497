#pragma once
// txcore::FrameEngineHistoryLogEcu: the ECU side of the engine history log
// delegate over the mediator of the main frame it is given (looked up at
// each call, so the delegate may outlive a session): the log's download and
// write transactions under the mediator's modal progress dialog, and the
// definition held by the ECU's calibration. Once the frame is gone, or
// without a mediator, nothing runs and there is no definition. Main thread
// only.
#include "app/installation/windows/EngineHistoryLogDelegate.h"
#include "core/foundation/base/GuardedObject.h"
#include "ecu/services/EcuServices.h"

#include <memory>

class EcuMediator;

namespace txcore {

class AppMainFrame;

class FrameEngineHistoryLogEcu : public IEngineHistoryLogEcu
{
public:
    explicit FrameEngineHistoryLogEcu(AppMainFrame& frame);

    bool runRead(const korr::String& path, const korr::String& title) override;
    bool runWrite(const korr::String& path, std::uint16_t passcode,
                  const korr::String& title) override;
    korr::GuardedPtr<vellora::Vdf> calibrationVdf() override;
    korr::GuardedPtr<vellora::ICalibration> currentCalibration() override;

private:
    ::EcuMediator* mediator() const;

    korr::GuardedPtr<AppMainFrame> frame_;
};

// A new delegate over the frame (with an ECU side of its own), for the
// engine history log window.
korr::RCPtr<EngineHistoryLogDelegate> makeEngineHistoryLogDelegate(AppMainFrame& frame);

// Enters the engine history log window as the window of the frame's
// command "actions/engineHistoryLog" (one window; a second call shows it),
// with a new delegate of the frame and the ECU services of its files, for
// the life of what it returns.
std::shared_ptr<void> registerEngineHistoryLogWindow(vellora::EcuServicesPtr services);

} // namespace txcore
