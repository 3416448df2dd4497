#pragma once
// korr::gui::wx::GradientPicker: the one-line control for choosing a smart
// gradient: a swatch, the gradient's short name in a text edit (with
// completion from every known gradient) and a "..." button that opens the
// gradient picker dialog. It works like the colour picker, except that:
// typed text is never parsed (committing it sets the edit's text back and
// leaves the gradient unchanged); the text is always the gradient's short
// name ("{Gradient}" for a literal, empty when unset); an unset gradient
// shows a solid black swatch; the panel draws no focus frame.
//
// The dialog (GradientPickerDialog) sits with the windows that hold its tab
// control; a guard of DialogRunnerHook installs it. Without one the picker
// opens nothing. The last size of a dialog closed with OK is kept
// for the process, apart from the colour picker's.
//
// Keys in the edit, on the button and on the picker: Escape restores the
// text (hiding the completion list); while the list is shown it takes the
// keys; F2, F4 and Alt+Up/Down open the dialog; Up and Down alone do
// nothing; Tab moves on to the parent's navigation with tabNavigation.
// Main thread only.
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/controls/ColourGridCellRenderers.h"
#include "gui/controls/GradientModels.h"
#include "gui/graphics/SmartGradient.h"
#include "gui/widgets/Panel.h"

#include <functional>
#include <memory>

class wxKeyEvent;
class wxMouseEvent;

namespace korr::gui::wx {

class AutoCompleteHandler;
class Button;
class TextEdit;

class GradientPicker : public Panel, public IGradientObserver
{
public:
    // Shows the dialog on `picker` with the title, loaded with `gradient`;
    // `size` is the size to open at ((-1, -1): its own). Answers the result;
    // on OK `gradient` holds the choice and `size` the dialog's size.
    struct DialogRunnerTag;
    using DialogRunnerHook =
        korr::GlobalHook<DialogRunnerTag, int(GradientPicker& picker, const String& title,
                                              SmartGradient& gradient, wxSize& size)>;
    using DialogRunner = DialogRunnerHook::Value;
    // The last size of a dialog closed with OK, (-1, -1) for none.
    static wxSize& lastDialogSize();

    // The panel style is wxWANTS_CHARS | wxBORDER_NONE.
    explicit GradientPicker(wxWindow* parent);
    ~GradientPicker() override;

    SmartGradient gradient() const { return gradient_; }
    // When equal to the current gradient, refreshes only; else takes it,
    // adds it to the recent gradients, refreshes and emits gradientChanged.
    void setGradient(const SmartGradient& value);
    // setGradient, then the value's default source and gradient become the
    // picker's default; all text of the edit is selected.
    void setGradientAndDefault(const SmartGradient& value);
    // Sets the edit's text.
    virtual void setText(const String& text);
    void openDialog();

    bool tabNavigation = true;
    String dialogTitle;

    Signal<const SmartGradient&> gradientChanged;

    TextEdit* edit() const { return edit_; }
    Button* button() const { return button_; }
    Panel* swatch() const { return swatch_; }
    AutoCompleteHandler* completion() const { return completion_.get(); }
    GradientModelAutoComplete& completionModel() { return *completionModel_; }

    // The key rules above; public so that tests can feed them events.
    void onKeyDown(wxKeyEvent& event);
    // The wheel over the edit: each whole wheel step moves the shown
    // completion list's highlight one row (up for a turn away from the user).
    void onWheel(wxMouseEvent& event);

    // IGradientObserver: the control is refreshed.
    void onGradientChanged(IGradientSource* source) override;
    void onGradientSourceReplaced(IGradientSource* old, IGradientSource* replacement) override;

protected:
    // No focus frame.
    void onFocusChanged(wxWindow* lost, wxWindow* gained) override;

private:
    static void paintSwatch(void* self, wxDC& dc);
    void refreshText();
    void onEditingFinished();
    void onTextEdited(const String& text);
    void onCompletionAccepted(const ModelIndex& index);

    SmartGradient gradient_;
    Panel* swatch_ = nullptr;
    TextEdit* edit_ = nullptr;
    Button* button_ = nullptr;
    RCPtr<GradientModel> model_;
    RCPtr<GradientModelAutoComplete> completionModel_;
    // The completion grid holds its renderer by reference count.
    RCPtr<GradientGridCellRenderer> renderer_;
    std::unique_ptr<AutoCompleteHandler> completion_;
    int wheelSum_ = 0;
};

} // namespace korr::gui::wx
