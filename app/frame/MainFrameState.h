#pragma once
// txcore::MainFrameState: the snapshot of what the main frame's command
// states depend on; the main frame keeps one. update takes the current
// inputs, recomputes only what they changed (the definition's conditions
// only when the ECU, the definition or the calibration changed) and answers
// whether anything the refresh tests changed. The ECU, definition and
// calibration are kept only to be compared, never followed.
//
// Main thread only.
#include <cstdint>

namespace vellora {
class Ecu;
class Vdf;
class ICalibration;
} // namespace vellora

namespace txcore {

class AppView;

class MainFrameState
{
public:
    struct Inputs
    {
        vellora::Ecu* ecu = nullptr;
        vellora::Vdf* vdf = nullptr;
        // The ECU's calibration when it is alive.
        const void* calibration = nullptr;
        bool hasMediator = false;
        // The comms API reports connected; its state bits.
        bool connected = false;
        std::uint32_t stateBits = 0;
        // The document panel has a current work page.
        bool hasWorkPage = false;
        AppView* activeView = nullptr;
    };

    // Brings the snapshot up to date; true when anything changed.
    bool update(const Inputs& inputs);

    bool connected() const { return connected_; }
    bool online() const { return online_; }
    bool calibrationOpen() const { return calibrationOpen_; }
    bool hasAutoEE() const { return autoEE_; }
    bool passwordFlag() const { return password_; }
    bool outputConfiguration() const { return outputs_; }
    bool calibrationName() const { return calibrationName_; }
    bool internalLogging() const { return internalLogging_; }
    bool viewsCanBeAdded() const { return viewsCanBeAdded_; }
    bool canStepObjects() const { return canStep_; }
    bool canSwitchGraphGrid() const { return canSwitch_; }
    bool viewsCanBeAddedChanged() const { return viewsChanged_; }
    bool calibrationOpenChanged() const { return calibrationChanged_; }

    // How often the definition's conditions were worked out (tests and
    // benchmarks).
    int definitionRecomputes() const { return definitionRecomputes_; }
    // Back to the state before the first update.
    void reset();

private:
    const vellora::Ecu* ecu_ = nullptr;
    const vellora::Vdf* vdf_ = nullptr;
    const void* calibration_ = nullptr;
    bool first_ = true;
    bool connected_ = false;
    bool online_ = false;
    bool calibrationOpen_ = false;
    bool autoEE_ = false;
    bool password_ = false;
    bool outputs_ = false;
    bool calibrationName_ = false;
    bool internalLogging_ = false;
    bool viewsCanBeAdded_ = false;
    bool canStep_ = false;
    bool canSwitch_ = false;
    bool viewsChanged_ = false;
    bool calibrationChanged_ = false;
    int definitionRecomputes_ = 0;
};

} // namespace txcore
