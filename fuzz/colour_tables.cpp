// Reads untrusted bytes as the colour and gradient tables of a settings
// document ("colours" and "gradients" below "user_settings"), writes them
// back and reads the written text again. Colour texts, references to
// entries that do not exist or that would close a loop, and gradient stops
// must give a clear error or a default, never a crash.
#include "app/settings/windows/ColourSettings.h"
#include "app/settings/windows/GradientSettings.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/ui/SmartColour.h"

#include <cstdint>
#include <string>

namespace {

template <class Table>
void readTable(korr::ArchiveXml& archive, const wchar_t* name, Table& table)
{
    korr::ArchiveElement element(name, archive);
    if (!element)
        return;
    try {
        table.serialize(archive);
    } catch (const korr::gui::wx::CircularReferenceError&) {
        // Reported after the whole table was read; the entry kept its default.
    }
}

void readDocument(const korr::String& text, korr::ColourSettings& colours,
                  korr::GradientSettings& gradients)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(text);
    korr::ArchiveElement root(L"user_settings", archive);
    if (!root)
        return;
    readTable(archive, L"colours", colours);
    readTable(archive, L"gradients", gradients);
}

korr::String writeDocument(korr::ColourSettings& colours, korr::GradientSettings& gradients)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"user_settings", archive);
        {
            korr::ArchiveElement element(L"colours", archive);
            colours.serialize(archive);
        }
        korr::ArchiveElement element(L"gradients", archive);
        gradients.serialize(archive);
    }
    korr::String text;
    archive.writeToString(text, true);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built once: the tables publish their names for the whole process.
    static auto* colours = new korr::ColourSettings;
    static auto* gradients = new korr::GradientSettings;
    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    try {
        readDocument(text, *colours, *gradients);
    } catch (const korr::ArchiveException&) {
        return 0;
    }
    // What was read is written and reads back to the same document.
    const korr::String written = writeDocument(*colours, *gradients);
    readDocument(written, *colours, *gradients);
    if (writeDocument(*colours, *gradients) != written)
        __builtin_trap();
    return 0;
}
