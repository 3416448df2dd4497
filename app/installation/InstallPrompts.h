#pragma once
// txcore::InstallPrompts: what the definition installation flow asks of the
// user and of the application, as one interface, so that the flow runs
// headless in tests over a fake and over the windows of
// app/installation/windows in the program. An object stands for the parent
// window of everything it shows. Main thread only, like the flow.
//
// Task dialogs answer the answer of the chosen command, Cancel for the
// common Cancel button or closing. The progress of an installation runs
// its work on a background thread while the main thread waits modally.
#include "app/installation/LocalEcuLoadPolicy.h"
#include "core/foundation/base/String.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "ecu/definition/EcuIdentity.h"

#include <functional>
#include <memory>
#include <vector>

namespace vellora {
class EcuInstallHandler;
class InstalledEcu;
} // namespace vellora

namespace txcore {

// One command link of a task dialog: the answer it gives, its text, icon (a
// PNG resource name) and note.
struct TaskCommand
{
    korr::DialogAnswer id{};
    korr::String text;
    korr::String icon;
    korr::String note;

    bool operator==(const TaskCommand&) const = default;
};

struct TaskPrompt
{
    korr::String title;
    korr::String instruction;
    korr::String content;
    korr::String icon;
    // In the order shown.
    std::vector<TaskCommand> commands;
    // The common Cancel button.
    bool cancelButton = false;

    // The command of the answer, or null.
    const TaskCommand* command(korr::DialogAnswer id) const;
};

// A file-open dialog (the file must exist).
struct FilePrompt
{
    korr::String title;
    korr::String filter;
    korr::String folder;
};

struct FileChoice
{
    korr::String path;
    // The folder the user chose the file in.
    korr::String folder;
};

// The announcement of a finished installation: the application's toaster
// host shows `hostText` for `milliseconds`; without a host a simple toaster
// shows `title`, `message` and `icon`.
struct Announcement
{
    korr::String title;
    korr::String message;
    korr::String hostText;
    korr::String icon;
    int milliseconds = 0;
};

// The modal progress of one installation.
class InstallProgress
{
public:
    virtual ~InstallProgress() = default;
    // Shows the progress with `message` and runs `work` on a background
    // thread, waiting until it ended; `work` reports failure by throwing.
    // Answers whether the progress is still open (the user did not close
    // it meanwhile).
    virtual bool run(const korr::String& message, const std::function<void()>& work) = 0;
    // A further line of text; `error` shows it as an error.
    virtual void addLine(const korr::String& text, bool error = false) = 0;
    // The progress at its end (full).
    virtual void setFull() = 0;
    // Waits for the user to close the progress.
    virtual void waitForUser() = 0;
    // Closes the progress at once.
    virtual void close() = 0;
};

class InstallPrompts
{
public:
    virtual ~InstallPrompts() = default;

    // The application's display name (the title of the install task dialogs).
    virtual korr::String appDisplayName() const = 0;
    // The store the flow installs into; the process-wide one by default.
    virtual vellora::EcuInstallHandler& store();

    virtual korr::DialogAnswer askTask(const TaskPrompt& prompt) = 0;
    // False on Cancel.
    virtual bool chooseFile(const FilePrompt& prompt, FileChoice& choice) = 0;
    // The application setting of the last folder used under `key`, and
    // storing it back (the settings are flushed).
    virtual korr::String lastFolder(const korr::String& key) = 0;
    virtual void storeLastFolder(const korr::String& key, const korr::String& folder) = 0;

    virtual std::unique_ptr<InstallProgress> openProgress() = 0;
    virtual void announce(const Announcement& announcement) = 0;

    // The installed-ECU picker, with `preselect` selected when given; on OK
    // the chosen row's file is installed when it is not yet and `chosen` is
    // its installation. False on Cancel.
    virtual bool pickInstalled(const vellora::EcuIdentity* preselect,
                               vellora::InstalledEcu& chosen) = 0;

    // The ECU definition search flow: whether one is open now, and running
    // one for the identity (on its search page when `skipSettings`, else on
    // its first page). The result is the wizard's (Ok when the user chose a
    // file, given in `chosenFile`); nothing is installed.
    virtual bool searchFlowOpen() = 0;
    virtual korr::DialogAnswer runSearchFlow(const vellora::EcuIdentity& identity,
                                             bool skipSettings, korr::String& chosenFile) = 0;

    // Where the A2L readings of the policies made for these prompts
    // (LocalEcuLoadPolicy::forParent: the reading of a file before it is
    // installed) put their messages; none: the trace log.
    virtual A2lMessageSink a2lMessageSink() { return nullptr; }
};

} // namespace txcore
