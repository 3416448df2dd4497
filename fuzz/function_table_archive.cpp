// Reads untrusted bytes as a function table in a korr archive, as XML text
// (the first byte 0) or as a binary archive (any other first byte). Bad data
// must end in an exception of the korr family, never a crash, a hang or an
// allocation beyond the input; a table that reads holds its points sorted and
// writes back to a table of the same points.
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/values/FunctionTable.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

void checkTable(const vellora::FunctionTablePtr& table)
{
    if (!table)
        return;
    const auto& entries = table->entries();
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (entries[i].raw < entries[i - 1].raw)
            std::abort(); // read tables are sorted
    std::stringstream bytes;
    {
        korr::Archive out(static_cast<std::ostream&>(bytes), korr::ArchiveWrite);
        vellora::FunctionTablePtr copy = table;
        vellora::archiveFunctionTable(out, copy);
    }
    korr::Archive in(static_cast<std::istream&>(bytes), korr::ArchiveRead);
    vellora::FunctionTablePtr back;
    vellora::archiveFunctionTable(in, back);
    if (!back || back->size() != table->size())
        std::abort();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!back->entries()[i].raw.isIdentical(entries[i].raw) ||
            !back->entries()[i].real.isIdentical(entries[i].real))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    vellora::FunctionTablePtr table;
    try {
        if (data[0] == 0) {
            korr::ArchiveXml in(korr::ArchiveRead);
            in.readFromString(korr::String::fromUtf8(
                std::string_view(reinterpret_cast<const char*>(data + 1), size - 1)));
            if (in.beginElement(L"e"))
                vellora::archiveFunctionTable(in, table);
        } else {
            std::istringstream bytes(
                std::string(reinterpret_cast<const char*>(data + 1), size - 1));
            korr::Archive in(static_cast<std::istream&>(bytes), korr::ArchiveRead);
            vellora::archiveFunctionTable(in, table);
        }
    } catch (const korr::Exception&) {
        return 0;
    }
    checkTable(table);
    return 0;
}
