#include "ecu/transactions/Ecu.h"

#include "core/foundation/base/Exception.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/comms/KorrCommsFactory.h"
#include "ecu/commsapi/CommsCommand.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/EcuRegister.h"
#include "ecu/objects/SecurityChar.h"
#include "ecu/transactions/IEcuMediator.h"

#include <array>

namespace vellora {

namespace {
const char* const kIspEnableObjectName = "isp enable code";
const char* const kStat1ObjectName = "STAT1";
const char* const kSecstatObjectName = "secstat";

const KorrCommsFactory* korrFactory(const std::shared_ptr<CommsFactory>& factory)
{
    return dynamic_cast<const KorrCommsFactory*>(factory.get());
}
} // namespace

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
    calibration_ = calibration;
    if (ownedCalibration_.get() != calibration)
        ownedCalibration_.reset();
}

void Ecu::attachCalibration(std::shared_ptr<Calibration> image)
{
    calibration_ = image.get();
    ownedCalibration_ = std::move(image);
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
    if (!target || target == calibration_)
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
    return commsApi_.readMemoryRange(access, 16, -1);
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
    CommsCommand access;
    access.set(range, commscode::kWrite, access.option, true);
    access.data.assign(bytes.data(), range.size);
    return commsApi_.readMemoryRange(access, 16, -1);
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
    const ComType* object = definition->findValueObject(kIspEnableObjectName);
    if (!object || !object->address().hasAddress())
        return 0;
    CommsCommand access;
    EcuDataRef range = object->address();
    range.size = 1;
    access.set(range, commscode::kWrite, access.option, true);
    access.data = comms::SmallBuffer{code};
    return commsApi_.readMemoryRange(access, 16, -1);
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
    return commsApi_.readMemoryRange(access, 16, limit);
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
