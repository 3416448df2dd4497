// The folders the store remembers for the user: the "folders" element, the
// base-folder chains, the folder of each kind of file, the start-up fill and
// the working-layout-per-version flag.
#include "app/settings/UserSettings.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/StringToNumber.h"
#include "core/foundation/paths/NativePath.h"
#include "core/runtime/files/Files.h"

#include <cstddef>
#include <filesystem>
#include <system_error>
#include <vector>

namespace korr {
namespace {

const wchar_t* const kLayoutPerVersionKey = L"working_layout_per_version";
const wchar_t* const kWorkingLayoutMarker = L"working_layout_per_version.txt";
// A marker longer than this is no boolean: it is not read.
constexpr std::uint64_t kMarkerLimit = 4096;

// The children of "folders", in the order they are written.
struct FolderElement
{
    const wchar_t* name;
    String UserFolders::*member;
};

const FolderElement kFolderElements[] = {
    {L"base_cal", &UserFolders::baseCal},
    {L"base_profile", &UserFolders::baseProfile},
    {L"base_tabs", &UserFolders::baseTabs},
    {L"base_aspects", &UserFolders::baseAspects},
    {L"last_vdf", &UserFolders::lastVdf},
    {L"last_cal", &UserFolders::lastCal},
    {L"last_aspect", &UserFolders::lastAspect},
    {L"last_lsf", &UserFolders::lastLsf},
    {L"last_cts", &UserFolders::lastCts},
    {L"last_dbc", &UserFolders::lastDbc},
    {L"last_sts", &UserFolders::lastSts},
    {L"last_fin", &UserFolders::lastFin},
    {L"last_coprobin", &UserFolders::lastCoprobin},
    {L"last_log", &UserFolders::lastLog},
    {L"last_tabs", &UserFolders::lastTabs},
    {L"last_profile", &UserFolders::lastProfile},
    {L"last_settings", &UserFolders::lastSettings},
    {L"last_export", &UserFolders::lastExport},
    {L"last_raw_log", &UserFolders::lastRawLog},
    {L"last_comms_trace_folder", &UserFolders::lastCommsTraceFolder},
    {L"last_icons_folder", &UserFolders::lastIconsFolder},
    {L"last_package_folder", &UserFolders::lastPackageFolder},
    {L"last_conv_folder", &UserFolders::lastConvFolder},
    {L"last_engine_history_log_folder", &UserFolders::lastEngineHistoryLogFolder},
    {L"last_a2l_folder", &UserFolders::lastA2lFolder},
};

// The telemetry setups' folder goes by two names that differ in one
// letter's case. Where names ignore case they are one folder; here too it
// is one, "Telemetry Setups", and the other name leads to it.
const wchar_t* const kTelemetryFolder = L"Telemetry Setups";
const wchar_t* const kTelemetryAlias = L"Telemetry setups";

// Folds what earlier runs left under the other name into the folder beside
// it: the link they made to it goes, and a real folder gives its entries to
// the folder (those whose names are free there) and goes once it is empty.
// A file, a link elsewhere, or the folder itself (a file system that
// ignores case) stay.
void foldAliasFolder(const std::filesystem::path& folder, const std::filesystem::path& alias)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(alias, ec);
    if (status.type() == fs::file_type::symlink) {
        const fs::path target = fs::read_symlink(alias, ec);
        if (!ec && (target == folder.filename() || target == folder))
            fs::remove(alias, ec);
        return;
    }
    if (status.type() != fs::file_type::directory)
        return;
    if (fs::equivalent(folder, alias, ec) || ec)
        return;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(alias, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    if (ec)
        return;
    for (const fs::path& entry : entries) {
        const fs::path moved = folder / entry.filename();
        std::error_code failed;
        if (fs::symlink_status(moved, failed).type() == fs::file_type::not_found)
            fs::rename(entry, moved, failed);
    }
    // Only an empty folder is removed.
    fs::remove(alias, ec);
}

bool isTelemetryName(const wchar_t* name)
{
    return String(name) == kTelemetryFolder || String(name) == kTelemetryAlias;
}

// A folder of the user's documents folder, made with its parents.
String defaultFolder(const wchar_t* name)
{
    if (!isTelemetryName(name))
        return programDataPath(String(name), true);
    const String folder = programDataPath(String(kTelemetryFolder), true);
    foldAliasFolder(native_path::toPath(folder),
                    native_path::toPath(programDataPath(String(kTelemetryAlias), false)));
    return folder;
}

// The kinds whose folder is the last one used, kept as a member.
String* lastFolderMember(UserFolders& folders, const String& kind)
{
    if (kind == L"vdf")
        return &folders.lastVdf;
    if (kind == L"ehl")
        return &folders.lastEngineHistoryLogFolder;
    if (kind == L"a2l")
        return &folders.lastA2lFolder;
    if (kind == L"conv")
        return &folders.lastConvFolder;
    return nullptr;
}

// The kinds whose folder the user configures, with their default folders.
const wchar_t* configuredDefaultName(const String& kind)
{
    if (kind == L"wizards")
        return L"Wizards";
    if (kind == L"working_layouts")
        return L"Working Layouts";
    if (kind == L"sim")
        return L"Simulator";
    if (kind == L"edx")
        return L"ECU Definition Extensions";
    if (kind == L"palette")
        return L"Palettes";
    return nullptr;
}

String folderKey(const String& kind)
{
    return String(L"folders/") + kind;
}

// Stores a folder the user changed; the same text changes nothing.
bool changeFolder(String& member, const String& folder)
{
    if (member == folder)
        return false;
    member = folder;
    return true;
}

} // namespace

void UserSettings::serializeFolders(Archive& archive)
{
    ArchiveElement element(L"folders", archive);
    if (!element)
        return;
    for (const FolderElement& f : kFolderElements) {
        String& folder = folders_.*f.member;
        if (!archive.loading() && folder.empty())
            continue;
        ArchiveElement child(f.name, archive);
        if (child)
            transferAttribute(archive, L"path", folder);
    }
}

String UserSettings::lastTabs() const
{
    return folders_.lastTabs;
}
void UserSettings::setLastTabs(const String& folder)
{
    if (changeFolder(folders_.lastTabs, folder))
        markChanged();
}
String UserSettings::lastIconsFolder() const
{
    return folders_.lastIconsFolder;
}
void UserSettings::setLastIconsFolder(const String& folder)
{
    if (changeFolder(folders_.lastIconsFolder, folder))
        markChanged();
}
String UserSettings::lastPackageFolder() const
{
    return folders_.lastPackageFolder;
}
void UserSettings::setLastPackageFolder(const String& folder)
{
    if (changeFolder(folders_.lastPackageFolder, folder))
        markChanged();
}

String UserSettings::filledFolder(String& folder, const String& fallback, const wchar_t* name)
{
    if (!folder.empty())
        return folder;
    folder = fallback.empty() ? defaultFolder(name) : fallback;
    markChanged();
    return folder;
}

String UserSettings::layoutsFolder()
{
    return filledFolder(folders_.baseTabs, folders_.lastTabs, L"Layouts");
}
String UserSettings::calibrationsFolder()
{
    return filledFolder(folders_.baseCal, folders_.lastCal, L"Calibrations");
}
String UserSettings::aspectsFolder()
{
    return filledFolder(folders_.baseAspects, folders_.lastAspect, L"Aspects");
}
String UserSettings::profilesFolder()
{
    return filledFolder(folders_.baseProfile, folders_.lastProfile, L"Profiles");
}

String UserSettings::lastAspectFolder()
{
    if (folders_.lastAspect.empty()) {
        folders_.lastAspect = aspectsFolder();
        markChanged();
    }
    return folders_.lastAspect;
}

String UserSettings::dbcFolder()
{
    if (folders_.lastDbc.empty())
        folders_.lastDbc = folders_.lastCts;
    if (folders_.lastDbc.empty() || !isDirectory(folders_.lastDbc))
        folders_.lastDbc = defaultFolder(kTelemetryFolder);
    return folders_.lastDbc;
}

String UserSettings::logsFolder()
{
    if (folders_.lastLog.empty())
        folders_.lastLog = defaultFolder(L"Logs");
    return folders_.lastLog;
}

String UserSettings::wizardsFolder()
{
    return getLastFolder(String(L"wizards"));
}
String UserSettings::workingLayoutsFolder()
{
    return getLastFolder(String(L"working_layouts"));
}
void UserSettings::setWorkingLayoutsFolder(const String& folder)
{
    setLastFolder(String(L"working_layouts"), folder);
}

String UserSettings::configuredFolder(const String& kind, const wchar_t* defaultName) const
{
    // A folder that is gone falls back to the default; the stale value stays
    // until the user sets another one.
    const String folder = textValue(folderKey(kind)).trimmed();
    if (!folder.empty() && isDirectory(folder))
        return folder;
    return defaultFolder(defaultName);
}

String UserSettings::getLastFolder(const String& kind)
{
    if (String* member = lastFolderMember(folders_, kind))
        return *member;
    if (kind == L"aspect")
        return lastAspectFolder();
    if (const wchar_t* name = configuredDefaultName(kind))
        return configuredFolder(kind, name);
    throw Exception(String(L"UserSettings::getLastFolder: unhandled key"));
}

void UserSettings::setLastFolder(const String& kind, const String& folder)
{
    String* member = lastFolderMember(folders_, kind);
    if (!member && kind == L"aspect")
        member = &folders_.lastAspect;
    if (member) {
        if (changeFolder(*member, folder))
            markChanged();
        return;
    }
    if (!configuredDefaultName(kind))
        throw Exception(String(L"UserSettings::setLastFolder: unhandled key"));
    setValue(folderKey(kind), folder);
}

void UserSettings::initUserFolders()
{
    // The telemetry folder's other name, which earlier runs kept, leads to
    // the one folder.
    {
        const String folder = defaultFolder(kTelemetryFolder);
        const String alias = programDataPath(String(kTelemetryAlias), false);
        for (String* last : {&folders_.lastDbc, &folders_.lastCts, &folders_.lastSts})
            if (*last == alias)
                *last = folder;
    }
    const String calibrations = calibrationsFolder();
    if (folders_.lastCal.empty())
        folders_.lastCal = calibrations;
    aspectsFolder();
    lastAspectFolder();
    const String layouts = layoutsFolder();
    if (folders_.lastTabs.empty())
        folders_.lastTabs = layouts;
    dbcFolder();
    getLastFolder(String(L"wizards"));
    // Filled without marking the store: they reach the file with the next
    // save of anything else.
    if (folders_.lastCts.empty())
        folders_.lastCts = defaultFolder(kTelemetryFolder);
    if (folders_.lastSts.empty())
        folders_.lastSts = defaultFolder(kTelemetryFolder);
    if (folders_.lastLsf.empty())
        folders_.lastLsf = defaultFolder(L"Logging Setups");
    if (folders_.lastLog.empty())
        folders_.lastLog = defaultFolder(L"Logs");
}

bool UserSettings::workingLayoutPerVersion() const
{
    const Variant stored = value(String(kLayoutPerVersionKey), Variant());
    if (!stored.isEmpty() && !stored.isNull()) {
        bool ok = false;
        const bool on = stored.toBool(&ok);
        return ok ? on : true;
    }
    // The installation may turn the default off with a marker file; one that
    // cannot be read, is too long or holds no boolean is no marker.
    const String marker = combinePath(machineFolder(), String(kWorkingLayoutMarker));
    if (!isRegularFile(marker) || fileSize(marker) > kMarkerLimit)
        return true;
    bool ok = false;
    const bool on = parseBool(String::fromUtf8(readTextFile(marker)), &ok);
    return ok ? on : true;
}

void UserSettings::setWorkingLayoutPerVersion(bool on)
{
    setValue(String(kLayoutPerVersionKey), on);
}

} // namespace korr
