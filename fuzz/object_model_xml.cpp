// The archive reader of a calibration object model (its log-map correction
// settings) over untrusted XML from a saved layout. Any bytes either read or
// raise korr::Exception; what was read writes a text that reads back to
// itself.
#include "app/calmodel/CorrectionSettings.h"
#include "app/calmodel/MetaObjectModel.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

korr::String written(korr::MetaObjectModel& model)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"root", out);
        model.serialize(out);
    }
    korr::String text;
    out.writeToString(text, false);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korr::MetaObjectModel model;
    try {
        korr::ArchiveXml archive(korr::ArchiveRead);
        archive.readFromString(
            korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size)));
        korr::ArchiveElement root(L"root", archive);
        model.serialize(archive);
    } catch (const korr::Exception&) {
        return 0;
    }
    const korr::String text = written(model);
    korr::MetaObjectModel again;
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    {
        korr::ArchiveElement root(L"root", in);
        again.serialize(in);
    }
    if (written(again) != text)
        std::abort();
    return 0;
}
