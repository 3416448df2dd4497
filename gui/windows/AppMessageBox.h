#pragma once
// The message boxes, text prompts and the silent mode of automated calls.
//
// Every box logs what it shows to the trace log, closes the start-up splash
// (App::hideSplash) and, without a parent, shows on the application's top
// window. AppMessageBox is the plain box: in the light theme the GUI
// library's message dialog, in the dark theme a CustomDialog in the task look
// with the buttons and the icon of the style. The error and warning forms
// (showError, AppWarningMessageBox, and the error and warning forms of the
// detailed box) follow the silent mode: while the calling thread is inside a
// SilentModeScope they show nothing, keep their text as the last message
// (what automation clients read as their last error) and answer Cancel
// (wxID_CANCEL, 5101).
//
// Answers are the GUI library's button ids (wxID_OK 5100, wxID_CANCEL 5101,
// wxID_YES 5103, wxID_NO 5104, ...); styles are its message box style bits.
// Boxes run on the main thread, through the modal loop of ModalLoop.h; the
// silent mode and the last message may be used from any thread.
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"
#include "gui/windows/CustomDialog.h"

#include <string>
#include <vector>
#include <wx/window.h>

namespace korr {

// The calling thread's silent-mode depth (0: interactive).
int& silentModeDepth();

// The last message: the text of the last box the silent mode suppressed, or
// the last reason an automated save was refused. One for the process, kept
// under a lock, since automation calls of several threads write it.
String lastMessage();
void setLastMessage(const String& text);
void clearLastMessage();

} // namespace korr

namespace korr::gui::wx {

// Raises the calling thread's silent-mode depth for its lifetime; entered
// from depth 0 it first empties the last message (a nested scope keeps it).
class SilentModeScope
{
public:
    SilentModeScope();
    ~SilentModeScope();
    SilentModeScope(const SilentModeScope&) = delete;
    SilentModeScope& operator=(const SilentModeScope&) = delete;
    // The calling thread is in silent mode.
    static bool active();
};
using SilentScope = SilentModeScope;

using korr::clearLastMessage;
using korr::lastMessage;

// The application's display name, the caption of its boxes ("TXv4" until
// the application sets another).
String appName();
void setAppName(const String& name);
// The application's four-part version text; the running program's file
// version until the application sets another.
String appVersion();
void setAppVersion(const String& version);

// ---- What the boxes show, as values ----

// The buttons of the themed box for a style, in the box's order, each with
// its stock label and the right placement; No is the default with
// wxNO_DEFAULT, Cancel with wxCANCEL_DEFAULT.
std::vector<ButtonDescription> themedBoxButtons(long style);
// The image name of the themed box's icon for a style; empty for none
// (wxICON_NONE).
std::string themedBoxIconName(long style);
// The level and prefix AppMessageBox logs a style with.
struct BoxLogLine
{
    logging::Level level;
    const char* prefix;
};
BoxLogLine messageBoxLogLine(long style);
// The title of a custom box: the caption, appName when it is empty, and
// " - " and appName appended unless the caption already holds appName.
String customBoxTitle(const String& caption);
// The title of the text prompt: the caption, " - " and appName; appName alone
// for an empty caption.
String textPromptTitle(const String& caption);

// ---- The boxes ----

int AppMessageBox(const String& message, long style = wxOK, wxWindow* parent = nullptr);
int showError(const String& message, long style = wxOK, wxWindow* parent = nullptr);
int AppWarningMessageBox(const String& message, long style = wxOK, wxWindow* parent = nullptr);
// The name callers of the first form of the box know showError by.
int appMessageBox(const String& message, long style, wxWindow* parent);

int AppCustomMessageBox(const String& message, const Icon& icon,
                        const std::vector<ButtonDescription>& buttons, wxWindow* parent,
                        const String& caption);
// The icon of the style (wxICON_WARNING, wxICON_ERROR, wxICON_QUESTION,
// wxICON_INFORMATION; any other: warning) from the art provider, no parent,
// an empty caption.
int AppCustomMessageBox(const String& message, int iconStyle,
                        const std::vector<ButtonDescription>& buttons);

int AppDetailedMessageBox(const String& message, const String& details, const Icon& icon,
                          const std::vector<ButtonDescription>& buttons);
// With an icon style; the error and warning styles follow the silent mode
// (the message, not the details, becomes the last message).
int AppDetailedMessageBox(const String& message, const String& details, int iconStyle,
                          const std::vector<ButtonDescription>& buttons);
// An exception's message, with its detail text in the box.
int AppDetailedMessageBox(const Exception& exception, int iconStyle,
                          const std::vector<ButtonDescription>& buttons);

namespace msgbox {

// A one-line text prompt: the text entered when the user presses OK, else
// (Cancel, closing, an empty edit) an empty String.
String AppGetTextFromUser(const wxString& message, const wxString& caption, const Icon& icon,
                          wxWindow* parent = nullptr, const String& defaultValue = String());
String AppGetTextFromUser(const wxString& message, const wxString& caption, int iconStyle,
                          wxWindow* parent = nullptr, const String& defaultValue = String());

} // namespace msgbox

// The question "The destination file already exists" of a copy: replace the
// file, keep both (the copy numbered as "x (1).ext"), skip it (unless
// allowSkip is cleared) or cancel.
class FileExistsPrompt
{
public:
    explicit FileExistsPrompt(const String& destination);

    // The id chosen: 5039 replace (wxID_REPLACE), 5032 keep both (wxID_COPY),
    // 5117 skip (wxID_IGNORE), 5101 cancel.
    int show(wxWindow* parent);
    // 5032: the keep-both path; 5039: the destination; else empty.
    String resultPath(int choice) const;

    String destination;
    String keepBothPath;
    String title;
    String mainText;
    String detailText;
    bool allowSkip = true;
    Icon dialogIcon;
    Icon keepBothIcon;
    Icon replaceIcon;
    Icon skipIcon;
};

// The file options of automated calls: one process-wide word of these bits,
// read by the file operations while a silent-mode scope is open. Outside
// one the word is ignored and the user is asked as usual.
enum FileOptions : unsigned
{
    OverwriteAllow = 0x1,       // writing over an existing file is allowed
    OverwriteSilent = 0x2,      // ... without asking
    DiscardModifiedFiles = 0x4, // a modified file closed or replaced loses its changes unasked
    PromptSaveModified = 0x8,   // the save prompt shows even during automation
    UpdateRecentFiles = 0x10,   // carried; no file operation reads it
};
// Silent overwrite and discard unasked, no overwrite permission.
inline constexpr unsigned kDefaultFileOptions = OverwriteSilent | DiscardModifiedFiles;

// The word installed now (kDefaultFileOptions while no scope installed one).
unsigned fileOptionsWord();

// Installs a file-options word for its lifetime and puts the one before it
// back, on every path; scopes nest. Main thread.
class FileOptionsScope
{
public:
    explicit FileOptionsScope(unsigned word);
    ~FileOptionsScope();
    FileOptionsScope(const FileOptionsScope&) = delete;
    FileOptionsScope& operator=(const FileOptionsScope&) = delete;

private:
    unsigned saved_;
};

// Whether an automated save may write `path`: always outside the silent
// mode and for a file that does not exist; else as the options say, asking
// the user when they allow an overwrite but not a silent one. A refusal
// leaves its reason in the last message.
bool mayOverwriteFile(const String& path, unsigned options);
// The same with the installed file-options word.
bool mayOverwriteFile(const String& path);

} // namespace korr::gui::wx
