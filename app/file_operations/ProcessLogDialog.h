#pragma once
// txcore::ProcessLogDialog, "Process Raw Log - TXv4": turns a raw dump of an
// ECU's internal log (a ".bin" file read out of the unit) into a log file
// the analysis side opens. The decoding runs on a vellora::ProcessLogThread
// against a private copy of the open calibration and its definition, so
// edits made meanwhile do not reach it; the dialog is modeless and shows the
// thread's messages and progress, and its Abort stops the thread.
//
// The processed log is written to a temporary "intlogprocessed" file in the
// user's data folder of the program. A success asks where to keep it ("Save
// Processed Log", overwriting an existing file only after the file chooser
// asked), moves the temporary file there and offers to open the log. A
// cancelled save leaves the temporary file where it is; a move that fails
// says "Failed to save file.". An aborted run closes the dialog without a
// word, also when the run had just ended and its result was on its way;
// any other failure shows "Failed to process log file: %0".
//
// The dialog destroys itself when it closes. Main thread only: the
// thread's signals arrive on it.
#include "core/foundation/base/String.h"
#include "ecu/commsapi/EcuError.h"
#include "gui/windows/ProgressDialog.h"

#include <memory>

class wxWindow;

namespace korr {
class UserSettings;
}
namespace vellora {
class Ecu;
class ICalibration;
class ProcessLogThread;
} // namespace vellora

namespace txcore {

class ProcessLogDialog : public korr::gui::wx::ProgressDialog
{
public:
    // `user`: where the logs folder comes from; outlives the dialog.
    ProcessLogDialog(wxWindow* parent, korr::UserSettings& user);
    ~ProcessLogDialog() override;

    // Shows the dialog and starts processing the raw log at `inputPath`
    // against a copy of `calibration`. A failure to start is shown and
    // closes the dialog.
    void start(const korr::String& inputPath, vellora::ICalibration& calibration);
    // The thread's end: 0 saves, the aborted code closes silently, any
    // other code shows `text`.
    void onFinished(vellora::EcuError code, const korr::String& text);

    vellora::ProcessLogThread* thread() const { return thread_.get(); }
    const korr::String& temporaryPath() const { return temporaryPath_; }

private:
    void onAbort();
    void saveProcessedLog();
    // Closes (and so destroys) the dialog.
    void closeDialog();

    korr::UserSettings& user_;
    std::unique_ptr<vellora::ProcessLogThread> thread_;
    korr::String temporaryPath_;
    // The user aborted: whatever the thread reports closes the dialog.
    bool aborted_ = false;
};

// Logging > "Process Raw Internal Log...": without an ECU that holds a
// calibration a warning says one must be opened first; otherwise the user
// picks the raw log (starting in the last raw-log folder, which the choice
// becomes) and a ProcessLogDialog over `parent` processes it.
void processRawLog(wxWindow* parent, vellora::Ecu* ecu, korr::UserSettings& user);

} // namespace txcore
