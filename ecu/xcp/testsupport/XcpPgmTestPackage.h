#pragma once
// Writes PGM firmware packages for the flash programming tests and
// benchmarks: a zip archive with "firmware.json" as given and the member
// files. Throws std::runtime_error when the archive cannot be written.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vellora::test {

struct PgmTestMember
{
    std::string name;
    std::vector<std::uint8_t> bytes;
};

void writePgmTestPackage(const std::filesystem::path& path, const std::string& firmwareJson,
                         const std::vector<PgmTestMember>& members);

} // namespace vellora::test
