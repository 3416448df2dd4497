#include "ecu/transactions/Ecu.h"

#include "ecu/comms/CommsCommand.h"
#include "ecu/comms/CommsFactory.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/EcuRegister.h"
#include "ecu/objects/Var.h"
#include "core/foundation/base/Exception.h"

namespace vellora {

namespace {
const char* const kIspEnableObjectName = "isp enable code";
const char* const kStat1ObjectName = "STAT1";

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

int Ecu::portKind() const
{
    const KorrCommsFactory* factory = korrFactory(portFactory_);
    return factory ? factory->portKind() : -1;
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

RequestId Ecu::writeObjectValue(const EcuObject& object, std::int64_t value, int mode)
{
    if (mode == 1)
        throw korr::Exception(korr::translate("Not yet implemented!"));
    if (!commsApi_.protocol() || !vdf())
        return 0;
    const EcuDataRef range = object.address(0);
    if (!range.hasAddress())
        return 0;
    const EcuRaw raw = object.encodeRaw(Var::ofInt64(value), object.rawType());
    CommsCommand access;
    access.set(range, commscode::kWrite, access.option, true);
    access.size = raw.length;
    access.data.assign(raw.data.data(), raw.length);
    return commsApi_.readMemoryRange(access, 16, -1);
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

} // namespace vellora
