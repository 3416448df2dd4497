#include "app/ports/windows/PortSettingsPanel.h"

#include "app/ports/windows/DevicePortPanels.h"
#include "app/ports/windows/EcuSimSettingsPanel.h"
#include "app/ports/windows/FtdiSettingsPanel.h"
#include "app/ports/windows/PortSettingsAdditional.h"
#include "app/ports/windows/PortSettingsBasic.h"
#include "app/ports/windows/PortSettingsCan.h"
#include "app/ports/windows/SerialSettingsPanel.h"
#include "app/ports/windows/XcpCanSettingsPanel.h"
#include "app/ports/windows/XcpTcpSettingsPanel.h"
#include "app/ports/windows/XcpUdpSettingsPanel.h"
#include "app/ports/windows/ZEthernetSettingsPanel.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/ui/BusyCursor.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "gui/widgets/App.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Throbber.h"
#include "gui/windows/ClientTabInfo.h"
#include "gui/windows/PageContainer.h"
#include "gui/windows/TabControl.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include <algorithm>
#include <vector>

namespace txcore {

korr::Settings& portSettingsStore(korr::Settings* store)
{
    if (store)
        return *store;
    auto* settings = dynamic_cast<korr::Settings*>(&korr::gui::wx::appSettings());
    if (!settings)
        throw korr::InternalException("The application's settings are no settings store");
    return *settings;
}

namespace {

int storedPortType(const PortSettings& settings)
{
    return settings.selectedType().value();
}

} // namespace

PortWorkingSettings::PortWorkingSettings(korr::Settings& source)
    : source_(&source), original_(source.values())
{
    for (const auto& [key, value] : original_)
        setValue(key, value);
}

korr::String PortWorkingSettings::getLastFolder(const korr::String& key)
{
    korr::Settings* source = source_.get();
    return source ? source->getLastFolder(key) : korr::String();
}

void PortWorkingSettings::setLastFolder(const korr::String& key, const korr::String& folder)
{
    if (korr::Settings* source = source_.get())
        source->setLastFolder(key, folder);
}

std::map<korr::String, korr::Variant> PortWorkingSettings::differences() const
{
    std::map<korr::String, korr::Variant> result;
    for (const auto& [key, value] : values()) {
        const auto it = original_.find(key);
        // Same kind and value; equal texts of different kinds differ here.
        if (it == original_.end() || it->second.kind() != value.kind() || !(it->second == value))
            result[key] = value;
    }
    for (const auto& [key, value] : original_)
        if (!values().count(key))
            result[key] = korr::Variant(korr::Variant::null);
    return result;
}

PortSettingsPanel::PortSettingsPanel(wxWindow* parent, korr::Settings* store,
                                     const PortPanelOptions& options)
    : Panel(parent, wxTAB_TRAVERSAL | wxBORDER_SIMPLE), working_(portSettingsStore(store)),
      settings_(working_), options_(options)
{
    using namespace korr::gui::wx;
    if (!options_.sources)
        options_.sources = options_.deviceSources();
    // The libraries are asked once, when the panel is made.
    const bool ftdiLoads = options_.sources->ftdiPresent && options_.sources->ftdiPresent();
    const bool libUsbLoads = options_.sources->libUsbPresent && options_.sources->libUsbPresent();
    storedType_ = storedPortType(settings_);
    canPorts_ = std::make_unique<CanChannelList>(working_, options_.sources);

    tabs_ = new TabControl(this, TabControl::kPlainStrip);
    basic_ = new PortSettingsBasic(tabs_->contentPanel(), working_, options_);
    basic_->changed.connect([this] { changed(); });
    basic_->busyChanged.connect([this] { updateThrobber(); });

    advanced_ = new Panel(tabs_->contentPanel());
    transports_ = new DataBoundComboBox<wxWindow*>(advanced_);
    container_ = new PageContainer(advanced_);
    auto* transportRow = new wxBoxSizer(wxHORIZONTAL);
    transportRow->Add(new Label(advanced_, korr::translate(L"Transport")), 0,
                      wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(6));
    transportRow->Add(transports_, 1, wxALIGN_CENTER_VERTICAL);
    auto* advancedSizer = new wxBoxSizer(wxVERTICAL);
    advancedSizer->Add(transportRow, 0, wxEXPAND | wxALL, FromDIP(6));
    advancedSizer->Add(container_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(6));
    advanced_->SetSizer(advancedSizer);

    wxWindow* holder = container_;
    serial_ = new SerialSettingsPanel(holder, working_, options_.sources, options_.thread);
    addTransport(serial_, L"COM Port", {korr::PortCOM});
    zsb_ = new ZSBSettingsPanel(holder, working_, options_.sources, options_.thread);
    addTransport(zsb_, L"ZSB Port (Potbox)", {korr::PortZSB});
    hid_ = new HIDSettingsPanel(holder, working_, options_.sources, options_.thread);
    addTransport(hid_, L"USB Port (HID)", {korr::PortHID});
    if (libUsbLoads) {
        libUsb_ = new LibUsbSettingsPanel(holder, working_, options_.sources, options_.thread);
        addTransport(libUsb_, L"USB Port (LIBUSB)", {korr::PortUSB});
    }
    if (ftdiLoads) {
        ftdi_ = new FtdiSettingsPanel(holder, working_, options_.sources, options_.thread);
        addTransport(ftdi_, L"USB Port (FTDI)", {korr::PortFTDI});
    }
    can_ = new PortSettingsCan(holder, working_, options_.sources);
    addTransport(can_, L"CAN Port",
                 {korr::PortPCAN, korr::PortPellmarCAN, korr::PortKvaserCAN, korr::PortZCanUdp,
                  korr::PortVectorCAN});
    ethernet_ = new ZEthernetSettingsPanel(holder, working_);
    addTransport(ethernet_, L"Ethernet", {korr::PortEthernet});
    simulator_ = new EcuSimSettingsPanel(holder, working_, options_.ecuStore, options_.simulatorReload);
    addTransport(simulator_, L"ECU Simulator", {korr::PortSimulator});
    xcpCan_ = new XcpCanSettingsPanel(holder, working_, *canPorts_);
    addTransport(xcpCan_, L"XCP over CAN", {korr::PortXcpCAN});
    xcpTcp_ = new XcpTcpSettingsPanel(holder, working_);
    addTransport(xcpTcp_, L"XCP over TCP", {korr::PortXcpTCP});
    xcpUdp_ = new XcpUdpSettingsPanel(holder, working_);
    addTransport(xcpUdp_, L"XCP over UDP", {korr::PortXcpUDP});
    // A stored type no transport stands for (none, DebugCAN) shows none.
    if (transports_->selection() < 0)
        container_->setCurrentPage(nullptr);

    basic_->useXcpButton()->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { useXcp(); });
    transports_->selectionChanged.connect([this](wxWindow* const& panel) {
        container_->setCurrentPage(panel);
        refresh();
        changed();
    });

    refresh_ = new wxButton(this, wxID_ANY, korr::translate(L"&Refresh"));
    throbber_ = new Throbber(this);
    additional_ = new wxButton(this, wxID_ANY, korr::translate(L"Additional Settings..."));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(refresh_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(6));
    buttons->Add(throbber_, 0, wxALIGN_CENTER_VERTICAL);
    buttons->AddStretchSpacer();
    buttons->Add(additional_, 0, wxALIGN_CENTER_VERTICAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(tabs_, 1, wxEXPAND);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, FromDIP(6));
    SetSizer(sizer);
    additional_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { showAdditionalSettings(); });
    runAdditional = [](PortSettingsAdditional& dialog) { return dialog.ShowModal(); };

    tabs_->addPage(basic_, ClientTabInfo(korr::translate(L"Basic")));
    tabs_->addPage(advanced_, ClientTabInfo(korr::translate(L"Advanced / XCP")));
    showBasic(settings_.boolean(portkey::ShowBasic).value());

    refresh_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { refresh(); });
    refreshRequested.connect([this] { refresh(); });
    tabs_->pageSelected.connect([this](korr::gui::wx::TabPage) {
        changed();
        // The page just shown is loaded once this event is over.
        korr::postSignalToMainThread(refreshRequested);
    });
    refresh();
    basic_->activated.connect([this] { acceptRequested(); });
}

PortSettingsPanel::~PortSettingsPanel()
{
    // The child panels work on the working copy and the CAN channel list:
    // they go first.
    DestroyChildren();
}

void PortSettingsPanel::addTransport(korr::gui::wx::SettingsPanel* panel, const wchar_t* caption,
                                     std::initializer_list<int> types)
{
    container_->addPage(panel);
    transports_->append(korr::translate(caption), static_cast<wxWindow*>(panel));
    if (std::find(types.begin(), types.end(), storedType_) != types.end()) {
        transports_->setSelection(transports_->count() - 1);
        container_->setCurrentPage(panel);
    }
    panel->changed.connect([this] { changed(); });
    panel->busyChanged.connect([this] { updateThrobber(); });
}

bool PortSettingsPanel::basicShown() const
{
    return tabs_->currentWindow() == basic_;
}

void PortSettingsPanel::showBasic(bool basic)
{
    tabs_->selectPage(basic ? static_cast<wxWindow*>(basic_) : advanced_);
}

void PortSettingsPanel::showTransport(wxWindow* panel)
{
    const int n = transports_->find(panel);
    if (n < 0)
        return;
    transports_->setSelection(n);
    container_->setCurrentPage(panel);
}

korr::gui::wx::SettingsPanel* PortSettingsPanel::currentSettingsPanel() const
{
    if (basicShown())
        return basic_;
    return dynamic_cast<korr::gui::wx::SettingsPanel*>(container_->currentPage());
}

void PortSettingsPanel::updateThrobber()
{
    korr::gui::wx::SettingsPanel* panel = currentSettingsPanel();
    throbber_->setRunning(panel && panel->isBusy());
}

void PortSettingsPanel::refresh()
{
    korr::gui::wx::SettingsPanel* panel = currentSettingsPanel();
    if (!panel)
        return;
    korr::ui::BusyCursor busy;
    panel->loadSettings();
    throbber_->setRunning(panel->isBusy());
}

void PortSettingsPanel::saveTo(korr::Settings& store)
{
    if (korr::gui::wx::SettingsPanel* panel = currentSettingsPanel())
        panel->saveSettings();
    settings_.boolean(portkey::ShowBasic).setValue(basicShown());
    // Every port key of the copy, as one set: the transport and its options
    // belong together, and a value put back as it was is still the user's
    // choice. Other keys only where the copy changed them, so that what
    // other windows wrote meanwhile stays.
    std::map<korr::String, korr::Variant> writes = working_.differences();
    for (const auto& [key, value] : working_.values())
        if (key.startsWith(L"port/"))
            writes[key] = value;
    for (const auto& [key, value] : writes) {
        if (value.isNull())
            store.remove(key);
        else
            store.setValue(key, value);
    }
    // A later saveTo writes what changed after this one.
    working_.takeAsOriginal();
    if (ICommsSwitches* switches = options_.switches)
        switches->apply(working_);
}

void PortSettingsPanel::useXcp()
{
    const korr::RCPtr<PortInfo> port = basic_->selectedPort();
    if (!port)
        return;
    wxWindow* target = nullptr;
    switch (port->type) {
    case korr::PortPCAN:
    case korr::PortPellmarCAN:
    case korr::PortDebugCAN:
    case korr::PortXcpCAN:
    case korr::PortKvaserCAN:
    case korr::PortVectorCAN:
        target = xcpCan_;
        // Loaded first, so that its first load does not undo the choice.
        xcpCan_->loadSettings();
        xcpCan_->selectCanPort(port->canPortEntry());
        break;
    case korr::PortEthernet:
    case korr::PortZCanUdp:
    case korr::PortXcpTCP:
    case korr::PortXcpUDP:
        target = xcpUdp_;
        xcpUdp_->loadSettings();
        if (const PortInfoEthernet* ethernet = port->asEthernet()) {
            const korr::String host = formatIpAddress(ethernet->announcement.deviceAddress);
            // Into the panel's values too, which its later loads show.
            xcpUdp_->model().host = host;
            xcpUdp_->hostEdit()->SetValue(host);
        }
        break;
    default:
        break;
    }
    if (!target)
        return;
    showBasic(false);
    showTransport(target);
}

void PortSettingsPanel::showAdditionalSettings()
{
    {
        PortSettingsAdditional dialog(this, settings_, ecu_.get(), options_.switches);
        runAdditional(dialog);
    }
    // The hide filters may have changed.
    basic_->refilterPorts();
}

} // namespace txcore
