/*
 * Moves one memory reference through an archive in either direction, choosing one of three layouts
 * by the version id. The two newer layouts share a branch that returns early; what follows it is
 * the old word form, with loading handled first and saving last.
 */
#include "ecu/memory/EcuDataRefArchive.h"

#include "core/foundation/archive/Archive.h"

namespace vellora {
namespace {

constexpr std::int32_t kWideFormVersion = 17;  // V3.16
constexpr std::int32_t kExtensionVersion = 33; // V3.32

} // namespace

void transferDataRef(korr::Archive& archive, EcuDataRef& ref, std::int32_t versionId)
{
    if (!archive.loading() && ref.page != 0 && versionId < kExtensionVersion)
        archive.report(
            korr::translate("Address extension can't be stored in VDF versions prior to 3.32"));
    if (versionId >= kWideFormVersion) {
        korr::transfer(archive, ref.address);
        korr::transfer(archive, ref.size);
        if (versionId >= kExtensionVersion)
            korr::transfer(archive, ref.page);
        return;
    }
    std::uint16_t words[5] = {};
    if (archive.loading()) {
        for (std::uint16_t& w : words)
            korr::transfer(archive, w);
        // Just the low byte of each address word counts, so words 0x1F and 0x05 give 0x1F05. The
        // last two words are read to keep the stream in step and then ignored.
        ref.address = (std::uint32_t(words[0] & 0xFF) << 8) | (words[1] & 0xFF);
        ref.size = words[2] != 0 ? 2 : 1;
        ref.page = 0;
        return;
    }
    // Tested before the first word is written, so a refused save adds nothing to the archive.
    if (ref.size > 2)
        throw korr::ArchiveException(korr::translate(
            "Cannot write old style com code for data references that are larger than 2 bytes"));
    words[0] = std::uint16_t((ref.address >> 8) & 0xFF);
    words[1] = std::uint16_t(ref.address & 0xFF);
    words[2] = ref.size == 2 ? 1 : 0;
    words[3] = 1;
    words[4] = 1;
    for (std::uint16_t& w : words)
        korr::transfer(archive, w);
}

} // namespace vellora
