#pragma once
// korr::gui::wx::AbstractCustomModelGridPicker: the grid picker that shows
// the current item's text in a text field and completes what is typed there.
//
// Every edit of the user shows the completion list of the items containing
// the text (all of them for an empty text); committing the field (Enter,
// leaving it changed) chooses the row of that text (GridPicker::selectByText).
// A new choice puts its row's column-0 text into the field without an edit
// signal, emits `currentTextChanged` with it and then `currentChanged`.
//
// Keys in the field: while the completion list is shown they go to the
// picker's key routing; else Up and Down step the choice, Left and Right
// from the "..." button bring the focus back into the field (at its start or
// end), every other key goes to the key routing. Return and keypad Enter
// then emit `textEntered` with the field's text. The picker's focus is the
// field's. Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/controls/GridPicker.h"

namespace korr::gui::wx {

class TextEdit;

class AbstractCustomModelGridPicker : public GridPicker
{
public:
    explicit AbstractCustomModelGridPicker(wxWindow* parent, long style = 0);
    ~AbstractCustomModelGridPicker() override;

    void SetFocus() override;
    void SetFocusFromKbd() override;
    void emitCurrentChanged(const ModelIndex& index) override;

    TextEdit* textField() const { return textField_; }
    // The key rule above (public for tests).
    void onTextKey(wxKeyEvent& event);

    Signal<const String&> currentTextChanged;
    Signal<const String&> textEntered;

private:
    void onTextEdited(const String& text);

    TextEdit* textField_ = nullptr;
};

} // namespace korr::gui::wx
