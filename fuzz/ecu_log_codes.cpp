// ECU logger setups from definitions as files give them: any item names,
// log-code values, object sizes and addresses, and log types. The scan and
// the setup built on it must give channels or a clean failure, never a
// crash, undefined behaviour or a hang.
//
// Input, repeated up to 48 times: a record kind byte (even: an option,
// odd: a parameter), a name length byte and the name's UTF-8 bytes, the
// data type byte, the size byte, a 16-bit address (little-endian); then,
// after a record kind of 0xFF, the "LOG_TYPE" value's bytes up to a 0 byte
// and the calibration image from address 0.
#include "analysis/logger/setup/EcuLoggerSetup.h"
#include "analysis/logger/setup/LoggerSetupContentBuilder.h"
#include "analysis/logs/LoggerSetupStu.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration calibration(0, 0x10000, &vdf);
    vdf.attachCalibration(&calibration);

    std::size_t at = 0;
    for (int record = 0; record < 48 && at < size; ++record) {
        const std::uint8_t kind = data[at++];
        if (kind == 0xFF)
            break;
        if (at >= size)
            return 0;
        const std::size_t nameLength = data[at++];
        if (size - at < nameLength + 4)
            return 0;
        const korr::String name = korr::String::fromUtf8(
            std::string(reinterpret_cast<const char*>(data + at), nameLength));
        at += nameLength;
        const std::uint32_t dataType = data[at] % 36;
        const std::uint32_t objectSize = data[at + 1];
        const std::uint32_t address = std::uint32_t(data[at + 2] | data[at + 3] << 8);
        at += 4;
        vellora::EcuObject* object = nullptr;
        if (kind % 2 == 0)
            object = vdf.createOption();
        else
            object = vdf.createParameter();
        object->setName(name);
        object->setDataType(dataType);
        object->setAddress(address, objectSize);
    }
    std::string logType;
    while (at < size && data[at] != 0)
        logType += char(data[at++]);
    if (!logType.empty())
        vdf.addSystemConstant({"LOG_TYPE", korr::String::fromUtf8(logType)});
    if (at < size) {
        const std::size_t image = std::min<std::size_t>(size - at, 0x10000);
        calibration.poke(0, std::vector<std::uint8_t>(data + at, data + at + image));
    }

    const lumo::EcuLogConfig config = lumo::EcuLogConfig::fromDefinition(vdf, &calibration);
    for (const vellora::LogCodeEntry& entry : config.entries) {
        config.channelName(entry.index);
        for (const vellora::EcuObject* object : entry.objects) {
            const vellora::EcuDataRef ref = object->wholeDataRef();
            lumo::placeInLogWord(entry.dataRef.address, ref.address, ref.size);
        }
    }

    auto content = std::make_shared<lumo::LoggerSetupContentBuilder>();
    lumo::installEcuLoggerSetup(*content);
    korr::RCPtr<lumo::LoggerSetupStu> setup(new lumo::LoggerSetupStu());
    setup->setContent(content);
    setup->setEcuCalibration(&calibration);
    try {
        setup->newSetup(lumo::setuptype::EcuLogger);
    } catch (const korr::Exception&) {
    } catch (const std::domain_error&) {
        // An invalid communication code of the definition.
    }
    return 0;
}
