#pragma once
// vellora::Ecu: the ECU the workbench is connected to, as the transactions
// see it: its comms API (which owns the comms engine of the connection), the
// ECU definition it was identified as, the calibration image held for it and
// the mark that the image matches the ECU ("synchronised"), the port it was
// opened on, and what connecting learnt of it: the serial number, the
// co-processor version and whether the user chose to go on without
// unlocking a secured unit. It carries the ECU services it was made with.
//
// Main thread only. Neither the definition nor the calibration is owned: the
// definition is observed (null once it is gone); the calibration's owner
// sets it and clears it before the image goes.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/commsapi/PortKind.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/values/EcuRaw.h"
#include "ecu/values/Var.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vellora {

class Calibration;
class CommsFactory;
class EcuObject;
class EcuTransaction;
class ICalibration;
class IEcuMediator;
class ComType;

// What the limits validator makes of a raw value about to be written: the
// raw value to write, whether it equals the requested one, and whether a
// limit replaced it.
struct LimitsValidatorResult
{
    Var value;
    bool unchanged = false;
    bool limited = false;
};
// Called with the requested raw value, the object and the element's axis
// positions.
using LimitsValidator =
    std::function<LimitsValidatorResult(const Var& raw, ComType& object, const SiteIndex& sites)>;

// Builds the synchronise step for a connect reason; null when none can be
// built.
using SynchroniseMaker = std::function<EcuTransaction*(std::int32_t connectReason)>;

class Ecu : public korr::GuardedObject
{
public:
    // An ECU with the services start-up provides (null: the defaults); its
    // comms API and the transactions that work on it use them.
    explicit Ecu(EcuServicesPtr services) : commsApi_(std::move(services)) {}
    ~Ecu() override = default;
    Ecu(const Ecu&) = delete;
    Ecu& operator=(const Ecu&) = delete;

    CommsApi& commsApi() { return commsApi_; }
    const CommsApi& commsApi() const { return commsApi_; }
    const EcuServices& services() const { return commsApi_.services(); }
    const EcuServicesPtr& servicesPtr() const { return commsApi_.servicesPtr(); }

    // The loaded ECU definition, or null.
    virtual Vdf* vdf() const { return definition_.get(); }
    Vdf* definition() const { return vdf(); }
    void setDefinition(Vdf* definition) { definition_ = definition; }

    // The calibration image held for the ECU, or null.
    ICalibration* calibration() const { return calibration_; }
    // An image owned elsewhere (an image the Ecu owned is let go).
    void setCalibration(ICalibration* calibration);
    // Makes the image the Ecu's calibration and keeps it alive while it is
    // (a calibration read hands its image over this way); null detaches.
    void attachCalibration(std::shared_ptr<Calibration> image);

    // The identity of the loaded definition; korr::Exception "Invalid ECU
    // definition pointer" without one.
    const EcuIdentity& definitionIdentity() const;
    // Whether the image carries a password: one of the definition's six
    // password characters holds a value other than 0 and 255 in it.
    static bool hasPassword(const ICalibration& image, const Vdf& definition);

    // The check of every raw value about to be written (the mediator
    // installs it); empty: values are written as asked.
    void setLimitsValidator(LimitsValidator validator) { limitsValidator_ = std::move(validator); }
    const LimitsValidator& limitsValidator() const { return limitsValidator_; }
    // The same for the Ecu's calibration (false without one).
    bool hasPassword() const;

    // The image holds what the ECU holds.
    bool synchronised() const { return synchronised_; }
    void setSynchronised(bool on) { synchronised_ = on; }

    // ---- The connection ----
    // Records the factory's port and opens the comms API
    // (CommsApi::open): 0, or the code that kept it from opening.
    int open(IEcuMediator* host, const std::shared_ptr<CommsFactory>& factory);
    const std::shared_ptr<CommsFactory>& portFactory() const { return portFactory_; }
    // The port kind of the recorded port's settings (Com, Simulator, Ftdi,
    // Ethernet ECU, ...); None when no native port is recorded.
    PortKind portKind() const;
    // The recorded port's name; empty when none.
    korr::String portDescription() const;
    // The serial number of the Ethernet ECU the port settings chose; 0
    // when none.
    std::uint32_t portSerialNumber() const;

    // The maker of the synchronise step the log, file, GPS and
    // engine-history transactions run (makeSynchroniseTransaction); empty:
    // an EcuSynchronizeCal.
    SynchroniseMaker synchroniseMaker;

    // The user chose to go on with a secured ECU without unlocking it.
    bool continueWithoutUnlocking() const { return continueWithoutUnlocking_; }
    void setContinueWithoutUnlocking(bool on) { continueWithoutUnlocking_ = on; }

    // The serial number as read from the ECU; storing it tells the
    // listeners of serialNumberChanged.
    const std::vector<std::uint8_t>& serialNumber() const { return serialNumber_; }
    void storeSerialNumber(const std::vector<std::uint8_t>& bytes);
    korr::Signal<> serialNumberChanged;
    // What the Ecu stands for changed (its definition, its connection, what
    // connecting learnt); the mediator that hears of it emits it. Views of
    // the ECU refresh on it.
    korr::Signal<> changed;
    // The connection's comms status flags, as the mediator hears them (the
    // "commsStatusChanged" event of scripts).
    korr::Signal<std::uint32_t> commsStatusChanged;
    // The co-processor version text as read; empty when unknown.
    const korr::String& coProVersion() const { return coProVersion_; }
    void setCoProVersion(const korr::String& text) { coProVersion_ = text; }

    // A definition is attached and it does not restrict the unit to
    // in-system programming.
    bool hasUnrestrictedDefinition() const;

    // ---- Requests (each answers the request id, 0 when none was queued)
    // ----
    // The one-byte write of `code` to the definition's "isp enable code"
    // (count 16); 0 without comms, without that object or for a unit
    // restricted to in-system programming.
    RequestId writeIspEnable(std::uint8_t code);
    // The read of one element of the object's memory (count 16; `limit`
    // caps the bytes of one operation, negative: none); 0 without comms or
    // for an object without an address. `length` (bytes) replaces the
    // element size when it is not 0.
    RequestId readObject(const EcuObject& object, int element = 0, std::uint32_t length = 0,
                         int limit = -1);
    // The comms engine's calibration read into `target` (0 for none or for
    // the Ecu's own calibration: a read never replaces the image it reads
    // into while others edit it).
    RequestId readCalibration(ICalibration* target);
    // The comms engine's calibration write of `source` (`fullImage`: the
    // whole image, after a clear to defaults). korr::Exception "Calibration
    // is not for the same type of ECU as the connected ECU" when the
    // image's definition identity does not match the loaded one. Pending
    // changes of the image are delivered first.
    RequestId writeCalibration(ICalibration* source, bool fullImage);
    // The comms engine's clear of the ECU's calibration.
    RequestId clearCalibration();
    // The one-byte write of 0x80 to "secstat" (count 16): the ECU secures
    // itself with the password its calibration holds. 0 without the object.
    RequestId writeSecstat();
    // How writeValue writes an element.
    enum class WriteMode : std::uint8_t
    {
        // Throws korr::Exception "Not yet implemented!".
        Direct = 1,
        // Merges the bytes under the mask into the calibration image and
        // sends the element's resulting bytes.
        Merged = 2,
    };
    // The write of one element's raw bytes (ECU memory order). Merged merges
    // the bytes under `mask` (a little-endian word over the element's bytes;
    // 0 stands for every bit) into the Ecu's calibration image and sends
    // the resulting bytes of the element to the ECU. `width` is the caller's
    // access width code (2: the element's own size); the engine sizes the
    // write by the element. 0 without definition, comms or address.
    RequestId writeValue(const EcuObject& object, int element, const EcuRaw& raw,
                         std::uint64_t mask, WriteMode mode, std::uint32_t width);

    // The recovery of a unit that cannot start its application: records the
    // factory's port, then the comms API builds the engine from the factory
    // (without connecting) and queues its recovery upload of `path` for the
    // unit of `identity` (CommsApi::openForRecovery).
    RequestId openForRecovery(const korr::String& path, IEcuMediator* host,
                              const std::shared_ptr<CommsFactory>& factory,
                              const EcuIdentity& identity);

    // The definition's "STAT1" register with an address, or none.
    EcuObject* stat1Object() const;
    // The read of "STAT1"; 0 without one.
    RequestId readStat1();

    // ---- The mediator's flags ----
    // An ECU mediator owns this Ecu (it sets the flag when it makes it).
    bool mediatorPresent() const { return mediatorPresent_; }
    void setMediatorPresent(bool on) { mediatorPresent_ = on; }
    // The ECU's own calibration has been read on this connection. It is
    // the synchronised mark under the name the mediator uses: a connect
    // clears it, a read that attaches its image sets it, and a write of a
    // calibration made for another definition synchronises first while it
    // is clear.
    bool calibrationLoaded() const { return synchronised(); }
    void setCalibrationLoaded(bool on) { setSynchronised(on); }

private:
    bool mediatorPresent_ = false;

private:
    CommsApi commsApi_;
    korr::GuardedPtr<Vdf> definition_;
    ICalibration* calibration_ = nullptr;
    std::shared_ptr<Calibration> ownedCalibration_;
    bool synchronised_ = false;
    std::shared_ptr<CommsFactory> portFactory_;
    bool continueWithoutUnlocking_ = false;
    std::vector<std::uint8_t> serialNumber_;
    korr::String coProVersion_;
    LimitsValidator limitsValidator_;
};

// The calibration as the connected ECU, or null. The Ecu is not itself a
// calibration (it holds one, calibration()), so today every calibration
// answers null.
Ecu* asEcu(ICalibration& calibration);

} // namespace vellora
