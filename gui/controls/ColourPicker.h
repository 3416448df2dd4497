#pragma once
// korr::gui::wx::ColourPicker: the one-line control that chooses a smart
// colour: a swatch, the colour's text and a "..." button that opens the
// picker dialog. Typed text is read when editing ends (Enter, or leaving a
// changed field): text that reads as no colour gives the unset colour (a
// transparent swatch and an empty text). The completion list offers every
// entry of the registry groups (the Recent rows are left out of it: they
// repeat entries or are bare literals).
//
// Every way of choosing goes through setColour: a literal value equal to a
// "Named" entry follows that entry instead; choosing the colour the picker
// already holds changes nothing, emits nothing and adds no recent entry;
// otherwise the colour is taken, goes to the recent colours, the text and
// swatch follow and colourChanged is emitted once.
//
// Keys of the field and the picker: Escape hides the completion list and
// restores the text; while the list is shown the other keys drive it; F2, F4
// and Alt+Up/Down open the dialog; Up and Down without Alt do nothing; Tab
// (with tabNavigation) is handed to the parent so that it moves the focus.
// The wheel over the field moves the list's highlight by whole notches.
//
// The dialog lives in a higher layer: it answers through the runner a guard
// of DialogRunnerHook installs (without one nothing opens). The size of the
// last dialog closed with OK is kept for the process, and the next dialog
// opens at it, centred on the picker. Main thread only.
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/models/model/ModelIndex.h"
#include "gui/widgets/Panel.h"

#include <functional>
#include <memory>

#include <wx/brush.h>
#include <wx/gdicmn.h>

class wxKeyEvent;
class wxMouseEvent;
class wxToolTip;

namespace korr::gui::wx {

class AutoCompleteHandler;
class Button;
class ColourGridCellRenderer;
class ColourModelAutoComplete;
struct ColourChoiceTraits;
template <class Traits>
class ChoiceModel;
using ColourModel = ChoiceModel<ColourChoiceTraits>;
class TextEdit;

class ColourPicker : public Panel
{
public:
    // What the dialog is opened with and answers: `colour` in and, on OK,
    // the chosen colour out; `size` in is the last size ((-1, -1): none),
    // out the dialog's size when it closed. The result is the dialog's
    // (wxID_OK accepts).
    struct DialogRequest
    {
        ColourPicker* picker = nullptr;
        String title;
        SmartColour colour;
        wxSize size{-1, -1};
    };
    struct DialogRunnerTag;
    using DialogRunnerHook = korr::GlobalHook<DialogRunnerTag, int(DialogRequest& request)>;
    using DialogRunner = DialogRunnerHook::Value;
    // The size of the last dialog closed with OK, (-1, -1) for none.
    static wxSize& lastDialogSize();

    explicit ColourPicker(wxWindow* parent, long style = 0);
    ~ColourPicker() override;
    ColourPicker(const ColourPicker&) = delete;
    ColourPicker& operator=(const ColourPicker&) = delete;

    // Sets the edit's text (no colour is read from it).
    virtual void setText(const String& text);

    SmartColour colour() const { return colour_; }
    void setColour(const SmartColour& value);
    // setColour, then the default source and value of `value` become the
    // picker's default; the edit's text is selected.
    void setColourAndDefault(const SmartColour& value);
    void hideText();
    bool showText() const { return showText_; }
    void setHint(const String& text);
    void setMultipleValues(bool on);
    void setLiteralText(bool on);
    bool literalText() const { return literalText_; }
    void setTabNavigation(bool on) { tabNavigation_ = on; }
    bool tabNavigation() const { return tabNavigation_; }
    void setDialogTitle(const String& title) { dialogTitle_ = title; }
    const String& dialogTitle() const { return dialogTitle_; }

    void openDialog();

    TextEdit* textEdit() const { return edit_; }
    Panel* swatch() const { return swatch_; }
    Button* button() const { return button_; }
    AutoCompleteHandler& completion() const { return *completion_; }
    ColourModelAutoComplete& completionModel() const { return *completionModel_; }
    // The brush the swatch is filled with: transparent while unset.
    wxBrush swatchBrush() const;
    // Whether the completion list leaves out a row of its model.
    bool skipsCompletionRow(const ModelIndex& index) const;

    // The key and wheel rules above (public for tests).
    void onKey(wxKeyEvent& event);
    void onWheel(wxMouseEvent& event);
    int wheelRemainder() const { return wheelSum_; }

    // IColourObserver: the panel's own reaction, then the whole control
    // repaints, so the swatch follows theme changes.
    void onColourChanged(IColourSource* source) override;

    Signal<const SmartColour&> colourChanged;

protected:
    void DoSetToolTip(wxToolTip* tip) override;

private:
    static void paintSwatch(void* data, wxDC& dc);
    void layoutControl();
    void refreshText();
    void onEditingFinished();
    void onTextEdited();
    void onCompletionChosen(const ModelIndex& index);

    SmartColour colour_;
    Panel* swatch_ = nullptr;
    TextEdit* edit_ = nullptr;
    Button* button_ = nullptr;
    bool showText_ = true;
    bool literalText_ = false;
    bool tabNavigation_ = true;
    String dialogTitle_;
    RCPtr<ColourModel> model_;
    RCPtr<ColourModelAutoComplete> completionModel_;
    // Counted: the list's grid holds it too.
    RCPtr<ColourGridCellRenderer> renderer_;
    std::unique_ptr<AutoCompleteHandler> completion_;
    int wheelSum_ = 0;
};

} // namespace korr::gui::wx
