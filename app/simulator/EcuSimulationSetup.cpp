// Set-up of the simulated ECU from a definition, the identity header, the
// serial number, calibration files in and out of the memory image, and the
// engine's access to that image.
#include "app/simulator/EcuSimCal.h"
#include "app/simulator/EcuSimulation.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/StringToNumber.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/comms/IProtocol.h"
#include "ecu/objects/EcuLogBuffer.h"
#include "ecu/objects/EcuRegister.h"
#include "ecu/objects/EcuString.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/SecurityChar.h"
#include "ecu/values/FunctionTable.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace sim_setup_detail {

// Blob numbers travel in 4 bits of a blob frame: a declaration beyond them
// could never be reached, and would only size the blob table.
constexpr std::uint32_t kBlobNumberLimit = 16;

// The simulator's own objects are looked up without regard to case, as the
// host's comms engine finds the same objects ("COMOK", "SECSTAT").
vellora::Parameter* parameterNamed(const vellora::Vdf& definition, const char* name)
{
    return definition.findParameterNoCase(korr::String(name));
}

// The value of a text that is a plain decimal number, or none.
bool decimalValue(const korr::String& text, std::uint32_t& value)
{
    const std::string digits = text.trimmed().toUtf8();
    if (digits.empty() || digits.size() > 10 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const unsigned long long number = std::stoull(digits);
    if (number > 0xFFFFFFFFull)
        return false;
    value = std::uint32_t(number);
    return true;
}

// Same identity text, region count, and per region the same start and size.
bool sameLayout(const vellora::Vdf& a, const vellora::Vdf& b)
{
    if (a.name() != b.name() || a.version() != b.version() || a.regionCount() != b.regionCount())
        return false;
    for (int i = 0; i < a.regionCount(); ++i) {
        const vellora::Region* ra = a.regionAt(i);
        const vellora::Region* rb = b.regionAt(i);
        if (!ra || !rb || ra->start() != rb->start() || ra->size() != rb->size() ||
            ra->addressExtension() != rb->addressExtension())
            return false;
    }
    return true;
}

// The low bytes of the serial number, as many as its object holds, most
// significant first, at the object's address.
void writeSerialNumber(EcuSimulation& simulation)
{
    const SimChannelRef& ref = simulation.serialNumberRef_;
    if (!ref.isPresent())
        return;
    std::vector<std::uint8_t> bytes(ref.size, 0);
    for (std::uint32_t i = 0; i < ref.size && i < 8; ++i)
        bytes[ref.size - 1 - i] = std::uint8_t(simulation.serialNumber_ >> (8 * i));
    simulation.writeMemory(ref.address, std::uint16_t(ref.bank), bytes.data(), bytes.size());
}

} // namespace sim_setup_detail

using namespace sim_setup_detail;

std::shared_ptr<EcuSimCal> EcuSimulation::makeMemoryImage()
{
    return std::make_shared<EcuSimCal>();
}

void EcuSimulation::setup(const korr::String& portKindName, vellora::Vdf* definition)
{
    std::lock_guard guard(lock_);
    // 1. Forget what the last definition gave.
    secstat_.clear();
    regions_.clear();
    definition_ = definition;

    // 2. Memory laid out for another definition starts empty.
    if (memory_->definition() != definition || !definition) {
        memory_->setDefinition(definition);
        if (definition)
            definition->attachCalibration(memory_.get());
    }

    // 4. The port kind and the request decoder of its protocol.
    portKindName_ = portKindName;
    typeName_ = portKindName.toUtf8();
    securityPosition_.store(0);

    comok_.clear();
    systemObject0_.clear();
    systemObject1_.clear();
    runTime_.clear();
    ecuString5_.clear();
    ftrAck_.clear();
    ispEnableCode_.clear();
    txBaudEx_.clear();
    ehlEditEnable_.clear();
    serialNumberRef_.clear();
    for (SimChannelRef& character : securityTable_)
        character.clear();
    logCodeCount_ = 0;
    runTimeScale_ = 1.0;
    runTimeOffset_ = 0.0;
    blobs_.clear();
    baudTable_.clear();
    txBaudExConversion_ = nullptr;
    codec_ = nullptr;
    extendedCodec_ = false;
    if (!definition)
        return;

    // 3. The security state.
    secstat_ = SimChannelRef::fromObject(parameterNamed(*definition, "secstat"));

    codec_ = &vellora::protocolOf(definition->protocolSpecForPort(portKindName));
    extendedCodec_ = vellora::protocolCode(*codec_) == 1;

    // 5. The unlock characters.
    for (int i = 0; i < int(securityTable_.size()); ++i)
        securityTable_[std::size_t(i)] = SimChannelRef::fromObject(definition->securityCharAt(i));

    // 6. The log table's entry count.
    const vellora::EcuLogBuffer* logTable = definition->logBuffer();
    if (logTable && logTable->baseAddress() != vellora::EcuDataRef::kNoAddress)
        logCodeCount_ = definition->logBufferSize;

    // 7. Copies of the regions, in order.
    for (int i = 0; i < definition->regionCount(); ++i)
        if (const vellora::Region* region = definition->regionAt(i))
            regions_.push_back(*region);

    // 8. The command cell and its target.
    systemObject0_ = SimChannelRef::fromObject(definition->registerAt(0));
    systemObject1_ = SimChannelRef::fromObject(definition->registerAt(1));

    // 9. The link counter, the programming enable and the run time.
    comok_ = SimChannelRef::fromObject(parameterNamed(*definition, "comok"));
    if (vellora::Parameter* isp = parameterNamed(*definition, "ISP Enable Code"))
        ispEnableCode_ = SimChannelRef::fromObject(isp);
    else
        ispEnableCode_ = SimChannelRef::fromObject(
            definition->findOption(korr::String("ISP Enable Code"), false));
    if (vellora::Parameter* runTime = parameterNamed(*definition, "Run Time")) {
        runTime_ = SimChannelRef::fromObject(runTime);
        const double scale = runTime->scale().isDefined() ? runTime->scale().toDouble() : 1.0;
        runTimeScale_ = scale == 0.0 || !std::isfinite(scale) ? 1.0 : scale;
        const double offset = runTime->offset().isDefined() ? runTime->offset().toDouble() : 0.0;
        runTimeOffset_ = std::isfinite(offset) ? offset : 0.0;
    }

    // 10. The sixth ECU string (the condition for "FTR_ACK").
    ecuString5_ = SimChannelRef::fromObject(definition->ecuStringAt(5));
    // 11.
    ftrAck_ = SimChannelRef::fromObject(parameterNamed(*definition, "FTR_ACK"));

    // 12. Blob memory: one slot per declared number, buffers made on first
    // access.
    std::uint32_t blobCount = 0;
    const std::vector<vellora::BlobEntry> declared = definition->blobs();
    for (const vellora::BlobEntry& blob : declared)
        if (blob.number < kBlobNumberLimit)
            blobCount = std::max(blobCount, blob.number + 1);
    blobs_.resize(blobCount);
    for (const vellora::BlobEntry& blob : declared)
        if (blob.number < kBlobNumberLimit)
            blobs_[blob.number].declaredSize = blob.size;

    // 13. The baud switch: an enumeration of rates, else the conversion.
    if (vellora::Parameter* baud = parameterNamed(*definition, "TxBaudEx")) {
        txBaudEx_ = SimChannelRef::fromObject(baud);
        if (const vellora::Enumeration* rates = baud->enumeration()) {
            for (const vellora::Enumeration::Entry& entry : rates->entries()) {
                std::uint32_t rate = 0;
                if (decimalValue(entry.name, rate))
                    baudTable_[std::uint32_t(
                        entry.value.isFloating()
                            ? std::uint64_t(vellora::truncateToInt64(entry.value.toDouble()))
                            : entry.value.payload())] = rate;
            }
        } else if (const vellora::FunctionTable* table = baud->functionTable()) {
            auto copy = std::make_shared<vellora::FunctionTable>(*table);
            txBaudExConversion_ = [copy](std::uint64_t raw) {
                return copy->realFromRaw(vellora::Var::ofUInt64(raw)).toDouble();
            };
        } else {
            const double scale = baud->scale().isDefined() ? baud->scale().toDouble() : 1.0;
            const double offset = baud->offset().isDefined() ? baud->offset().toDouble() : 0.0;
            if (scale != 1.0 || offset != 0.0)
                txBaudExConversion_ = [scale, offset](std::uint64_t raw) {
                    return double(raw) * scale + offset;
                };
        }
    }

    // 14.
    ehlEditEnable_ = SimChannelRef::fromObject(parameterNamed(*definition, "EHL Edit Enable"));

    // 15. The serial number, when the definition has a place for it.
    if (const vellora::EcuObject* serial = definition->serialNumberObject()) {
        serialNumberRef_ = SimChannelRef::fromObject(serial);
        serialNumberRef_.size = std::max<std::uint32_t>(serial->wholeDataRef().size, 1);
        writeSerialNumber(*this);
    }
}

void EcuSimulation::setHeader(const std::array<std::uint8_t, kIdentityHeaderSize>& header)
{
    std::lock_guard guard(lock_);
    writeMemory(kIdentityHeaderAddress, 0, header.data(), header.size());
    header_ = header;
}

void EcuSimulation::setSerialNumber(std::uint32_t low, std::uint32_t high)
{
    {
        std::lock_guard guard(lock_);
        serialNumber_ = (std::uint64_t(high) << 32) | low;
        if (definition())
            writeSerialNumber(*this);
    }
    if (ethernet_) {
        ethernet_->setListenAddress(listenAddress());
        ethernet_->refreshBeacon(*this);
        ethernet_->stopEventLoop();
        ethernet_->clearStopped();
    }
}

void EcuSimulation::loadCalibration(const korr::String& path)
{
    vellora::Vdf* definition = this->definition();
    if (!definition)
        return;
    try {
        // The file's own definition: ours when the identities match, else
        // the installed one it names.
        auto holder = std::make_shared<vellora::Vdf>(*definition);
        std::vector<korr::String> warnings;
        std::unique_ptr<vellora::Calibration> file =
            vellora::loadCalibrationFileAnyDefinition(path, holder, warnings, services());
        if (!file || !file->vdf())
            return;
        std::lock_guard guard(lock_);
        std::lock_guard memoryGuard(memory_->mutex());
        if (!sameLayout(*file->vdf(), *definition))
            return;
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < definition->regionCount(); ++i) {
            const vellora::Region* region = definition->regionAt(i);
            if (!region || region->size() == 0)
                continue;
            const vellora::EcuDataRef range{region->start(), region->size(), 0};
            bytes.assign(region->size(), 0);
            if (file->readBytes(range, bytes.data()))
                memory_->writeRaw(range, bytes.data());
        }
    } catch (const std::exception&) {
        // A file that cannot be read leaves the memory as it was.
    }
}

void EcuSimulation::saveCalibration(const korr::String& path)
{
    std::lock_guard guard(lock_);
    vellora::Vdf* definition = this->definition();
    if (!definition)
        return;
    vellora::Calibration file(*definition);
    file.retain();
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < definition->regionCount(); ++i) {
        const vellora::Region* region = definition->regionAt(i);
        if (!region || region->size() == 0 || file.regionBlockSize(i) == 0)
            continue;
        const vellora::EcuDataRef range{region->start(), region->size(), 0};
        bytes.assign(region->size(), 0);
        memory_->readRaw(range, bytes.data());
        file.writeBytes(range, bytes.data(), vellora::ICalibration::kTransferState, 0);
    }
    file.release();
    // Failures to write the file reach the caller.
    file.save(path);
}

bool EcuSimulation::takeMemoryChanged()
{
    return memory_->takeChanged();
}

void EcuSimulation::readMemory(std::uint32_t address, std::uint16_t bank, std::uint8_t* out,
                               std::size_t size)
{
    memory_->readRaw({address, std::uint32_t(size), bank}, out);
}

void EcuSimulation::writeMemory(std::uint32_t address, std::uint16_t bank, const std::uint8_t* data,
                                std::size_t size)
{
    memory_->writeRaw({address, std::uint32_t(size), bank}, data);
}

void EcuSimulation::writeMemoryMasked(std::uint32_t address, std::uint16_t bank, std::uint32_t size,
                                      std::uint64_t value, std::uint64_t mask)
{
    memory_->writeMasked({address, size, bank}, value, mask, kWriteFlags, 0);
}

void EcuSimulation::clearMemory()
{
    memory_->clear();
}

void EcuSimulation::updateRegionChecksums()
{
    memory_->updateRegionChecksums();
}
