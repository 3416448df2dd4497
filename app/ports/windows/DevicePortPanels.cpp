#include "app/ports/windows/DevicePortPanels.h"

#include "gui/controls/ModelComboBox.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

namespace txcore {

namespace {

constexpr int kZsbBauds[] = {9600, 14400, 19200, 28800, 38400, 57600, 115200};

wxBoxSizer* labelled(wxWindow* parent, const wchar_t* label, wxWindow* control, int proportion)
{
    auto* row = new wxBoxSizer(wxVERTICAL);
    row->Add(new wxStaticText(parent, wxID_ANY, korr::translate(label)), 0, wxBOTTOM, 4);
    row->Add(control, proportion, wxEXPAND);
    return row;
}

} // namespace

DeviceListSettingsPanel::DeviceListSettingsPanel(wxWindow* parent, korr::ISettings& store,
                                                 PortType kind,
                                                 std::shared_ptr<const PortEnumSources> sources,
                                                 korr::RunnableThread* thread)
    : PortSettingsPanelBase(parent, store, std::move(sources), thread), kind_(kind),
      list_(new korr::gui::wx::ModelComboBox(this, wxCB_READONLY))
{
    list_->setModel(&visiblePorts());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(labelled(this, L"Port Name", list_, 0), 0, wxEXPAND | wxALL, 8);
    SetSizer(sizer);
    list_->currentChanged.connect(this, [this](const korr::ModelIndex&) {
        if (!updating_)
            onSelect();
    });
}

DeviceListSettingsPanel::~DeviceListSettingsPanel()
{
    list_->setModel(nullptr);
}

korr::RCPtr<PortInfo> DeviceListSettingsPanel::selectedPort() const
{
    const korr::ModelIndex current = list_->currentIndex();
    const PortListModel& ports = visiblePorts();
    return current.isValid() && ports.isValidRow(current.row()) ? ports.at(current.row())
                                                                : nullptr;
}

void DeviceListSettingsPanel::showRow(int row)
{
    const PortListModel& ports = visiblePorts();
    shown_ = ports.isValidRow(row) ? ports.at(row) : nullptr;
    updating_ = true;
    list_->setCurrentIndex(shown_ ? ports.index(row, 0) : korr::ModelIndex());
    updating_ = false;
}

void DeviceListSettingsPanel::loadSettings()
{
    if (!isBusy())
        if (const auto port = selectedPort())
            preferredName_ = port->name;
    startEnumeration({kind_});
}

void DeviceListSettingsPanel::visiblePortsChanged()
{
    // The same port stays current while it is among the rows.
    int keep = -1;
    const PortListModel& ports = visiblePorts();
    for (int i = 0; i < ports.count() && keep < 0; ++i)
        if (shown_ && ports.at(i) == shown_)
            keep = i;
    showRow(keep);
}

void DeviceListSettingsPanel::enumerationFinished(bool cancelled)
{
    PortSettingsPanelBase::enumerationFinished(cancelled);
    if (cancelled)
        return;
    const PortListModel& ports = visiblePorts();
    for (int i = 0; i < ports.count(); ++i) {
        const bool match = preferredName_.empty() ? isStoredPort(*ports.at(i))
                                                  : ports.at(i)->name == preferredName_;
        if (match) {
            showRow(i);
            return;
        }
    }
}

void DeviceListSettingsPanel::onSelect()
{
    shown_ = selectedPort();
    if (shown_)
        preferredName_ = shown_->name;
    controlChanged();
}

HIDSettingsPanel::HIDSettingsPanel(wxWindow* parent, korr::ISettings& store,
                                   std::shared_ptr<const PortEnumSources> sources,
                                   korr::RunnableThread* thread)
    : DeviceListSettingsPanel(parent, store, korr::PortHID, std::move(sources), thread)
{}

bool HIDSettingsPanel::isStoredPort(const PortInfo& port)
{
    const auto* hid = dynamic_cast<const PortInfoHID*>(&port);
    return hid && hid->path == settings_.text(portkey::HidusbPath).value();
}

void HIDSettingsPanel::saveSettings()
{
    const korr::RCPtr<PortInfo> port = selectedPort();
    const auto* hid = dynamic_cast<const PortInfoHID*>(port.get());
    settings_.selectedType().setValue(korr::PortHID);
    settings_.selectedName().setValue(hid ? hid->name : korr::String());
    settings_.text(portkey::HidusbPath).setValue(hid ? hid->path : korr::String());
}

LibUsbSettingsPanel::LibUsbSettingsPanel(wxWindow* parent, korr::ISettings& store,
                                         std::shared_ptr<const PortEnumSources> sources,
                                         korr::RunnableThread* thread)
    : DeviceListSettingsPanel(parent, store, korr::PortUSB, std::move(sources), thread)
{}

bool LibUsbSettingsPanel::isStoredPort(const PortInfo& port)
{
    return port.name == settings_.text(portkey::LibusbName).value();
}

void LibUsbSettingsPanel::saveSettings()
{
    const korr::RCPtr<PortInfo> port = selectedPort();
    const korr::String name = port ? port->name : korr::String();
    settings_.selectedType().setValue(korr::PortUSB);
    settings_.selectedName().setValue(name);
    settings_.text(portkey::LibusbName).setValue(name);
}

ZSBSettingsPanel::ZSBSettingsPanel(wxWindow* parent, korr::ISettings& store,
                                   std::shared_ptr<const PortEnumSources> sources,
                                   korr::RunnableThread* thread)
    : PortSettingsPanelBase(parent, store, std::move(sources), thread),
      serials_(new wxChoice(this, wxID_ANY)), bauds_(new wxChoice(this, wxID_ANY))
{
    for (int baud : kZsbBauds)
        bauds_->Append(korr::String(L"%0").arg(baud));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(labelled(this, L"Serial Number", serials_, 0), 0, wxEXPAND | wxALL, 8);
    sizer->Add(labelled(this, L"Baud Rate", bauds_, 0), 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    SetSizer(sizer);
    serials_->Bind(wxEVT_CHOICE, &ZSBSettingsPanel::onSerial, this);
    bauds_->Bind(wxEVT_CHOICE, &ZSBSettingsPanel::onControlChanged, this);
}

void ZSBSettingsPanel::loadSettings()
{
    const int row = serials_->GetSelection();
    if (!isBusy() && row >= 0 && row < static_cast<int>(rowSerials_.size()))
        preferredName_ = rowSerials_[row];
    const korr::String baud = korr::String(L"%0").arg(
        static_cast<long long>(settings_.integer(portkey::ZsbBaud).value()));
    if (!bauds_->SetStringSelection(baud))
        bauds_->SetSelection(wxNOT_FOUND);
    startEnumeration({korr::PortZSB});
}

void ZSBSettingsPanel::enumerationFinished(bool cancelled)
{
    PortSettingsPanelBase::enumerationFinished(cancelled);
    if (cancelled)
        return;
    serials_->Clear();
    rowSerials_.clear();
    for (const auto& port : visiblePorts().items())
        if (const auto* zsb = dynamic_cast<const PortInfoZSB*>(port.get())) {
            rowSerials_.push_back(zsb->serial);
            serials_->Append(zsb->serial);
        }
    const korr::String wanted =
        preferredName_.empty() ? settings_.zsbSerial().value() : preferredName_;
    for (std::size_t i = 0; i < rowSerials_.size(); ++i)
        if (rowSerials_[i] == wanted) {
            serials_->SetSelection(static_cast<int>(i));
            break;
        }
}

void ZSBSettingsPanel::onSerial(wxCommandEvent& event)
{
    const int row = serials_->GetSelection();
    if (row >= 0 && row < static_cast<int>(rowSerials_.size()))
        preferredName_ = rowSerials_[row];
    onControlChanged(event);
}

void ZSBSettingsPanel::saveSettings()
{
    const int row = serials_->GetSelection();
    const bool chosen = row >= 0 && row < static_cast<int>(rowSerials_.size());
    settings_.selectedType().setValue(korr::PortZSB);
    settings_.selectedName().setValue(chosen ? korr::String(serials_->GetString(row))
                                             : korr::String());
    // The row's own serial: the devices may have changed since the list was
    // filled.
    settings_.zsbSerial().setValue(chosen ? rowSerials_[row] : korr::String());
    long baud = 0;
    if (bauds_->GetStringSelection().ToLong(&baud))
        settings_.integer(portkey::ZsbBaud).setValue(baud);
}

} // namespace txcore
