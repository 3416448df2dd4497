// Reads untrusted bytes as one scaling record of the definition stream: an
// enumeration or a user scalar in any file version (their versioned and
// oldest records), or a function string in the binary object archive. The
// first byte picks the version, the second the record. A record that reads
// must write back and read again to the same bytes; anything else must be
// refused with an archive failure or the record's own error, never a crash,
// a hang or a huge allocation.
#include "core/foundation/archive/Archive.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/VdfArchive.h"
#include "ecu/values/FunctionString.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

template <class T, class Transfer>
void roundTrip(std::int32_t version, const std::uint8_t* data, std::size_t size, Transfer transfer)
{
    T first;
    vellora::VdfArchive in;
    in.resetForReading(data, size);
    in.setVersion(version);
    transfer(first, in);
    vellora::VdfArchive out(version);
    transfer(first, out);
    T second;
    vellora::VdfArchive again;
    again.resetForReading(out.data(), out.size());
    again.setVersion(version);
    transfer(second, again);
    vellora::VdfArchive out2(version);
    transfer(second, out2);
    if (out.size() != out2.size() ||
        !std::equal(out.data(), out.data() + out.size(), out2.data()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    std::int32_t version = data[0] % 37;
    if (version == 15)
        version = 16;
    if (version == 36)
        version = vellora::vdfversion::kCurrent;
    const int which = data[1] % 5;
    data += 2;
    size -= 2;
    try {
        switch (which) {
        case 0:
            roundTrip<vellora::Enumeration>(version, data, size,
                                            [](auto& e, auto& ar) { e.serializeRecord(ar); });
            break;
        case 1:
            roundTrip<vellora::UserScalar>(version, data, size,
                                           [](auto& u, auto& ar) { u.serializeRecord(ar); });
            break;
        case 2:
            roundTrip<vellora::Enumeration>(
                version, data, size, [](auto& e, auto& ar) { e.serializeOldestRecord(ar); });
            break;
        case 3:
            roundTrip<vellora::UserScalar>(
                version, data, size, [](auto& u, auto& ar) { u.serializeOldestRecord(ar); });
            break;
        default: {
            std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
            korr::Archive ar(stream, korr::ArchiveRead);
            vellora::FunctionString fs;
            fs.serialize(ar);
            fs.text(vellora::Var::ofInt32(1));
            break;
        }
        }
    } catch (const korr::Exception&) {
    }
    return 0;
}
