#pragma once
// SimIspReload: the simulated ECU's restart after in-system programming. A
// firmware image received by the block transfer of state 2, or a
// co-processor image uploaded over Ethernet, is kept as a file in the
// per-user application-data folder; the reload (main thread, in the slots
// EcuSimulation connects to its two ISP signals) stops the simulator thread,
// identifies the image, looks up the installed definition of that ECU and
// sets the engine up from it, keeping the port kind and the serial number,
// then starts the thread again. Nothing is shown to the user: the windows
// see the result through the definition's name.
//
// It owns the definition a reload set the engine up from (kept alive here)
// and the pause before the lookup. Main thread only, but for the pause
// (an atomic, set by tests).
#include "core/foundation/base/String.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class EcuSimulation;

namespace vellora {
class Vdf;
} // namespace vellora

class SimIspReload
{
public:
    explicit SimIspReload(EcuSimulation& engine);
    ~SimIspReload();
    SimIspReload(const SimIspReload&) = delete;
    SimIspReload& operator=(const SimIspReload&) = delete;

    // The full paths of the two kept images ("SimISP.fin", "SimCoProISP.bin");
    // the folder is created when missing.
    static korr::String ispImagePath();
    static korr::String coProImagePath();

    // Keeps `image` as the firmware image file, then reloads from it.
    void applyIspImage(const std::vector<std::uint8_t>& image);
    // Reloads from the co-processor image file the upload wrote.
    void applyCoProIspImage();

    // The pause before the installed definition is looked up (tests shorten
    // it).
    void setWaitMs(unsigned milliseconds) { waitMs_.store(milliseconds); }

private:
    EcuSimulation& engine_;
    std::atomic<unsigned> waitMs_{200};
    std::shared_ptr<vellora::Vdf> definition_;
};
