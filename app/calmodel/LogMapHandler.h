#pragma once
// korr::LogMapHandler: collects the live hits of a log map for its object
// model. Least form: the switch that starts and stops capturing, the cell
// signal and the archive; the capture itself comes with the log-map tools
// (until then no cell is ever hit). Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

namespace vellora {
class Ecu;
class LogMap;
} // namespace vellora

namespace korr {

class Archive;

class LogMapHandler : public GuardedObject
{
public:
    LogMapHandler(vellora::LogMap* logMap, vellora::Ecu* ecu) : logMap_(logMap), ecu_(ecu) {}
    ~LogMapHandler() override = default;
    LogMapHandler(const LogMapHandler&) = delete;
    LogMapHandler& operator=(const LogMapHandler&) = delete;

    vellora::LogMap* logMap() const { return logMap_; }
    vellora::Ecu* ecu() const { return ecu_; }

    void setActive(bool on) { active_ = on; }
    bool isActive() const { return active_; }
    // Forgets what was captured.
    void resetCapture() {}
    // The handler's own state (none yet).
    void serialize(Archive& archive) {}

    // A cell (row, column) was hit; -1, -1 for the whole log map.
    Signal<int, int> siteChanged;

private:
    vellora::LogMap* logMap_;
    vellora::Ecu* ecu_;
    bool active_ = false;
};

} // namespace korr
