#pragma once
// korr::gui::wx::ListViewComboPopup: the drop-down list of the toolkit's
// combo box (ComboBox): a native list box serving as the combo control's
// popup. It holds the combo's items (texts with optional untyped client
// data), follows the pointer with its highlight, chooses an item on a click
// or Enter and tells the choice through `chosen`.
//
// Two indexes: the chosen one (`selection`, -1 for none), which the combo
// shows and its string value reads, and the current one (under the pointer
// or the keyboard cursor, -1 at start), which a click or Enter chooses. A
// press chooses the current item; the release over the list chooses the
// item under the pointer as well (a press on the combo's button dragged
// into the list and let go there), closes the popup and emits `chosen`.
// Up and Down step the list's highlight without closing.
//
// Under a custom theme the list takes the window colours (system entries 5
// and 8) and skinned scroll bars where the platform lets the bars be
// replaced. Main thread only.
#include "core/foundation/signals/Signal.h"

#include <memory>
#include <wx/combo.h>
#include <wx/listbox.h>

class wxKeyEvent;
class wxMouseEvent;
class wxMouseCaptureLostEvent;

namespace korr::gui::wx {

class ScrollBarOverride;

class ListViewComboPopup : public wxListBox, public wxComboPopup
{
public:
    // The list box's window id and name.
    static constexpr int kListId = 1;
    static constexpr const char* kWindowName = "listBox";

    // An empty list box, not yet a window (the combo creates it).
    ListViewComboPopup();
    ~ListViewComboPopup() override;
    ListViewComboPopup(const ListViewComboPopup&) = delete;
    ListViewComboPopup& operator=(const ListViewComboPopup&) = delete;

    // wxComboPopup.
    void Init() override;
    bool Create(wxWindow* parent) override;
    wxWindow* GetControl() override { return this; }
    // The text of the chosen item; empty while none is chosen.
    wxString GetStringValue() const override;
    // Chooses the first item with that text; none when no item has it.
    void SetStringValue(const wxString& text) override;
    // (max(minWidth, best width), min(best height, maxHeight)); the best
    // height holds every row at the height the list lays its rows out at.
    wxSize GetAdjustedSize(int minWidth, int prefHeight, int maxHeight) override;
    // Opening starts the keyboard cursor on the chosen item, so that Enter
    // before any move keeps the choice instead of clearing it.
    void OnPopup() override;
    // A read-only combo without a value shows its hint in the grey of
    // inactive text, as a combo with a text field does.
    void PaintComboControl(wxDC& dc, const wxRect& rect) override;

    // Skinned bars: the list's own operation without redrawing, then the
    // bars follow.
    void SetScrollbar(int orientation, int position, int thumb, int range,
                      bool refresh = true) override;
    void SetScrollPos(int orientation, int position, bool refresh = true) override;

    // Highlights item n in the list and makes it the chosen one (-1: none).
    // Out of range counts as none.
    void choose(int index);
    // The chosen item, -1 for none.
    int selection() const { return value_; }
    // The item under the pointer or the keyboard cursor, -1 for none.
    int current() const { return current_; }

    // The item texts' list: count, text of item n (empty out of range).
    int count() const { return int(GetCount()); }
    wxString itemText(int n) const;
    // Removes every item; nothing is chosen or current afterwards.
    void clearItems();

    // The user chose an item (after the popup closed).
    Signal0 chosen;

    // The skinned scroll bars under a custom theme, else null.
    ScrollBarOverride* scrollBars() const { return scrollBars_.get(); }

private:
    void onMotion(wxMouseEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void highlight(int index);
    void closeAndTell();
    int rowHeight() const;

    int value_ = -1;
    int current_ = -1;
    std::unique_ptr<ScrollBarOverride> scrollBars_;
};

} // namespace korr::gui::wx
