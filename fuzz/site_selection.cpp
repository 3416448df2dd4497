// Reads untrusted bytes as a site selection, as pasted site data carries it:
// the first byte chooses the binary archive (even) or, to show that a text
// archive fed the same reader fails cleanly, the XML archive (odd). Bad data
// must end in korr::Exception; what reads has a weight per site, each in
// 0..1, writes back and reads again to the same bytes, and survives the
// weight and move operations.
#include "app/calmodel/SiteSelection.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

bool readBinary(const std::string& bytes, korr::SiteSelection& s)
{
    std::istringstream in(bytes);
    korr::Archive ar(in, korr::ArchiveRead | korr::ArchiveNoByteOrderMark);
    try {
        s.serialize(ar);
    } catch (const korr::Exception&) {
        return false;
    }
    return true;
}

std::string writeBinary(korr::SiteSelection& s)
{
    std::ostringstream out;
    korr::Archive ar(out, korr::ArchiveWrite | korr::ArchiveNoByteOrderMark);
    s.serialize(ar);
    return out.str();
}

bool readXml(const std::string& bytes, korr::SiteSelection& s)
{
    try {
        korr::ArchiveXml archive(korr::ArchiveRead);
        archive.readFromString(korr::String::fromUtf8(bytes));
        korr::ArchiveElement root(L"selection", archive);
        s.serialize(archive);
    } catch (const korr::Exception&) {
        return false;
    }
    return true;
}

void check(korr::SiteSelection& s)
{
    if (s.weights().size() != std::size_t(s.columns()) * s.rows() ||
        std::uint64_t(s.weights().size()) > korr::SiteSelection::kMaxSites)
        std::abort();
    for (float w : s.weights())
        if (!(w >= 0.0f && w <= 1.0f))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    korr::SiteSelection s;
    if (data[0] & 1) {
        if (!readXml(bytes, s))
            return 0;
    } else {
        if (!readBinary(bytes, s))
            return 0;
        const std::string once = writeBinary(s);
        korr::SiteSelection again;
        if (!readBinary(once, again) || writeBinary(again) != once)
            std::abort();
    }
    check(s);
    s.updateWeights();
    check(s);
    s.setLivePosition(s.columns() / 2.0, s.rows() / 2.0);
    s.moveBy(1, -1);
    s.extendBy(-1, 1);
    s.selectDragRange();
    s.collapseToCursor();
    check(s);
    return 0;
}
