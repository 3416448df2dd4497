// The simulator's raw internal log from definitions as files give them: any
// log-code items, rate item, objects behind the log addresses and log types,
// and a short duration. Reading the internal-logging setup and writing its
// log must give files or a clean error text, never a crash, undefined
// behaviour, a hang or a file beyond what the setup and duration size.
//
// Input: the duration byte, then records as the ecu_log_codes target reads
// them, repeated up to 64 times: a record kind byte (even: an option, odd: a
// parameter), a name length byte and the name's UTF-8 bytes, the data type
// byte, the size byte, a 16-bit address (little-endian); then, after a
// record kind of 0xFF, the "LOG_TYPE" value's bytes up to a 0 byte and the
// calibration image from address 0.
#include "app/simulator/RawLogWriter.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

// One folder for the run, removed at exit; every input overwrites the same
// two files. Never destroyed, so the exit handler can still read it.
const std::string& outputFolder()
{
    static const std::string* folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "raw_log_writer_fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        auto* made = new std::string(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(outputFolder(), ignored);
        });
        return made;
    }();
    return *folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint32_t duration = data[0];
    std::size_t at = 1;

    vellora::Vdf vdf;
    vellora::test::MemoryCalibration calibration(0, 0x10000, &vdf);
    vdf.attachCalibration(&calibration);
    for (int record = 0; record < 64 && at < size; ++record) {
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

    std::optional<txcore::RawLogInput> input = txcore::collectRawLogInput(calibration);
    if (!input)
        return 0;
    const std::string folder = outputFolder();
    const txcore::CreateRawLogResult result =
        txcore::writeRawLogFiles(std::move(*input), duration, [&](const korr::String& name) {
            return korr::String::fromUtf8(folder + "/" + name.toStdString());
        });
    if (result.success) {
        // A log of this duration fits a few pages.
        std::error_code error;
        if (std::filesystem::file_size(result.rawLogPath.toStdString(), error) > (1u << 20))
            std::abort();
    }
    return 0;
}
