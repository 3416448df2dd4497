// Reads untrusted bytes as the user's settings file and reads every typed
// setting from it: values of any kind under the known keys must read as a
// value of the setting's type (or its default), never crash.
#include "app/settings/ThemeSettings.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/runtime/files/Files.h"

#include <cstdint>
#include <fstream>

namespace {

const korr::String& scratch()
{
    struct File
    {
        korr::String path = korr::GenerateTemporaryFileName(L"fzu");
        ~File() { korr::deleteFile(path); }
    };
    static File file;
    return file.path;
}

// Keeps the reads from being optimised away.
[[gnu::noinline]] void keep(std::uint64_t value)
{
    asm volatile("" : : "r"(value) : "memory");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(scratch().toUtf8(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        korr::UserSettings s(scratch());
        s.setFilePath(korr::String());
        std::uint64_t sink = 0;
        sink += s.workingLayoutPerVersion() + int(s.tabsSaveMode()) + s.switchLayoutNotification() +
                s.suppressStatusPopup() + s.showStatusInDefaultWorkspace() + s.lazyTabLoading() +
                s.loadingOverlayEnabled() + s.showStartPage() + s.openLastFileAtStartup() +
                s.updateUseBetaChannel() + s.checkOriginalVdfUpdates() + s.uiFps() +
                std::uint64_t(s.fastestMeasurementRate() != 0.0) + int(s.ethernetToasterMode()) +
                s.showEthernetError(L"Firewall") + std::uint64_t(s.frameWidth()) +
                std::uint64_t(s.frameHeight()) + std::uint64_t(s.frameX()) +
                std::uint64_t(s.frameY()) + std::uint64_t(s.displayIndex()) + s.maximized();
        sink +=
            s.lastTabs().length() + s.lastIconsFolder().length() + s.lastPackageFolder().length();
        for (const wchar_t* kind : {L"vdf", L"ehl", L"a2l", L"conv", L"aspect"})
            sink += s.getLastFolder(kind).length();
        korr::ThemeSettings theme(scratch());
        theme.setFilePath(korr::String());
        sink += theme.dark();
        keep(sink);
    } catch (const korr::ArchiveException&) {
    }
    return 0;
}
