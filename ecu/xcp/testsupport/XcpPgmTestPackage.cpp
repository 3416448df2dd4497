/*
 * Packs the given JSON and member files into a zip, in that order, and stops adding at the first
 * failure.
 */
#include "ecu/xcp/testsupport/XcpPgmTestPackage.h"

#include "core/foundation/compression/Compression.h"

#include <stdexcept>

namespace vellora::test {

void writePgmTestPackage(const std::filesystem::path& path, const std::string& firmwareJson,
                         const std::vector<PgmTestMember>& members)
{
    korr::ZipWriter zip;
    bool ok = zip.open(korr::String::fromUtf8(path.string()));
    ok = ok && zip.addBufferNow(firmwareJson.data(), firmwareJson.size(),
                                korr::String("firmware.json"));
    for (const PgmTestMember& member : members)
        ok = ok && zip.addBufferNow(member.bytes.data(), member.bytes.size(),
                                    korr::String::fromUtf8(member.name));
    // A failed close counts as a failed write too. After a failed open or add, close is not called
    // and the exception follows directly.
    if (!ok || !zip.close())
        throw std::runtime_error("cannot write the PGM package " + path.string());
}

} // namespace vellora::test
