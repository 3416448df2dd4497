/*
 * Edits the settings of XCP over CAN through a model that stands between the controls and the
 * stored settings. showModel copies the model into the controls and takeControls copies them back;
 * reset, A2L loading and saving begin with takeControls so that they work on what is on screen.
 * The channel decides which bit rates are offered and whether the UDP section shows, so a new
 * channel goes through onPortChanged and other edits through userChanged. Code that fills controls
 * sets updating_ meanwhile, which silences both.
 */
#include "app/ports/windows/XcpCanSettingsPanel.h"

#include "app/ports/windows/A2lFileChooser.h"
#include "app/ports/windows/CanBitRateList.h"
#include "gui/controls/ModelComboBox.h"
#include "gui/widgets/CanIdEdit.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/UIntEdit.h"
#include "gui/windows/AppMessageBox.h"

#include <algorithm>
#include <vector>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>

namespace txcore {

using korr::gui::wx::CanIdEdit;
using korr::gui::wx::Label;
using korr::gui::wx::LabelDivider;

namespace {

// The name is compared besides ==, so a channel that differs just in its name still causes the
// list to be filled again. The four-iterator std::equal returns false for lists of different
// length.
bool sameChannels(const std::vector<korr::CanPortID>& a, const std::vector<korr::CanPortID>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const korr::CanPortID& x, const korr::CanPortID& y) {
                          return x == y && x.name == y.name;
                      });
}

} // namespace

XcpCanSettingsPanel::XcpCanSettingsPanel(wxWindow* parent, korr::Settings& settings,
                                         ICanPortSource& ports)
    : SettingsPanel(parent), model_(settings, ports),
      channels_(std::make_unique<korr::CanPortIDModel>())
{
    // One set of options serves the three ID edits, so they show IDs in the same format.
    const CanIdEdit::Options idFormat = CanIdEdit::optionsFor(settings);
    port_ = new korr::gui::wx::ModelComboBox(this, wxCB_READONLY);
    port_->setModel(channels_.get());
    bitRate_ = new korr::gui::wx::DataBoundComboBox<unsigned>(this);
    hostId_ = new CanIdEdit(this, model_.hostId, idFormat);
    clientId_ = new CanIdEdit(this, model_.clientId, idFormat);
    broadcastId_ = new CanIdEdit(this, model_.broadcastId, idFormat);
    blockMode_ = new wxCheckBox(this, wxID_ANY, korr::translate(L"Enable client block mode"));
    incremental_ =
        new wxCheckBox(this, wxID_ANY, korr::translate(L"Block mode: Incremental CAN IDs"));
    loadA2l_ = new wxButton(this, wxID_ANY, korr::translate(L"Load from A2L"));
    reset_ = new wxButton(this, wxID_ANY, korr::translate(L"Reset to Defaults"));
    udpSection_ = new korr::gui::wx::Panel(this);
    remoteHost_ = new korr::gui::wx::TextEdit(udpSection_, korr::String());
    remotePort_ = korr::gui::wx::UIntEdit::bounded(udpSection_, 65535, 10);
    localPort_ = korr::gui::wx::UIntEdit::bounded(udpSection_, 65535, 10);
    // Hidden until showCanOverUdp finds that the model wants the section for its channel.
    udpSection_->Hide();

    // A channel change needs more than a report: the rate table and the UDP section have to follow
    // it.
    port_->currentChanged.connect(this, [this](const korr::ModelIndex&) {
        if (!updating_)
            onPortChanged();
    });
    bitRate_->selectionChanged.connect(this, [this](const unsigned&) { userChanged(); });
    for (CanIdEdit* edit : {hostId_, clientId_, broadcastId_})
        edit->changed.connect(this, [this](std::uint32_t) { userChanged(); });
    for (wxCheckBox* box : {blockMode_, incremental_})
        box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) {
            event.Skip();
            userChanged();
        });
    remoteHost_->textChanged.connect(this, [this](const korr::String&) { userChanged(); });
    for (korr::gui::wx::UIntEdit* edit : {remotePort_, localPort_})
        edit->valueChanged.connect(this, [this](std::uint64_t) { userChanged(); });
    loadA2l_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { loadFromA2l(); });
    reset_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { resetToDefaults(); });

    blockMode_->SetToolTip(korr::translate(
        L"Can increase speed of reading calibration data in some cases (depending upon ECU)."));
    incremental_->SetToolTip(korr::translate(
        L"When writing data to ECU, each block can be assigned incremental CAN ID (if supported "
        L"by ECU)"));

    const int gap = FromDIP(6);
    auto* grid = new wxFlexGridSizer(2, gap, gap);
    grid->AddGrowableCol(1);
    // The label needs the same parent as its control: rows made with udpSection_ as parent vanish
    // and return with that section.
    auto row = [&](wxWindow* parentWindow, wxFlexGridSizer* into, const wchar_t* label,
                   wxWindow* control) {
        into->Add(new Label(parentWindow, korr::translate(label)), 0, wxALIGN_CENTER_VERTICAL);
        into->Add(control, 1, wxEXPAND);
    };
    row(this, grid, L"CAN Port", port_);
    row(this, grid, L"Bit Rate", bitRate_);
    row(this, grid, L"Host tx CAN ID", hostId_);
    row(this, grid, L"Client tx CAN ID", clientId_);
    row(this, grid, L"Broadcast CAN ID", broadcastId_);

    // The CAN-over-UDP section spans both columns of the grid.
    auto* udp = new wxBoxSizer(wxVERTICAL);
    udp->Add(new LabelDivider(udpSection_, korr::translate(L"CAN over UDP")), 0,
             wxEXPAND | wxBOTTOM, gap);
    auto* udpGrid = new wxFlexGridSizer(2, gap, gap);
    udpGrid->AddGrowableCol(1);
    row(udpSection_, udpGrid, L"Remote Host", remoteHost_);
    row(udpSection_, udpGrid, L"Remote Port", remotePort_);
    row(udpSection_, udpGrid, L"Local Port", localPort_);
    udp->Add(udpGrid, 0, wxEXPAND);
    udp->Add(new LabelDivider(udpSection_), 0, wxEXPAND | wxTOP, gap);
    udpSection_->SetSizer(udp);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxEXPAND | wxALL, FromDIP(8));
    // A sizer gives a hidden window no room, so the section leaves no gap, but toggling it calls
    // for a new Layout().
    top->Add(udpSection_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));
    top->Add(blockMode_, 0, wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));
    top->Add(incremental_, 0, wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(loadA2l_, 0, wxRIGHT, FromDIP(8));
    buttons->Add(reset_);
    top->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));
    SetSizer(top);
}

XcpCanSettingsPanel::~XcpCanSettingsPanel()
{
    // The channel model goes before the combo showing it.
    port_->setModel(nullptr);
}

bool XcpCanSettingsPanel::canOverUdpShown() const
{
    return udpSection_->IsShown();
}

korr::String XcpCanSettingsPanel::description() const
{
    return korr::String(korr::translate(L"XCP Over CAN: %0")).arg(port_->text());
}

// Shared end of the plain edits. Signals sent while the panel fills its own controls stop here.
void XcpCanSettingsPanel::userChanged()
{
    if (!updating_)
        controlChanged();
}

// Fills the channel list from the model and selects the model's channel, or none for row -1.
// Callers set updating_ first, because the new selection would otherwise run onPortChanged.
void XcpCanSettingsPanel::showPorts()
{
    channels_->assign(model_.ports());
    const int row = model_.selectedPort();
    port_->setCurrentIndex(row >= 0 ? channels_->index(row, 0) : korr::ModelIndex());
}

void XcpCanSettingsPanel::showCanOverUdp()
{
    const bool show = model_.showsCanOverUdp();
    // Layout() runs just when visibility flips, so repeated calls cost nothing and cause no
    // flicker.
    if (udpSection_->IsShown() != show) {
        udpSection_->Show(show);
        Layout();
    }
}

// Copies the whole model into the controls. The channel comes first, then the bit rate by the
// given choice, and the UDP section last. In the ExactOrKept case the model may be changed as
// well, to agree with the list.
void XcpCanSettingsPanel::showModel(RateChoice rate)
{
    updating_ = true;
    showPorts();
    // An empty list has no chosen rate to keep, so it is filled even for ExactOrKept.
    if (rate == RateChoice::Nearest || bitRate_->count() == 0) {
        // A stored rate the table lacks gives the nearest entry: no entry,
        // or the lowest rate, would be saved in its place.
        fillBitRateList(model_.selectedKind(), *bitRate_, model_.bitRate);
    } else if (!bitRate_->selectData(model_.bitRate)) {
        // The model's rate is not in the table, so the model takes the rate still chosen in the
        // list. With 500000 chosen and 300000 in the model, the model goes back to 500000;
        // otherwise it would hold a rate the user does not see.
        if (const auto kept = bitRate_->currentValue())
            model_.bitRate = *kept;
    }
    hostId_->setId(model_.hostId);
    clientId_->setId(model_.clientId);
    broadcastId_->setId(model_.broadcastId);
    blockMode_->SetValue(model_.clientBlockMode);
    incremental_->SetValue(model_.incrementalCanIds);
    remoteHost_->setText(model_.remoteHost);
    // A negative port is shown as 0. Cast directly to the unsigned type, -1 would become
    // 18446744073709551615.
    remotePort_->setValue(static_cast<std::uint64_t>(std::max(model_.remotePort, 0)));
    localPort_->setValue(static_cast<std::uint64_t>(std::max(model_.localPort, 0)));
    showCanOverUdp();
    updating_ = false;
}

// Copies the controls into the model without saving. The channel is passed as a row, so channels_
// must still list the same channels in the same order as the model.
void XcpCanSettingsPanel::takeControls()
{
    const korr::ModelIndex current = port_->currentIndex();
    model_.selectPort(current.isValid() ? current.row() : -1);
    // With no rate chosen, the model keeps the one it has.
    if (const auto rate = bitRate_->currentValue())
        model_.bitRate = *rate;
    model_.hostId = hostId_->id();
    model_.clientId = clientId_->id();
    model_.broadcastId = broadcastId_->id();
    model_.clientBlockMode = blockMode_->GetValue();
    model_.incrementalCanIds = incremental_->GetValue();
    model_.remoteHost = remoteHost_->text();
    // The limit is applied in 64 bits before the narrowing cast, so 70000 would give 65535 and not
    // a wrapped number.
    model_.remotePort = static_cast<int>(std::min<std::uint64_t>(remotePort_->value(), 65535));
    model_.localPort = static_cast<int>(std::min<std::uint64_t>(localPort_->value(), 65535));
}

void XcpCanSettingsPanel::onPortChanged()
{
    const korr::ModelIndex current = port_->currentIndex();
    // The model has to know the new channel first: selectedKind() and showsCanOverUdp() below
    // answer for the selected one.
    model_.selectPort(current.isValid() ? current.row() : -1);
    // Refilling the rates can emit a selection change; held back here, the switch is reported
    // once, by controlChanged() at the end.
    updating_ = true;
    // The rate chosen so far is the one wanted of the new table.
    fillBitRateList(model_.selectedKind(), *bitRate_, 0);
    showCanOverUdp();
    updating_ = false;
    Layout();
    controlChanged();
}

void XcpCanSettingsPanel::selectCanPort(const korr::CanPortID& entry)
{
    // Taken as a copy before selectPort, which can change the selection it is compared with below.
    const korr::CanPortID chosenBefore = model_.selectedEntry();
    const int row = model_.selectPort(entry);
    // The combo is moved silently; whether this counts as a change is decided below from the
    // channels themselves.
    updating_ = true;
    // The channels read again may be as many as before and still others.
    if (!sameChannels(channels_->items(), model_.ports()))
        channels_->assign(model_.ports());
    port_->setCurrentIndex(row >= 0 ? channels_->index(row, 0) : korr::ModelIndex());
    updating_ = false;
    // Compared by channel, not by row: read again, the list may hold another
    // channel at the row chosen before, and the combo tells no change then.
    if (!(model_.selectedEntry() == chosenBefore))
        onPortChanged();
}

// The first call reads the stored settings and clears the modified mark. Later calls keep unsaved
// edits and the modified mark, and refresh just the channels and what depends on them.
void XcpCanSettingsPanel::loadSettings()
{
    if (!loaded_) {
        model_.load();
        showModel();
        loaded_ = true;
        setModified(false);
        return;
    }
    // Later loads only read the channels again, keeping what is shown.
    takeControls();
    // Must come after takeControls(): the combo's row refers to the old channel list and could
    // mean another channel in the new one.
    model_.refreshPorts();
    updating_ = true;
    showPorts();
    fillBitRateList(model_.selectedKind(), *bitRate_, 0);
    showCanOverUdp();
    updating_ = false;
}

void XcpCanSettingsPanel::saveSettings()
{
    takeControls();
    model_.save();
    setModified(false);
}

// The controls are read first, so values that the reset leaves alone stay as shown. The defaults
// are not saved yet; the panel only reports a change.
void XcpCanSettingsPanel::resetToDefaults()
{
    takeControls();
    model_.reset();
    showModel();
    controlChanged();
}

// Reading the controls first keeps typed values for whatever the file does not supply. The dialog
// is used when no chooser was set.
void XcpCanSettingsPanel::loadFromA2l()
{
    takeControls();
    const A2lFillResult result =
        model_.loadFromA2l(chooser_ ? chooser_ : a2lFileDialogChooser(this));
    if (!result.error.empty())
        korr::gui::wx::showError(result.error, wxOK, this);
    // Tested apart from the error, so a result with both shows the message and still displays what
    // was taken over.
    if (result.applied) {
        // The file's rate is taken only when the table offers it.
        showModel(RateChoice::ExactOrKept);
        controlChanged();
    }
}

} // namespace txcore
