/*
 * Lists the CAN channels of the machine and edits the chosen one with its bit rate and two
 * identifiers. CanChannelList gathers the channels from the enumeration sources, and
 * PortSettingsCan shows them through a model in a combo box. loadSettings moves the stored values
 * into the controls, saveSettings moves them back, and edits in between are reported through
 * controlChanged. The flags loading_ and loaded_ keep the filling of the controls from counting as
 * an edit. The rates on offer depend on the channel's type, so that list is refilled after the
 * channel is set.
 */
#include "app/ports/windows/PortSettingsCan.h"

#include "core/ports/CanBitRates.h"
#include "core/ports/CanPort.h"
#include "gui/controls/ModelComboBox.h"
#include "gui/widgets/CanIdEdit.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace txcore {

namespace {

constexpr std::uint32_t kExtended = korr::CanId::kExtendedFlag;

bool isPcanIsaOrDongle(std::uint8_t handle)
{
    // Matches the eight handles 0x21 to 0x28 and the single 0x31; 0x29, for example, does not
    // match and stays listed when the filter is on.
    return (handle >= 0x21 && handle <= 0x28) || handle == 0x31;
}

} // namespace

// Null sources are replaced by the system's own, so sources_ can be used without a test.
CanChannelList::CanChannelList(korr::ISettings& store,
                               std::shared_ptr<const PortEnumSources> sources)
    : settings_(store),
      sources_(sources ? std::move(sources)
                       : std::make_shared<const PortEnumSources>(PortEnumSources::system()))
{}

std::vector<CanPortEntry> CanChannelList::canPorts()
{
    // Read on every call, so a changed filter takes effect the next time the list is built.
    const HideFlags hide = settings_.hideFlags();
    std::vector<CanPortEntry> list;
    for (const auto& c : sources_->pcanChannels())
        if (!(hide.pcanIsa && isPcanIsaOrDongle(c.handle)))
            list.push_back({c.name, korr::PortPCAN, c.handle});
    for (const auto& c : sources_->kvaserChannels())
        if (!(hide.kvaserVirtual && c.isVirtual))
            list.push_back({c.name, korr::PortKvaserCAN, c.channel});
    for (const auto& c : sources_->vectorChannels())
        if (!(hide.vectorVirtual && c.isVirtual))
            list.push_back({c.name, korr::PortVectorCAN, c.channel});
    for (const auto& c : sources_->pellmarInterfaces())
        list.push_back({c.name, korr::PortPellmarCAN, c.identifier});
    // Added outside the hide filters, so the list has at least this entry.
    list.push_back({korr::translate(L"CAN over UDP"), korr::PortZCanUdp, 0});
    return list;
}

std::vector<std::uint32_t> CanChannelList::bitRates(int kind)
{
    std::vector<std::uint32_t> rates;
    for (const CanBitRate& entry : canBitRateTable(kind))
        rates.push_back(entry.rate);
    return rates;
}

// Both default identifiers lie above 0x7FF, the largest 11-bit CAN identifier, so they carry the
// extended flag. The combo only refers to the model owned by channels_, which is why the
// destructor detaches it.
PortSettingsCan::PortSettingsCan(wxWindow* parent, korr::ISettings& store,
                                 std::shared_ptr<const PortEnumSources> sources)
    : SettingsPanel(parent), settings_(store), source_(store, std::move(sources)),
      channels_(std::make_unique<korr::CanPortIDModel>()),
      channelList_(new korr::gui::wx::ModelComboBox(this, wxCB_READONLY)),
      bitRates_(new korr::gui::wx::DataBoundComboBox<unsigned>(this)),
      rx_(new korr::gui::wx::CanIdEdit(this, 0x1B58 | kExtended,
                                     korr::gui::wx::CanIdEdit::optionsFor(store))),
      tx_(new korr::gui::wx::CanIdEdit(this, 0x1B59 | kExtended,
                                     korr::gui::wx::CanIdEdit::optionsFor(store))),
      extended_(new wxCheckBox(this, wxID_ANY, korr::translate(L"Extended IDs"))),
      reset_(new wxButton(this, wxID_ANY, korr::translate(L"Reset to Defaults")))
{
    channelList_->setModel(channels_.get());
    rx_->setSettings(&store);
    tx_->setSettings(&store);
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->AddGrowableCol(1);
    const auto row = [&](const wchar_t* label, wxWindow* control) {
        grid->Add(new wxStaticText(this, wxID_ANY, korr::translate(label)), 0,
                  wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
    };
    row(L"Port Name", channelList_);
    row(L"Bit Rate", bitRates_);
    row(L"RX Channel ID", rx_);
    row(L"TX Channel ID", tx_);
    grid->AddSpacer(0);
    grid->Add(extended_);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 8);
    sizer->Add(reset_, 0, wxLEFT, 8);
    SetSizer(sizer);

    channelList_->currentChanged.connect(this, [this](const korr::ModelIndex&) {
        if (!loading_)
            channelChosen();
    });
    bitRates_->selectionChanged.connect([this](const unsigned&) {
        if (!loading_)
            controlChanged();
    });
    // No loading_ test here, unlike in the two handlers above: identifierEdited makes it after
    // updating the box.
    rx_->changed.connect([this](std::uint32_t) { identifierEdited(); });
    tx_->changed.connect([this](std::uint32_t) { identifierEdited(); });
    extended_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
        e.Skip();
        rx_->setExtended(extended_->GetValue());
        tx_->setExtended(extended_->GetValue());
        updateExtendedBox();
        controlChanged();
    });
    reset_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { resetToDefaults(); });
}

PortSettingsCan::~PortSettingsCan()
{
    // The channel model goes before the combo showing it.
    channelList_->setModel(nullptr);
}

CanPortEntry PortSettingsCan::selectedChannel() const
{
    // No selection, or a row the model does not have, yields a default CanPortEntry, so callers
    // need no null test.
    const korr::ModelIndex current = channelList_->currentIndex();
    return current.isValid() && channels_->isValidRow(current.row()) ? channels_->at(current.row())
                                                                     : CanPortEntry();
}

void PortSettingsCan::loadSettings()
{
    loading_ = true;
    channels_->assign(source_.canPorts());
    // A stored channel that is unplugged or hidden is not found; the combo is then given an
    // invalid index rather than another channel.
    const int row = channels_->find(settings_.currentCanPort());
    channelList_->setCurrentIndex(row >= 0 ? channels_->index(row, 0) : korr::ModelIndex());
    const CanSetup can = settings_.canSetup();
    // Needs the channel selected above, since its type picks the rates on offer.
    fillBitRateList(selectedChannel().type, *bitRates_, can.bitRate);
    rx_->setId(can.receiveId.value());
    tx_->setId(can.transmitId.value());
    updateExtendedBox();
    loading_ = false;
    loaded_ = true;
}

void PortSettingsCan::channelChosen()
{
    // No rate is carried over from the previous channel: 0 is passed in place of one.
    fillBitRateList(selectedChannel().type, *bitRates_, 0);
    controlChanged();
}

void PortSettingsCan::identifierEdited()
{
    // The box is kept in step even during a load; only the report waits until a first load has
    // finished.
    updateExtendedBox();
    if (loaded_ && !loading_)
        controlChanged();
}

void PortSettingsCan::updateExtendedBox()
{
    // One box stands for two fields: with an extended RX and a standard TX identifier it is clear.
    extended_->SetValue(rx_->isExtended() && tx_->isExtended());
}

void PortSettingsCan::resetToDefaults()
{
    // The chosen channel is kept; only the identifiers and the bit rate, with 500000 asked for, go
    // back to defaults.
    rx_->setId(0x1B58 | kExtended);
    tx_->setId(0x1B59 | kExtended);
    updateExtendedBox();
    fillBitRateList(selectedChannel().type, *bitRates_, 500000);
    controlChanged();
}

void PortSettingsCan::saveSettings()
{
    const CanPortEntry channel = selectedChannel();
    // The types go first: with the channel id written earlier, it would land under the key of the
    // previously stored type.
    settings_.selectedType().setValue(channel.type);
    settings_.portType(portkey::CanType).setValue(channel.type);
    // The channel key now follows the kind just written.
    const IntSetting channelKey = settings_.canIdKey();
    if (channelKey.hasKey())
        channelKey.setValue(channel.id);
    settings_.selectedName().setValue(channel.name);
    // With no rate selected, the stored one stays.
    if (const auto rate = bitRates_->currentValue())
        settings_.integer(portkey::CanBitrate).setValue(*rate);
    settings_.canId(portkey::CanRxId).setValue(korr::CanId(rx_->id()));
    settings_.canId(portkey::CanTxId).setValue(korr::CanId(tx_->id()));
}

} // namespace txcore
