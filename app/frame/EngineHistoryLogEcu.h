#pragma once
// txcore::FrameEngineHistoryLogEcu: the ECU side of the engine history log
// delegate over the mediator of the process's main frame (looked up at each
// call, so the delegate may outlive a session): the log's download and write
// transactions under the mediator's modal progress dialog, and the definition
// held by the ECU's calibration. Without a main frame or a mediator nothing
// runs and there is no definition. Main thread only.
#include "app/installation/windows/EngineHistoryLogDelegate.h"
#include "ecu/services/EcuServices.h"

#include <memory>

namespace txcore {

class FrameEngineHistoryLogEcu : public IEngineHistoryLogEcu
{
public:
    bool runRead(const korr::String& path, const korr::String& title) override;
    bool runWrite(const korr::String& path, std::uint16_t passcode,
                  const korr::String& title) override;
    korr::GuardedPtr<vellora::Vdf> calibrationVdf() override;
    korr::GuardedPtr<vellora::ICalibration> currentCalibration() override;

    // The one the main frame's delegates share.
    static FrameEngineHistoryLogEcu& instance();
};

// A new delegate of the main frame, for the engine history log window.
korr::RCPtr<EngineHistoryLogDelegate> makeEngineHistoryLogDelegate();

// Enters the engine history log window as the window of the frame's
// command "actions/engineHistoryLog" (one window; a second call shows it),
// with a new delegate of the frame and the ECU services of its files, for
// the life of what it returns.
std::shared_ptr<void> registerEngineHistoryLogWindow(vellora::EcuServicesPtr services);

} // namespace txcore
