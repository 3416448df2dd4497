/*
 * Runs a native list box as a combo control's popup while keeping two indexes beside the list's
 * own selection. Motion and the arrow keys go through highlight, which moves the selection and
 * current_ but leaves value_ alone. A click or Enter goes through choose, which sets value_, and
 * then closeAndTell. The selection can therefore differ from value_ while the popup is open, and
 * OnPopup brings them together again at the next opening.
 */
#include "gui/controls/ListViewComboPopup.h"

#include "gui/controls/ComboSearch.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/ScreenMetrics.h"
#include "gui/widgets/ScrollBarOverride.h"

#include <algorithm>
#include <wx/settings.h>

namespace korr::gui::wx {

ListViewComboPopup::ListViewComboPopup() : wxListBox(), wxComboPopup()
{
    Init();
}

ListViewComboPopup::~ListViewComboPopup()
{
    // reset clears the pointer before it deletes the object, so a SetScrollbar or SetScrollPos
    // call arriving during the deletion takes the plain list box path.
    scrollBars_.reset();
}

// Runs from the constructor and again when a combo control adopts the popup, so it holds only
// steps that can be repeated.
void ListViewComboPopup::Init()
{
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    value_ = -1;
    current_ = -1;
}

bool ListViewComboPopup::Create(wxWindow* parent)
{
    if (!wxListBox::Create(parent, kListId, wxPoint(0, 0), wxDefaultSize, 0, nullptr, wxLB_SINGLE,
                           wxDefaultValidator, kWindowName))
        return false;
    Bind(wxEVT_MOTION, &ListViewComboPopup::onMotion, this);
    Bind(wxEVT_LEFT_DOWN, &ListViewComboPopup::onLeftDown, this);
    Bind(wxEVT_LEFT_UP, &ListViewComboPopup::onLeftUp, this);
    Bind(wxEVT_KEY_DOWN, &ListViewComboPopup::onKeyDown, this);
    if (isCustomTheme()) {
        if (!scrollBars_)
            scrollBars_ = std::make_unique<ScrollBarOverride>(this);
        Bind(wxEVT_MOUSE_CAPTURE_LOST, &ListViewComboPopup::onCaptureLost, this);
        SetBackgroundColour(systemColour(wxSYS_COLOUR_WINDOW));
        SetForegroundColour(systemColour(wxSYS_COLOUR_WINDOWTEXT));
    }
    return true;
}

wxString ListViewComboPopup::itemText(int n) const
{
    // The range check comes before the cast: value_ is -1 while nothing is chosen, and as unsigned
    // that would be a huge index.
    return n >= 0 && n < count() ? GetString(unsigned(n)) : wxString();
}

void ListViewComboPopup::clearItems()
{
    Clear();
    value_ = -1;
    current_ = -1;
}

void ListViewComboPopup::PaintComboControl(wxDC& dc, const wxRect& rect)
{
    wxComboCtrl* combo = GetComboCtrl();
    // The hint is drawn only when the combo is read-only, its value is empty and a hint is set;
    // otherwise the library paints.
    if (!combo || !(combo->GetWindowStyle() & wxCB_READONLY) || !combo->GetValue().empty() ||
        combo->GetHint().empty()) {
        wxComboPopup::PaintComboControl(dc, rect);
        return;
    }
    combo->PrepareBackground(dc, rect, 0);
    dc.SetFont(combo->GetFont());
    dc.SetTextForeground(systemColour(wxSYS_COLOUR_GRAYTEXT));
    dc.DrawText(combo->GetHint(), rect.x + combo->GetMargins().x,
                rect.y + (rect.height - dc.GetCharHeight()) / 2);
}

wxString ListViewComboPopup::GetStringValue() const
{
    return itemText(value_);
}

void ListViewComboPopup::SetStringValue(const wxString& text)
{
    // The search is case sensitive, so "abc" does not find "ABC".
    const int found = FindString(text, true);
    if (found == wxNOT_FOUND) {
        SetSelection(wxNOT_FOUND);
        value_ = -1;
        return;
    }
    SetSelection(found);
    value_ = found;
}

int ListViewComboPopup::rowHeight() const
{
    // The list's own rows, where it has laid them out: the first point of
    // the second row.
    if (count() >= 2 && IsShownOnScreen()) {
        // The first y that hits item 1 equals the height of row 0 when the list is scrolled to its
        // top: with rows of 22 pixels, y = 0 to 21 hit item 0 and 22 is returned. Without a hit
        // below 200 the estimate from the text height is used.
        for (int y = 0; y < 200; ++y) {
            if (HitTest(wxPoint(2, y)) == 1)
                return y;
        }
    }
    // GTK's rows are the text with some padding; a little more than the
    // library's best size counts, which would hide part of the last row.
    return textHeight() + 8;
}

wxSize ListViewComboPopup::GetAdjustedSize(int minWidth, int, int maxHeight)
{
    wxSize best = GetBestSize();
    // Five rows of 20 pixels need 5 * 20 + 2 = 102; with a maxHeight of 80 the result is 80 and
    // the list has to scroll.
    best.y = std::max(best.y, count() * rowHeight() + 2);
    return wxSize(std::max(minWidth, best.x), std::min(best.y, maxHeight));
}

void ListViewComboPopup::OnPopup()
{
    highlight(value_);
}

void ListViewComboPopup::SetScrollbar(int orientation, int position, int thumb, int range,
                                      bool refresh)
{
    if (scrollBars_ && scrollBars_->isActive()) {
        wxListBox::SetScrollbar(orientation, position, thumb, range, false);
        scrollBars_->update();
        return;
    }
    wxListBox::SetScrollbar(orientation, position, thumb, range, refresh);
}

void ListViewComboPopup::SetScrollPos(int orientation, int position, bool refresh)
{
    if (scrollBars_ && scrollBars_->isActive()) {
        wxListBox::SetScrollPos(orientation, position, false);
        scrollBars_->update();
        return;
    }
    wxListBox::SetScrollPos(orientation, position, refresh);
}

void ListViewComboPopup::choose(int index)
{
    // Bad indexes become -1 first, since SetSelection takes -1 (wxNOT_FOUND) as deselecting but
    // not other invalid positions.
    if (index < 0 || index >= count())
        index = -1;
    SetSelection(index);
    value_ = index;
}

void ListViewComboPopup::highlight(int index)
{
    SetSelection(index);
    current_ = index;
}

void ListViewComboPopup::closeAndTell()
{
    // Without a combo (a list used on its own) there is nothing to close.
    if (m_combo)
        Dismiss();
    // Callers run choose before this, so a handler of the signal already reads the new
    // selection().
    chosen.emit();
}

void ListViewComboPopup::onMotion(wxMouseEvent& event)
{
    const int item = HitTest(event.GetPosition());
    if (item != wxNOT_FOUND)
        highlight(item);
    event.Skip();
}

void ListViewComboPopup::onLeftDown(wxMouseEvent& event)
{
    // A press without a motion before it (the pointer was already there
    // when the list opened) chooses the item under it.
    const int item = HitTest(event.GetPosition());
    if (item != wxNOT_FOUND)
        current_ = item;
    choose(current_);
}

// A release off the items leaves value_ as it was, yet still closes the popup and emits.
void ListViewComboPopup::onLeftUp(wxMouseEvent& event)
{
    const int item = HitTest(event.GetPosition());
    if (item != wxNOT_FOUND) {
        current_ = item;
        choose(item);
    }
    closeAndTell();
}

void ListViewComboPopup::onKeyDown(wxKeyEvent& event)
{
    if (event.GetModifiers() != wxMOD_NONE) {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        choose(current_);
        closeAndTell();
        return;
    case WXK_UP:
    case WXK_DOWN: {
        const int step = event.GetKeyCode() == WXK_UP ? -1 : 1;
        // Steps from the list's own selection, which highlight keeps equal to current_, so a
        // following Enter chooses the row shown. A negative target leaves the highlight where it
        // is.
        const int target = clampedStep(GetSelection(), step, count());
        if (target >= 0)
            highlight(target);
        return;
    }
    default:
        event.Skip();
        return;
    }
}

void ListViewComboPopup::onCaptureLost(wxMouseCaptureLostEvent&)
{
    if (scrollBars_)
        scrollBars_->endDrag();
}

} // namespace korr::gui::wx
