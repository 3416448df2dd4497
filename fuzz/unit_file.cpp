// Reads untrusted bytes as a unit configuration file and merges its user
// units into a unit system. Bad files must end in an exception of the
// archive or of a value that does not read; what reads must save, read back
// and save again to the same text, and every unit read must answer whether
// it converts without throwing.
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/files/Files.h"
#include "core/units/UnitFile.h"
#include "core/units/UnitSystem.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace {

// A scratch file of this process in the temporary folder, removed at exit.
struct ScratchFile
{
    korr::String path = korr::GenerateTemporaryFileName(L"fzu");
    ~ScratchFile() { korr::deleteFile(path); }
};

const korr::String& scratch()
{
    static ScratchFile file;
    return file.path;
}

korr::String savedText(korr::units::UnitSystem& system)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    korr::units::writeUnitFile(archive, system);
    korr::String text;
    archive.writeToString(text, false);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(scratch().toUtf8(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto system = korr::units::UnitSystem::createDefault();
    try {
        korr::units::loadUnitFile(scratch(), *system);
    } catch (const korr::Exception&) {
        return 0;
    }

    // The graph of every quantity the file touched, a bounded number of
    // units of each.
    const korr::units::UnitsModel& model = system->quantities;
    for (const korr::units::UnitQuantity& user : system->custom.items()) {
        const korr::units::UnitQuantity* quantity = model.quantity(user.id);
        if (!quantity)
            std::abort();
        const std::size_t n = std::min<std::size_t>(quantity->units.size(), 16);
        for (std::size_t i = 0; i < n; ++i)
            model.areConvertible(quantity->units[i].id, quantity->units[n - 1 - i].id);
    }

    const korr::String first = savedText(*system);
    const auto again = korr::units::UnitSystem::createDefault();
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(first);
    if (!korr::units::readUnitFile(archive, *again) || savedText(*again) != first)
        std::abort();
    return 0;
}
