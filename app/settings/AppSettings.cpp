#include "app/settings/AppSettings.h"

#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Logger.h"
#include "core/runtime/files/Files.h"

#include <memory>

namespace korr {
namespace {

String recentFilesPath()
{
    return combinePath(userDataFolder(), L"recent_files.xml");
}

} // namespace

AppSettings::AppSettings()
    : commonScriptIncludes{combinePath(UserSettings::machineFolder(), L"script")},
      recentCalibrations(user.recentFiles(String("calibration"), recentFilesPath()))
{
    // The machine-wide folders belong to the installation and are read-only
    // on Linux: the script folder is used where it is, never made here.
    user.setFilePath(Settings::defaultPath());
}

AppSettings& AppSettings::instance()
{
    // Never destroyed: nothing is written at process exit (the main frame
    // saves when it closes), and no store outlives the helpers it uses.
    static AppSettings* const settings = new AppSettings;
    return *settings;
}

UserSettings& UserSettings::instance()
{
    return AppSettings::instance().user;
}

String AppSettings::commonSettingsPath()
{
    return combinePath(UserSettings::machineFolder(), L"common_settings.xml");
}

void AppSettings::serializeCommon(Archive& archive, std::vector<String>& includes)
{
    ArchiveElement root(L"common_settings", archive);
    if (!root)
        return;
    String include;
    if (!archive.loading())
        include = joinFolderList(includes);
    ArchiveElement script(L"script", archive);
    if (script && transferAttribute(archive, L"include", include) && archive.loading())
        includes = splitFolderList(include);
}

void AppSettings::loadAll()
{
    // Neither the recent files nor the common settings may keep the user's
    // own file from being read: their failures are logged and skipped.
    const auto attempt = [](const char* what, const auto& read) {
        try {
            read();
        } catch (const ArchiveException& e) {
            logging::logError("Reading the ", what, " failed: ", e.message());
        }
    };
    if (pathExists(recentCalibrations.path()))
        attempt("recent files", [this] { recentCalibrations.load(recentCalibrations.path()); });
    const String common = commonSettingsPath();
    if (pathExists(common)) {
        attempt("common settings", [this, &common] {
            ArchiveXml archive(common, ArchiveRead);
            std::vector<String> includes = commonScriptIncludes;
            serializeCommon(archive, includes);
            commonScriptIncludes = std::move(includes);
        });
    }
    user.load();
}

std::vector<String> AppSettings::saveAll()
{
    std::vector<String> failures;
    const auto attempt = [&failures](const char* what, const auto& write) {
        try {
            write();
        } catch (const std::exception& e) {
            logging::logError("Saving the ", what, " failed: ", e.what());
            failures.push_back(String(e.what()));
        }
    };
    attempt("recent files", [this] { recentCalibrations.save(); });
    attempt("common settings", [this] {
        ArchiveXml archive(commonSettingsPath(), ArchiveWrite);
        archive.writeByteOrderMark();
        serializeCommon(archive, commonScriptIncludes);
        archive.commit();
    });
    attempt("user settings", [this] { user.save(); });
    return failures;
}

RCPtr<SettingsMemento> AppSettings::createMemento()
{
    String common;
    {
        ArchiveXml archive(ArchiveWrite);
        serializeCommon(archive, commonScriptIncludes);
        archive.writeToString(common, true);
    }
    return makeRC<SettingsMemento>(common, user.toXml());
}

void AppSettings::restore(const SettingsMemento& memento)
{
    // The main window is frozen while everything changes at once.
    const WindowFreeze& freeze = MainWindowFreezeHook::get();
    const std::shared_ptr<void> frozen = freeze ? freeze() : nullptr;
    {
        ArchiveXml archive(ArchiveRead);
        archive.readFromString(memento.commonDocument());
        serializeCommon(archive, commonScriptIncludes);
    }
    user.fromXml(memento.userDocument());
}

} // namespace korr
