// Arbitrary bytes as a binary archive holding a style's property set (one
// text with a JSON object): serialize either reads it or throws
// korr::Exception, never crashes; a set that read is written again and reads
// back to the same number of entries, and the archive's version survives.
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "gui/graphics/StyleSheet.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korr::gui::wx;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    korr::Archive archive(in, korr::ArchiveRead);
    archive.setVersion(4);
    StyleProperties properties;
    try {
        properties.serialize(archive);
    } catch (const korr::Exception&) {
        if (archive.version() != 4)
            std::abort();
        return 0;
    }
    if (archive.version() != 4)
        std::abort();
    std::ostringstream out;
    {
        korr::Archive writer(out, korr::ArchiveWrite);
        properties.serialize(writer);
    }
    if (properties.size() == 0)
        return 0;
    std::istringstream back(out.str());
    korr::Archive reader(back, korr::ArchiveRead);
    StyleProperties again;
    again.serialize(reader);
    if (again.size() != properties.size())
        std::abort();
    return 0;
}
