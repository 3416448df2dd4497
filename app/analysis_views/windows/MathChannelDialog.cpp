/*
 * Lets the user type a math channel, checks and writes it, and then places it in a lane of the log
 * view. The command opens the dialog from the lanes' menu; the dialog's OK runs apply, which
 * cleans the name, checks the script and writes the channel. The written name then waits in
 * pending_ until the context's channel list holds it, and addPending moves it into a lane. Lanes
 * can vanish while a menu or dialog is open, so they are kept as guarded pointers and looked up in
 * the view again before use. The command also owns the two modeless dialogs for options and lanes.
 */
#include "app/analysis_views/windows/MathChannelDialog.h"

#include "analysis/math/CreateUnitModel.h"
#include "app/analysis_views/ChannelsModel.h"
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/LogTrace.h"
#include "app/analysis_views/MathChannelEdit.h"
#include "app/analysis_views/windows/ChannelPropertiesDialog.h"
#include "app/analysis_views/windows/LogLane.h"
#include "app/analysis_views/windows/LogLaneConfigPanel.h"
#include "app/analysis_views/windows/LogTracePanel.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "app/analysis_views/windows/LogViewOptionsPanel.h"
#include "app/analysis_views/windows/MathScriptPanel.h"
#include "gui/graphics/SystemColours.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace lumo {

MathChannelDialog::MathChannelDialog(wxWindow* parent, LogContextImpl& context,
                                     const korr::String& name)
    : wxDialog(parent, wxID_ANY, "Math Channel", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      context_(context)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(new wxStaticText(this, wxID_ANY, "&Name:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                 FromDIP(6));
    name_ = new wxTextCtrl(this, wxID_ANY, wxString(name));
    nameRow->Add(name_, 1, wxALIGN_CENTER_VERTICAL);
    top->Add(nameRow, 0, wxEXPAND | wxALL, FromDIP(8));
    top->Add(new wxStaticText(this, wxID_ANY, "&Expression:"), 0, wxLEFT | wxRIGHT, FromDIP(8));
    script_ = new MathScriptPanel(this);
    script_->SetMinSize(FromDIP(wxSize(440, 160)));
    top->Add(script_, 1, wxEXPAND | wxALL, FromDIP(8));
    status_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    top->Add(status_, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(8));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    check_ = new wxButton(this, wxID_ANY, "&Check");
    buttons->Add(check_, 0, wxRIGHT, FromDIP(8));
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxRIGHT, FromDIP(8));
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    top->Add(buttons, 0, wxEXPAND | wxALL, FromDIP(8));
    SetSizerAndFit(top);

    script_->model().setMathInfoProvider(&context_.logFileModel());
    // Without a definition of that name, as for a new channel, the script stays empty.
    if (const LogChannelInfoPtr definition = findMathDefinition(context_.logFileModel(), name))
        script_->setScript(definition->script);

    check_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { check(); });
    // The event is not skipped, so the stock OK handling of wxDialog does not run and a failed
    // apply leaves the dialog open with its status line.
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            if (!apply())
                return;
            // EndModal may be called only on a dialog shown modally; otherwise just the return
            // code is recorded.
            if (IsModal())
                EndModal(wxID_OK);
            else
                SetReturnCode(wxID_OK);
        },
        wxID_OK);
}

MathChannelDialog::~MathChannelDialog()
{
    // The provider may go before the panel does.
    script_->model().setMathInfoProvider(nullptr);
}

void MathChannelDialog::setStatus(const korr::String& text, bool error)
{
    status_->SetLabel(wxString(text));
    status_->SetForegroundColour(error ? wxColour(*wxRED)
                                       : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    status_->Refresh();
}

bool MathChannelDialog::check()
{
    const std::vector<MathStatus> errors =
        checkMathScript(script_->script(), context_.logFileModel().mathInfo());
    // The marks of the previous check go first, so that corrected errors do not stay marked.
    script_->clearErrorRanges();
    // An error of length 0 is widened to one unit, since an empty range would show no mark:
    // position 5 with length 0 marks 5 to 6.
    for (const MathStatus& error : errors)
        script_->addErrorRange(error.position, std::max<std::int32_t>(error.length, 1),
                               error.message);
    if (errors.empty())
        setStatus(korr::String("Maths OK"), false);
    else
        setStatus(errors.front().message, true);
    return errors.empty();
}

bool MathChannelDialog::apply()
{
    // The name is trimmed before validation, so blanks at its ends are dropped and not turned into
    // part of the identifier. ChangeValue sends no text event, unlike SetValue.
    korr::String name = korr::String(name_->GetValue()).trimmed();
    // A typed name becomes an identifier name (no ':', '[', ']', '#' or
    // characters outside printable ASCII); the field shows the result.
    if (validateIdName(name) != kIdNameAcceptable)
        name_->ChangeValue(wxString(name));
    // Tested after the clean-up, so a name of blanks alone is refused too.
    if (name.empty()) {
        setStatus(korr::String("Enter a name for the channel"), true);
        name_->SetFocus();
        return false;
    }
    if (!check())
        return false;
    writeMathChannel(context_.logFileModel(), name, script_->script());
    // Set only after a successful write; run() takes an empty written name as nothing to show.
    written_ = name;
    return true;
}

MathChannelCommand::MathChannelCommand(LogViewImpl& view, LogContextImpl& context)
    : view_(view), context_(context)
{
    // The list's own signal comes after it has been rebuilt, whatever the
    // order in which the context's listeners hear of new channels.
    context_.channelsModel().channelsChanged.connect(this, [this] { addPending(); });
    LogTracePanel* panel = &view_.tracePanel();
    // The menu and its choice are handled within the signal call. A dismissed menu gives
    // wxID_NONE, which matches no item in menuChosen.
    view_.tracePanel().menuRequested.connect(this, [this, panel](const wxPoint& at) {
        const std::unique_ptr<wxMenu> menu = contextMenu(panel->laneAt(at));
        const int id = panel->GetPopupMenuSelectionFromUser(*menu, at);
        menuChosen(id, panel);
    });
}

std::unique_ptr<wxMenu> MathChannelCommand::contextMenu(LogLane* lane)
{
    std::vector<korr::String> names;
    if (lane)
        for (std::size_t i = 0; i < lane->traces(); ++i)
            names.push_back(lane->trace(i)->info().channel);
    std::unique_ptr<wxMenu> menu = contextMenu(names);
    // Must follow the call above, because the overload for channel names resets menuLane_ to null.
    menuLane_ = lane;
    return menu;
}

std::unique_ptr<wxMenu>
MathChannelCommand::contextMenu(const std::vector<korr::String>& laneChannels)
{
    // Kept for menuChosen, which receives just the item's id and opens the properties for these
    // names.
    menuChannels_ = laneChannels;
    menuLane_ = nullptr;
    auto menu = std::make_unique<wxMenu>();
    menu->Append(kAddMathChannelId, "Add &Math Channel...");
    menu->Append(kViewOptionsId, "View &Options...");
    menu->Append(kConfigureLanesId, "Configure &Lanes...");
    if (!laneChannels.empty())
        menu->Append(kChannelPropertiesId, "Channel &Properties...");
    return menu;
}

void MathChannelCommand::menuChosen(int id, wxWindow* parent)
{
    // The lane was noted when the menu was built and is checked again here, as it may have left
    // the view since; null then lets addPending pick a lane.
    if (id == kAddMathChannelId)
        run(parent, {}, laneInView(menuLane_));
    else if (id == kViewOptionsId)
        showViewOptions(parent);
    else if (id == kConfigureLanesId)
        showLaneConfig(parent);
    else if (id == kChannelPropertiesId)
        ChannelPropertiesDialog::openForNames(menuChannels_, parent, context_);
}

void MathChannelCommand::showLaneConfig(wxWindow* parent)
{
    // The weak reference turns null by itself when the dialog is destroyed, so the next call
    // builds a new one.
    if (wxDialog* open = laneConfig_.get()) {
        open->Raise();
        return;
    }
    laneConfig_ = showLaneConfigDialog(parent, view_);
}

MathChannelCommand::~MathChannelCommand()
{
    // Both dialogs were built on view_, and the options panel keeps a reference to it, so they
    // must not outlive the command.
    if (wxDialog* dialog = viewOptions_.get())
        dialog->Destroy();
    if (wxDialog* dialog = laneConfig_.get())
        dialog->Destroy();
}

void MathChannelCommand::showViewOptions(wxWindow* parent)
{
    if (wxDialog* open = viewOptions_.get()) {
        open->Raise();
        return;
    }
    auto* dialog =
        new wxDialog(parent ? wxGetTopLevelParent(parent) : nullptr, wxID_ANY, "View Options");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new LogViewOptionsPanel(dialog, view_), 1, wxEXPAND);
    sizer->Add(dialog->CreateStdDialogButtonSizer(wxCLOSE), 0, wxEXPAND | wxALL,
               dialog->FromDIP(8));
    dialog->SetSizerAndFit(sizer);
    // A modeless wxDialog is merely hidden by its stock close handling. Destroying it for the
    // button and for the window's close box alike is what clears viewOptions_.
    dialog->Bind(
        wxEVT_BUTTON, [dialog](wxCommandEvent&) { dialog->Destroy(); }, wxID_CLOSE);
    dialog->Bind(wxEVT_CLOSE_WINDOW, [dialog](wxCloseEvent&) { dialog->Destroy(); });
    viewOptions_ = dialog;
    dialog->Show();
}

void MathChannelCommand::run(wxWindow* parent, const korr::String& name, LogLane* lane)
{
    // The lane may go while the dialog is open.
    const korr::GuardedPtr<ILogTraceLane> target(lane);
    MathChannelDialog dialog(parent, context_, name);
    const int answer = runner_ ? runner_(dialog) : dialog.ShowModal();
    // The channel is placed only if the dialog was accepted and has written a name; a runner may
    // answer wxID_OK without having called apply.
    if (answer == wxID_OK && !dialog.writtenName().empty())
        showInLane(dialog.writtenName(), laneInView(target));
}

void MathChannelCommand::showInLane(const korr::String& name, LogLane* lane)
{
    for (int i = 0; i < view_.laneCount(); ++i)
        if (LogLane* shown = view_.logLane(i); shown && shown->hasChannel(name))
            return;
    const auto same = [&](const Pending& p) { return p.name == name; };
    // A name already waiting gets the newer lane and no second entry, so it is added once when the
    // list catches up.
    if (auto it = std::find_if(pending_.begin(), pending_.end(), same); it != pending_.end())
        it->lane = lane;
    else
        pending_.push_back({name, lane});
    // Tried at once, so a channel the list already holds appears without waiting for
    // channelsChanged.
    addPending();
}

std::vector<korr::String> MathChannelCommand::pending() const
{
    std::vector<korr::String> names;
    for (const Pending& p : pending_)
        names.push_back(p.name);
    return names;
}

LogLane* MathChannelCommand::laneInView(const korr::GuardedPtr<ILogTraceLane>& lane) const
{
    if (!lane)
        return nullptr;
    // Being alive is not enough: the lane has to be among the view's lanes. The search also yields
    // the LogLane pointer without a downcast from the interface.
    for (int i = 0; i < view_.laneCount(); ++i)
        if (LogLane* own = view_.logLane(i); own && static_cast<ILogTraceLane*>(own) == lane.get())
            return own;
    return nullptr;
}

void MathChannelCommand::addPending()
{
    ChannelsModel& channels = context_.channelsModel();
    for (auto it = pending_.begin(); it != pending_.end();) {
        // Not in the channel list yet: the entry stays for the next channelsChanged.
        if (channels.findRow(it->name) < 0) {
            ++it;
            continue;
        }
        // The clicked lane while it is in the view; else an empty only
        // lane, else a new lane.
        LogLane* lane = laneInView(it->lane);
        // The choice is made anew for each entry. With two names waiting and a single empty lane,
        // the first takes that lane, and once it plots a trace the second gets a new one.
        if (!lane)
            lane = view_.laneCount() == 1 && view_.logLane(0)->traces() == 0 ? view_.logLane(0)
                                                                             : view_.addLane();
        if (lane)
            lane->addChannel(it->name);
        it = pending_.erase(it);
    }
}

} // namespace lumo
