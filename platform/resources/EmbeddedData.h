#pragma once
// Stands in for the RT_RCDATA resources of the executable and FindResourceW,
// LoadResource, LockResource and SizeofResource: byte arrays that the build
// compiles into the program (cmake/KorrResources.cmake) register themselves by
// name before main runs, and stay valid for the life of the process.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korr::platform {

struct EmbeddedData
{
    const char* name;
    const std::uint8_t* bytes;
    std::uint32_t size;
};

// Registers blocks that live as long as the process; a later block of the
// same name replaces an earlier one. Returns true (for static initialisers).
bool registerEmbeddedData(const EmbeddedData* blocks, std::size_t count);

// The block of that name, or null.
const EmbeddedData* findEmbeddedData(std::string_view name);

} // namespace korr::platform
