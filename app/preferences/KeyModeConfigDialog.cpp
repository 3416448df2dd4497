/*
 * Edits the key mode actions as rows of widgets and leaves the actions themselves alone until OK.
 * The constructor copies each stored action into a row made by addRow; rows_ and lines_ then grow
 * and shrink together, and layoutList follows each change to them. A press travels from a row
 * through its clicked signal to onRowClicked, which keeps the selection that deleteSelected reads.
 * accept() builds a fresh list from the rows and hands it to replaceActions in one go, so Cancel
 * has nothing to undo. registerKeyModes gives the main frame the factory that opens the dialog.
 */
#include "app/preferences/KeyModeConfigDialog.h"

#include "app/preferences/ShortcutKeyPrompt.h"

#include "app/calmodel/AbstractMetaObjectListModel.h"
#include "app/frame/AppMainFrame.h"
#include "app/help/HelpIdRegistry.h"
#include "app/object_select/MetaObjectSelector.h"
#include "app/views/CommandIds.h"
#include "core/foundation/base/String.h"
#include "ecu/objects/MetaObject.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/ScrolledWindow.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <algorithm>
#include <cwctype>
#include <set>
#include <string>
#include <wx/checkbox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

namespace txcore {

namespace {

using korr::String;
namespace gw = korr::gui::wx;

const char* const kCannotUse = "Cannot use the selected key as a shortcut";

} // namespace

// ---- A row ----

KeyModeConfigRowPanel::KeyModeConfigRowPanel(
    wxWindow* parent, const std::vector<korr::AbstractMetaObjectListModel*>& lists)
    : gw::Panel(parent, "KeyModeConfigRowPanel", wxTAB_TRAVERSAL)
{
    const korr::HelpIdRegistry& help = korr::helpIdRegistry;
    shortcutButton_ = new gw::Button(this, String("{shortcut}"));
    modifies_ = new wxStaticText(this, wxID_ANY, korr::translate("modifies"));
    selector_ = new korr::MetaObjectSelector(this);
    selector_->setLists(lists);
    by_ = new wxStaticText(this, wxID_ANY, korr::translate("by"));
    change_ = new gw::DoubleEdit(this, 0, 1.0);
    raw_ = new wxCheckBox(this, wxID_ANY, korr::translate("raw"));

    // The selector takes the amount field's best height so that the two line up; a -1 in the other
    // minimum sizes leaves the height to the control.
    const int changeHeight = change_->GetBestSize().y;
    shortcutButton_->SetMinSize(wxSize(gw::scaleByDpiValue(this, kShortcutWidth), -1));
    selector_->SetMinSize(wxSize(gw::scaleByDpiValue(this, kSelectorWidth), changeHeight));
    change_->SetMinSize(wxSize(gw::scaleByDpiValue(this, kChangeWidth), -1));

    korr::AssignHelpId(*help.KeyModeConfigRowPanel.shortcutButton, shortcutButton_);
    korr::AssignHelpId(*help.KeyModeConfigRowPanel.modifiesLabel, modifies_);
    korr::AssignHelpId(*help.KeyModeConfigRowPanel.objectSelector, selector_);
    korr::AssignHelpId(*help.KeyModeConfigRowPanel.byLabel, by_);
    korr::AssignHelpId(*help.KeyModeConfigRowPanel.changeEdit, change_);
    korr::AssignHelpId(*help.KeyModeConfigRowPanel.rawChangeEdit, raw_);

    const int gap = gw::scaleByDpiValue(this, 4);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(shortcutButton_, 0, wxALIGN_CENTER_VERTICAL | wxALL, gap);
    sizer->Add(modifies_, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, gap);
    sizer->Add(selector_, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, gap);
    sizer->Add(by_, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, gap);
    sizer->Add(change_, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, gap);
    sizer->Add(raw_, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, gap);
    SetSizer(sizer);

    // Presses on the row and its labels select it; presses on its controls
    // select it too and go on to the control.
    const auto press = [this](bool onControl) {
        return [this, onControl](wxMouseEvent& event) {
            // A slot of clicked may destroy the row, and with it this closure and its onControl.
            // The guard is therefore tested before onControl is read again.
            korr::GuardedPtr<KeyModeConfigRowPanel> self(this);
            clicked(this, onControl);
            if (self && onControl)
                event.Skip();
        };
    };
    // Mouse events do not travel up to the parent window, so a press on a label would be lost to
    // the row unless the label is bound itself.
    for (wxWindow* plain : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(modifies_),
                            static_cast<wxWindow*>(by_)})
        plain->Bind(wxEVT_LEFT_DOWN, press(false));
    // The selector is made of child windows that receive the presses in its place, so each child
    // it has at this point is bound as well.
    std::vector<wxWindow*> controls = {shortcutButton_, change_, raw_, selector_};
    for (wxWindow* child : selector_->GetChildren())
        controls.push_back(child);
    for (wxWindow* control : controls)
        control->Bind(wxEVT_LEFT_DOWN, press(true));
    // Called directly because selected_ already starts as false and setSelected(false) would
    // return before painting.
    paintSelection();
}

void KeyModeConfigRowPanel::setShortcut(const KeyModeShortcut& shortcut)
{
    // The shortcut is kept as given and only the label is put in capitals: Ctrl with F5 shows as
    // "CTRL+F5", while shortcut() still returns the flags and key code that accept() stores.
    shortcut_ = shortcut;
    const String text = keyModeShortcutText(shortcut);
    shortcutButton_->SetLabel(text.empty() ? String("{shortcut}") : String(text.Upper()));
    Layout();
}

void KeyModeConfigRowPanel::setSelected(bool on)
{
    if (on == selected_)
        return;
    selected_ = on;
    paintSelection();
}

void KeyModeConfigRowPanel::paintSelection()
{
    const wxColour background = gw::systemColour(selected_ ? 13 : 15);
    const wxColour text = gw::systemColour(selected_ ? 14 : 18);
    // Background and text colour change as a pair. The check box is painted along because its
    // label lies on the row; the button, the selector and the amount keep their own colours.
    for (wxWindow* window : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(modifies_),
                             static_cast<wxWindow*>(by_), static_cast<wxWindow*>(raw_)}) {
        window->SetBackgroundColour(background);
        window->SetForegroundColour(text);
        window->Refresh();
    }
}

// ---- The dialog ----

KeyModeConfigDialog::KeyModeConfigDialog(wxWindow* parent, KeyModeActions* actions)
    : gw::Dialog(parent, korr::translate("Key Mode Configuration"),
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, wxID_ANY,
                 "KeyModeConfigDialog"),
      actions_(actions)
{
    destroyOnClose = true;
    const korr::HelpIdRegistry& help = korr::helpIdRegistry;
    scroll_ = new gw::ScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxVSCROLL | wxBORDER_THEME, "panel");
    scroll_->SetBackgroundColour(gw::systemColour(15));
    scroll_->SetMinSize(gw::scaleByDpi(this, 360, 128));
    // A horizontal rate of 0 turns sideways scrolling off. The vertical step of 1 holds only until
    // addRow sets it to the height of a row.
    scroll_->SetScrollRate(0, 1);
    // The label stays in the sizer for the dialog's whole life; layoutList shows it when there are
    // no rows and hides it otherwise.
    emptyLabel_ = new wxStaticText(scroll_, wxID_ANY, korr::translate("No shortcuts configured"));
    wxFont bold = emptyLabel_->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    emptyLabel_->SetFont(bold);
    emptyLabel_->SetForegroundColour(gw::systemColour(17));
    scroll_->SetSizer(new wxBoxSizer(wxVERTICAL));
    scroll_->GetSizer()->Add(emptyLabel_, 0, wxALL, gw::scaleByDpiValue(this, 6));
    scroll_->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        scroll_->FitInside();
        event.Skip();
    });

    add_ = new gw::Button(this, gw::loadIcon("plus.png"), korr::translate("&Add"));
    delete_ = new gw::Button(this, gw::loadIcon("delete.png"), korr::translate("&Delete"));
    ok_ = new gw::Button(this, korr::translate("&Ok"), 0, wxID_OK);
    cancel_ = new gw::Button(this, korr::translate("&Cancel"), 0, wxID_CANCEL);
    korr::AssignHelpId(*help.KeyModeConfigDialog.scrollArea, scroll_);
    korr::AssignHelpId(*help.KeyModeConfigDialog.noItemsLabel, emptyLabel_);
    korr::AssignHelpId(*help.KeyModeConfigDialog.addButton, add_);
    korr::AssignHelpId(*help.KeyModeConfigDialog.deleteButton, delete_);
    korr::AssignHelpId(*help.KeyModeConfigDialog.okButton, ok_);
    korr::AssignHelpId(*help.KeyModeConfigDialog.cancelButton, cancel_);
    add_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { addRow(); });
    delete_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { deleteSelected(); });

    const int border = gw::defaultBorder();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(add_, 0, wxRIGHT, border);
    buttons->Add(delete_, 0, wxRIGHT, border);
    buttons->AddStretchSpacer();
    buttons->Add(ok_, 0, wxRIGHT, border);
    buttons->Add(cancel_, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(scroll_, 1, wxEXPAND | wxALL, border);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(sizer);

    if (actions) {
        // This must come before the first addRow: each row's selector is given the lists found
        // here, and findObject searches the same ones.
        actions->rebuildSources();
        for (const auto& action : actions->actions()) {
            // Stored actions go through addRow like those the user adds, so they get the same
            // signals, separator line and width handling.
            KeyModeConfigRowPanel* row = addRow();
            row->setShortcut(action->shortcut());
            row->changeEdit()->setValue(action->change);
            row->rawCheck()->SetValue(action->raw);
            row->objectSelector()->setObject(
                actions->findObject(action->objectType, action->objectName));
        }
    }
    // Needed although addRow lays out too: without actions addRow never ran, and the shortcut
    // texts were set after its last layout.
    layoutList();
    // 400 by 400, or wider where the rows or the buttons need it.
    const wxSize least = gw::scaleByDpi(this, 400, 400);
    // The larger value wins in each direction: at 100 %, a best size of 460 by 300 gives a dialog
    // of 460 by 400.
    const wxSize best = GetBestSize();
    SetSize(std::max(least.x, best.x), std::max(least.y, best.y));
    CentreOnParent();
}

KeyModeConfigDialog::~KeyModeConfigDialog() = default;

KeyModeConfigRowPanel* KeyModeConfigDialog::addRow()
{
    std::vector<korr::AbstractMetaObjectListModel*> lists;
    // The actions are held through a guarded pointer because this modeless dialog can outlive
    // them. A row added after that simply has no lists to choose from.
    if (KeyModeActions* actions = actions_.get())
        for (const auto& source : actions->sources())
            if (source)
                lists.push_back(source.get());
    auto* row = new KeyModeConfigRowPanel(scroll_, lists);
    // The separator shares its row's index in lines_, and deleteSelected relies on that to remove
    // the two together.
    auto* line = new wxStaticLine(scroll_, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxLI_HORIZONTAL, "staticLine");
    scroll_->GetSizer()->Add(row, 0, wxEXPAND);
    scroll_->GetSizer()->Add(line, 0, wxEXPAND);
    rows_.push_back(row);
    lines_.push_back(line);
    row->clicked.connect(this, [this](KeyModeConfigRowPanel* clicked, bool onControl) {
        onRowClicked(clicked, onControl, wxGetKeyState(WXK_CONTROL));
    });
    // Capturing the plain row pointer works because the binding sits on the row's own button and
    // goes away with it.
    row->shortcutButton()->Bind(wxEVT_BUTTON, [this, row](wxCommandEvent&) { askShortcut(row); });
    // One scroll step is a row and its line: heights of 34 and 2 give a step of 36. The lower
    // bound of 1 matters because a rate of 0 would switch vertical scrolling off.
    scroll_->SetScrollRate(0, std::max(1, row->GetBestSize().y + line->GetBestSize().y));
    // Only the list scrolls, and only up and down: the area is as wide as a
    // row and a scroll bar.
    const int width = row->GetBestSize().x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    // The minimum width only grows. A row of 470 and a scroll bar of 17 raise a minimum of 360 to
    // 487; with a border of 10 the dialog is then widened if its client area is below 507.
    if (scroll_->GetMinSize().x < width) {
        scroll_->SetMinSize(wxSize(width, scroll_->GetMinSize().y));
        if (GetClientSize().x < width + 2 * gw::defaultBorder())
            SetClientSize(GetBestSize().x, GetClientSize().y);
    }
    layoutList();
    return row;
}

void KeyModeConfigDialog::deleteSelected()
{
    // Walks from the end so that an erase shifts only entries already visited. With rows 1 and 2
    // of four selected, 2 goes first and 1 keeps its index.
    for (std::size_t i = rows_.size(); i-- > 0;) {
        if (!rows_[i]->selected())
            continue;
        // Destroying a window also takes it out of its sizer, so only the two vectors need to be
        // updated by hand, and before layoutList reads them.
        rows_[i]->Destroy();
        lines_[i]->Destroy();
        rows_.erase(rows_.begin() + std::ptrdiff_t(i));
        lines_.erase(lines_.begin() + std::ptrdiff_t(i));
    }
    layoutList();
}

void KeyModeConfigDialog::onRowClicked(KeyModeConfigRowPanel* row, bool onControl, bool ctrl)
{
    // Read before the loop clears the selection, since the row's new state is the opposite of its
    // old one. With A and B selected, a plain click on A leaves nothing selected, a plain click on
    // C leaves only C, and Ctrl on A leaves B.
    const bool was = row->selected();
    if (!ctrl)
        for (KeyModeConfigRowPanel* other : rows_)
            other->setSelected(false);
    row->setSelected(!was);
    // A press on a control is passed on and gives that control the focus; taking it here as well
    // would pull it away.
    if (!onControl)
        scroll_->SetFocus();
}

void KeyModeConfigDialog::askShortcut(KeyModeConfigRowPanel* row)
{
    // The prompt handles events while it waits, so the row may be destroyed before it returns; the
    // guard is checked before the row is used.
    korr::GuardedPtr<KeyModeConfigRowPanel> alive(row);
    ShortcutKeyPrompt prompt(this);
    const std::optional<wxAcceleratorEntry> key = prompt.run();
    if (!key || !alive)
        return;
    if (!isShortcutKey(key->GetKeyCode())) {
        gw::AppWarningMessageBox(korr::translate(kCannotUse), wxOK, this);
        return;
    }
    row->setShortcut(KeyModeShortcut{key->GetFlags(), key->GetKeyCode()});
    row->Layout();
    layoutList();
}

void KeyModeConfigDialog::accept()
{
    KeyModeActions* actions = actions_.get();
    if (actions) {
        using Kind = vellora::MetaObject::TextKind;
        // The new actions are gathered in a local list, so the current ones stay in force until
        // replaceActions exchanges the whole set.
        KeyModeActions::List list;
        for (KeyModeConfigRowPanel* row : rows_) {
            std::unique_ptr<KeyModeAction> action = actions->makeAction();
            action->setShortcut(row->shortcut());
            action->change = row->changeEdit()->value();
            action->raw = row->rawCheck()->GetValue();
            // A row without a chosen object is still kept as an action, with both names left
            // empty.
            if (vellora::MetaObject* object = row->objectSelector()->currentObject()) {
                action->objectName = object->text(Kind::Name);
                action->objectType = object->text(Kind::TypeName);
            }
            list.push_back(std::move(action));
        }
        // The path is empty when there is no definition, but replaceActions then returns true, so
        // the message below has a file to name whenever it is shown.
        const String path = actions->setupPath();
        if (!actions->replaceActions(std::move(list)))
            gw::showError(korr::String(korr::translate(
                                             "The key mode shortcuts could not be saved to "
                                             "\"%1\".\nThey apply until the program ends."))
                                .arg(path),
                            wxOK, this);
    }
    // Runs after a failed save too, since the new actions are in effect by then.
    gw::Dialog::accept();
}

void KeyModeConfigDialog::layoutList()
{
    // The label is shown or hidden first because a hidden window takes no room in the sizer.
    // FitInside then derives the scrolled height from that new layout.
    emptyLabel_->Show(rows_.empty());
    scroll_->GetSizer()->Layout();
    scroll_->FitInside();
    scroll_->Layout();
    Layout();
}

// ---- Registration ----

std::shared_ptr<KeyModeRegistration> registerKeyModes()
{
    auto registration = std::make_shared<KeyModeRegistration>();
    // The factory holds only a weak reference. A shared one would keep the registration alive from
    // inside the frame's table, and its destructor, which removes the factory, would never run.
    std::weak_ptr<KeyModeRegistration> weak = registration;
    AppMainFrame::registerWindow(cmd::keymode, AppMainFrame::SecondCall::Single,
                                 [weak](AppMainFrame& frame) -> wxTopLevelWindow* {
                                     const auto kept = weak.lock();
                                     // Without a registration, or before one is attached to a
                                     // frame, the dialog gets no actions and opens with an empty
                                     // list.
                                     return new KeyModeConfigDialog(
                                         &frame, kept ? kept->actions() : nullptr);
                                 });
    return registration;
}

} // namespace txcore
