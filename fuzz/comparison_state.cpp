// Arbitrary bytes as the compare panel's part of a layout ("comparison"
// under "view", XML): its script columns and the profile names of both
// sides, looked up in a definition with three profiles. Bad input ends in
// an exception of the korr family; what is read keeps to the bounds (at
// most 256 columns of texts of at most 65,536 characters, at most 1,024
// profile names, each a profile of the definition or the global one), and
// the columns write out and read back the same.
#include "app/file_operations/ComparePanel.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Profile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

txcore::SavedComparison readXml(const korr::String& text)
{
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    korr::ArchiveElement root(L"view", in);
    return txcore::readSavedComparison(in);
}

korr::String writeColumns(std::deque<txcore::ColumnScriptEntry> columns)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"view", out);
        korr::ArchiveElement comparison(L"comparison", out);
        txcore::transferColumnScripts(out, columns);
    }
    korr::String text;
    out.writeToString(text, false);
    return text;
}

void checkNames(const korr::String& names, const vellora::Vdf& vdf)
{
    const std::vector<std::int32_t> profiles =
        txcore::readProfileNames(names, &vdf, [](const korr::String&) {});
    require(profiles.size() <= txcore::kMaxProfileNames);
    for (std::int32_t index : profiles)
        require(index == -1 || (index >= 0 && index < vdf.profileCount()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static vellora::Vdf* vdf = [] {
        auto* made = new vellora::Vdf;
        for (const char* name : {"Track", "Road", "road"})
            made->createProfile()->setName(name);
        return made;
    }();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    txcore::SavedComparison saved;
    try {
        saved = readXml(korr::String::fromUtf8(bytes));
    } catch (const korr::Exception&) {
        return 0;
    }
    require(saved.columns.size() <= txcore::kMaxColumns);
    for (const txcore::ColumnScriptEntry& entry : saved.columns)
        require(entry.name.size() <= txcore::kMaxColumnText &&
                entry.predefined.size() <= txcore::kMaxColumnText &&
                entry.script.size() <= txcore::kMaxColumnText);
    checkNames(saved.sourceNames, *vdf);
    checkNames(saved.destinationNames, *vdf);
    const txcore::SavedComparison again = readXml(writeColumns(saved.columns));
    require(again.columns == saved.columns);
    return 0;
}
