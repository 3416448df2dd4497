// Reads untrusted bytes as the user's settings file (the whole store: map,
// typed members, enumeration texts, colour and gradient tables, folders,
// script folders, the conversion of old port elements), reads every typed setting from it, lets the
// configured Ethernet ECU announce itself and writes the store back; then as
// "common_settings.xml" and as "recent_files.xml" (at most ten paths kept).
// Values of any kind must read as a value of the setting's type (or its
// default), never crash.
//
// Building the colour and gradient tables is most of what a fresh store
// costs, so one store serves the whole process: after every run it is given
// back every value, option, folder and table entry of a fresh store (a run
// must leave nothing behind for the next).
#include "app/settings/AppSettings.h"
#include "app/settings/ThemeSettings.h"
#include "app/settings/UserSettings.h"
#include "app/settings/windows/ColourSettings.h"
#include "app/settings/windows/GradientSettings.h"
#include "app/settings/windows/UserSettingsWindows.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/runtime/files/Files.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

const korr::String& scratch()
{
    struct File
    {
        korr::String path = korr::GenerateTemporaryFileName(L"fzu");
        ~File()
        {
            korr::deleteFile(path);
            korr::deleteFile(path + korr::String(L".saved"));
        }
    };
    static File file;
    return file.path;
}

// Keeps the reads from being optimised away.
[[gnu::noinline]] void keep(std::uint64_t value)
{
    asm volatile("" : : "r"(value) : "memory");
}

// The store of every run, and what a fresh one holds: its map holds only the
// flag of the old port elements' conversion (as after any read), so that
// giving it back converts and saves nothing.
struct SharedStore
{
    korr::UserSettings store;
    korr::UserOptions options;
    std::map<korr::String, korr::Variant> values;
    unsigned uiFps = 0;
    unsigned autoHideFrames = 0;
    bool vdfInstallAbsolutePath = false;

    SharedStore()
    {
        // The tables as start-up hands them to the store, for the fuzzer's
        // life.
        static const korr::UserSettingsWindows windows;
        store.fromXml(kFreshMap);
        options = store.options();
        values = store.values();
        uiFps = store.uiFps();
        autoHideFrames = store.autoHideFrames();
        vdfInstallAbsolutePath = store.vdfInstallAbsolutePath();
        korr::colourSettings(store);
        korr::gradientSettings(store);
    }

    // After every run: the state of a fresh store again, which also frees
    // what the run read (libFuzzer then sees no leak to look for).
    void reset()
    {
        korr::UserSettings& s = store;
        s.setFilePath(korr::String());
        s.options() = options;
        s.folders() = korr::UserFolders();
        s.scriptIncludes() = {korr::String(L"Script")};
        s.setDefaultPassword(korr::String());
        s.setUiFps(uiFps);
        s.setAutoHideFrames(autoHideFrames);
        s.setVdfInstallAbsolutePath(vdfInstallAbsolutePath);
        resetTable(korr::colourSettings(s));
        resetTable(korr::gradientSettings(s));
        s.fromXml(kFreshMap);
        if (s.isDirty() || s.values() != values || !(s.options() == options) ||
            s.uiFps() != uiFps || s.autoHideFrames() != autoHideFrames)
            __builtin_trap();
    }

    template <class Table>
    static void resetTable(Table& table)
    {
        for (const auto& entry : table.items()) {
            if (!entry.item->isDefault()) {
                table.resetToDefaults();
                return;
            }
        }
    }

    static constexpr const wchar_t* kFreshMap =
        L"<user_settings><kvp><![CDATA[{\"port/migrated_legacy\":true}]]></kvp></user_settings>";
};

SharedStore& shared()
{
    static auto* s = new SharedStore;
    return *s;
}

} // namespace

// The user's folder is a scratch folder holding a password key, so that a
// stored default password is read too.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const std::filesystem::path home = [] {
        char name[] = "/tmp/fzu-home-XXXXXX";
        if (!::mkdtemp(name))
            std::abort();
        return std::filesystem::path(name);
    }();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(home / "KORR", ignored);
        std::filesystem::remove(home, ignored);
    });
    // For the whole run.
    static const korr::RoamingDataOverrideScope roaming(korr::String(home.wstring()));
    korr::UserSettings keyMaker;
    keyMaker.setDefaultPassword(korr::String(L"fuzz"));
    keyMaker.toXml();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(scratch().toUtf8(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Saves the store makes go to a scratch file, never the user's own.
    static const korr::Settings::DefaultPathScope savesGo(scratch() + korr::String(L".saved"));
    try {
        korr::UserSettings& s = shared().store;
        s.setFilePath(scratch());
        s.loadFrom(scratch());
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
        for (const wchar_t* kind : {L"vdf", L"ehl", L"a2l", L"conv"})
            sink += s.getLastFolder(kind).length();
        const korr::UserFolders& f = s.folders();
        sink += f.baseCal.length() + f.lastAspect.length() + f.lastA2lFolder.length() +
                f.lastEngineHistoryLogFolder.length();
        korr::EthernetEcuRecord ecu;
        ecu.serial = static_cast<std::uint32_t>(s.intValue(L"port/zethernet/serial"));
        ecu.host = "10.0.0.1";
        ecu.port = 37373;
        ecu.name = L"fuzz";
        s.updateEthernetPort(ecu);
        sink += s.fontMinPtSize() != 0.0;
        sink += std::uint64_t(s.clampFontSize(8.0)) + s.canHexIds() + s.autoHideFrames();
        sink += s.scriptIncludes().size() + s.toXml().length();
        korr::ThemeSettings theme(scratch());
        theme.setFilePath(korr::String());
        sink += theme.dark();
        keep(sink);
    } catch (const korr::ArchiveException&) {
    } catch (const korr::gui::wx::CircularReferenceError&) {
        // A colour or gradient loop, raised once the whole file was read.
    }
    shared().reset();
    // An unreadable file leaves a copy beside itself: one at a time.
    korr::deleteFile(scratch() + korr::String(L".unreadable"));
    try {
        korr::ArchiveXml archive(scratch(), korr::ArchiveRead);
        std::vector<korr::String> includes;
        korr::AppSettings::serializeCommon(archive, includes);
        keep(includes.size());
    } catch (const korr::ArchiveException&) {
    }
    try {
        korr::RecentFileList list;
        list.load(scratch());
        if (list.count() > korr::RecentFileList::kMaxFiles)
            __builtin_trap();
        keep(std::uint64_t(list.count()) + list.lastFile().length());
    } catch (const korr::ArchiveException&) {
    }
    return 0;
}
