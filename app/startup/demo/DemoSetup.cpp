// txv4_demo_setup DEMO_FOLDER: prepares the demo's first start. When the user
// has no settings yet, it writes them with the "Simulator" port running the
// demo unit, installs the demo unit's definition (DEMO_FOLDER/DEMO16.vdf,
// made by the build) into the user's definition store through the program's
// own installation, and puts the demo's working layout
// (DEMO_FOLDER/demo-layout.qxt: a work page with the fuel map's grid and 3D
// graph, and the PC logging page with the unit's live channels) where the
// main frame keeps the unit's working layout, so the first connect opens it.
// The log playback's settings (DEMO_FOLDER/log_playback_settings.xml: the
// lanes of its log view, the demo's engine speed, throttle with manifold
// pressure, and lambda) go where the log transport keeps them, so a PC log
// of the demo opens in Log Playback with its channels drawn.
// It never touches settings, definitions, layouts or playback settings a
// user already has: with a settings file it prepares nothing, an installed
// unit of the same identity is kept, and so are a working layout of the unit
// and the playback's settings file. Exit code 0 when the demo is ready (or
// nothing was to be done), 1 with a message otherwise.
#include "app/ports/PortKeys.h"
#include "app/ports/PortSettings.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/install/EcuInstallHandler.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

const char* const kDemoName = "DEMO16";
const char* const kDemoVersion = "1.00";

// Where the main frame keeps the unit's working layout: per definition
// version in the user's "templates" folder, or per ECU name in the working
// layouts folder when the user keeps one layout for all versions.
korr::String workingLayoutPath(korr::UserSettings& user)
{
    using korr::String;
    if (user.workingLayoutPerVersion())
        return korr::userDataPath(String("templates"), true) + String("/default.") +
               String::fromUtf8(kDemoName) + String(".") + String::fromUtf8(kDemoVersion) +
               String(".qxt");
    const String folder = user.workingLayoutsFolder();
    if (folder.empty())
        return String();
    return folder + String("/default.") + String::fromUtf8(kDemoName) + String(".qxt");
}

// Where the log transport keeps its settings, the lanes of its log view
// among them: in the user's data folder.
const char* const kPlaybackSettings = "log_playback_settings.xml";

// Copies the demo's file to `target` unless a file is there already:
// written beside it under a temporary name, then renamed over it.
void installFile(const korr::String& source, const korr::String& target)
{
    namespace fs = std::filesystem;
    const fs::path from(source.toUtf8());
    const fs::path to(target.toUtf8());
    std::error_code error;
    if (fs::exists(to, error))
        return;
    fs::create_directories(to.parent_path(), error);
    fs::path temporary = to;
    temporary += ".tmp";
    fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::rename(temporary, to, error);
    if (error) {
        fs::remove(temporary, error);
        throw korr::Exception(korr::String::fromUtf8("the demo's " + from.filename().string() +
                                                     " could not be written to " + to.string()));
    }
}

} // namespace

int main(int argc, char** argv)
{
    using korr::String;
    if (argc != 2) {
        std::fprintf(stderr, "usage: txv4_demo_setup DEMO_FOLDER\n");
        return 2;
    }
    try {
        korr::UserSettings& user = korr::UserSettings::instance();
        if (korr::pathExists(user.filePath())) {
            std::printf("demo: the user's settings exist (%s); nothing prepared\n",
                        user.filePath().toUtf8().c_str());
            return 0;
        }
        const String definition =
            korr::combinePath(String::fromUtf8(argv[1]), String::fromUtf8(kDemoName) + L".vdf");
        if (!korr::pathExists(definition)) {
            std::fprintf(stderr, "demo: %s is missing (build the demo_unit target)\n",
                         definition.toUtf8().c_str());
            return 1;
        }
        const String layout =
            korr::combinePath(String::fromUtf8(argv[1]), String(L"demo-layout.qxt"));
        const String playback =
            korr::combinePath(String::fromUtf8(argv[1]), String::fromUtf8(kPlaybackSettings));
        for (const String& file : {layout, playback})
            if (!korr::pathExists(file)) {
                std::fprintf(stderr, "demo: %s is missing (build the demo_unit target)\n",
                             file.toUtf8().c_str());
                return 1;
            }

        // The unit first: settings that name a unit the store lacks would
        // leave the simulator without a definition.
        vellora::EcuInstallHandler& store = vellora::EcuInstallHandler::instance();
        const vellora::EcuIdentityList identity = {
            vellora::EcuIdentity::legacy(String(kDemoName), String(kDemoVersion))};
        if (!store.isInstalled(identity))
            vellora::installEcuFromPath(store, definition);

        user.load();
        txcore::PortSettings ports(user);
        ports.selectedType().setValue(korr::PortSimulator);
        ports.selectedName().setValue(String(L"ECU Simulator"));
        ports.text(txcore::portkey::EcusimEcuName).setValue(String(kDemoName));
        ports.text(txcore::portkey::EcusimEcuVersion).setValue(String(kDemoVersion));
        if (const String target = workingLayoutPath(user); !target.empty())
            installFile(layout, target);
        installFile(playback,
                    korr::combinePath(korr::userDataFolder(), String::fromUtf8(kPlaybackSettings)));
        user.save();
        std::printf("demo: prepared the first start (settings %s, unit %s %s)\n",
                    user.filePath().toUtf8().c_str(), kDemoName, kDemoVersion);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demo: %s\n", e.what());
        return 1;
    }
}
