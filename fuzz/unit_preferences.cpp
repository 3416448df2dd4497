// Reads untrusted bytes as a unit configuration file into unit preferences,
// with a calibration whose unit text follows the first NUL byte of the input.
// Bad files must end in an exception of the archive or of a value that does
// not read, a bad unit text in no overrides; what reads must write, read back
// and write again to the same text, importing it must add no selection, and applying it to a
// definition must answer without throwing.
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/files/Files.h"
#include "core/units/UnitPreferences.h"
#include "core/units/UnitSystem.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace korr::units;

class Session : public UnitPreferencesSession
{
public:
    UnitSystem& unitSystem() override { return *system; }
    const BaseUnitMap& baseUnits() const override { return base; }
    void setBaseUnits(const BaseUnitMap& units) override { base = units; }
    korr::Signal<>& baseUnitsChanged() override { return changed; }
    void reportUnitWarning(const korr::String&) override {}

    std::shared_ptr<UnitSystem> system = UnitSystem::createDefault();
    BaseUnitMap base;
    korr::Signal<> changed;
};

// A definition whose objects are named after the selections read, so that
// every selection is applied.
class Definition : public UnitPreferencesDefinition
{
public:
    explicit Definition(const UnitPreferences& prefs)
    {
        for (const UnitSelection& selection : prefs.selections())
            if (names.size() < 64)
                names.push_back(selection.name);
    }
    korr::String ecuName() const override { return L"M1"; }
    korr::String ecuVersion() const override { return L"1"; }
    int unitObjectCount() const override { return static_cast<int>(names.size()); }
    korr::String unitObjectName(int index) const override { return names.at(index); }
    UnitRef unitObjectUnit(int) const override { return UnitRef(L"kPa"); }
    void setUnitObjectUnits(int, const UnitRef&, const UnitRef&) override {}
    void notifyUnitsChanged() override {}

    std::vector<korr::String> names;
};

class Calibration : public UnitPreferencesCalibration
{
public:
    korr::String unitText() const override { return text; }
    void setUnitText(const korr::String& value) override { text = value; }
    UnitPreferencesDefinition* unitDefinition() override { return definition; }

    korr::String text;
    UnitPreferencesDefinition* definition = nullptr;
};

// A scratch file of this process in the temporary folder, removed at exit.
struct ScratchFile
{
    korr::String path = korr::GenerateTemporaryFileName(L"fzp");
    ~ScratchFile() { korr::deleteFile(path); }
};

const korr::String& scratch()
{
    static ScratchFile file;
    return file.path;
}

korr::String written(UnitPreferences& prefs)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    prefs.write(archive);
    korr::String text;
    archive.writeToString(text, false);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::string input(bytes, size);
    const std::size_t split = input.find('\0');
    {
        std::ofstream out(scratch().toUtf8(), std::ios::binary | std::ios::trunc);
        out << input.substr(0, split);
    }
    Calibration calibration;
    if (split != std::string::npos)
        calibration.text = korr::String::fromUtf8(input.substr(split + 1));

    Session session;
    UnitPreferences prefs(session);
    try {
        if (prefs.load(scratch(), &calibration) == UnitPreferences::LoadResult::NotLoaded)
            return 0;
    } catch (const korr::Exception&) {
        return 0;
    }

    Definition definition(prefs);
    prefs.apply(definition);
    for (int i = 0; i < definition.unitObjectCount(); ++i) {
        prefs.baseUnit(definition, i, BaseUnitScope::Resolved);
        prefs.isSelectionCompatible(definition, i);
    }
    // An override written into the calibration's text reads back from it.
    if (definition.unitObjectCount() > 0) {
        const UnitRef unit(L"kPa", L"pressure");
        prefs.setBaseUnit(definition, 0, unit, BaseUnitScope::Calibration);
        prefs.attachCalibration(&calibration);
        if (prefs.baseUnit(definition, 0, BaseUnitScope::Calibration) != unit)
            std::abort();
    }

    // Importing the same file into the preferences read keeps their number.
    calibration.definition = &definition;
    const std::size_t count = prefs.selections().size();
    try {
        prefs.importFrom(scratch(), &calibration);
    } catch (const korr::Exception&) {
        return 0;
    }
    if (prefs.selections().size() != count)
        std::abort();
    prefs.attachCalibration(nullptr);

    const korr::String first = written(prefs);
    Session again;
    UnitPreferences copy(again);
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(first);
    if (copy.read(archive) != UnitPreferences::LoadResult::Loaded || written(copy) != first)
        std::abort();
    return 0;
}
