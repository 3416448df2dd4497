// The registry store file reader: any bytes give a store or a refusal, and a
// store that was read writes out to bytes that read back to the same store.
#include "platform/registry/RegistryStore.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korr::platform;
    RegistryStore store;
    std::string error;
    if (!readRegistryStore(data, size, store, error))
        return 0;
    std::vector<std::uint8_t> written = writeRegistryStore(store);
    RegistryStore again;
    if (!readRegistryStore(written.data(), written.size(), again, error) || !(again == store))
        std::abort();
    return 0;
}
