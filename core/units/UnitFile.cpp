/*
 * Reads and writes the user's units as an XML document. The two path functions open an ArchiveXml
 * and hand it to the two archive functions, which open the enclosing elements and leave the
 * content to UnitSystem::serializeUserUnits.
 */
#include "core/units/UnitFile.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/units/UnitSystem.h"

namespace korr::units {

bool readUnitFile(Archive& archive, UnitSystem& system)
{
    ArchiveElement root(L"units", archive);
    if (!root)
        return false;
    // A document without "user" still counts as read; the version is not looked at here.
    ArchiveElement user(L"user", archive);
    if (user)
        system.serializeUserUnits(archive);
    return true;
}

void writeUnitFile(Archive& archive, UnitSystem& system)
{
    ArchiveElement root(L"units", archive);
    std::int32_t version = kUnitFileVersion;
    transferAttribute(archive, L"version", version);
    ArchiveElement user(L"user", archive);
    if (user)
        system.serializeUserUnits(archive);
}

bool loadUnitFile(const String& path, UnitSystem& system,
                  const std::function<void(const String&)>& report)
{
    ArchiveXml archive(path, ArchiveRead);
    // Capturing by reference is enough, as the archive ends with this function.
    if (report)
        archive.reportSignal().connect([&report](const String& text) { report(text); });
    return readUnitFile(archive, system);
}

void saveUnitFile(const String& path, UnitSystem& system)
{
    ArchiveXml archive(path, ArchiveWrite);
    writeUnitFile(archive, system);
    archive.commit();
}

} // namespace korr::units
