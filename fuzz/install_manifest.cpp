// Reads untrusted text as a manifest of installed ECU definitions. A text
// that is not one must be refused with an exception, never a crash, a hang
// or an allocation beyond the input's size, and a refused text changes no
// list.
#include "ecu/install/EcuInstallHandler.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<vellora::InstalledEcu> list;
    korr::Uuid uuid;
    try {
        vellora::EcuInstallHandler::parseManifest(
            korr::String::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size)),
            list, uuid);
    } catch (const korr::Exception&) {
        if (!list.empty())
            std::abort(); // a refused text leaves the list as it was
        return 0;
    }
    for (const vellora::InstalledEcu& entry : list)
        (void)entry.identity.name();
    return 0;
}
