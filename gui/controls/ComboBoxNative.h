#pragma once
// korr::gui::wx::ComboBoxNative: the combo box's keyboard and signal
// behaviour (ComboBox.h) on the platform's own combo control. It tells
// changes through the same signals, in the same order:
//   selectionChanged(index), then textChanged(text), then
//   itemSelected(text, client data or null); a slot that destroys the
//   combo ends the round; enterPressed() for Return or the keypad's Enter
//   (without a slot the focus moves on).
// Read-only combos find items by typing as ComboBox does. Up steps the
// selection back; Down, and every other key, goes on to the native control,
// which opens or steps its list itself. Under the dark theme the combo
// paints its own face (ComboFace.h).
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/controls/ComboSearch.h"

#include <cstdint>
#include <vector>
#include <wx/combobox.h>

class wxDC;
class wxKeyEvent;
class wxMouseEvent;
class wxPaintEvent;

namespace korr::gui::wx {

class ComboBoxNative : public wxComboBox, public GuardedObject
{
public:
    static constexpr const char* kWindowName = "comboBox";

    ComboBoxNative(wxWindow* parent, long style = 0);
    ComboBoxNative(wxWindow* parent, const String& value, const std::vector<String>& items,
                   long style = 0);
    ComboBoxNative(const ComboBoxNative&) = delete;
    ComboBoxNative& operator=(const ComboBoxNative&) = delete;

    bool isReadOnly() const { return HasFlag(wxCB_READONLY); }

    // Items. n outside 0 .. count() - 1: empty text, null data.
    int count() const { return int(GetCount()); }
    String itemText(int n) const;
    void* clientData(int n) const;
    void append(const std::vector<String>& items);
    void append(const String& text, void* clientData);
    // Removes every item, then setValue("").
    void clear();

    // The native selection, -1 for none.
    int selection() const { return GetSelection(); }
    String text() const { return String(GetValue()); }
    void setHint(const String& hint);
    const String& hint() const { return hint_; }

    // Nothing when n >= count(); n -1 clears the selection; then
    // checkSelection.
    void setSelection(int n);
    // Sets the text, then checkSelection.
    void setValue(const String& text);
    // Reports a native selection that differs from the one reported last.
    void checkSelection();

    int findClosest(const String& query) const;
    void selectClosest(const String& query);
    int findByInitial(wchar_t ch) const;
    void selectByInitial(wchar_t ch);
    // The native selection moved by delta, held to the items.
    void moveSelection(int delta);
    // From the last item to the first, else one on.
    void selectNextWrapping();
    // A double click on the combo calls selectNextWrapping.
    void bindDoubleClickCycling();

    bool typeAheadBuffered = false;
    void setTypeAheadTimeout(std::int64_t ms) { typeAhead_.timeout = ms; }

    // The face's state bits (ComboFace.h) and the dark theme's painter.
    int faceState() const;
    void paintFace(wxDC& dc);

    Signal<String> textChanged;
    Signal<int> selectionChanged;
    Signal<String, void*> itemSelected;
    Signal0 enterPressed;

protected:
    // Emits the change signals in order while the combo lives. Derived
    // combos override it and call it.
    virtual void onSelectionChanged(int index);

private:
    void init();
    void onKeyDown(wxKeyEvent& event);
    void onEnter(wxCommandEvent& event);
    void onPaint(wxPaintEvent& event);
    void enterOrNavigate();
    ItemTexts items() const;

    int lastSelection_ = -1;
    TypeAhead typeAhead_;
    String hint_;
    bool doubleClickBound_ = false;
};

} // namespace korr::gui::wx
