#pragma once
// The export of a PC log to STF, from the "Export PC Log to STF..." command
// or the completion dialog of a log.
//
// txcore::PCLoggingExportDialog, "Export PC Log - <application>" (modeless,
// destroyed when closed): the output file, one row per stream of the source
// with its export rate, and the program that opens the result ("Open in: ").
// Rows are selected like list items (click, Ctrl-click, Shift-click from the
// anchor, or from the clicked row to the last without one); a rate chosen in
// a selected row goes to every selected row. OK starts the export in a
// txcore::PCLoggingExportProgressDialog and closes the dialog. An output
// name without a folder goes into the output field's folder, else the last
// log folder. The check box's state and the chosen program are kept in the
// user settings ("logging_export_open_in", "logging_export_open_in_program").
//
// txcore::PCLoggingExportProgressDialog, "PC Logging Export": runs the
// worker (PCLoggingExporter), shows its progress on the animation timer's
// ticks, ends with "Exported successfully." (opening the output in the
// chosen program, and then closing itself) or "Exported failed." with the
// error on the status line. Abort cancels the conversion, which then writes
// nothing; closing waits for the worker to end.
//
// Main thread only.
#include "app/logging/PCLoggingExportJob.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Dialog.h"
#include "gui/widgets/Panel.h"
#include "gui/windows/ProgressDialog.h"

#include <memory>
#include <vector>

class wxChoice;
class wxMouseEvent;
class wxScrolledWindow;

namespace korr::gui::wx {
class Button;
class CheckBox;
class FileBrowseEdit;
class Label;
} // namespace korr::gui::wx

namespace txcore {

class PCLoggingExportChannel : public korr::gui::wx::Panel
{
public:
    PCLoggingExportChannel(wxWindow* parent, const PCLoggingExportSettings::Channel& entry);

    // The chosen code; 4 (50 Hz) without a choice.
    int rateCode() const;
    void setRateCode(int code);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    const PCLoggingExportSettings::Channel& entry() const { return entry_; }

    korr::gui::wx::Label* nameLabel() const { return name_; }
    wxChoice* rateChoice() const { return rate_; }

    // The row, the event and whether the click was on the rate choice.
    korr::Signal<PCLoggingExportChannel*, wxMouseEvent&, bool> clicked;
    korr::Signal<PCLoggingExportChannel*, int> rateChanged;

private:
    PCLoggingExportSettings::Channel entry_;
    bool selected_ = false;
    korr::gui::wx::Label* name_;
    korr::gui::wx::Label* rateLabel_;
    wxChoice* rate_;
};

class PCLoggingExportProgressDialog : public korr::gui::wx::ProgressDialog
{
public:
    PCLoggingExportProgressDialog(wxWindow* parent, const PCLoggingExportSettings& settings);
    ~PCLoggingExportProgressDialog() override;

    void start();
    void progressValue();
    void onFinished();
    // The cancel: the conversion is asked to give up, then the dialog's own
    // abort.
    void abort() override;

    PCLoggingExporter* exporter() const { return exporter_.get(); }

private:
    PCLoggingExportSettings settings_;
    std::unique_ptr<PCLoggingExporter> exporter_;
    korr::SignalConnectionTemporary timer_;
};

class PCLoggingExportDialog : public korr::gui::wx::Dialog
{
public:
    PCLoggingExportDialog(wxWindow* parent, const korr::String& sourcePath);
    ~PCLoggingExportDialog() override;

    void setSource(const korr::String& path);
    bool startExport();
    void onOk();
    void onRowClicked(PCLoggingExportChannel* row, wxMouseEvent& event, bool onChoice);
    void applyRateToSelection(PCLoggingExportChannel* row, int code);
    bool hasMultipleSelection() const;

    const std::vector<PCLoggingExportChannel*>& rows() const { return rows_; }
    korr::gui::wx::FileBrowseEdit* outputEdit() const { return output_; }
    korr::gui::wx::CheckBox* openInCheck() const { return openInCheck_; }
    wxChoice* openInChoice() const { return openInChoice_; }
    // The scrolled list of the rows.
    wxScrolledWindow* channelPanel() const { return panel_; }
    const PCLoggingExportSettings& settings() const { return settings_; }
    // The progress dialog of the last start (null before one, or when it went).
    PCLoggingExportProgressDialog* progressDialog() const;

    // Tests: the message boxes ("Failed to open ...", "No output file ...").
    void setMessageShower(std::function<void(const korr::String&, long)> show)
    {
        showMessage_ = std::move(show);
    }

private:
    void message(const korr::String& text, long style);

    korr::gui::wx::FileBrowseEdit* output_;
    wxScrolledWindow* panel_;
    korr::gui::wx::CheckBox* openInCheck_;
    wxChoice* openInChoice_;
    std::vector<int> openInValues_;
    korr::gui::wx::Button* ok_;
    korr::gui::wx::Button* cancel_;
    std::vector<PCLoggingExportChannel*> rows_;
    PCLoggingExportChannel* anchor_ = nullptr;
    PCLoggingExportSettings settings_;
    korr::GuardedPtr<PCLoggingExportProgressDialog> progress_;
    std::function<void(const korr::String&, long)> showMessage_;
};

// The last log folder of the user settings, made when missing; empty
// without a settings store.
korr::String lastLogFolder();
void setLastLogFolder(const korr::String& folder);

// "Select PC Log File": the source of an export, empty when cancelled.
korr::String chooseSourcePcLog(wxWindow* parent);
// The export dialog on `path` over the application's top window (shown,
// modeless).
PCLoggingExportDialog* exportPcLog(const korr::String& path);
// The same for a finished PC log, by the name its callers know it by.
inline PCLoggingExportDialog* openPcLogExportDialog(const korr::String& path)
{
    return exportPcLog(path);
}
// The export command: chooses the source, then exportPcLog.
void exportPcLogFromFile();

} // namespace txcore
