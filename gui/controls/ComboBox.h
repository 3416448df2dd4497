#pragma once
// korr::gui::wx::ComboBox: the toolkit's drop-down list, a wxComboCtrl
// whose popup is a ListViewComboPopup. It holds texts with optional untyped
// client data, is read-only when created with wxCB_READONLY, and tells
// changes through signals:
//   selectionChanged(index), then textChanged(text), then
//   itemSelected(text, client data or null), in this order after every
//   change of the selection; a slot that destroys the combo ends the round;
//   enterPressed() for Return or the keypad's Enter;
//   refreshRequested(), only ever posted to the main thread's queue, which
//   repaints the combo once the focus or pointer event that asked is done.
//
// Finding by typing (read-only combos only): the first letter steps through
// the items that begin with it; with buffered type-ahead the keys typed
// within the timeout (2 s) form a text and the item at the least edit
// distance is selected (ComboSearch.h). Up and Down step the selection,
// Alt+Down opens the list, the wheel steps it through one remainder shared
// by every combo of the process. Enter moves the focus on when nothing
// listens to enterPressed. Under the dark theme the combo paints its own
// face (ComboFace.h). The keys of its text field never reach a dialog's or
// frame's key hook (they would be taken as accelerators there).
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/controls/ComboSearch.h"
#include "gui/widgets/KeyFilter.h"

#include <cstdint>
#include <vector>
#include <wx/combo.h>

class wxDC;
class wxKeyEvent;
class wxMouseEvent;
class wxPaintEvent;

namespace korr::gui::wx {

class ListViewComboPopup;

class ComboBox : public wxComboCtrl, public GuardedObject
{
public:
    static constexpr const char* kWindowName = "comboBox";

    ComboBox(wxWindow* parent, long style = 0);
    ComboBox(wxWindow* parent, const String& value, const std::vector<String>& items,
             long style = 0);
    ~ComboBox() override;
    ComboBox(const ComboBox&) = delete;
    ComboBox& operator=(const ComboBox&) = delete;

    ListViewComboPopup* popup() const { return popup_; }
    bool isReadOnly() const { return HasFlag(wxCB_READONLY); }

    // Items. n outside 0 .. count() - 1: empty text, null data, no change.
    int count() const;
    String itemText(int n) const;
    // Replaces the text of item n; the field follows when n is the chosen item.
    void setItemText(int n, const String& text);
    void append(const std::vector<String>& items);
    void append(const String& text, void* clientData);
    void* clientData(int n) const;
    void setClientData(int n, void* data);
    // Removes every item, then setText("").
    void clear();

    // The chosen item (the popup's), -1 for none.
    int selection() const;
    // The text field's value.
    String text() const;
    void setHint(const String& hint);
    const String& hint() const { return hint_; }

    // The widest item in the combo's font with room for the button, by the
    // default font's line height + 8.
    wxSize sizeForItems() const;
    void fitMinSizeToItems();
    void fitInitialSizeToItems();

    // Nothing when n is already selected or n >= count(); n < 0 selects
    // nothing and empties the value; then checkSelection.
    void setSelection(int n);
    // Reports a selection that differs from the one reported last.
    void checkSelection();
    // Hands the text to the popup. Read-only: the field shows the item the
    // popup found (empty for none); the answer is whether the selection
    // changed. Editable: the field takes the text; the answer is whether it
    // changed. Either way the selection reported last becomes the popup's.
    bool setValue(const String& text);
    // setValue, then the change signals when it answered true.
    void setText(const String& text);
    // The GUI library's setter goes the same way.
    void SetValue(const wxString& value) override;

    // True when the chosen item carries `value` or an item that does was
    // selected; false, changing nothing, when none carries it.
    bool selectData(const void* value);
    bool selectData(std::intptr_t value);

    int findClosest(const String& query) const;
    void selectClosest(const String& query);
    int findByInitial(wchar_t ch) const;
    void selectByInitial(wchar_t ch);
    // The selection moved by delta, held to the items; nothing without items.
    void moveSelection(int delta);
    // From the last item to the first, else one on.
    void selectNextWrapping();
    // A double click on the text field calls selectNextWrapping.
    void bindDoubleClickCycling();

    // Buffered type-ahead (off at construction) and its timeout in ms.
    bool typeAheadBuffered = false;
    void setTypeAheadTimeout(std::int64_t ms) { typeAhead_.timeout = ms; }
    const TypeAhead& typeAhead() const { return typeAhead_; }

    bool Enable(bool enable = true) override;
    bool IsTopNavigationDomain(NavigationKind kind) const override;

    // The wheel remainder shared by every combo (tests).
    static int& wheelRemainder();

    // The face's state bits (ComboFace.h) as the combo stands now.
    int faceState() const;
    // Paints the face into a context (the dark theme's painter).
    void paintFace(wxDC& dc);

    Signal<String> textChanged;
    Signal<String, void*> itemSelected;
    Signal<int> selectionChanged;
    Signal0 enterPressed;
    Signal0 refreshRequested;

protected:
    // Emits the change signals in order while the combo lives. Derived
    // combos override it and call it.
    virtual void onSelectionChanged(int index);

private:
    void init();
    void onItemChosen();
    void onKeyDown(wxKeyEvent& event);
    void onWheel(wxMouseEvent& event);
    void onEnter(wxCommandEvent& event);
    void onLeave(wxMouseEvent& event);
    void onPaint(wxPaintEvent& event);
    void onDoubleClick(wxMouseEvent& event);
    // enterPressed when something listens, else the focus moves on.
    void enterOrNavigate();
    void postRefresh();
    ItemTexts items() const;

    ListViewComboPopup* popup_ = nullptr;
    int lastSelection_ = -1;
    // Set while setValue writes the field: its text event is not a change.
    bool writingValue_ = false;
    TypeAhead typeAhead_;
    String hint_;
    wxWindow* doubleClickTarget_ = nullptr;
    TextFieldKeyKeeper keyKeeper_;
};

} // namespace korr::gui::wx
