#include "app/object_views/SetValuePopupWindow.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/object_views/SiteEditing.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/TextEdit.h"

#include <algorithm>
#include <string>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace korr {

// The application-wide watch while the pop-up is shown.
class SetValuePopupWindow::Filter : public wxEventFilter
{
public:
    explicit Filter(SetValuePopupWindow& popup) : popup_(popup) { wxEvtHandler::AddFilter(this); }
    ~Filter() override { uninstall(); }

    // Leaves the application's list of filters. The object itself stays
    // until the pop-up goes: close() runs inside FilterEvent, and the GUI
    // library goes on to the filter's list link after an event it skips.
    void uninstall()
    {
        if (!installed_)
            return;
        installed_ = false;
        wxEvtHandler::RemoveFilter(this);
    }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN) {
            auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
            auto& mouse = static_cast<wxMouseEvent&>(event);
            const wxPoint screen =
                window ? window->ClientToScreen(mouse.GetPosition()) : wxGetMousePosition();
            if (!popup_.GetScreenRect().Contains(screen))
                popup_.close();
            else if (window == popup_.edit_)
                popup_.keepTyped_ = false;
            return Event_Skip;
        }
        if (type == wxEVT_KEY_DOWN || type == wxEVT_CHAR_HOOK) {
            if (static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE) {
                popup_.close();
                return Event_Processed;
            }
        }
        if (type == wxEVT_KEY_DOWN || type == wxEVT_CHAR_HOOK || type == wxEVT_CHAR)
            return popup_.filterKey(static_cast<wxKeyEvent&>(event));
        return Event_Skip;
    }

private:
    SetValuePopupWindow& popup_;
    bool installed_ = true;
};

namespace {

constexpr long kPopupStyle =
    wxBORDER_SIMPLE | wxWANTS_CHARS | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR;

bool isTextCharacter(const wxKeyEvent& event)
{
    const wxChar c = event.GetUnicodeKey();
    return c != WXK_NONE && c >= 32 && c != 127 && !event.ControlDown() && !event.AltDown() &&
           !event.MetaDown();
}

// A key that types into the edit: a character, Backspace or Enter.
bool isTypingKey(const wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    return isTextCharacter(event) || code == WXK_BACK || code == WXK_RETURN ||
           code == WXK_NUMPAD_ENTER;
}

String axisLine(const IMetaObjectModel& model, int axis, int index)
{
    String line = model.getAxisName(axis) + ": " + model.getAxisValueText(axis, index, -1);
    const String units = model.getAxisUnitText(axis);
    if (!units.empty())
        line += " [" + units + "]";
    return line;
}

} // namespace

String SetValuePopupWindow::describeSite(const IMetaObjectModel* model, int row, int column)
{
    if (!model)
        return String("X: " + std::to_string(column) + ", Y: " + std::to_string(row));
    String text = axisLine(*model, 0, column);
    if (model->getDimensionCount() > 1)
        text += "\n" + axisLine(*model, 1, row);
    return text;
}

String SetValuePopupWindow::describeSelection(const IMetaObjectModel* model,
                                              const ModelSelection& selection)
{
    if (selection.isEmpty())
        return String();
    if (selection.count() == 1)
        return describeSite(model, selection.at(0).row(), selection.at(0).column());
    const ModelIndex& a = selection.anchor();
    const ModelIndex& b = selection.current();
    if (!a.isValid() || !b.isValid())
        return translate("{Multiple Sites}");
    const int top = std::min(a.row(), b.row());
    const int left = std::min(a.column(), b.column());
    const int bottom = std::max(a.row(), b.row());
    const int right = std::max(a.column(), b.column());
    return translate("From:") + "\n" + describeSite(model, top, left) + "\n\n" + translate("To:") +
           "\n" + describeSite(model, bottom, right);
}

wxPoint SetValuePopupWindow::placement(const wxRect& cell, const wxSize& size, const wxRect& area)
{
    wxPoint at;
    const bool below = cell.GetBottom() + 1 + size.y <= area.GetBottom() + 1;
    const bool above = cell.GetTop() - size.y >= area.GetTop();
    const bool right = cell.GetRight() + 1 + size.x <= area.GetRight() + 1;
    const bool left = cell.GetLeft() - size.x >= area.GetLeft();
    if (below || above) {
        at.x = cell.x + (cell.width - size.x) / 2;
        at.y = below ? cell.GetBottom() + 1 : cell.GetTop() - size.y;
    } else if (right || left) {
        at.y = cell.y + (cell.height - size.y) / 2;
        at.x = right ? cell.GetRight() + 1 : cell.GetLeft() - size.x;
    } else {
        at = cell.GetTopLeft();
    }
    // Held inside the area: first what sticks out at the right and bottom,
    // then at the left and top.
    at.x -= std::max(0, at.x + size.x - (area.GetRight() + 1));
    at.y -= std::max(0, at.y + size.y - (area.GetBottom() + 1));
    at.x = std::max(at.x, area.GetLeft());
    at.y = std::max(at.y, area.GetTop());
    return at;
}

SetValuePopupWindow::SetValuePopupWindow(wxWindow* parent, wxWindow* owner, IMetaObjectModel* model,
                                         const SiteSelection& selection, const String& initialText,
                                         const String& title)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, kPopupStyle, "frame"),
      owner_(owner), model_(model), selection_(selection)
{
    build(describeSelection(model, selection_), initialText, title);
}

SetValuePopupWindow::SetValuePopupWindow(wxWindow* parent, wxWindow* owner,
                                         std::function<void(const String&)> write,
                                         const String& description, const String& initialText,
                                         const String& title)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, kPopupStyle, "frame"),
      owner_(owner), write_(std::move(write))
{
    build(description, initialText, title);
}

void SetValuePopupWindow::build(const String& description, const String& initialText,
                                const String& title)
{
    // The pop-up's keys and commands are its own: the grid it belongs to
    // (its parent) would take Enter or a digit typed here for a new edit.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    SetBackgroundColour(gui::wx::systemColour(15));
    SetForegroundColour(gui::wx::systemColour(18));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* heading = new wxStaticText(this, wxID_ANY, title);
    wxFont bold = heading->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    heading->SetFont(bold);
    descriptionLabel_ = new wxStaticText(this, wxID_ANY, description);
    edit_ = new gui::wx::TextEdit(this, initialText, wxTE_PROCESS_ENTER);
    sizer->Add(heading, 0, wxEXPAND | wxALL, 5);
    sizer->Add(descriptionLabel_, 0, wxEXPAND | wxALL, 5);
    sizer->Add(edit_, 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(sizer);
    Centre();
    edit_->SetInsertionPointEnd();
    edit_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { apply(); });
}

SetValuePopupWindow::~SetValuePopupWindow() = default;

String SetValuePopupWindow::description() const
{
    return String(descriptionLabel_->GetLabel());
}

void SetValuePopupWindow::placeNear(const wxRect& cell)
{
    Fit();
    int display = wxDisplay::GetFromPoint(cell.GetTopLeft());
    if (display == wxNOT_FOUND)
        display = 0;
    const wxRect area = wxDisplay(unsigned(display)).GetClientArea();
    Move(placement(cell, GetSize(), area));
}

void SetValuePopupWindow::popup()
{
    Show();
    edit_->SetFocus();
    if (!filter_)
        filter_ = std::make_unique<Filter>(*this);
}

void SetValuePopupWindow::close()
{
    if (closing_)
        return;
    closing_ = true;
    if (filter_)
        filter_->uninstall();
    Hide();
    if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr)
        top->Raise();
    if (wxWindow* owner = owner_.get())
        owner->SetFocus();
    Destroy();
}

void SetValuePopupWindow::dropFocusSelection()
{
    long from = 0;
    long to = 0;
    edit_->GetSelection(&from, &to);
    if (from != to)
        edit_->SetInsertionPointEnd();
}

int SetValuePopupWindow::filterKey(wxKeyEvent& event)
{
    if (closing_)
        return wxEventFilter::Event_Skip;
    auto* target = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (target == edit_) {
        // The native edit selects its whole text when it takes the focus
        // (at popup() and again when the window becomes active), and the
        // next key typed would replace the character that opened the
        // pop-up. Until the user selects something himself, a key finds the
        // text unselected with the caret at its end.
        if (event.GetEventType() == wxEVT_KEY_DOWN && keepTyped_) {
            dropFocusSelection();
            if (!isTypingKey(event))
                keepTyped_ = false;
        }
        return wxEventFilter::Event_Skip;
    }
    // Keys typed before the pop-up has the keyboard reach the window that
    // had it (the grid that opened the pop-up): they belong to the value
    // being typed, in order. Their key-down passes no handler (so the grid
    // starts no second edit) and the character that follows is typed here.
    wxWindow* owner = owner_.get();
    const bool ours =
        target && (wxGetTopLevelParent(target) == this ||
                   (owner && wxGetTopLevelParent(target) == wxGetTopLevelParent(owner)));
    if (!ours || !isTypingKey(event))
        return wxEventFilter::Event_Skip;
    if (event.GetEventType() != wxEVT_CHAR)
        return wxEventFilter::Event_Ignore;
    if (keepTyped_)
        dropFocusSelection();
    const int code = event.GetKeyCode();
    if (code == WXK_RETURN || code == WXK_NUMPAD_ENTER) {
        apply();
    } else if (code == WXK_BACK) {
        long from = 0;
        long to = 0;
        edit_->GetSelection(&from, &to);
        if (from != to)
            edit_->Remove(from, to);
        else if (from > 0)
            edit_->Remove(from - 1, from);
    } else {
        edit_->WriteText(wxString(event.GetUnicodeKey()));
    }
    return wxEventFilter::Event_Processed;
}

void SetValuePopupWindow::apply()
{
    const String text = String(edit_->GetValue());
    IMetaObjectModel* model = model_.get();
    if (owner_.get() && !text.empty()) {
        if (write_)
            write_(text);
        else if (model)
            setSelectionValue(*model, selection_, text);
    }
    close();
}

} // namespace korr
