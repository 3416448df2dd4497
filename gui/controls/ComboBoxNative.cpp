/*
 * Drives the platform's combo control and derives change signals by comparison: setSelection,
 * setValue and the native choice event all end in checkSelection, which holds the current index
 * against lastSelection_ and calls onSelectionChanged when they differ. Key presses feed the
 * type-ahead search, move the focus, step the selection or pass on to the native control. Under
 * the dark theme the face is painted here, from focus and pointer state read afresh at each paint.
 */
#include "gui/controls/ComboBoxNative.h"

#include "gui/controls/ComboFace.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/KeyFilter.h"
#include "gui/widgets/NativeTheme.h"

#include <algorithm>
#include <wx/dcclient.h>
#include <wx/settings.h>

namespace korr::gui::wx {

ComboBoxNative::ComboBoxNative(wxWindow* parent, long style)
    : wxComboBox(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                 style, wxDefaultValidator, kWindowName)
{
    init();
}

ComboBoxNative::ComboBoxNative(wxWindow* parent, const String& value,
                               const std::vector<String>& items, long style)
    : wxComboBox(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                 style, wxDefaultValidator, kWindowName)
{
    init();
    // The items must be in place before the value, because a read-only combo looks the value up
    // among them. No slot can be connected yet, so the first selection is recorded without being
    // heard.
    append(items);
    setValue(value);
}

void ComboBoxNative::init()
{
    if (isDarkTheme()) {
        applyExplorerTheme(this);
        SetBackgroundColour(systemColour(wxSYS_COLOUR_WINDOW));
        SetForegroundColour(systemColour(wxSYS_COLOUR_WINDOWTEXT));
        Bind(wxEVT_PAINT, &ComboBoxNative::onPaint, this);
    }
    // The control sends this event for the user's choices, not for SetSelection, which is why the
    // setters call checkSelection themselves.
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
        checkSelection();
        Refresh();
        event.Skip();
    });
    Bind(wxEVT_TEXT_ENTER, &ComboBoxNative::onEnter, this);
    Bind(wxEVT_KEY_DOWN, &ComboBoxNative::onKeyDown, this);
    // Hovering is not stored but read while painting, so the highlight needs a repaint to go away.
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) {
        Refresh();
        event.Skip();
    });
    Refresh();
}

String ComboBoxNative::itemText(int n) const
{
    if (n < 0 || n >= count())
        return String();
    return String(GetString(unsigned(n)));
}

void* ComboBoxNative::clientData(int n) const
{
    // Selection -1 ends here as null, which onSelectionChanged relies on when nothing is chosen.
    if (n < 0 || n >= count() || !HasClientUntypedData())
        return nullptr;
    return GetClientData(unsigned(n));
}

void ComboBoxNative::append(const std::vector<String>& items)
{
    for (const String& text : items)
        Append(wxString(text));
}

void ComboBoxNative::append(const String& text, void* data)
{
    Append(wxString(text), data);
}

void ComboBoxNative::clear()
{
    Clear();
    // The list is empty by now, so an item reported earlier leads to one report of -1.
    setValue(String());
}

void ComboBoxNative::setHint(const String& hint)
{
    // Kept besides the native hint because paintFace draws the hint itself.
    hint_ = hint;
    SetHint(hint);
    Refresh();
}

void ComboBoxNative::setSelection(int n)
{
    if (n >= count())
        return;
    if (n < 0) {
        SetSelection(wxNOT_FOUND);
        // GTK keeps the last item's text in the field of a read-only
        // control without a selection: the combo would show an item that is
        // not chosen.
        if (isReadOnly())
            ChangeValue(wxString());
    } else {
        SetSelection(n);
    }
    checkSelection();
}

void ComboBoxNative::setValue(const String& value)
{
    if (isReadOnly()) {
        // A read-only control shows only its items' texts.
        SetSelection(FindString(wxString(value), true));
    } else {
        // ChangeValue sends no text event. Free text is not reported by itself: signals follow
        // only if the selected index differs too.
        ChangeValue(wxString(value));
    }
    checkSelection();
}

void ComboBoxNative::checkSelection()
{
    const int current = GetSelection();
    if (current == lastSelection_)
        return;
    // Stored before the signals go out, so a slot that calls back into the setters is compared
    // with the new index and the same change is not reported twice.
    lastSelection_ = current;
    onSelectionChanged(current);
}

void ComboBoxNative::onSelectionChanged(int index)
{
    // Text and data are read anew for each signal. If a slot of selectionChanged(2) selects item
    // 4, a full round for 4 runs inside this one, and the outer round then goes on with the text
    // and data of item 4.
    GuardedPtr<ComboBoxNative> alive(this);
    selectionChanged.emit(index);
    if (!alive)
        return;
    textChanged.emit(text());
    if (!alive)
        return;
    itemSelected.emit(text(), clientData(selection()));
}

ItemTexts ComboBoxNative::items() const
{
    return itemTextsOf(*this);
}

int ComboBoxNative::findClosest(const String& query) const
{
    return findClosestItem(items(), query);
}

void ComboBoxNative::selectClosest(const String& query)
{
    selectClosestItem(*this, query);
}

int ComboBoxNative::findByInitial(wchar_t ch) const
{
    return findItemByInitial(items(), selection(), ch);
}

void ComboBoxNative::selectByInitial(wchar_t ch)
{
    selectItemByInitial(*this, ch);
}

void ComboBoxNative::moveSelection(int delta)
{
    moveItemSelection(*this, delta);
}

void ComboBoxNative::selectNextWrapping()
{
    selectNextItemWrapping(*this);
}

void ComboBoxNative::bindDoubleClickCycling()
{
    // A second binding would make one double click step two items.
    if (doubleClickBound_)
        return;
    doubleClickBound_ = true;
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { selectNextWrapping(); });
}

// For read-only combos the search comes first and the switch on the key code second, so a letter
// both selects an item here and still reaches the native control through Skip.
void ComboBoxNative::onKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (isReadOnly()) {
        wxChar typed = keyCharacter(event);
        // Keys without a character fall back to their key code; arrows and the like lie outside
        // the printable range and are filtered out by the type-ahead test.
        if (typed == WXK_NONE)
            typed = wxChar(key);
        const std::int64_t time = event.GetTimestamp();
        if (typeAheadBuffered) {
            const String query = typeAhead_.add(int(typed), time);
            if (!query.empty())
                selectClosest(query);
        } else {
            typeAhead_.rewind(time);
            if (isTypeAheadKey(int(typed)))
                selectByInitial(wchar_t(typed));
        }
    }
    GuardedPtr<ComboBoxNative> alive(this);
    switch (key) {
    case WXK_TAB:
        // Tab is consumed whatever the modifiers; the focus moves for plain Tab and Shift+Tab.
        if (event.GetModifiers() == wxMOD_NONE || event.GetModifiers() == wxMOD_SHIFT)
            Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward
                                       : wxNavigationKeyEvent::IsForward);
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        enterOrNavigate();
        return;
    case WXK_UP:
        moveSelection(-1);
        return;
    default:
        // Down included: the native control opens or steps its list.
        if (alive)
            event.Skip();
        return;
    }
}

void ComboBoxNative::onEnter(wxCommandEvent&)
{
    enterOrNavigate();
}

void ComboBoxNative::enterOrNavigate()
{
    if (enterPressed.hasConnections())
        enterPressed.emit();
    else
        Navigate(wxNavigationKeyEvent::IsForward);
}

int ComboBoxNative::faceState() const
{
    // The native list's open state is not passed on, so the colours for an open list do not occur
    // here.
    return comboFaceState(*this, false);
}

void ComboBoxNative::paintFace(wxDC& dc)
{
    const ComboFaceColours colours =
        comboFaceColours(faceState(), IsEnabled(), GetBackgroundColour(), GetForegroundColour(),
                         [](int entry) { return systemColour(entry); });
    const wxString value = GetValue();
    const bool showHint = value.empty();
    ComboFaceContent content;
    content.size = GetClientSize();
    content.text = showHint ? wxString(hint_) : value;
    content.textColour = showHint ? systemColour(17) : colours.text;
    // The button is two characters wide.
    dc.SetFont(GetFont());
    // Measured after SetFont, since the character width is that of the context's current font.
    content.buttonWidth = 2 * dc.GetCharWidth();
    drawComboFace(dc, colours, GetFont(), content);
}

void ComboBoxNative::onPaint(wxPaintEvent&)
{
    // A paint handler has to create a wxPaintDC, which marks the area as painted. The event is not
    // skipped, so the native face is not drawn over this one.
    wxPaintDC dc(this);
    paintFace(dc);
}

} // namespace korr::gui::wx
