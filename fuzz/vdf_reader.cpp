// Reads untrusted bytes as an ECU definition file and as a current-form
// image. A file that reads must write back in its own version and read again
// to the same bytes (and, after one pass through the fixed V3.06 layout,
// keep its bytes in that layout too); anything else must be refused with an
// archive failure (or an unknown protocol kind), never a crash, a hang or a
// huge allocation. A definition that reads keeps its regions within what a
// calibration made for it may allocate.
// Signed versions are read without their digest check, so that the reader
// behind the header is explored too.
#include "ecu/definition/Region.h"
#include "ecu/definition/VdfFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

vellora::VdfBytes writeLikeItsFile(const vellora::Vdf& vdf)
{
    if (vdf.fileHasFixedLayout())
        return vellora::vdfFixedLayoutBytes(vdf, nullptr, false);
    return vellora::vdfFileBytes(vdf, vdf.fileVersion(), nullptr, false);
}

void roundTrip(const vellora::Vdf& vdf)
{
    const vellora::VdfBytes first = writeLikeItsFile(vdf);
    std::unique_ptr<vellora::Vdf> again = vellora::loadVdfBytes(first.data(), first.size());
    const vellora::VdfBytes second = writeLikeItsFile(*again);
    if (first != second)
        std::abort();
}

// The fixed V3.06 layout keeps less than a definition may hold: once a
// definition has been through it, it must write, read and write again to the
// same bytes.
void fixedLayoutRoundTrip(const vellora::Vdf& vdf)
{
    try {
        const vellora::VdfBytes first = vellora::vdfFixedLayoutBytes(vdf, nullptr, false);
        std::unique_ptr<vellora::Vdf> once = vellora::loadVdfBytes(first.data(), first.size());
        const vellora::VdfBytes second = vellora::vdfFixedLayoutBytes(*once, nullptr, false);
        std::unique_ptr<vellora::Vdf> twice = vellora::loadVdfBytes(second.data(), second.size());
        if (vellora::vdfFixedLayoutBytes(*twice, nullptr, false) != second)
            std::abort();
    } catch (const korr::Exception&) {
        // What the writer wrote must read.
        std::abort();
    }
}

void keepsBoundedRegions(const vellora::Vdf& vdf)
{
    try {
        vellora::checkRegionSizes(vdf);
    } catch (const korr::Exception&) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        std::unique_ptr<vellora::Vdf> vdf = vellora::loadVdfBytes(
            data, size, vellora::VdfArchive::kReading | vellora::VdfArchive::kNoVerify);
        keepsBoundedRegions(*vdf);
        roundTrip(*vdf);
        fixedLayoutRoundTrip(*vdf);
    } catch (const korr::Exception&) {
    }
    try {
        vellora::loadVdfBytes(data, size);
    } catch (const korr::Exception&) {
    }
    try {
        std::unique_ptr<vellora::Vdf> image = vellora::loadVdfImage(
            data, size, vellora::VdfArchive::kReading | vellora::VdfArchive::kNoVerify);
        const vellora::VdfBytes bytes = vellora::vdfImageBytes(*image);
        vellora::loadVdfImage(bytes.data(), bytes.size());
    } catch (const korr::Exception&) {
    }
    return 0;
}
