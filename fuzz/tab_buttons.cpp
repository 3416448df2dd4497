// Untrusted bytes as a tab buttons file (packages bring them) read by
// TabButtonSet::load: reading never crashes, hangs or allocates without
// bound, and answers true or false. No custom icon name of what was read can
// leave the custom icon folder, and what was read writes and reads back with
// as many buttons, each with the same path and icon choice.
#include "app/frame/IconDialog.h"
#include "app/frame/TabButtonSet.h"
#include "core/runtime/files/Files.h"
#include "fuzz/ScratchFolder.h"
#include "fuzz/WxFuzzSetup.h"
#include "gui/graphics/AppGraphics.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <wx/log.h>

namespace {

using fuzzwx::require;
using korr::String;
using txcore::IconDialogItem;
using txcore::TabButtonSet;

// Button files are small; a larger input only repeats what these reach.
constexpr std::size_t kMaxInput = 64 * 1024;

const std::filesystem::path& scratch()
{
    return fuzzscratch::folder("fuzz-tab-buttons-");
}

String textOf(const std::filesystem::path& path)
{
    return String::fromUtf8(path.string());
}

void checkChoices(const TabButtonSet& set)
{
    const std::filesystem::path folder(
        txcore::customIconFolder(txcore::IconDialog::Small).toUtf8());
    for (const txcore::TabButtonItem& item : set.buttons().items()) {
        const IconDialogItem& choice = item.iconChoice;
        require(choice.size() == txcore::IconDialog::Small);
        if (choice.kind() == IconDialogItem::Custom) {
            require(txcore::isPlainIconFileName(choice.name()));
            const std::filesystem::path file(choice.customFilePath().toUtf8());
            require(file.parent_path() == folder);
        } else {
            require(choice.customFilePath().empty());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Icons need the GUI library initialised, not a display.
    fuzzwx::initialiseGuiLibrary();
    wxLog::EnableLogging(false);
    static korr::gui::wx::ProgramGraphicsScope graphics;
    // The custom icon folder lies in the scratch folder, not the user's.
    static korr::RoamingDataOverrideScope roaming(textOf(scratch() / "roaming"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxInput)
        return 0;
    const std::filesystem::path input = scratch() / "input.qtb";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TabButtonSet set;
    const bool read = set.load(textOf(input));
    checkChoices(set);
    if (!read)
        return 0;

    // What was read writes, and reads back the same.
    const String written = textOf(scratch() / "written.qtb");
    require(set.save(written));
    TabButtonSet again;
    if (!again.load(written) || again.buttons().count() != set.buttons().count()) {
        std::fprintf(stderr, "the written file does not read back with %d buttons\n",
                     set.buttons().count());
        std::abort();
    }
    for (int row = 0; row < set.buttons().count(); ++row) {
        const txcore::TabButtonItem& a = set.buttons().at(row);
        const txcore::TabButtonItem& b = again.buttons().at(row);
        // An embedded icon may come back in another form; its kind stays.
        const bool sameChoice = a.iconChoice.kind() == IconDialogItem::Embedded
                                    ? b.iconChoice.kind() == IconDialogItem::Embedded
                                    : a.iconChoice == b.iconChoice;
        if (a.path != b.path || !sameChoice) {
            std::fprintf(stderr, "button %d reads back otherwise\n", row);
            std::abort();
        }
    }
    checkChoices(again);
    return 0;
}
