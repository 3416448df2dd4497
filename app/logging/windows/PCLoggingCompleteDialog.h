#pragma once
// txcore::PCLoggingCompleteDialog, "PC Logging - <application>": shown when
// a PC log has stopped. It owns the finished log's writer, whose file is
// still open, and closes it itself: closing the dialog (OK or the close
// box) writes the typed notes into the log ("notes"; nothing when empty),
// closes the file, stores the export check ("logging_export_stf") and, when
// it is ticked, opens the export dialog on exactly that file. A failure of
// the writer while writing the notes or closing is shown with its text;
// the log stays as far as it was written.
//
// Destroyed without having been closed (with its parent), it stores the
// check and closes the file without the notes. Several can be open at once,
// each with its own log. Modeless, main thread only.
#include "app/logging/PCLogTypes.h"
#include "gui/widgets/Dialog.h"

#include <functional>
#include <memory>

namespace korr::gui::wx {
class Button;
class CheckBox;
class Label;
class RichTextEdit;
} // namespace korr::gui::wx

namespace txcore {

class PCLoggingCompleteDialog : public korr::gui::wx::Dialog
{
public:
    PCLoggingCompleteDialog(wxWindow* parent, std::unique_ptr<PCLogWriter> writer);
    ~PCLoggingCompleteDialog() override;

    void onClose(wxCloseEvent& event) override;

    korr::gui::wx::RichTextEdit* notesEdit() const { return notes_; }
    korr::gui::wx::CheckBox* exportCheck() const { return export_; }
    korr::gui::wx::Button* okButton() const { return ok_; }
    PCLogWriter* writer() const { return writer_.get(); }

    // Tests: how a writer's failure is shown (default: an error box) and
    // what opens the export dialog on the closed file (default: the export
    // dialog over the application's top window).
    void setErrorShower(std::function<void(const korr::String&)> show)
    {
        showError_ = std::move(show);
    }
    void setExportOpener(std::function<void(const korr::String&)> open)
    {
        openExport_ = std::move(open);
    }

private:
    void finishLog();
    void storeExportCheck();

    std::unique_ptr<PCLogWriter> writer_;
    korr::gui::wx::Label* prompt_;
    korr::gui::wx::RichTextEdit* notes_;
    korr::gui::wx::CheckBox* export_;
    korr::gui::wx::Button* ok_;
    std::function<void(const korr::String&)> showError_;
    std::function<void(const korr::String&)> openExport_;
};

// The user setting of the export check, yes when absent.
bool exportAfterLoggingSetting();
// Stores it (and saves the settings) when it differs; false when it did not.
bool storeExportAfterLogging(bool on);

} // namespace txcore
