#pragma once
// vellora::Ecu: the ECU the workbench is connected to, as the transactions
// see it: its comms API (which owns the comms engine of the connection), the
// ECU definition it was identified as, the calibration image held for it and
// the mark that the image matches the ECU ("synchronised").
//
// Main thread only. Neither the definition nor the calibration is owned: the
// definition is observed (null once it is gone); the calibration's owner
// sets it and clears it before the image goes.
#include "core/foundation/base/GuardedObject.h"
#include "ecu/comms/CommsApi.h"

namespace vellora {

class ICalibration;
class Vdf;

class Ecu : public korr::GuardedObject
{
public:
    Ecu() = default;
    ~Ecu() override = default;
    Ecu(const Ecu&) = delete;
    Ecu& operator=(const Ecu&) = delete;

    CommsApi& commsApi() { return commsApi_; }
    const CommsApi& commsApi() const { return commsApi_; }

    // The loaded ECU definition, or null.
    virtual Vdf* vdf() const { return definition_.get(); }
    Vdf* definition() const { return vdf(); }
    void setDefinition(Vdf* definition) { definition_ = definition; }

    // The calibration image held for the ECU, or null.
    ICalibration* calibration() const { return calibration_; }
    void setCalibration(ICalibration* calibration) { calibration_ = calibration; }

    // The image holds what the ECU holds.
    bool synchronised() const { return synchronised_; }
    void setSynchronised(bool on) { synchronised_ = on; }

private:
    CommsApi commsApi_;
    korr::GuardedPtr<Vdf> definition_;
    ICalibration* calibration_ = nullptr;
    bool synchronised_ = false;
};

} // namespace vellora
