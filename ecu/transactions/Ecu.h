#pragma once
// vellora::Ecu: the ECU the workbench is connected to, as the transactions
// see it: its comms API (which owns the comms engine of the connection), the
// ECU definition it was identified as, the calibration image held for it and
// the mark that the image matches the ECU ("synchronised"), the port it was
// opened on, and what connecting learnt of it: the serial number, the
// co-processor version and whether the user chose to go on without
// unlocking a secured unit. It carries the ECU services it was made with.
//
// The Ecu is also the calibration holder: an ICalibration that hands every
// calibration operation to the image attached to it (without one it answers
// as a calibration without data does and refuses writes) and relays that
// image's change signals as its own. Its definition reads and writes its
// values through the Ecu (unless another calibration holds it), so an
// element write of an object of the definition passes the limits
// validator, is recorded as one undoable WriteRawCommand in the Ecu's
// command history and, on line, is sent to the ECU. The Ecu never carries a
// calibration aspect (asCalibration of it is null).
//
// Main thread only. Neither the definition nor the calibration is owned
// (unless attachCalibration handed the image over): the definition is
// observed (null once it is gone) and an attached image that announces its
// destruction is let go then.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/calibration/WriteRawCommand.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/commsapi/PortKind.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/objects/EncodedWrite.h"
#include "ecu/objects/ICalibration.h"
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

class Ecu : public korr::GuardedObject, public ICalibration
{
public:
    class WriteRawCommand;
    // One range an element write changed: its bytes and their states
    // before and after.
    struct RawChange
    {
        EcuDataRef range;
        std::vector<std::uint8_t> before;
        std::vector<std::uint8_t> beforeStates;
        std::vector<std::uint8_t> after;
        std::vector<std::uint8_t> afterStates;
    };

    // An ECU with the services start-up provides (null: the defaults); its
    // comms API and the transactions that work on it use them.
    explicit Ecu(EcuServicesPtr services);
    // Announces itself (destroyed), lets go of its image and hands its
    // definition back to that image.
    ~Ecu() override;
    Ecu(const Ecu&) = delete;
    Ecu& operator=(const Ecu&) = delete;

    CommsApi& commsApi() { return commsApi_; }
    const CommsApi& commsApi() const { return commsApi_; }
    const EcuServices& services() const { return commsApi_.services(); }
    const EcuServicesPtr& servicesPtr() const { return commsApi_.servicesPtr(); }

    // The loaded ECU definition, or null.
    Vdf* vdf() const override { return definition_.get(); }
    Vdf* definition() const { return vdf(); }
    // Replaces the definition (null removes it) between
    // definitionAboutToReset and definitionReset. The definition reads its
    // values through the Ecu from now on when it read them from nothing or
    // from the Ecu's image (never from a calibration of someone else's: a
    // simulator's memory, say); so does the definition when an image is
    // attached that holds it. A definition the Ecu lets go of that still
    // reads through it is handed back to the attached image when it is that
    // image's definition, else left without a calibration.
    void setDefinition(Vdf* definition);

    // The calibration image held for the ECU, or null.
    ICalibration* calibration() const { return calibration_; }
    // An image owned elsewhere (an image the Ecu owned is let go); null
    // detaches. The Ecu follows the image's change signals from now on and
    // no longer those of the one before, and emits calibrationReset.
    void setCalibration(ICalibration* calibration);
    // Makes the image the Ecu's calibration and keeps it alive while it is
    // (a calibration read hands its image over this way); null detaches.
    // As setCalibration otherwise.
    void attachCalibration(std::shared_ptr<Calibration> image);
    // Saves the attached calibration file image to the path (through a new
    // file renamed over it); false without a file image or when the save
    // failed.
    bool save(const korr::String& path);

    // The undo list the element writes through the Ecu are recorded in (not
    // owned; null: writes are not recorded).
    void setCommandHistory(korr::CommandHistory* history) { history_ = history; }
    korr::CommandHistory* commandHistory() const { return history_; }

    // The identity of the loaded definition; korr::Exception "Invalid ECU
    // definition pointer" without one.
    const EcuIdentity& definitionIdentity() const;
    // Whether the image carries a password: one of the definition's six
    // password characters holds a value other than 0 and 255 in it.
    static bool hasPassword(const ICalibration& image, const Vdf& definition);

    // The check of every raw value about to be written by an element write
    // through the Ecu (the mediator installs it); empty: values are written
    // as asked. A result without a value refuses the write.
    void setLimitsValidator(LimitsValidator validator) { limitsValidator_ = std::move(validator); }
    const LimitsValidator& limitsValidator() const { return limitsValidator_; }
    // The same for the Ecu's calibration (false without one).
    bool hasPassword() const;

    // On line: a comms engine whose status word says connected and not
    // failing.
    bool isOnline() const;
    // Whether bytes sent to the unit (element writes, their undo, raw
    // writes) are still on their way: queued in the engine or running. The
    // engine may take a request into its write cache only later, so its cache
    // alone can look idle before a write has reached the unit. Requests the
    // engine no longer knows (another engine, a closed connection) count as
    // done. Main thread only.
    bool writesInFlight();
    // On line, or the comms API has a busy data-listener observer or an
    // active comms handler (a log played back as the ECU's data).
    bool isLive() const;

    // ---- Live-data listeners (the comms API's registry) ----
    // Every block of live data the registry delivers is kept in the image
    // first (while not frozen), so reads at a channel's address give its
    // last value: only bytes outside the calibration memory, announced
    // through volatileChanged then changed when they differ. The listeners
    // run after that.
    // A listener without an address is refused (false); a listener already
    // registered throws DuplicateDataListenerException ("Duplicate Data
    // Listener Entry").
    bool addDataListener(const DataListener& listener);
    void removeDataListener(const DataListener& listener);

    // ---- The calibration, forwarded to the attached image ----
    // Without an image: settings read empty and are not stored, reads fail
    // with state 7, writes are refused, and the rest answers nothing.
    bool setValueForKey(const korr::String& key, const korr::Variant& value) override;
    korr::Variant valueForKey(const korr::String& key) const override;
    void clearValueForKey(const korr::String& key) override;
    std::shared_ptr<EcuDefExtension> ecuDefExtension() const override;
    // The Ecu's own count: 1 at construction, following every change the
    // image counts and raised by one at every attach or detach, so object
    // caches never take one image's values for another's.
    std::uint32_t changeCount() const override;
    bool readBytes(const EcuDataRef& ref, std::uint8_t* data,
                   std::uint8_t* states = nullptr) const override;
    std::uint32_t wholeReadSize(const EcuDataRef& ref) const override;
    bool writeBytes(const EcuDataRef& ref, const std::uint8_t* data, std::uint8_t state,
                    std::uint8_t option) override;
    std::optional<korr::String> systemConstant(const korr::String& name) const override;
    bool logMapCell(const LogMap& logMap, int row, int column, float& value, float& weight,
                    std::uint8_t* state = nullptr) const override;
    bool setLogMapCell(const LogMap& logMap, int row, int column, float value, float weight,
                       std::uint8_t state) override;
    std::size_t regionBlockSize(int index) const override;
    bool writeRegionBlock(int index, const std::uint8_t* data, std::size_t size) override;
    std::uint64_t readValue(const EcuDataRef& ref, std::uint8_t* state = nullptr) override;
    std::uint64_t readBaselineValue(const EcuDataRef& ref, bool* inRegion = nullptr) const override;
    bool writeMasked(const EcuDataRef& ref, std::uint64_t value, std::uint64_t mask,
                     std::uint8_t state, std::uint8_t option) override;
    bool writeBytesWithStates(const EcuDataRef& ref, const std::uint8_t* data,
                              const std::uint8_t* states) override;
    // The element write of an object of the definition: the limits
    // validator checks a value object's raw value first; then the object
    // encodes the ranges and bytes it stores (an axis those of the option
    // or table it is computed from; MetaObject::encodeElement) and the Ecu
    // writes them into the image. Every range the write changed is
    // recorded in the command history as one WriteRawCommand (a group of
    // them for several ranges) and, on line, sent to the ECU (off line only
    // the image changes; the command still undoes it). Refused without an
    // image, and on line when the engine queues no write (the image is
    // restored). A write made while another element write runs belongs to
    // that one. A value that is no memory (a log-map cell) is stored by
    // the object, neither recorded nor sent.
    bool writeElement(MetaObject& object, const Var& raw, int element, const AxisPositions& sites,
                      std::uint8_t writeFlags) override;
    // The bytes of a range of the object named `objectName`, written as an
    // element write stores its ranges: recorded and, on line, sent. For a
    // value longer than one raw value (more than 8 bytes), which no element
    // write can carry. False when refused or when the size differs.
    bool writeObjectBytes(const EcuDataRef& range, std::vector<std::uint8_t> bytes,
                          std::uint8_t writeFlags, const korr::String& objectName);
    // Batches held open move with the image when another is attached.
    void retain() override;
    void release() override;
    void noteChange(const EcuDataRef& ref) override;
    void notifyAllChanged() override;
    void setAllStates(std::uint8_t state) override;
    // Snoopers stay with the Ecu: they move to each image attached.
    void addAddrSnoop(IAddrSnoop* snoop) override;
    void removeAddrSnoop(IAddrSnoop* snoop) override;
    bool getLogMapTarget(const LogMap& logMap, int row, int column, Var& value) override;
    bool setLogMapTarget(const LogMap& logMap, int row, int column, const Var& value) override;
    bool logMapMod(const LogMap& logMap, int row, int column, std::int32_t& value) override;
    bool setLogMapMod(const LogMap& logMap, int row, int column, std::int32_t value) override;
    korr::String getCalDataHash() const override;
    std::uint64_t dataSize() const override;

    // The image holds what the ECU holds.
    bool synchronised() const { return synchronised_; }
    void setSynchronised(bool on) { synchronised_ = on; }
    // Where the connection stands: 0 off line, 1 on line with an image
    // that does not hold what the ECU holds yet, 2 on line and
    // synchronised.
    int connectionState() const
    {
        if (!isOnline())
            return 0;
        return synchronised_ ? 2 : 1;
    }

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

    // ---- Signals ----
    // Besides those of every calibration, relayed from the attached image
    // (calChanged: "changed_cal_details", volatileChanged:
    // "changed_volatile_details", changed, logMapChanged: "changed_logmap",
    // constantsChanged, and detailsChanged with the Ecu as the calibration)
    // and destroyed:
    korr::Signal<> serialNumberChanged;
    // What the Ecu stands for changed (its definition, its connection, what
    // connecting learnt); the mediator that hears of it emits it. Views of
    // the ECU refresh on it.
    korr::Signal<> ecuChanged;
    // Around setDefinition: before the definition goes, after the new one
    // is in place.
    korr::Signal<> definitionAboutToReset;
    korr::Signal<> definitionReset;
    // After an image was attached or detached ("calReset").
    korr::Signal<> calibrationReset;
    // The names of items that follow calibration values may read otherwise
    // ("dynamicNamesChanged"): emitted after each calibrationReset, since
    // the new image holds the values the names are taken from, and after a
    // calibration change that touches the value an item's name follows.
    korr::Signal<> dynamicNamesChanged;
    // The scaling of values changed ("scalingChanged"): emitScalingChanged
    // raises the scaling count, then emits it.
    korr::Signal<> scalingChanged;
    void emitScalingChanged();
    std::uint32_t scalingCount() const { return scalingCount_; }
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
    // (the default memory retries); 0 without comms, without that object
    // or for a unit restricted to in-system programming.
    RequestId writeIspEnable(std::uint8_t code);
    // The read of one element of the object's memory (the default memory
    // retries; `limit`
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
    // The one-byte write of 0x80 to "secstat" (the default memory
    // retries): the ECU secures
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

    // Whether the user froze the live values (the live views hold what they
    // show). A new object starts released.
    bool isFrozen() const { return frozen_; }
    void setFrozen(bool on) { frozen_ = on; }

private:
    bool frozen_ = false;
    // The sent writes not yet completed (followWrite), oldest first.
    std::vector<RequestId> writesInFlight_;
    bool mediatorPresent_ = false;

private:
    // Becomes the holder of its definition as setDefinition says.
    void claimDefinition();
    void noteNameSourceChanges(const std::vector<ChangeDetail>& list);
    // The attached image unless it went without announcing it.
    ICalibration* liveImage() const
    {
        return calibration_ && !imageAlive_.expired() ? calibration_ : nullptr;
    }
    // Lets go of the current image (its signals and, while it lives, its
    // batches and snoopers) and takes `next` in its place, then emits
    // calibrationReset.
    void replaceImage(ICalibration* next, std::shared_ptr<Calibration> owned,
                      bool previousAlive = true);
    // The registry's global listener: keeps a live block in the image.
    void keepLiveBlock(const DataListenerRecord& record, std::uint32_t timeLow,
                       std::uint32_t timeHigh);
    // The element write's second half: reads the ranges' bytes before,
    // writes them into the image with the write's state, sends what changed
    // on line (putting the image back when the engine queues no write) and
    // records it.
    bool writeRanges(ICalibration& image, const std::vector<EncodedWrite::Range>& ranges,
                     std::uint8_t writeFlags, const korr::String& objectName);
    // The write of the range's bytes to the ECU (the default memory
    // retries); 0 when none was queued.
    RequestId sendBytes(const EcuDataRef& range, const std::uint8_t* bytes);
    // Follows a sent write until its request completes.
    void followWrite(RequestId id);

    CommsApi commsApi_;
    korr::GuardedPtr<Vdf> definition_;
    ICalibration* calibration_ = nullptr;
    std::shared_ptr<Calibration> ownedCalibration_;
    // Expires with the attached image (its destroyed signal), for images
    // that go without announcing it.
    std::weak_ptr<void> imageAlive_;
    bool synchronised_ = false;
    std::shared_ptr<CommsFactory> portFactory_;
    bool continueWithoutUnlocking_ = false;
    std::vector<std::uint8_t> serialNumber_;
    korr::String coProVersion_;
    LimitsValidator limitsValidator_;
    korr::CommandHistory* history_ = nullptr;
    // changeCount() is this plus the image's count.
    std::uint32_t countBase_ = 1;
    // Grows with every attach or detach; commands remember the one they
    // were recorded on.
    std::uint64_t imageSerial_ = 0;
    // retain() calls not yet released.
    int batchDepth_ = 0;
    std::vector<IAddrSnoop*> snoops_;
    std::uint32_t scalingCount_ = 0;
    // While an element write stores its bytes: its ranges with their bytes
    // before, which element writes made meanwhile join.
    std::vector<RawChange>* runningChanges_ = nullptr;
};

// The history entry of one range an element write changed: the
// calibration's raw write command on the image the write went into (its
// differences, its history text naming the object, its merging inside a
// group), which on line also sends the bytes it puts back to the ECU as long
// as that image is still the Ecu's. A write that changed several ranges (an
// axis and its breakpoint source) is one group of them.
class Ecu::WriteRawCommand : public vellora::WriteRawCommand
{
public:
    // Made after the write changed the image: `change.before` and
    // `change.beforeStates` are the bytes and states from before it (the
    // differences are symmetric, so recording them against the image's new
    // bytes records the write).
    WriteRawCommand(Ecu& ecu, ICalibration& image, const RawChange& change,
                    const korr::String& objectName);

    void redo() override { apply(); }
    void undo() override { apply(); }

private:
    void apply();

    korr::GuardedPtr<Ecu> ecu_;
    std::uint64_t imageSerial_;
};

// The calibration as the connected ECU (the calibration holder), or null.
Ecu* asEcu(ICalibration& calibration);

} // namespace vellora
