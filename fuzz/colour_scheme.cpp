// Loads untrusted bytes as a colour scheme file (".qcm", which comes from
// anywhere and inside packages) into the user settings' real colour and
// gradient tables. A file that does not read or apply must raise an archive
// error and leave every colour as it was; a reference that would close a
// loop keeps its entry at the default and is raised after the rest was
// applied. What was applied saves as a scheme that loads back to itself.
#include "app/settings/UserSettings.h"
#include "app/settings/windows/UserSettingsWindows.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/ui/SmartValue.h"
#include "fuzz/ScratchFolder.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace {

korr::String scratchPath(const char* name)
{
    return korr::String((fuzzscratch::folder("colour_scheme") / name).wstring());
}

// The tables as a scheme holds them.
std::string schemeText(korr::UserSettings& store)
{
    const korr::String path = scratchPath("saved.qcm");
    store.saveColourScheme(path);
    std::ifstream in(path.ToStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built once: the tables publish their names for the whole process.
    static auto* windows = new korr::UserSettingsWindows;
    static auto* store = new korr::UserSettings;
    (void)windows;
    const korr::String input = scratchPath("input.qcm");
    {
        std::ofstream out(input.ToStdString(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string before = schemeText(*store);
    try {
        store->loadColourScheme(input);
    } catch (const korr::gui::wx::CircularReferenceError&) {
        // Reported after the read; the entry kept its default.
    } catch (const korr::ArchiveException&) {
        if (schemeText(*store) != before)
            __builtin_trap();
        return 0;
    }
    const std::string applied = schemeText(*store);
    {
        std::ofstream out(input.ToStdString(), std::ios::binary | std::ios::trunc);
        out << applied;
    }
    store->loadColourScheme(input);
    if (schemeText(*store) != applied)
        __builtin_trap();
    return 0;
}
