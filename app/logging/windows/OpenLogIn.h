#pragma once
// Handing a finished log to a program that shows it: one of the stand-alone
// analysis programs registered under HKEY_LOCAL_MACHINE (the file-backed
// registry store stands in here) or the program's own log playback.
//
// A registered program is started with the log's path as its one argument,
// by argument vector (platform/shell's launchDetached), never through a
// shell: spaces, quotes and shell characters in the path reach the program
// unchanged. A failure to start is ignored, as is an unregistered program.
// Handing a log to an instance that is already running (window messages,
// atoms) has no counterpart on this platform: the program is started anew.
//
// "Log Playback" goes to the log transport through LogPlaybackOpenerHook,
// which the log transport's owner installs (without it nothing opens).
//
// Main thread only.
#include "core/foundation/archive/EnumNameTable.h"
#include "core/foundation/base/String.h"
#include "platform/hooks/GlobalHook.h"

#include <string>
#include <vector>

class wxWindow;

namespace txcore {

enum OpenLogIn : int
{
    OpenLogInNone = 0,
    OpenLogInNuvData = 1,
    OpenLogInLumoPro = 2,
    OpenLogInLumo = 3,
    OpenLogInVorm99 = 4,
    OpenLogInLogPlayback = 5,
};

// "-", "NUVdata", "LUMO Pro", "LUMO", "VORM99", "Log Playback"; empty for
// other values.
korr::String openLogInText(int kind);

// The names of the choices in the order a choice list offers them: "-",
// "VORM99", "LUMO", "LUMO Pro", "NUVdata", "Log Playback" (not the order of
// the values). Built on first use; lives for the process.
const korr::EnumNameTable<OpenLogIn>& openLogInNames();

struct LogPlaybackOpenerTag;
using LogPlaybackOpenerHook =
    korr::GlobalHook<LogPlaybackOpenerTag, void(const korr::String& path)>;

// Opens the log in the program of that kind; 0 and other values do nothing.
void openLogIn(const korr::String& path, int kind);
void openInNuvData(const korr::String& path);
void openInLumoPro(const korr::String& path);
void openInLumo(const korr::String& path);
void openInVorm99(const korr::String& path);
void openInLogPlayback(const korr::String& path);

bool isLumoProInstalled();
bool isLumoInstalled();
bool isVorm99Installed();
// LUMO Pro, LUMO and VORM99 when installed, then always Log Playback.
std::vector<OpenLogIn> availableLogViewers();

// The registered program of a kind (its "AppPath" or "InstallDir" value),
// empty when there is none.
korr::String registeredLogViewer(int kind);
// The argument vector that starts `program` on the log.
std::vector<std::string> logViewerArguments(const korr::String& program, const korr::String& path);

// The STF log type: "STF Log", "stf", "Log Files (*.stf)|*.stf" (no log type
// table names it otherwise on this platform).
korr::String stfLogTypeName();
korr::String stfLogExtension();
korr::String stfLogFileFilter();

// The application's display name (the titles of the logging dialogs).
korr::String applicationDisplayName();

// The "Open Log" choice: one command button per available viewer (id 5999 +
// its value) and Cancel; the chosen one opens the log.
void showOpenLogDialog(wxWindow* parent, const korr::String& path);

} // namespace txcore
