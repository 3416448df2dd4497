#pragma once
// The "Script Error" window: every script error of the application, from any
// script host and any thread, lands in its list (the script error queue's
// sink, installed at start-up by ScriptErrorDialogInstaller). It is
// non-modal, made on the first errors after it was closed, and keeps its rows
// until "&Clear". A row shows the error's message with "error.png" while its
// script still exists, "warning.png" once it is gone. "&Goto Error" (enabled
// while the selected row's script exists) and a row's activation open the
// script's editor at the error's line and column. While "Block New Errors"
// is checked, new errors are dropped; the window is shown all the same.
// Main thread only, except report.
#include "app/scripting/JSError.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "gui/widgets/Dialog.h"

#include <memory>
#include <optional>
#include <vector>

namespace korr::gui::wx {
class Button;
class CheckBox;
class ModelGridAuto;
} // namespace korr::gui::wx

namespace txcore {

// The text of an error's row: its lines side by side on one line, blank
// lines dropped ("A\n\n" reads "A", "A\n  at b" reads "A at b").
korr::String errorRowText(const korr::String& message);

struct JSErrorModelTraits : korr::FieldTraits<JSError>
{
    JSErrorModelTraits();
    // "error.png" while the error's script exists, else "warning.png".
    static const char* iconName(const JSError& error);
};
using JSErrorModel = korr::DequeModel<JSError, JSErrorModelTraits>;

class JSErrorDialog : public korr::gui::wx::Dialog
{
public:
    explicit JSErrorDialog(wxWindow* parent);
    ~JSErrorDialog() override;

    // Any thread: queues the error for the window (the script error queue).
    static void report(const JSError& error);
    // The live window, else a new one over the application's top window.
    static JSErrorDialog* instance();
    // The live window, or null.
    static JSErrorDialog* existing();
    // Main thread: the errors into the window (unless blocked), then shown.
    static void flushPending(const std::vector<JSError>& errors);

    // Opens the editor of the row's script at the error; nothing for a row
    // outside the list or an error whose script is gone.
    void gotoError(int row);
    void clear();

    JSErrorModel& errors() const { return *errors_; }
    korr::gui::wx::ModelGridAuto* grid() const { return grid_; }
    korr::gui::wx::Button* clearButton() const { return clear_; }
    korr::gui::wx::Button* gotoButton() const { return goto_; }
    korr::gui::wx::CheckBox* blockCheck() const { return block_; }

private:
    void updateGotoButton();
    int selectedRow() const;

    std::unique_ptr<JSErrorModel> errors_;
    korr::RCPtr<korr::ui::IGridCellRenderer> errorRenderer_;
    korr::gui::wx::ModelGridAuto* grid_ = nullptr;
    korr::gui::wx::Button* clear_ = nullptr;
    korr::gui::wx::Button* goto_ = nullptr;
    korr::gui::wx::CheckBox* block_ = nullptr;
    korr::gui::wx::Button* ok_ = nullptr;
};

// The sink of the script error queue that fills the window, installed for
// the life of the installer.
class ScriptErrorDialogInstaller : public IScriptErrorSink
{
public:
    ScriptErrorDialogInstaller();
    ~ScriptErrorDialogInstaller() override;
    void showScriptErrors(const std::vector<JSError>& errors) override;

private:
    std::optional<ScriptErrorSinkScope> scope_;
};

} // namespace txcore
