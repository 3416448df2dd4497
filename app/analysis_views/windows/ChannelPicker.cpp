/*
 * Lets the user choose a log channel from a combo box, a selection dialog or a dropped list of
 * names. These routes meet in ChannelPicker::setName(), which stores and shows the name and emits
 * channelChanged if it differs from the old one. Rows show labels, so the combo box and the
 * dialog's list each keep a parallel vector of names, and a row index is turned into a name
 * through it. Both are filled from the context's channels model, and setContext() moves the
 * picker's subscription to that model's changes.
 */
#include "app/analysis_views/windows/ChannelPicker.h"

#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/windows/ChannelPropertiesDialog.h"
#include "app/help/HelpIdRegistry.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/NameListClipboardData.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/listbox.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

namespace lumo {

namespace {

using korr::String;

const String kSelectionGeometry("ChannelSelectionDialog/geometry");

// The context's names with their labels, sorted by label.
std::vector<std::pair<String, ChannelName>> sortedLabels(LogContextImpl& context)
{
    ChannelsModel& model = context.channelsModel();
    std::vector<std::pair<String, ChannelName>> rows;
    for (const ChannelName& name : model.names())
        rows.emplace_back(model.channelLabel(name), name);
    // Stable, so channels with equal labels stay in the model's order and rows do not swap between
    // refreshes.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return rows;
}

class PickerDropTarget : public wxDropTarget
{
public:
    // wxDropTarget takes ownership of the data object, so it is not deleted here.
    explicit PickerDropTarget(ChannelPicker& picker)
        : wxDropTarget(new korr::gui::wx::NameListClipboardData), picker_(picker)
    {}

    wxDragResult OnEnter(wxCoord, wxCoord, wxDragResult) override
    {
        return picker_.dragEnter(true) ? wxDragCopy : wxDragNone;
    }
    wxDragResult OnDragOver(wxCoord, wxCoord, wxDragResult) override { return wxDragCopy; }
    void OnLeave() override { picker_.dragLeave(); }
    wxDragResult OnData(wxCoord, wxCoord, wxDragResult) override
    {
        // The highlight is removed before the data is looked at, so a drop that fails or carries
        // no names does not leave it on.
        picker_.dragLeave();
        // GetData() copies the dropped data into the target's data object; before it succeeds, the
        // names there are not those of this drop.
        if (!GetData())
            return wxDragNone;
        // The cast holds because the constructor installed an object of exactly this type.
        auto* data = static_cast<korr::gui::wx::NameListClipboardData*>(GetDataObject());
        if (data->names().empty())
            return wxDragNone;
        picker_.dropNames(data->names());
        return wxDragCopy;
    }

private:
    ChannelPicker& picker_;
};

} // namespace

// ---- ChannelSelectionDialog ----

ChannelSelectionDialog::ChannelSelectionDialog(wxWindow* parent, LogContextImpl& context,
                                               int options)
    : wxDialog(parent, wxID_ANY, "Log Channel Selection", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      context_(context), options_(options)
{
    SetName("ChannelSelectionDialog");
    list_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(240, 240)), 0, nullptr,
                          (options & kMultipleSelection) ? wxLB_EXTENDED : wxLB_SINGLE);
    properties_ = new wxButton(this, wxID_ANY, "Properties");
    ok_ = new wxButton(this, wxID_OK, "&Ok");
    auto* cancel = new wxButton(this, wxID_CANCEL, "&Cancel");
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    const int border = FromDIP(5);
    buttons->Add(properties_, 0, wxRIGHT, border);
    buttons->AddStretchSpacer();
    if (options & kShowNone) {
        none_ = new wxButton(this, wxID_ANY, "&None");
        buttons->Add(none_, 0, wxRIGHT, border);
        none_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            // None answers with wxID_OK and an empty selection, which browse() turns into an empty
            // name. Cancel differs by its return code.
            list_->SetSelection(wxNOT_FOUND);
            // EndModal() is valid just while the dialog runs modally; otherwise the answer is left
            // in the return code for whoever shows it.
            if (IsModal())
                EndModal(wxID_OK);
            else
                SetReturnCode(wxID_OK);
        });
    }
    buttons->Add(ok_, 0, wxRIGHT, border);
    buttons->Add(cancel, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list_, 1, wxEXPAND | wxALL, border);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(sizer);
    SetSize(korr::gui::wx::scaleByDpi(this, 300, 420));

    const auto& ids = korr::helpIdRegistry.ChannelSelectionDialog;
    korr::AssignHelpId(*ids.grid, list_);
    korr::AssignHelpId(*ids.propertiesButton, properties_);
    korr::AssignHelpId(*ids.okButton, ok_);
    korr::AssignHelpId(*ids.cancelButton, cancel);
    properties_->SetLabel("Properties");
    ok_->SetLabel("&Ok");
    cancel->SetLabel("&Cancel");

    list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { updateOk(); });
    list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) {
        if (IsModal())
            EndModal(wxID_OK);
        else
            SetReturnCode(wxID_OK);
    });
    properties_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // With several rows selected, the properties of the first one are opened.
        const std::vector<ChannelName> chosen = selectedNames();
        if (!chosen.empty())
            ChannelPropertiesDialog::openForName(chosen.front(), this, context_);
    });
    fill();
    updateOk();
    // Restored during construction, so browse() centres the dialog by its restored size.
    if (korr::ISettings* user = korr::installedUserSettings())
        korr::gui::wx::restoreGeometry(*this, *user, kSelectionGeometry);
}

ChannelSelectionDialog::~ChannelSelectionDialog()
{
    if (korr::ISettings* user = korr::installedUserSettings())
        korr::gui::wx::saveGeometry(*this, *user, kSelectionGeometry);
}

// names_ and the list box are filled in the same loop, so row i belongs to names_[i]. Adding or
// sorting rows in one of them alone would make selections return the wrong channel.
void ChannelSelectionDialog::fill()
{
    names_.clear();
    list_->Clear();
    for (const auto& [label, name] : sortedLabels(context_)) {
        names_.push_back(name);
        list_->Append(wxString(label));
    }
}

void ChannelSelectionDialog::selectName(const ChannelName& name)
{
    list_->SetSelection(wxNOT_FOUND);
    // In a multiple-selection list SetSelection() adds a row to the selection, so the old rows are
    // cleared one by one first.
    if (list_->HasMultipleSelection())
        for (unsigned i = 0; i < list_->GetCount(); ++i)
            list_->Deselect(static_cast<int>(i));
    const auto it = std::find(names_.begin(), names_.end(), name);
    if (it != names_.end()) {
        const int row = static_cast<int>(it - names_.begin());
        list_->SetSelection(row);
        list_->EnsureVisible(row);
    }
    // Selecting from code raises no wxEVT_LISTBOX, so the button is updated by hand. A name that
    // is not listed leaves nothing selected and Ok disabled.
    updateOk();
}

std::vector<ChannelName> ChannelSelectionDialog::selectedNames() const
{
    wxArrayInt rows;
    list_->GetSelections(rows);
    std::vector<ChannelName> out;
    for (int row : rows)
        if (row >= 0 && row < static_cast<int>(names_.size()))
            out.push_back(names_[static_cast<std::size_t>(row)]);
    return out;
}

void ChannelSelectionDialog::setMultipleSelection(bool on)
{
    // The option bit and the list's style are changed together so that they agree; the two list
    // styles exclude each other, so both are masked out first.
    options_ = on ? (options_ | kMultipleSelection) : (options_ & ~kMultipleSelection);
    list_->SetWindowStyleFlag((list_->GetWindowStyleFlag() & ~(wxLB_SINGLE | wxLB_EXTENDED)) |
                              (on ? wxLB_EXTENDED : wxLB_SINGLE));
}

void ChannelSelectionDialog::updateOk()
{
    wxArrayInt rows;
    ok_->Enable(list_->GetSelections(rows) > 0);
}

// ---- ChannelPicker ----

ChannelPicker::ChannelPicker(wxWindow* parent, int flags) : wxPanel(parent, wxID_ANY), flags_(flags)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    edit_ = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                           wxTE_PROCESS_ENTER);
    // The combo box's natural height is used for both sides of the small buttons, which makes them
    // square and level with it.
    const int side = edit_->GetBestSize().GetHeight();
    browse_ =
        new wxButton(this, wxID_ANY, "& ", wxDefaultPosition, wxSize(side, side), wxBU_EXACTFIT);
    browse_->SetLabel("...");
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(edit_, 1, wxALIGN_CENTER_VERTICAL | wxALL, FromDIP(2));
    sizer->Add(browse_, 0, wxALIGN_CENTER_VERTICAL);
    // If both flags are given, the text button wins.
    if (flags & (kPropertiesText | kPropertiesIcon)) {
        properties_ = (flags & kPropertiesText)
                          ? new wxButton(this, wxID_ANY, "Properties")
                          : new wxButton(this, wxID_ANY, "P", wxDefaultPosition, wxSize(side, side),
                                         wxBU_EXACTFIT);
        sizer->AddSpacer(FromDIP(2));
        sizer->Add(properties_, 0, wxALIGN_CENTER_VERTICAL);
        properties_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { openProperties(); });
    }
    SetSizer(sizer);
    edit_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) { chooseOffered(event.GetInt()); });
    browse_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { browse(); });
    // The combo box takes ownership of the drop target.
    edit_->SetDropTarget(new PickerDropTarget(*this));
    refreshList();
}

ChannelPicker::~ChannelPicker()
{
    // A dialog still open goes with its picker.
    if (wxDialog* dialog = dialog_.get())
        dialog->Destroy();
}

void ChannelPicker::setContext(LogContextImpl* context)
{
    // The old model is disconnected first, or its changes would go on refreshing a picker that now
    // shows another context. Passing null leaves the picker without channels.
    if (context_)
        context_->channelsModel().channelsChanged.disconnect(this);
    context_ = context;
    if (context_)
        context_->channelsModel().channelsChanged.connect(this, [this] { refreshList(); });
    refreshList();
}

void ChannelPicker::refreshList()
{
    offered_.clear();
    wxArrayString texts;
    // Unless kNoNone is set, row 0 is the empty name and the channels start at row 1. Text and
    // name are added in pairs to keep the indices equal.
    if (!(flags_ & kNoNone)) {
        offered_.push_back(ChannelName());
        texts.Add(wxString());
    }
    if (context_)
        for (const auto& [label, name] : sortedLabels(*context_)) {
            offered_.push_back(name);
            texts.Add(wxString(label));
        }
    // chooseOffered() ignores selection events while this is set, so refilling the rows cannot
    // change the name.
    filling_ = true;
    edit_->Set(texts);
    // Replacing the rows may lose the shown text, so the current name is put back, even if the new
    // list does not contain it.
    edit_->ChangeValue(wxString(name_));
    filling_ = false;
}

void ChannelPicker::chooseOffered(int position)
{
    if (filling_)
        return;
    if (position < 0 || position >= static_cast<int>(offered_.size())) {
        setName(ChannelName());
        return;
    }
    setName(offered_[static_cast<std::size_t>(position)]);
    // Choosing a row puts its label in the edit. setName() returns early when the name is
    // unchanged, so the name is written again here.
    edit_->ChangeValue(wxString(name_));
    if (!name_.empty())
        edit_->SelectAll();
}

void ChannelPicker::setName(const ChannelName& name)
{
    // Lets two-way connections settle: a listener that sets the same name again causes no further
    // signal.
    if (name == name_)
        return;
    // Stored before the signal, so a listener that asks the picker for its name gets the new one.
    name_ = name;
    edit_->ChangeValue(wxString(name_));
    channelChanged.emit(name_);
}

void ChannelPicker::setMultipleHint(bool on)
{
    edit_->SetHint(on ? wxString("{Multiple}") : wxString());
}

void ChannelPicker::browse()
{
    if (!context_)
        return;
    // A dialog left from an earlier call is destroyed first, as dialog_ can track just one.
    if (wxDialog* old = dialog_.get())
        old->Destroy();
    const int options = (multipleSelection ? ChannelSelectionDialog::kMultipleSelection : 0) |
                        (allowNone ? ChannelSelectionDialog::kShowNone : 0);
    auto* dialog = new ChannelSelectionDialog(this, *context_, options);
    dialog_ = dialog;
    dialog->selectName(name_);
    // Centred on the picker, kept inside the display that shows its centre.
    const wxPoint centre = ClientToScreen(wxPoint(GetSize().x / 2, GetSize().y / 2));
    const int display = wxDisplay::GetFromPoint(centre);
    if (display != wxNOT_FOUND) {
        const wxRect area = wxDisplay(static_cast<unsigned>(display)).GetClientArea();
        wxRect box(wxPoint(centre.x - dialog->GetSize().x / 2, centre.y - dialog->GetSize().y / 2),
                   dialog->GetSize());
        // With a display spanning 0 to 1919, a centre at 1900 and a dialog 300 wide, the box
        // starts at 1750 and ends at 2049. It is 130 too far right and moves to 1620.
        if (box.GetRight() > area.GetRight())
            box.x -= box.GetRight() - area.GetRight();
        if (box.GetBottom() > area.GetBottom())
            box.y -= box.GetBottom() - area.GetBottom();
        // The left and top limits come last, so a dialog larger than the display keeps its top
        // left corner visible.
        box.x = std::max(box.x, area.x);
        box.y = std::max(box.y, area.y);
        dialog->Move(box.GetPosition());
    }
    // A set runner_ stands in for ShowModal() and supplies the answer itself.
    const int answer = runner_ ? runner_(*dialog) : dialog->ShowModal();
    // The dialog can be destroyed while its event loop runs. The tracked dialog_ is tested because
    // the plain pointer would then dangle.
    if (dialog_ && answer == wxID_OK) {
        const std::vector<ChannelName> chosen = dialog->selectedNames();
        // The picker holds one name, so it takes the first. With multiple selection the whole list
        // goes out afterwards through channelsChosen, and it is empty after None.
        setName(chosen.empty() ? ChannelName() : chosen.front());
        if (multipleSelection)
            channelsChosen.emit(chosen);
    }
    if (wxDialog* still = dialog_.get())
        still->Destroy();
    dialog_ = nullptr;
}

void ChannelPicker::openProperties()
{
    if (context_ && !name_.empty())
        ChannelPropertiesDialog::openForName(name_, this, *context_);
}

bool ChannelPicker::dragEnter(bool acceptable)
{
    if (!acceptable)
        return false;
    edit_->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    edit_->Refresh();
    return true;
}

void ChannelPicker::dragLeave()
{
    edit_->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    edit_->Refresh();
}

void ChannelPicker::dropNames(const std::vector<korr::String>& names)
{
    // Just the first dropped name is used, and an empty list changes nothing.
    if (!names.empty())
        setName(names.front());
}

} // namespace lumo
