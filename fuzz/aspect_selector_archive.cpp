// Arbitrary bytes as the aspect selector's part of a layout: the entries
// under "model" and the requirements under "requirements", read from XML
// (first byte even) or from the binary archive (odd). Bad input ends in an
// exception of the korr family; the lists never hold more entries than the
// input has bytes (or the binary archive's least limit of 4,096); what is read writes out and reads
// back to the same entries (names, aspects as XML, requirement kinds, names and alternative names).
#include "app/dashboard/controls/AspectSelectorItem.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "ecu/calibration/CalibrationAspect.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using txcore::AspectRequirement;
using txcore::AspectSelectorItem;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

struct Lists
{
    std::vector<AspectSelectorItem> items;
    std::vector<AspectRequirement> requirements;
};

void transfer(korr::Archive& archive, Lists& lists)
{
    {
        korr::ArchiveElement element(L"model", archive);
        if (element || archive.binary())
            korr::transferSequence(archive, lists.items);
    }
    korr::ArchiveElement element(L"requirements", archive);
    if (element || archive.binary())
        korr::transferSequence(archive, lists.requirements);
}

void readXml(const korr::String& text, Lists& lists)
{
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    korr::ArchiveElement root(L"view", in);
    transfer(in, lists);
}

korr::String writeXml(Lists& lists)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"view", out);
        transfer(out, lists);
    }
    korr::String text;
    out.writeToString(text, false);
    return text;
}

void requireSame(const Lists& a, const Lists& b)
{
    require(a.items.size() == b.items.size());
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        require(a.items[i].name == b.items[i].name);
        require(bool(a.items[i].aspect) == bool(b.items[i].aspect));
        if (a.items[i].aspect)
            require(a.items[i].aspect->xmlText() == b.items[i].aspect->xmlText());
    }
    require(a.requirements.size() == b.requirements.size());
    for (std::size_t i = 0; i < a.requirements.size(); ++i) {
        require(a.requirements[i].type == b.requirements[i].type);
        require(a.requirements[i].name == b.requirements[i].name);
        require(a.requirements[i].alternativeNames == b.requirements[i].alternativeNames);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool binary = data[0] & 1;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    Lists lists;
    try {
        if (binary) {
            std::istringstream input(bytes);
            korr::Archive in(static_cast<std::istream&>(input), korr::ArchiveRead);
            transfer(in, lists);
        } else {
            readXml(korr::String::fromUtf8(bytes), lists);
        }
    } catch (const korr::Exception&) {
        return 0;
    }
    // A binary archive allows 4,096 items even to a short input.
    const std::size_t most = std::max<std::size_t>(size, 4096);
    require(lists.items.size() <= most && lists.requirements.size() <= most);
    // A name's type is the kind's name: an unknown one reads as "Undefined".
    for (AspectRequirement& requirement : lists.requirements)
        requirement.updateLabel();
    Lists again;
    readXml(writeXml(lists), again);
    requireSame(lists, again);
    return 0;
}
