// The reader of the controllers' link files over untrusted XML. Any bytes
// either read or raise korr::Exception; what was read is within the bounds
// and writes back to a file that reads to the same devices and controls.
#include "app/controllers/ControllerLinkFile.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The devices are looked up under "ctrl", then "cm". Text that parses but has no such element
// gives an empty list, not an exception, and the caller carries that through the round trip like
// any other result.
std::vector<txcore::ControllerDeviceRecord> read(const korr::String& text)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(text);
    korr::ArchiveElement root(L"ctrl", archive);
    if (!root)
        return {};
    korr::ArchiveElement manager(L"cm", archive);
    if (!manager)
        return {};
    return txcore::readControllerDevices(archive);
}

korr::String write(const std::vector<txcore::ControllerDeviceRecord>& devices)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        // Both elements live in this inner block so that they are destroyed, "cm" before "ctrl",
        // before the text is taken from the archive.
        korr::ArchiveElement root(L"ctrl", archive);
        korr::ArchiveElement manager(L"cm", archive);
        txcore::writeControllerDevices(archive, devices);
    }
    korr::String text;
    archive.writeToString(text, false);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<txcore::ControllerDeviceRecord> devices;
    try {
        devices =
            read(korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size)));
    } catch (const korr::Exception&) {
        return 0;
    }
    if (devices.size() > txcore::kMaxLinkFileDevices)
        std::abort();
    for (const auto& device : devices)
        if (device.links.size() > txcore::kMaxLinkFileLinks ||
            device.name.type == txcore::ControllerDeviceType::Unknown)
            std::abort();
    // This runs outside the try block: refusing the input is fine, but an exception while writing
    // or rereading accepted devices escapes and ends the run.
    const auto again = read(write(devices));
    if (again.size() != devices.size())
        std::abort();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        // Link counts are compared before the inner loop, which indexes both lists by the first
        // one's size. Order matters too: device 0 must come back as device 0, with link ids in the
        // same sequence.
        if (again[i].name.type != devices[i].name.type ||
            again[i].links.size() != devices[i].links.size())
            std::abort();
        for (std::size_t j = 0; j < devices[i].links.size(); ++j)
            if (!(again[i].links[j].id == devices[i].links[j].id))
                std::abort();
    }
    return 0;
}
