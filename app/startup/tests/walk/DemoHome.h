#pragma once
// The home of a walk through the real start-up on the demo: a fresh folder
// that the demo's set-up program prepares as scripts/run does before the
// workbench starts, then made the process's home (HOME and the XDG folders)
// until the object goes, which puts the variables back as they were. The
// settings the walks start with: no update check (the walks never reach the
// network), no start page over the frame, and the frame restored (a first
// start opens maximized, which a test display has no window manager to
// undo; the walks size the frame themselves).
#include "app/settings/UserSettings.h"
#include "app/startup/tests/RunProgram.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Variant.h"
#include "testing/TestSupport.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace demowalk {

class DemoHome
{
public:
    DemoHome() = default;
    DemoHome(const DemoHome&) = delete;
    DemoHome& operator=(const DemoHome&) = delete;
    ~DemoHome()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }

    // Runs the demo's set-up in the folder and makes it the home: empty, or
    // what the set-up wrote to its streams when it failed.
    std::string prepare()
    {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        }
        korr::testing::ProgramRun run;
        run.program = korr::testing::inBuildTree(KORR_DEMO_SETUP_PATH);
        run.arguments = {korr::testing::inBuildTree(KORR_DEMO_FOLDER)};
        const korr::testing::ChildResult setup = korr::testing::runProgram(folder_.path(), run);
        if (setup.exitCode != 0)
            return "the demo's set-up ended with " + std::to_string(setup.exitCode) + ": " +
                   setup.err + setup.out;
        if (!korr::testing::writeDocumentOnlyWorkspace(folder_ / "data" / "KORR" / "TXv4"))
            return "the walk's workspace could not be written";
        setenv("HOME", folder_.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        setenv("XDG_STATE_HOME", (folder_ / "state").c_str(), 1);
        return {};
    }

    const korr::testing::TempDir& folder() const { return folder_; }

    // The user settings a walk starts with, loaded from the home.
    static korr::ISettings& walkSettings()
    {
        korr::UserSettings& user = korr::UserSettings::instance();
        user.load();
        user.setValue(korr::String("updates/enabled"), korr::Variant(false));
        user.setShowStartPage(false);
        user.setMaximized(false);
        return user;
    }

private:
    korr::testing::TempDir folder_;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

} // namespace demowalk
