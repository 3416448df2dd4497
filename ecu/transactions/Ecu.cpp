#include "ecu/transactions/Ecu.h"

#include "core/foundation/base/Exception.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/comms/KorrCommsFactory.h"
#include "ecu/commsapi/CommsCommand.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/EcuRegister.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/SecurityChar.h"
#include "ecu/objects/VdfItem.h"
#include "ecu/pins/PinModel.h"
#include "ecu/transactions/IEcuMediator.h"

#include <algorithm>
#include <array>

namespace vellora {

namespace {
const char* const kIspEnableObjectName = "isp enable code";
const char* const kStat1ObjectName = "STAT1";
const char* const kSecstatObjectName = "secstat";

// Elements larger than this are written without being recorded or sent
// (no definition has elements anywhere near it; it bounds what a damaged
// one could make the Ecu copy).
constexpr std::uint32_t kMaxRecordedBytes = 0x10000;

const KorrCommsFactory* korrFactory(const std::shared_ptr<CommsFactory>& factory)
{
    return dynamic_cast<const KorrCommsFactory*>(factory.get());
}

// The bytes and states of the range in the image; false when it has none.
bool readRecord(const ICalibration& image, const EcuDataRef& range, std::vector<std::uint8_t>& data,
                std::vector<std::uint8_t>& states)
{
    data.assign(range.size, 0);
    states.assign(range.size, 0);
    return image.readBytes(range, data.data(), states.data());
}

} // namespace

Ecu::Ecu(EcuServicesPtr services) : commsApi_(std::move(services))
{
    // The views edit the unit through the Ecu: it names the pins of
    // pin-coded options as the calibrations do.
    attachPinNames(*this);
    // Not skipped while the registry suppresses: the image follows the unit.
    commsApi_.dataListeners().addGlobal(DataListenerCallback::of<Ecu, &Ecu::keepLiveBlock>(this),
                                        0);
}

Ecu::~Ecu()
{
    destroyed(this);
    // The image's connections end with the Ecu. The Ecu touches only an
    // image that is still there: one it owns, or one whose signals live.
    ICalibration* image = liveImage();
    if (Vdf* definition = definition_.get(); definition && definition->calibration() == this)
        definition->attachCalibration(image && image->vdf() == definition ? image : nullptr);
    definition_ = nullptr;
    if (image) {
        for (; batchDepth_ > 0; --batchDepth_)
            image->release();
        for (IAddrSnoop* snoop : snoops_)
            image->removeAddrSnoop(snoop);
    }
    calibration_ = nullptr;
}

void Ecu::setDefinition(Vdf* definition)
{
    definitionAboutToReset();
    Vdf* previous = definition_.get();
    if (previous && previous != definition && previous->calibration() == this) {
        ICalibration* image = liveImage();
        previous->attachCalibration(image && image->vdf() == previous ? image : nullptr);
    }
    definition_ = definition;
    claimDefinition();
    definitionReset();
}

void Ecu::claimDefinition()
{
    Vdf* definition = definition_.get();
    if (!definition)
        return;
    ICalibration* holder = definition->calibration();
    if (!holder || holder == liveImage())
        definition->attachCalibration(this);
}

void Ecu::replaceImage(ICalibration* next, std::shared_ptr<Calibration> owned, bool previousAlive)
{
    const std::uint32_t count = liveImage() ? changeCount() : countBase_;
    // The image the Ecu owned lives until the Ecu no longer follows it.
    std::shared_ptr<Calibration> previousOwned = std::move(ownedCalibration_);
    // An image that went without saying so is not touched.
    if (ICalibration* previous = liveImage()) {
        if (previousAlive) {
            // Batches held open end on the image they began on; their
            // changes are still relayed.
            for (int i = 0; i < batchDepth_; ++i)
                previous->release();
            for (IAddrSnoop* snoop : snoops_)
                previous->removeAddrSnoop(snoop);
        }
        previous->destroyed.disconnect(this);
        previous->calChanged.disconnect(this);
        previous->volatileChanged.disconnect(this);
        previous->changed.disconnect(this);
        previous->logMapChanged.disconnect(this);
        previous->detailsChanged.disconnect(this);
        previous->constantsChanged.disconnect(this);
    }
    calibration_ = next;
    imageAlive_ = next ? std::weak_ptr<void>(next->destroyed.impl()) : std::weak_ptr<void>();
    ownedCalibration_ = std::move(owned);
    ++imageSerial_;
    countBase_ = count + 1 - (next ? next->changeCount() : 0);
    if (next) {
        next->destroyed.connect(this, [this](ICalibration* gone) {
            if (gone == calibration_)
                replaceImage(nullptr, nullptr, false);
        });
        next->calChanged.connect(this, [this](const std::vector<ChangeDetail>& list) {
            calChanged(list);
            noteNameSourceChanges(list);
        });
        next->volatileChanged.connect(
            this, [this](const std::vector<ChangeDetail>& list) { volatileChanged(list); });
        next->changed.connect(this,
                              [this](const std::vector<ChangeDetail>& list) { changed(list); });
        next->logMapChanged.connect(this, [this](LogMap* logMap, int row, int column) {
            logMapChanged(logMap, row, column);
        });
        next->detailsChanged.connect(this, [this](ICalibration*) { detailsChanged(this); });
        next->constantsChanged.connect(this, [this] { constantsChanged(); });
        for (IAddrSnoop* snoop : snoops_)
            next->addAddrSnoop(snoop);
        for (int i = 0; i < batchDepth_; ++i)
            next->retain();
    }
    claimDefinition();
    previousOwned.reset();
    calibrationReset();
    dynamicNamesChanged();
}

int Ecu::open(IEcuMediator* host, const std::shared_ptr<CommsFactory>& factory)
{
    portFactory_ = factory;
    return commsApi_.open(host, factory);
}

RequestId Ecu::openForRecovery(const korr::String& path, IEcuMediator* host,
                               const std::shared_ptr<CommsFactory>& factory,
                               const EcuIdentity& identity)
{
    portFactory_ = factory;
    return commsApi_.openForRecovery(path, host, factory, EcuIdentityList{identity});
}

PortKind Ecu::portKind() const
{
    const KorrCommsFactory* factory = korrFactory(portFactory_);
    return factory ? factory->portKind() : PortKind::None;
}

korr::String Ecu::portDescription() const
{
    const KorrCommsFactory* factory = korrFactory(portFactory_);
    return factory ? factory->portName() : korr::String();
}

std::uint32_t Ecu::portSerialNumber() const
{
    const KorrCommsFactory* factory = korrFactory(portFactory_);
    return factory ? factory->deviceSerialNumber() : 0;
}

void Ecu::storeSerialNumber(const std::vector<std::uint8_t>& bytes)
{
    serialNumber_ = bytes;
    serialNumberChanged();
}

void Ecu::setCalibration(ICalibration* calibration)
{
    // Setting the image the Ecu owns keeps it owned.
    std::shared_ptr<Calibration> owned =
        ownedCalibration_.get() == calibration ? ownedCalibration_ : nullptr;
    replaceImage(calibration, std::move(owned));
}

void Ecu::attachCalibration(std::shared_ptr<Calibration> image)
{
    ICalibration* next = image.get();
    replaceImage(next, std::move(image));
}

bool Ecu::save(const korr::String& path)
{
    Calibration* image = calibration_ ? asCalibration(*calibration_) : nullptr;
    if (!image)
        return false;
    std::vector<korr::String> warnings;
    return image->saveToPath(path, warnings) == 0;
}

bool Ecu::isOnline() const
{
    const std::uint32_t status = commsApi_.statusWord();
    return commsApi_.protocol() &&
           (status & (Comms::kStatusConnected | Comms::kStatusFailing)) == Comms::kStatusConnected;
}

bool Ecu::isLive() const
{
    return isOnline() || commsApi_.hasBusyObserver() || commsApi_.hasActiveCommsHandler();
}

bool Ecu::addDataListener(const DataListener& listener)
{
    if (listener.address == EcuDataRef::kNoAddress)
        return false;
    commsApi_.addDataListener(listener);
    return true;
}

void Ecu::removeDataListener(const DataListener& listener)
{
    commsApi_.removeDataListener(listener);
}

void Ecu::keepLiveBlock(const DataListenerRecord& record, std::uint32_t, std::uint32_t)
{
    ICalibration* image = liveImage();
    if (frozen_ || !image || !record.data || record.size == 0)
        return;
    const EcuDataRef range{record.address, record.size, record.page};
    // Calibration bytes change only through the calibration's reads and
    // writes; a live block there would mark them as edited.
    const Vdf* definition = image->vdf();
    if (!definition || definition->isCalibrationMemory(range))
        return;
    image->writeBytes(range, record.data, ICalibration::kKeepStates, 0);
}

void Ecu::noteNameSourceChanges(const std::vector<ChangeDetail>& list)
{
    Vdf* definition = definition_.get();
    if (!definition || list.empty())
        return;
    // The items are walked at each change: sources may move or go with the
    // definition's edits, so none is kept.
    bool touched = false;
    definition->forEachItem([&](VdfItem& item) {
        if (touched || !item.hasDynamicName())
            return;
        MetaObject* source = item.getDependency(0);
        if (!source)
            return;
        const EcuDataRef range = source->wholeDataRef();
        for (const ChangeDetail& change : list)
            if (range.overlaps({change.address, change.size, change.addressExtension})) {
                touched = true;
                return;
            }
    });
    if (touched)
        dynamicNamesChanged();
}

void Ecu::emitScalingChanged()
{
    ++scalingCount_;
    scalingChanged();
}

// ---- The calibration, forwarded ----

bool Ecu::setValueForKey(const korr::String& key, const korr::Variant& value)
{
    return calibration_ && calibration_->setValueForKey(key, value);
}

korr::Variant Ecu::valueForKey(const korr::String& key) const
{
    return calibration_ ? calibration_->valueForKey(key) : korr::Variant();
}

void Ecu::clearValueForKey(const korr::String& key)
{
    if (calibration_)
        calibration_->clearValueForKey(key);
}

std::shared_ptr<EcuDefExtension> Ecu::ecuDefExtension() const
{
    return calibration_ ? calibration_->ecuDefExtension() : nullptr;
}

std::uint32_t Ecu::changeCount() const
{
    return countBase_ + (calibration_ ? calibration_->changeCount() : 0);
}

bool Ecu::readBytes(const EcuDataRef& ref, std::uint8_t* data, std::uint8_t* states) const
{
    return calibration_ && calibration_->readBytes(ref, data, states);
}

std::uint32_t Ecu::wholeReadSize(const EcuDataRef& ref) const
{
    return calibration_ ? calibration_->wholeReadSize(ref) : 0;
}

bool Ecu::writeBytes(const EcuDataRef& ref, const std::uint8_t* data, std::uint8_t state,
                     std::uint8_t option)
{
    return calibration_ && calibration_->writeBytes(ref, data, state, option);
}

std::optional<korr::String> Ecu::systemConstant(const korr::String& name) const
{
    return calibration_ ? calibration_->systemConstant(name) : std::nullopt;
}

bool Ecu::logMapCell(const LogMap& logMap, int row, int column, float& value, float& weight,
                     std::uint8_t* state) const
{
    return calibration_ && calibration_->logMapCell(logMap, row, column, value, weight, state);
}

bool Ecu::setLogMapCell(const LogMap& logMap, int row, int column, float value, float weight,
                        std::uint8_t state)
{
    return calibration_ && calibration_->setLogMapCell(logMap, row, column, value, weight, state);
}

std::size_t Ecu::regionBlockSize(int index) const
{
    return calibration_ ? calibration_->regionBlockSize(index) : 0;
}

bool Ecu::writeRegionBlock(int index, const std::uint8_t* data, std::size_t size)
{
    return calibration_ && calibration_->writeRegionBlock(index, data, size);
}

std::uint64_t Ecu::readValue(const EcuDataRef& ref, std::uint8_t* state)
{
    if (calibration_)
        return calibration_->readValue(ref, state);
    if (state)
        *state = kNoDataState;
    return 0;
}

std::uint64_t Ecu::readBaselineValue(const EcuDataRef& ref, bool* inRegion) const
{
    if (calibration_)
        return calibration_->readBaselineValue(ref, inRegion);
    if (inRegion)
        *inRegion = false;
    return 0;
}

bool Ecu::writeMasked(const EcuDataRef& ref, std::uint64_t value, std::uint64_t mask,
                      std::uint8_t state, std::uint8_t option)
{
    return calibration_ && calibration_->writeMasked(ref, value, mask, state, option);
}

bool Ecu::writeBytesWithStates(const EcuDataRef& ref, const std::uint8_t* data,
                               const std::uint8_t* states)
{
    return calibration_ && calibration_->writeBytesWithStates(ref, data, states);
}

bool Ecu::writeElement(MetaObject& object, const Var& raw, int element, const AxisPositions& sites,
                       std::uint8_t writeFlags)
{
    ICalibration* image = calibration_;
    if (!image)
        return false;
    Var value = raw;
    if (limitsValidator_)
        if (ComType* valueObject = object.asComType()) {
            value = limitsValidator_(raw, *valueObject, sites).value;
            if (value.isUndefined())
                return false;
        }
    const EncodedWrite encoded = object.encodeElement(value, element, this);
    switch (encoded.kind) {
    case EncodedWrite::Kind::Refused:
        return false;
    case EncodedWrite::Kind::ThroughObject:
        // No bytes of the image (a log-map cell): neither recorded nor sent.
        return object.setRaw(value, element, this);
    case EncodedWrite::Kind::Ranges:
        break;
    }
    return writeRanges(*image, encoded.ranges, writeFlags, object.name());
}

bool Ecu::writeObjectBytes(const EcuDataRef& range, std::vector<std::uint8_t> bytes,
                           std::uint8_t writeFlags, const korr::String& objectName)
{
    ICalibration* image = calibration_;
    if (!image || !range.hasAddress() || range.size == 0 || bytes.size() != range.size)
        return false;
    std::vector<EncodedWrite::Range> ranges;
    ranges.push_back(EncodedWrite::Range{range, std::move(bytes)});
    return writeRanges(*image, ranges, writeFlags, objectName);
}

bool Ecu::writeRanges(ICalibration& image, const std::vector<EncodedWrite::Range>& ranges,
                      std::uint8_t writeFlags, const korr::String& objectName)
{
    // The bytes before the write, of every range that is recorded (larger
    // ranges are written without being recorded).
    std::vector<RawChange> changes;
    const auto noteBefore = [&image](std::vector<RawChange>& list, const EcuDataRef& range) {
        if (!range.hasAddress() || range.size == 0 || range.size > kMaxRecordedBytes)
            return;
        for (const RawChange& change : list)
            if (change.range == range)
                return;
        RawChange change;
        change.range = range;
        if (readRecord(image, range, change.before, change.beforeStates))
            list.push_back(std::move(change));
    };
    const auto store = [&] {
        for (const EncodedWrite::Range& range : ranges)
            if (range.bytes.size() != range.range.size ||
                !image.writeBytes(range.range, range.bytes.data(), writeFlags, 0))
                return false;
        return true;
    };
    // A write made while another element write runs (by a listener of the
    // image's change) is part of that one: its ranges join the running
    // write's, which sends and records them.
    if (runningChanges_) {
        for (const EncodedWrite::Range& range : ranges)
            noteBefore(*runningChanges_, range.range);
        return store();
    }
    for (const EncodedWrite::Range& range : ranges)
        noteBefore(changes, range.range);
    runningChanges_ = &changes;
    bool written = false;
    try {
        written = store();
    } catch (...) {
        runningChanges_ = nullptr;
        throw;
    }
    runningChanges_ = nullptr;
    // The write may have replaced the image (a listener of its change).
    if (!written || calibration_ != &image)
        return written;
    std::vector<RawChange> changed;
    for (RawChange& change : changes) {
        if (!readRecord(image, change.range, change.after, change.afterStates) ||
            (change.after == change.before && change.afterStates == change.beforeStates))
            continue;
        changed.push_back(std::move(change));
    }
    if (changed.empty())
        return true;
    if (isOnline())
        for (std::size_t i = 0; i < changed.size(); ++i) {
            const RawChange& change = changed[i];
            if (change.after == change.before || sendBytes(change.range, change.after.data()) != 0)
                continue;
            // The engine took no write: the image keeps what the ECU holds,
            // and the ranges already sent are sent back as they were.
            for (std::size_t j = changed.size(); j-- > 0;) {
                const RawChange& undone = changed[j];
                image.writeBytesWithStates(undone.range, undone.before.data(),
                                           undone.beforeStates.data());
                if (j < i && undone.after != undone.before)
                    sendBytes(undone.range, undone.before.data());
            }
            return false;
        }
    if (history_ && !history_->isExecuting()) {
        if (changed.size() == 1) {
            history_->add(
                std::make_unique<WriteRawCommand>(*this, image, changed.front(), objectName));
        } else {
            auto group = std::make_unique<korr::MacroCommand>();
            for (const RawChange& change : changed)
                group->add(std::make_unique<WriteRawCommand>(*this, image, change, objectName));
            group->setName(group->children().front()->description());
            history_->add(std::move(group));
        }
    }
    return true;
}

RequestId Ecu::sendBytes(const EcuDataRef& range, const std::uint8_t* bytes)
{
    if (!commsApi_.protocol())
        return 0;
    CommsCommand access;
    access.set(range, commscode::kWrite, access.option, true);
    access.data.assign(bytes, range.size);
    const RequestId id = commsApi_.memoryRequest(access);
    if (id != 0)
        followWrite(id);
    return id;
}

void Ecu::followWrite(RequestId id)
{
    // The request's own signals: a caller may still attach its set.
    TransactionSignals signals;
    if (!commsApi_.protocol() || !commsApi_.protocol()->requestResult(id, signals))
        return;
    // Bounded: a request whose completion never comes (an engine that
    // dropped it) leaves room for the newer ones.
    constexpr std::size_t kMostFollowed = 4096;
    if (writesInFlight_.size() >= kMostFollowed)
        writesInFlight_.erase(writesInFlight_.begin());
    writesInFlight_.push_back(id);
    signals.completed->connect(this, [this, id](EcuError) { std::erase(writesInFlight_, id); });
}

bool Ecu::writesInFlight()
{
    Comms* protocol = commsApi_.protocol();
    if (!protocol) {
        writesInFlight_.clear();
        return false;
    }
    TransactionSignals unused;
    std::erase_if(writesInFlight_,
                  [&](RequestId id) { return !protocol->requestResult(id, unused); });
    return !writesInFlight_.empty();
}

void Ecu::retain()
{
    ++batchDepth_;
    if (calibration_)
        calibration_->retain();
}

void Ecu::release()
{
    if (batchDepth_ == 0)
        return;
    --batchDepth_;
    if (calibration_)
        calibration_->release();
}

void Ecu::noteChange(const EcuDataRef& ref)
{
    if (calibration_)
        calibration_->noteChange(ref);
}

void Ecu::notifyAllChanged()
{
    if (calibration_)
        calibration_->notifyAllChanged();
}

void Ecu::setAllStates(std::uint8_t state)
{
    if (calibration_)
        calibration_->setAllStates(state);
}

void Ecu::addAddrSnoop(IAddrSnoop* snoop)
{
    if (!snoop || std::find(snoops_.begin(), snoops_.end(), snoop) != snoops_.end())
        return;
    snoops_.push_back(snoop);
    if (calibration_)
        calibration_->addAddrSnoop(snoop);
}

void Ecu::removeAddrSnoop(IAddrSnoop* snoop)
{
    const auto it = std::find(snoops_.begin(), snoops_.end(), snoop);
    if (it == snoops_.end())
        return;
    snoops_.erase(it);
    if (calibration_)
        calibration_->removeAddrSnoop(snoop);
}

bool Ecu::getLogMapTarget(const LogMap& logMap, int row, int column, Var& value)
{
    return calibration_ && calibration_->getLogMapTarget(logMap, row, column, value);
}

bool Ecu::setLogMapTarget(const LogMap& logMap, int row, int column, const Var& value)
{
    return calibration_ && calibration_->setLogMapTarget(logMap, row, column, value);
}

bool Ecu::logMapMod(const LogMap& logMap, int row, int column, std::int32_t& value)
{
    return calibration_ && calibration_->logMapMod(logMap, row, column, value);
}

bool Ecu::setLogMapMod(const LogMap& logMap, int row, int column, std::int32_t value)
{
    return calibration_ && calibration_->setLogMapMod(logMap, row, column, value);
}

korr::String Ecu::getCalDataHash() const
{
    return calibration_ ? calibration_->getCalDataHash() : korr::String();
}

std::uint64_t Ecu::dataSize() const
{
    return calibration_ ? calibration_->dataSize() : 0;
}

// ---- Ecu::WriteRawCommand ----

Ecu::WriteRawCommand::WriteRawCommand(Ecu& ecu, ICalibration& image, const RawChange& change,
                                      const korr::String& objectName)
    : vellora::WriteRawCommand(image, change.range, change.before.data(),
                               change.beforeStates.data(), korr::Uuid()),
      ecu_(&ecu), imageSerial_(ecu.imageSerial_)
{
    setObjectName(objectName);
}

void Ecu::WriteRawCommand::apply()
{
    execute();
    Ecu* ecu = ecu_.get();
    // The ECU holds what the image it works on holds: bytes put back into an
    // image the Ecu has let go of since stay there.
    if (!ecu || ecu->imageSerial_ != imageSerial_ || !ecu->calibration_ ||
        ecu->calibration_ != target() || !ecu->isOnline())
        return;
    const EcuDataRef& range = reference();
    std::vector<std::uint8_t> bytes(range.size, 0);
    if (ecu->calibration_->readBytes(range, bytes.data()))
        ecu->sendBytes(range, bytes.data());
}

const EcuIdentity& Ecu::definitionIdentity() const
{
    const Vdf* definition = vdf();
    if (!definition)
        throw korr::Exception(korr::translate("Invalid ECU definition pointer"));
    return definition->identity();
}

bool Ecu::hasPassword(const ICalibration& image, const Vdf& definition)
{
    for (int i = 0; i < Vdf::kSecurityCharCount; ++i) {
        const SecurityChar* character = definition.securityCharAt(i);
        if (!character)
            continue;
        EcuDataRef ref = character->address(0);
        if (!ref.hasAddress())
            continue;
        ref.size = 1;
        std::uint8_t value = 0;
        if (image.readBytes(ref, &value) && value != 0 && value != 0xFF)
            return true;
    }
    return false;
}

bool Ecu::hasPassword() const
{
    const Vdf* definition = vdf();
    return calibration_ && definition && hasPassword(*calibration_, *definition);
}

RequestId Ecu::readCalibration(ICalibration* target)
{
    // The Ecu stands for its image: reading into it is reading into itself.
    if (!target || target == this || target == calibration_)
        return 0;
    return commsApi_.readCalibration(target);
}

RequestId Ecu::writeCalibration(ICalibration* source, bool fullImage)
{
    if (!source)
        return 0;
    const Vdf* theirs = source->vdf();
    if (!theirs || !EcuIdentity::matches(theirs->identity(), definitionIdentity()))
        throw korr::Exception(
            korr::translate("Calibration is not for the same type of ECU as the connected ECU"));
    // A use that ends delivers the changes the image still holds back.
    source->retain();
    source->release();
    return commsApi_.writeCalibration(source, fullImage);
}

RequestId Ecu::clearCalibration()
{
    return commsApi_.clearCalibration(calibration_);
}

RequestId Ecu::writeSecstat()
{
    Vdf* definition = vdf();
    if (!commsApi_.protocol() || !definition)
        return 0;
    const ComType* object = definition->findValueObject(kSecstatObjectName, Vdf::kIgnoreCase);
    if (!object || !object->address().hasAddress())
        return 0;
    CommsCommand access;
    EcuDataRef range = object->address();
    range.size = 1;
    access.set(range, commscode::kWrite, access.option, true);
    access.data = comms::SmallBuffer{std::uint8_t(0x80)};
    return commsApi_.memoryRequest(access);
}

RequestId Ecu::writeValue(const EcuObject& object, int element, const EcuRaw& raw,
                          std::uint64_t mask, WriteMode mode, std::uint32_t width)
{
    (void)width;
    if (mode == WriteMode::Direct)
        throw korr::Exception(korr::translate("Not yet implemented!"));
    if (!vdf() || !commsApi_.protocol())
        return 0;
    EcuDataRef range = object.address(element);
    if (!range.hasAddress() || range.size == 0 || range.size > 8)
        return 0;
    std::array<std::uint8_t, 8> bytes{};
    if (calibration_)
        calibration_->readBytes(range, bytes.data());
    // The mask is a little-endian word over the element's bytes in memory
    // order; bytes outside it keep what the image holds.
    if (mask == 0)
        mask = ~std::uint64_t(0);
    for (std::uint32_t i = 0; i < range.size; ++i) {
        const auto keep = std::uint8_t(~(mask >> (8 * i)));
        bytes[i] = std::uint8_t((bytes[i] & keep) | (raw.data[i] & ~keep));
    }
    if (calibration_)
        calibration_->writeBytes(range, bytes.data(), ICalibration::kTransferState, 0);
    return sendBytes(range, bytes.data());
}

bool Ecu::hasUnrestrictedDefinition() const
{
    const Vdf* definition = vdf();
    return definition && !definition->restrictedToIsp;
}

RequestId Ecu::writeIspEnable(std::uint8_t code)
{
    Vdf* definition = vdf();
    if (!commsApi_.protocol() || !definition || definition->restrictedToIsp)
        return 0;
    // Definitions name it "ISP Enable Code" as often as not.
    const ComType* object = definition->findValueObject(kIspEnableObjectName, Vdf::kIgnoreCase);
    if (!object || !object->address().hasAddress())
        return 0;
    CommsCommand access;
    EcuDataRef range = object->address();
    range.size = 1;
    access.set(range, commscode::kWrite, access.option, true);
    access.data = comms::SmallBuffer{code};
    return commsApi_.memoryRequest(access);
}

RequestId Ecu::readObject(const EcuObject& object, int element, std::uint32_t length, int limit)
{
    if (!commsApi_.protocol())
        return 0;
    EcuDataRef range = object.address(element);
    if (!range.hasAddress())
        return 0;
    if (length != 0)
        range.size = length;
    CommsCommand access;
    access.set(range, commscode::kRead, access.option, true);
    return commsApi_.memoryRequest(access, Comms::kDefaultMemoryRetries, limit);
}

EcuObject* Ecu::stat1Object() const
{
    Vdf* definition = vdf();
    if (!definition)
        return nullptr;
    // A value object of that name, else the register.
    VdfItem* item = definition->findItem(kStat1ObjectName);
    EcuObject* object = item ? item->asEcuObject() : nullptr;
    for (int i = 0; !object && i < Vdf::kRegisterCount; ++i)
        if (EcuRegister* r = definition->registerAt(i); r && r->name() == kStat1ObjectName)
            object = r;
    return object && object->address().hasAddress() ? object : nullptr;
}

RequestId Ecu::readStat1()
{
    const EcuObject* object = stat1Object();
    return object ? readObject(*object) : 0;
}

Ecu* asEcu(ICalibration& calibration)
{
    return dynamic_cast<Ecu*>(&calibration);
}

} // namespace vellora
