#include "gui/controls/ComboBox.h"

#include "core/runtime/threads/MainThreadQueue.h"
#include "gui/controls/ComboFace.h"
#include "gui/controls/ListViewComboPopup.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/HtmlView.h"
#include "gui/widgets/KeyFilter.h"
#include "gui/widgets/NativeTheme.h"
#include "gui/widgets/ScreenMetrics.h"

#include <algorithm>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

namespace korr::gui::wx {

namespace {

long comboStyle(long style)
{
    return themeBorderStyle(style) | wxTE_PROCESS_ENTER;
}

} // namespace

ComboBox::ComboBox(wxWindow* parent, long style)
    : wxComboCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, comboStyle(style),
                  wxDefaultValidator, kWindowName)
{
    init();
}

ComboBox::ComboBox(wxWindow* parent, const String& value, const std::vector<String>& items,
                   long style)
    : wxComboCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, comboStyle(style),
                  wxDefaultValidator, kWindowName)
{
    init();
    append(items);
    setText(value);
}

ComboBox::~ComboBox()
{
    // The popup is destroyed with the control below; it must not call back
    // into a combo that is half gone.
    if (popup_)
        popup_->chosen.disconnect(this);
}

void ComboBox::init()
{
    if (isDarkTheme()) {
        applyExplorerTheme(this);
        if (GetButton())
            applyExplorerTheme(GetButton());
        const wxColour background = systemColour(wxSYS_COLOUR_WINDOW);
        const wxColour foreground = systemColour(wxSYS_COLOUR_WINDOWTEXT);
        SetBackgroundColour(background);
        SetForegroundColour(foreground);
        if (wxTextCtrl* field = GetTextCtrl()) {
            field->SetBackgroundColour(background);
            field->SetForegroundColour(foreground);
        }
        Bind(wxEVT_PAINT, &ComboBox::onPaint, this);
    }
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);

    popup_ = new ListViewComboPopup();
    SetPopupControl(popup_);
    // The list takes the combo's colours where the combo has its own (the
    // dark theme's); GTK answers its theme's colours for a window without,
    // which would undo the custom theme's colours the list took itself.
    if (UseBackgroundColour())
        popup_->SetBackgroundColour(GetBackgroundColour());
    if (UseForegroundColour())
        popup_->SetForegroundColour(GetForegroundColour());
    popup_->chosen.connect(this, &ComboBox::onItemChosen);

    SetBackgroundColour(systemColour(wxSYS_COLOUR_WINDOW));

    if (wxTextCtrl* field = GetTextCtrl()) {
        field->Bind(wxEVT_TEXT_ENTER, &ComboBox::onEnter, this);
        field->Bind(wxEVT_LEAVE_WINDOW, &ComboBox::onLeave, this);
        field->Bind(wxEVT_MOUSEWHEEL, &ComboBox::onWheel, this);
    }
    if (GetButton())
        GetButton()->Bind(wxEVT_LEAVE_WINDOW, &ComboBox::onLeave, this);
    Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        checkSelection();
        event.Skip();
    });
    Bind(wxEVT_MOUSEWHEEL, &ComboBox::onWheel, this);
    Bind(wxEVT_KEY_DOWN, &ComboBox::onKeyDown, this);
    // A key the text field types (or, read-only, the type-ahead takes) goes
    // to it, never to a dialog's or frame's key hook or the accelerators.
    keyKeeper_.attach(GetTextCtrl() ? static_cast<wxWindow*>(GetTextCtrl()) : this,
                      &isTextInputEvent);
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) {
        postRefresh();
        Refresh();
        event.Skip();
    });

    // The list lives in a popup window that is the combo's child, which
    // makes GTK pass the combo's focus on to its children: a read-only
    // combo, which has no text field, would never take the keyboard focus.
    if (isReadOnly())
        SetCanFocus(true);

    refreshRequested.connect(this, [this] {
        Refresh();
        Update();
    });
    postRefresh();
}

void ComboBox::postRefresh()
{
    postSignalToMainThread(refreshRequested);
}

// Items ---------------------------------------------------------------------

int ComboBox::count() const
{
    return popup_->count();
}

String ComboBox::itemText(int n) const
{
    return String(popup_->itemText(n));
}

void ComboBox::setItemText(int n, const String& text)
{
    if (n < 0 || n >= count())
        return;
    popup_->SetString(unsigned(n), text);
    if (n == popup_->selection())
        SetText(popup_->GetStringValue());
}

void ComboBox::append(const std::vector<String>& items)
{
    for (const String& text : items)
        popup_->Append(text);
}

void ComboBox::append(const String& text, void* data)
{
    popup_->Append(text, data);
}

void* ComboBox::clientData(int n) const
{
    if (n < 0 || n >= count() || !popup_->HasClientUntypedData())
        return nullptr;
    return popup_->GetClientData(unsigned(n));
}

void ComboBox::setClientData(int n, void* data)
{
    if (n >= 0 && n < count())
        popup_->SetClientData(unsigned(n), data);
}

void ComboBox::clear()
{
    popup_->clearItems();
    setText(String());
}

int ComboBox::selection() const
{
    return popup_->selection();
}

String ComboBox::text() const
{
    return String(GetValue());
}

void ComboBox::setHint(const String& hint)
{
    hint_ = hint;
    SetHint(hint);
    Refresh();
}

wxSize ComboBox::sizeForItems() const
{
    wxScreenDC dc;
    dc.SetFont(GetFont());
    int widest = 0;
    for (int n = 0; n < count(); ++n)
        widest = std::max(widest, dc.GetTextExtent(itemText(n)).x);
    // GTK reports no arrow width (-1): the toolkit's scroll bar width stands in.
    int arrow = wxSystemSettings::GetMetric(wxSYS_VSCROLL_ARROW_X, this);
    if (arrow <= 0)
        arrow = scrollbarWidthFor(arrow, 100);
    return wxSize(widest + arrow * dpiPercent(this) / 100 + 8, guiFontLineHeight() + 8);
}

void ComboBox::fitMinSizeToItems()
{
    SetMinSize(sizeForItems());
}

void ComboBox::fitInitialSizeToItems()
{
    SetInitialSize(sizeForItems());
}

// Selection and text ----------------------------------------------------------

void ComboBox::setSelection(int n)
{
    if (n == popup_->selection() || n >= count())
        return;
    writingValue_ = true;
    if (n < 0) {
        popup_->choose(-1);
        SetText(wxString());
    } else {
        popup_->choose(n);
        SetText(popup_->GetStringValue());
    }
    writingValue_ = false;
    checkSelection();
}

void ComboBox::onItemChosen()
{
    // Closing the list shows the chosen text; a list that was not open
    // (keys sent to it directly) leaves that to here.
    const wxString chosen = popup_->GetStringValue();
    if (GetValue() != chosen && (isReadOnly() || popup_->selection() >= 0)) {
        writingValue_ = true;
        SetText(chosen);
        writingValue_ = false;
    }
    checkSelection();
}

void ComboBox::checkSelection()
{
    if (writingValue_)
        return;
    const int current = popup_->selection();
    if (current == lastSelection_)
        return;
    lastSelection_ = current;
    onSelectionChanged(current);
}

void ComboBox::onSelectionChanged(int index)
{
    GuardedPtr<ComboBox> alive(this);
    selectionChanged.emit(index);
    if (!alive)
        return;
    textChanged.emit(text());
    if (!alive)
        return;
    itemSelected.emit(text(), clientData(selection()));
}

bool ComboBox::setValue(const String& value)
{
    popup_->SetStringValue(value);
    const bool readOnly = isReadOnly();
    const wxString before = GetValue();
    writingValue_ = true;
    SetText(readOnly ? popup_->GetStringValue() : wxString(value));
    writingValue_ = false;
    const int current = popup_->selection();
    const bool selectionMoved = current != lastSelection_;
    // The field's text matches no item: -1, as the popup has it.
    lastSelection_ = current;
    return readOnly ? selectionMoved : GetValue() != before;
}

void ComboBox::setText(const String& value)
{
    if (setValue(value))
        onSelectionChanged(lastSelection_);
}

void ComboBox::SetValue(const wxString& value)
{
    setText(String(value));
}

bool ComboBox::selectData(const void* value)
{
    const int current = selection();
    if (current >= 0 && clientData(current) == value)
        return true;
    for (int n = 0; n < count(); ++n) {
        if (clientData(n) == value) {
            setSelection(n);
            return true;
        }
    }
    return false;
}

bool ComboBox::selectData(std::intptr_t value)
{
    return selectData(reinterpret_cast<const void*>(value));
}

// Searching -------------------------------------------------------------------

ItemTexts ComboBox::items() const
{
    return itemTextsOf(*this);
}

int ComboBox::findClosest(const String& query) const
{
    return findClosestItem(items(), query);
}

void ComboBox::selectClosest(const String& query)
{
    selectClosestItem(*this, query);
}

int ComboBox::findByInitial(wchar_t ch) const
{
    return findItemByInitial(items(), selection(), ch);
}

void ComboBox::selectByInitial(wchar_t ch)
{
    selectItemByInitial(*this, ch);
}

void ComboBox::moveSelection(int delta)
{
    moveItemSelection(*this, delta);
}

void ComboBox::selectNextWrapping()
{
    selectNextItemWrapping(*this);
}

void ComboBox::bindDoubleClickCycling()
{
    if (doubleClickTarget_)
        doubleClickTarget_->Unbind(wxEVT_LEFT_DCLICK, &ComboBox::onDoubleClick, this);
    // A read-only combo has no text field of its own: the face takes the click.
    doubleClickTarget_ = GetTextCtrl() ? static_cast<wxWindow*>(GetTextCtrl()) : this;
    doubleClickTarget_->Bind(wxEVT_LEFT_DCLICK, &ComboBox::onDoubleClick, this);
}

void ComboBox::onDoubleClick(wxMouseEvent&)
{
    selectNextWrapping();
}

// Events ------------------------------------------------------------------------

void ComboBox::onKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (isReadOnly()) {
        // The character the key makes (letter case as typed), not the key
        // code, which names every letter key by its capital.
        wxChar typed = keyCharacter(event);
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
    GuardedPtr<ComboBox> alive(this);
    switch (key) {
    case WXK_TAB:
        if (event.GetModifiers() == wxMOD_NONE || event.GetModifiers() == wxMOD_SHIFT)
            Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward
                                       : wxNavigationKeyEvent::IsForward);
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        popup_->choose(popup_->selection());
        if (IsPopupShown())
            return;
        enterOrNavigate();
        return;
    case WXK_UP:
        moveSelection(-1);
        return;
    case WXK_DOWN:
        if (event.GetModifiers() == wxMOD_ALT)
            ShowPopup();
        else
            moveSelection(1);
        return;
    default:
        if (alive)
            event.Skip();
        return;
    }
}

int& ComboBox::wheelRemainder()
{
    static int remainder = 0;
    return remainder;
}

void ComboBox::onWheel(wxMouseEvent& event)
{
    const int steps = wheelSteps(wheelRemainder(), event.GetWheelRotation(), event.GetWheelDelta());
    if (steps != 0)
        moveSelection(-steps);
}

void ComboBox::onEnter(wxCommandEvent&)
{
    enterOrNavigate();
}

void ComboBox::enterOrNavigate()
{
    if (enterPressed.hasConnections())
        enterPressed.emit();
    else
        Navigate(wxNavigationKeyEvent::IsForward);
}

bool ComboBox::IsTopNavigationDomain(NavigationKind kind) const
{
    // The library looks a key up in the accelerator tables from the field
    // upwards: a key the field keeps ends the lookup at the combo.
    if (kind == NavigationKind::Navigation_Accel && keyKeeper_.keepingKey())
        return true;
    return wxComboCtrl::IsTopNavigationDomain(kind);
}

void ComboBox::onLeave(wxMouseEvent& event)
{
    postRefresh();
    event.Skip();
}

bool ComboBox::Enable(bool enable)
{
    if (enable)
        postRefresh();
    return wxComboCtrl::Enable(enable);
}

// Face -------------------------------------------------------------------------

int ComboBox::faceState() const
{
    return comboFaceState(*this, IsPopupShown());
}

void ComboBox::paintFace(wxDC& dc)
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
    content.buttonWidth = GetButtonSize().x;
    content.bordered = (GetWindowStyleFlag() & wxBORDER_MASK) != wxBORDER_NONE;
    drawComboFace(dc, colours, GetFont(), content);
}

void ComboBox::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    paintFace(dc);
}

} // namespace korr::gui::wx
