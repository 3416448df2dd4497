/*
 * Fills a grid with the ports found, lets a click store one of them and shows the options that fit
 * its kind. Ports come from the beacons of the network listener, from the background search
 * started by loadSettings, and from a simulator entry added when that search ends. Once the list
 * is complete or rebuilt, selectFromSettings makes the grid follow the stored port; a user's click
 * goes the other way, through onGridSelection into saveSettings. The flags selecting_ and
 * filtering_ keep these two directions apart, so code that changes the lists must set one of them
 * first.
 */
#include "app/ports/windows/PortSettingsBasic.h"

#include "app/installation/InstalledEcuModels.h"
#include "app/ports/windows/PortSettingsCan.h"
#include "core/foundation/base/String.h"
#include "core/foundation/ui/ColourContrast.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "ecu/ethernet/ZEthernetBroadcastListener.h"
#include "gui/controls/ComboBox.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/grids/GridCellPainter.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/CanIdEdit.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Label.h"
#include "gui/windows/PageContainer.h"

#include <wx/button.h>
#include <wx/sizer.h>

namespace txcore {

namespace {

// The loopback address as one number with its first octet in the top byte, the form deviceAddress
// is compared in.
constexpr std::uint32_t kLoopback = 0x7F000001;
// Suggestions for the baud field, not a limit: saveSettings parses the text and takes other
// positive integers too.
constexpr unsigned kBauds[] = {9600, 14400, 19200, 28800, 38400, 57600, 115200};

// PortNone is left out although baudKey accepts it: with no selection the baud field is filled but
// its page stays hidden.
bool showsBaud(int type)
{
    return type == korr::PortCOM || type == korr::PortZSB || type == korr::PortFTDI;
}

// Decides whether the "Use XCP >>" button is shown. A type not listed, PortNone included, hides
// it, so a new type that XCP can reach has to be added here.
bool xcpReaches(int type)
{
    switch (type) {
    case korr::PortPCAN:
    case korr::PortPellmarCAN:
    case korr::PortDebugCAN:
    case korr::PortXcpCAN:
    case korr::PortKvaserCAN:
    case korr::PortVectorCAN:
    case korr::PortEthernet:
    case korr::PortZCanUdp:
    case korr::PortXcpTCP:
    case korr::PortXcpUDP:
        return true;
    default:
        return false;
    }
}

// The baud key of a port type; none for types without a baud rate. No
// selection counts as COM.
const wchar_t* baudKey(int type)
{
    switch (type) {
    case korr::PortNone:
    case korr::PortCOM:
        return portkey::ComBaud;
    case korr::PortZSB:
        return portkey::ZsbBaud;
    case korr::PortFTDI:
        return portkey::FtdiBaud;
    default:
        return nullptr;
    }
}

korr::gui::wx::Label* optionLabel(wxWindow* parent, const wchar_t* text)
{
    return new korr::gui::wx::Label(parent, korr::translate(text));
}

} // namespace

wxColour portStatusColour(const wxColour& pure)
{
    using namespace korr::gui::wx;
    const wxColour mixed = mixColours(pure, systemColour(18), 0.5);
    // Contrast is symmetric: the colour the face reads on is the one that
    // reads on the face.
    return toColour(korr::ui::groundUnderText(korr::RgbaColour::fromWxColour(mixed),
                                              korr::RgbaColour::fromWxColour(systemColour(15)),
                                              4.5));
}

// The base class is built first and supplies visiblePorts, which the grid takes as its model. The
// search for devices starts in loadSettings, not here.
PortSettingsBasic::PortSettingsBasic(wxWindow* parent, korr::ISettings& store,
                                     const PortPanelOptions& options)
    : PortSettingsPanelBase(parent, store, options.deviceSources(), options.thread)
{
    using namespace korr::gui::wx;
    // The grid's rows take their height from the painter of the cells.
    installGridCellPainter();
    auto* hint = new IconLabel(this, loadIcon("info.png"),
                               korr::translate(L"Click on a port in the list below to select it."));
    hint->SetFont(hint->GetFont().Bold());
    status_ = new Label(this, L"");
    status_->SetFont(status_->GetFont().Bold());
    grid_ = new ModelGridAuto(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME, &visiblePorts());
    grid_->SetName("basic_ports_grid");
    grid_->setSelectionUnit(1);
    grid_->setSelectionMode(1);
    grid_->setCellRenderer(visiblePorts().renderer().get());

    options_ = new PageContainer(this);
    emptyPage_ = new wxPanel(options_);
    options_->addPage(emptyPage_);

    baudPage_ = new wxPanel(options_);
    baud_ = new ComboBox(baudPage_, 0);
    auto* baudRow = new wxBoxSizer(wxHORIZONTAL);
    baudRow->Add(optionLabel(baudPage_, L"Baud Rate"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    baudRow->Add(baud_, 1, wxALIGN_CENTER_VERTICAL);
    baudPage_->SetSizer(baudRow);
    options_->addPage(baudPage_);

    canPage_ = new wxPanel(options_);
    bitRates_ = new DataBoundComboBox<unsigned>(canPage_);
    rx_ = new CanIdEdit(canPage_, 0, CanIdEdit::optionsFor(store));
    tx_ = new CanIdEdit(canPage_, 0, CanIdEdit::optionsFor(store));
    rx_->setSettings(&store);
    tx_->setSettings(&store);
    auto* canGrid = new wxFlexGridSizer(2, 4, 6);
    canGrid->AddGrowableCol(1);
    const auto canRow = [&](const wchar_t* label, wxWindow* control) {
        canGrid->Add(optionLabel(canPage_, label), 0, wxALIGN_CENTER_VERTICAL);
        canGrid->Add(control, 1, wxEXPAND);
    };
    canRow(L"Bit Rate", bitRates_);
    canRow(L"Rx ID", rx_);
    canRow(L"Tx ID", tx_);
    canPage_->SetSizer(canGrid);
    options_->addPage(canPage_);

    useXcp_ = new wxButton(this, wxID_ANY, korr::translate(L"Use XCP >>"));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(hint, 0, wxEXPAND | wxALL, 6);
    sizer->Add(status_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    sizer->Add(grid_, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(options_, 1, wxEXPAND | wxRIGHT, 6);
    bottom->Add(useXcp_, 0, wxALIGN_BOTTOM);
    sizer->Add(bottom, 0, wxEXPAND | wxALL, 6);
    SetSizer(sizer);

    grid_->selectionChanged.connect([this](const korr::ModelSelection&) { onGridSelection(); });
    grid_->activated.connect([this](korr::ModelIndex index) { activateRow(index.row()); });
    // Second half of activateRow: the private signal arrives from the main thread's queue and is
    // passed on as the public one.
    activationPosted_.connect([this] { activated(); });

    // ethernetPorts dereferences listener_, so it has to exist before loadSettings or a rebuild
    // runs.
    listener_ = std::make_unique<vellora::ZEthernetBroadcastListener>(options.discovery);
    listener_->ecuFound.connect(
        [this](const vellora::ZEthernetBroadcast&) { rebuildEthernetPorts(); });
    listener_->ecuLost.connect(
        [this](const vellora::ZEthernetBroadcast&) { rebuildEthernetPorts(); });

    loadOptions();
    updateOptionsPage();
}

PortSettingsBasic::~PortSettingsBasic()
{
    // Detaching the model may change the selection; with the flag set, onGridSelection ignores
    // that instead of storing a port. The grid is a child window that wxWidgets destroys only
    // after this destructor body, so it must let go of the model first.
    selecting_ = true;
    grid_->setModel(nullptr);
}

korr::RCPtr<PortInfo> PortSettingsBasic::selectedPort() const
{
    // The current row counts only while something is selected. The range test below also covers a
    // row the list no longer has, for instance row 3 when three ports remain.
    const int row = grid_->selection().isEmpty() ? -1 : grid_->currentRow();
    const auto& visible = visiblePorts().items();
    if (row < 0 || row >= static_cast<int>(visible.size()))
        return {};
    return visible[static_cast<std::size_t>(row)];
}

void PortSettingsBasic::selectRow(int row)
{
    grid_->selectRow(row);
}

void PortSettingsBasic::activateRow(int row)
{
    // Selecting first makes the row current by the time listeners of activated ask for
    // selectedPort.
    selectRow(row);
    korr::postSignalToMainThread(activationPosted_);
}

void PortSettingsBasic::onGridSelection()
{
    // Lets only the user's own changes through. Otherwise clearing or refilling the list could
    // apply whatever row happened to become current and overwrite the stored port.
    if (selecting_ || filtering_)
        return;
    saveSettings();
    updateOptionsPage();
    updateStatus();
    controlChanged();
}

void PortSettingsBasic::selectFromSettings()
{
    const auto& visible = visiblePorts().items();
    for (std::size_t i = 0; i < visible.size(); ++i) {
        if (visible[i]->isSelected(settings_)) {
            // The earlier value is put back, not false, so that a caller already holding the flag
            // stays protected.
            const bool wasSelecting = selecting_;
            selecting_ = true;
            grid_->selectRow(static_cast<int>(i));
            selecting_ = wasSelecting;
            break;
        }
    }
    // Called directly because the grid's handler was held off above; this also covers the case
    // where no row matched.
    updateOptionsPage();
    updateStatus();
}

// Creates new PortInfoEthernet objects on each call, so a pointer kept from an earlier list does
// not identify the same ECU in a new one.
std::vector<korr::RCPtr<PortInfo>> PortSettingsBasic::ethernetPorts() const
{
    std::vector<korr::RCPtr<PortInfo>> ports;
    const bool loopbackOnly = helpGenerationMode();
    for (const vellora::ZEthernetBroadcast& ecu : listener_->beacons()) {
        if (loopbackOnly && ecu.deviceAddress != kLoopback)
            continue;
        ports.push_back(korr::RCPtr<PortInfo>(new PortInfoEthernet(ecu)));
    }
    return ports;
}

void PortSettingsBasic::loadSettings()
{
    const bool wasSelecting = selecting_;
    selecting_ = true;
    // The stored port is not selected here but in enumerationFinished, when the list is complete.
    startEnumeration({korr::PortFTDI, korr::PortCOM, korr::PortHID, korr::PortUSB, korr::PortZSB,
                      korr::PortPCAN, korr::PortKvaserCAN, korr::PortVectorCAN,
                      korr::PortPellmarCAN});
    for (const auto& port : ethernetPorts()) {
        allPortsList().append(port);
        visiblePorts().append(port);
    }
    selecting_ = wasSelecting;
}

void PortSettingsBasic::rebuildEthernetPorts()
{
    // Example: with E1, COM3 and the simulator listed and beacons from E1 and E2, the result is
    // E1, E2, COM3, simulator. Collecting comes before the clear, and the references in rebuilt
    // keep the other ports alive while the list is emptied.
    std::vector<korr::RCPtr<PortInfo>> rebuilt = ethernetPorts();
    for (const auto& port : allPorts().items())
        if (!port->asEthernet())
            rebuilt.push_back(port);
    const bool wasSelecting = selecting_;
    selecting_ = true;
    allPortsList().clear();
    for (const auto& port : rebuilt)
        allPortsList().append(port);
    selecting_ = wasSelecting;
    refilterPorts();
}

void PortSettingsBasic::enumerationFinished(bool cancelled)
{
    PortSettingsPanelBase::enumerationFinished(cancelled);
    const bool wasSelecting = selecting_;
    selecting_ = true;
    const auto append = [this](const korr::RCPtr<PortInfo>& port) {
        allPortsList().append(port);
        visiblePorts().append(port);
    };
    if (cancelled)
        for (const auto& port : ethernetPorts())
            append(port);
    // Added after finished and cancelled searches alike. It has to precede selectFromSettings, as
    // the simulator may be the stored port.
    append(korr::RCPtr<PortInfo>(new PortInfoSimulator));
    selecting_ = wasSelecting;
    selectFromSettings();
    updateStatus();
}

void PortSettingsBasic::refilterPorts()
{
    // Stops a nested call and, through the flag, holds off onGridSelection and saveSettings
    // meanwhile. When a filter removes the selected row, the stored port therefore survives and
    // can be selected again by a later pass.
    if (filtering_)
        return;
    filtering_ = true;
    filterVisiblePorts();
    selectFromSettings();
    filtering_ = false;
}

void PortSettingsBasic::updateOptionsPage()
{
    const korr::RCPtr<PortInfo> port = selectedPort();
    const int type = port ? port->type : korr::PortNone;
    // A COM port gets the baud page and no XCP button; a type that is neither serial nor CAN gets
    // the empty page.
    if (showsBaud(type))
        options_->setCurrentPage(baudPage_);
    else if (PortInfo::isCanPortType(type))
        options_->setCurrentPage(canPage_);
    else
        options_->setCurrentPage(emptyPage_);
    useXcp_->Show(xcpReaches(type));
    loadPortOptions();
    // Showing or hiding the button changes the room left for the pages, which Show alone does not
    // redistribute.
    Layout();
}

void PortSettingsBasic::loadOptions()
{
    const bool wasFiltering = filtering_;
    // Keeps saveSettings from storing half-filled controls while they are being set.
    filtering_ = true;
    std::vector<korr::String> bauds;
    for (unsigned baud : kBauds)
        bauds.push_back(korr::String(L"%0").arg(baud));
    baud_->append(bauds);
    // The first value reads the setting, the second unwraps the CanId to its number.
    // loadPortOptions does not touch the identifiers, so choosing another port leaves the fields
    // as they are.
    tx_->setId(settings_.canId(portkey::CanTxId).value().value());
    rx_->setId(settings_.canId(portkey::CanRxId).value().value());
    loadPortOptions();
    filtering_ = wasFiltering;
}

void PortSettingsBasic::loadPortOptions()
{
    const korr::RCPtr<PortInfo> port = selectedPort();
    const int type = port ? port->type : korr::PortNone;
    if (const wchar_t* key = baudKey(type)) {
        const std::int64_t baud = settings_.integer(key).value();
        // A stored 0 appears as kDefaultBaud, 115200; a stored 9600 appears as 9600.
        baud_->setText(
            korr::String(L"%0").arg(static_cast<long long>(baud == 0 ? kDefaultBaud : baud)));
    }
    if (PortInfo::isCanPortType(type))
        fillBitRateList(type, *bitRates_,
                        static_cast<unsigned>(settings_.integer(portkey::CanBitrate).value()));
}

void PortSettingsBasic::saveSettings()
{
    if (filtering_)
        return;
    const korr::RCPtr<PortInfo> port = selectedPort();
    // Without a selected row nothing is written, which preserves a stored port that is merely
    // unplugged.
    if (!port)
        return;
    port->apply(settings_);
    settings_.selectedName().setValue(port->name);
    if (PortInfo::isCanPortType(port->type)) {
        if (const auto rate = bitRates_->currentValue())
            settings_.integer(portkey::CanBitrate).setValue(*rate);
        settings_.canId(portkey::CanTxId).setValue(korr::CanId(tx_->id()));
        settings_.canId(portkey::CanRxId).setValue(korr::CanId(rx_->id()));
        return;
    }
    bool ok = false;
    const std::int64_t baud = baud_->text().trimmed().toInt64(&ok);
    // Text such as "abc", "0" or "-5" keeps the stored baud, while " 57600 " is trimmed and
    // accepted.
    if (!ok || baud <= 0)
        return;
    // Limits the write to types that have a key of their own; baudKey returns null for types
    // without a baud rate.
    if (port->type == korr::PortCOM || port->type == korr::PortZSB || port->type == korr::PortFTDI)
        settings_.integer(baudKey(port->type)).setValue(baud);
}

void PortSettingsBasic::updateStatus()
{
    // The grid is asked first and the store second: a stored name "COM5" with no row selected
    // gives the blue text, an empty name the red one.
    const korr::RCPtr<PortInfo> port = selectedPort();
    const korr::String stored = settings_.selectedName().value();
    korr::String text;
    wxColour colour;
    if (port) {
        text = korr::translate(L"\"%0\" selected.").arg(port->name);
        colour = wxColour(0, 255, 0);
    } else if (!stored.empty()) {
        text = korr::translate(L"\"%0\" selected (Not attached to system).").arg(stored);
        colour = wxColour(0, 0, 255);
    } else {
        text = korr::translate(L"No port selected.");
        colour = wxColour(255, 0, 0);
    }
    // Port names are device texts: shown as they are, never as mnemonics.
    status_->SetLabel(wxControl::EscapeMnemonics(text));
    status_->SetForegroundColour(portStatusColour(colour));
}

} // namespace txcore
