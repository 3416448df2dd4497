#pragma once
// The calibration scanner's windows.
//
// txcore::CalScannerDialog, "Find Matching Calibration": scans the scan
// folder for the files that hold the given calibration's data (a CalScanner
// per scan) and lists them by name and folder. The first file found is
// selected as it arrives; later ones go below it. The gauge pulses while the
// files are listed, then shows the share checked. A scan starts as soon as
// the dialog runs; "Scan" throws away what a running scan found and starts
// again from the first file. A scan folder that does not exist is offered to
// be made ("\"%0\" does not exist.\nCreate it now?"); a folder made so is
// scanned at the next "Scan"; without one the dialog says "Scan folder has
// not been configured." and stays open. In automatic mode (the connect
// sequence's) the dialog ends by itself when the scan finishes: with OK
// when a file is selected, else with Cancel; without a scan folder it ends
// with Cancel at once, asking nothing. OK, or a double click on a row,
// ends it only with a row selected. A replaced scanner is destroyed at once,
// so nothing it had still on its way reaches the list.
//
// txcore::CalScannerSetupDialog, "Find Matching Calibration Setup": the scan
// folder (the user's base calibration folder, or one of the user's own) and
// whether sub-folders are scanned too; OK writes them to the settings file
// and then stores them in the settings record (a file that cannot be written
// changes neither and keeps the dialog open, its error shown).
//
// Main thread only.
#include "app/file_operations/CalScannerSettings.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "gui/widgets/Dialog.h"

#include <memory>
#include <vector>
#include <wx/weakref.h>

class wxGauge;

namespace korr {
class ModelProxySort;
class UserSettings;
}
namespace korr::gui::wx {
class Button;
class CheckBox;
class DirBrowseEdit;
class Label;
class ModelGridAuto;
} // namespace korr::gui::wx
namespace vellora {
class ICalibration;
}

namespace txcore {

class CalScanner;

// A row is a found file's full path: "Name" its file name, "Path" its folder.
struct CalScannerFieldTraits : korr::FieldTraits<korr::String>
{
    CalScannerFieldTraits();
    // Column 0 the file name, 1 the folder (the path itself when it names a
    // folder), others empty.
    static korr::String text(const korr::String& path, int column);
};

// The found files. Sorting by a column keeps rows of equal texts in the
// order they had.
class CalScannerFileModel : public korr::DequeModel<korr::String, CalScannerFieldTraits>
{
public:
    void sort(const korr::Model* requester, std::vector<int>& rows, int column,
              korr::ModelSortMode mode) const override;
};

// Where the scanner's windows keep their settings: the record the program
// read (it outlives the windows), the file OK writes, and the user settings
// whose "base_cal" folder stands for the base calibration folder (null:
// none).
struct CalScannerPlace
{
    CalScannerSettings* settings = nullptr;
    korr::String settingsFile;
    korr::UserSettings* user = nullptr;

    korr::String baseCalFolder() const;
    // The folder a scan walks now (may be empty or missing).
    korr::String scanFolder() const;
};

class CalScannerSetupDialog : public korr::gui::wx::Dialog
{
public:
    CalScannerSetupDialog(wxWindow* parent, const CalScannerPlace& place);

    // "Invalid Folder Selected" when the folder in use is empty.
    static korr::String folderInUseText(const korr::String& folder);

    void accept() override;

    korr::gui::wx::DirBrowseEdit* folderEdit() const { return folder_; }
    korr::gui::wx::CheckBox* baseFolderCheck() const { return useBase_; }
    korr::gui::wx::CheckBox* recursiveCheck() const { return recursive_; }
    korr::gui::wx::Label* folderInUseLabel() const { return inUse_; }
    korr::gui::wx::Button* okButton() const { return ok_; }
    korr::gui::wx::Button* cancelButton() const { return cancel_; }

private:
    void updateFolder();

    CalScannerPlace place_;
    korr::gui::wx::Label* folderLabel_ = nullptr;
    korr::gui::wx::DirBrowseEdit* folder_ = nullptr;
    korr::gui::wx::CheckBox* useBase_ = nullptr;
    korr::gui::wx::CheckBox* recursive_ = nullptr;
    korr::gui::wx::Label* inUse_ = nullptr;
    korr::gui::wx::Button* ok_ = nullptr;
    korr::gui::wx::Button* cancel_ = nullptr;
};

class CalScannerDialog : public korr::gui::wx::Dialog
{
public:
    // The gauge's range.
    static constexpr int kGaugeRange = 100;

    // `calibration` (may be null: every scan then finds nothing) must
    // outlive the dialog or announce its end through its destroyed signal.
    CalScannerDialog(wxWindow* parent, vellora::ICalibration* calibration,
                     const CalScannerPlace& place);
    ~CalScannerDialog() override;

    // Ends the dialog by itself when a scan finishes (before it runs).
    bool autoClose = false;

    // The selected row's path, or empty.
    korr::String selectedFile() const;

    // Stops a running scan and starts a new one over an empty list, or asks
    // about a missing scan folder.
    void startScan();
    // Runs the set-up dialog modally.
    void onSetup();
    // The gauge's value for a scanner progress (-1: pulse).
    static int gaugeValue(double progress);
    // True from the start of a scan until its scanner finished.
    bool scanning() const;

    void accept() override;

    CalScanner* scanner() const { return scanner_.get(); }
    const CalScannerFileModel& files() const { return *files_; }
    korr::gui::wx::ModelGridAuto* fileList() const { return list_; }
    wxGauge* gauge() const { return gauge_; }
    korr::gui::wx::Button* scanButton() const { return scan_; }
    korr::gui::wx::Button* setupButton() const { return setup_; }
    korr::gui::wx::Button* okButton() const { return ok_; }
    korr::gui::wx::Button* cancelButton() const { return cancel_; }
    // The set-up dialog while it is open, else null.
    CalScannerSetupDialog* setupDialog() const { return setupDialog_.get(); }

private:
    void onTick();
    void onResult(const korr::String& path);
    void onScanFinished();
    void updateState();
    void updateOkButton();
    void followTimer(bool on);

    vellora::ICalibration* calibration_;
    CalScannerPlace place_;
    std::unique_ptr<CalScannerFileModel> files_;
    // The list shows the files through it, sorted by a click on a column's
    // title; rows are the found files' rows again wherever they are read.
    korr::RCPtr<korr::ModelProxySort> sorted_;
    std::unique_ptr<CalScanner> scanner_;
    korr::SignalConnectionTemporary tickConnection_;
    wxWeakRef<CalScannerSetupDialog> setupDialog_;
    korr::SignalConnectionTemporary calibrationGone_;
    korr::gui::wx::ModelGridAuto* list_ = nullptr;
    wxGauge* gauge_ = nullptr;
    korr::gui::wx::Button* scan_ = nullptr;
    korr::gui::wx::Button* setup_ = nullptr;
    korr::gui::wx::Button* ok_ = nullptr;
    korr::gui::wx::Button* cancel_ = nullptr;
};

} // namespace txcore
