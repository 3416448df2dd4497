#pragma once
// korr::gui::wx::AutoCompleteHandler: the completion list of an editor. It
// shows, in a transient window below an anchor rectangle (screen
// coordinates), the top-level rows of its model whose display text (column
// 0) begins with a prefix, letter case aside; an empty prefix shows every
// row. The first matching row is current after reset; showing again with
// another prefix keeps the current row while it still matches.
//
// While the list is shown the editor hands it its keys: Up, Down, Page Up,
// Page Down move the current row (clamped to the list), Return, the keypad's
// Enter and Tab choose it (itemChosen with the model index, then the list
// hides), Escape hides the list; every other key is passed on (Skip) to the
// editor, which shows the list again with the longer or shorter prefix. A
// double click on a row chooses it too. A prefix that matches no row hides
// the list. `hidden` is emitted whenever the shown list goes, also when its
// transient window dismisses itself (a press outside it, the focus leaving
// the editor, the application deactivated). The hidden window is kept for
// the next showing and goes with the handler.
//
// The mode value is kept for the editor that sets it (the code editor sets
// 2); the list's behaviour does not depend on it here.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/Model.h"
#include "core/models/model/ModelIndex.h"
#include "gui/widgets/OwnedPopupRef.h"

#include <vector>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/weakref.h>

class wxKeyEvent;
class wxListBox;
class wxWindow;

namespace korr::gui::wx {

class TransientWindow;

class AutoCompleteHandler : public wxEvtHandler
{
public:
    explicit AutoCompleteHandler(wxWindow* editor);
    ~AutoCompleteHandler() override;
    AutoCompleteHandler(const AutoCompleteHandler&) = delete;
    AutoCompleteHandler& operator=(const AutoCompleteHandler&) = delete;

    void setMode(int mode) { mode_ = mode; }
    int mode() const { return mode_; }

    // The rows to complete from (a reference is held).
    void setModel(const RCPtr<Model>& model);
    Model* model() const;

    // Forgets the current row (the next show starts at the first match).
    void reset();
    // Shows (or updates) the list for the prefix below the anchor.
    void show(const String& prefix, const wxRect& anchor, wxWindow* editor);
    void hide();
    bool isPopupShown() const;

    // The key rule above.
    void handleKey(wxKeyEvent& event);
    // Emits itemChosen with the current row when there is one, then hides.
    void accept();

    // The current row's index (column 0), invalid when there is none.
    ModelIndex currentItem() const;
    // The model rows the list shows, in order.
    const std::vector<int>& matchingRows() const { return rows_; }
    // The shown list's position of the current row, -1 when none.
    int currentPosition() const { return current_; }
    const String& prefix() const { return prefix_; }
    // The popup while it is shown, else null.
    TransientWindow* popup() const;
    wxListBox* list() const { return popup() ? list_ : nullptr; }

    Signal<const ModelIndex&> itemChosen;
    Signal0 hidden;

private:
    // The rows of the model that match the prefix; the current row stays
    // current when it still matches, else the first is. False when none do.
    bool filterRows();
    void fill();
    void moveCurrent(int delta);
    void onDoubleClick(wxCommandEvent& event);

    wxWindow* editor_;
    int mode_ = 0;
    RCPtr<Model> model_;
    String prefix_;
    std::vector<int> rows_;
    int current_ = -1;
    OwnedPopupRef popup_;
    wxListBox* list_ = nullptr;
};

} // namespace korr::gui::wx
