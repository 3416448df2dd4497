// Reads untrusted bytes as the stored form of enumeration values, in a text
// and in a binary archive. Bad data must end in an archive exception; a text
// archive must only ever yield a value of the table or its default.
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/archive/EnumNameTable.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

const korr::EnumNameTable<int>& weights()
{
    static const korr::EnumNameTable<int> table(400, {{L"normal", 400}, {L"bold", 700}});
    return table;
}

void readAll(const std::string& bytes, std::int32_t mode)
{
    std::istringstream in(bytes);
    korr::Archive ar(in, korr::ArchiveRead | korr::ArchiveNoByteOrderMark | mode);
    for (int i = 0; i < 4; ++i) {
        int value = -1;
        weights().transfer(ar, value);
        if ((mode & korr::ArchiveText) && value != 400 && value != 700)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (std::int32_t mode : {std::int32_t(korr::ArchiveText), std::int32_t(0)}) {
        try {
            readAll(bytes, mode);
        } catch (const korr::ArchiveException&) {
        }
    }
    return 0;
}
