#include "app/ports/windows/FtdiSettingsPanel.h"

#include "core/ports/FtdiPort.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/ModelComboBox.h"
#include "gui/widgets/Label.h"

#include <wx/sizer.h>

namespace txcore {

namespace {

constexpr int kFtdiBauds[] = {9600, 14400, 19200, 28800, 38400, 57600, 115200};

} // namespace

FtdiSettingsPanel::FtdiSettingsPanel(wxWindow* parent, korr::ISettings& store,
                                     std::shared_ptr<const PortEnumSources> sources,
                                     korr::RunnableThread* thread)
    : PortSettingsPanelBase(parent, store, std::move(sources), thread),
      portList_(new korr::gui::wx::ModelComboBox(this, wxCB_READONLY)),
      baudList_(new korr::gui::wx::ComboBox(this))
{
    portList_->setModel(&visiblePorts());
    portList_->currentChanged.connect(this, [this](const korr::ModelIndex&) {
        if (updating_)
            return;
        preferredName_ = selectedPortName();
        shownName_ = preferredName_;
        controlChanged();
    });
    baudList_->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        if (updating_)
            event.Skip();
        else
            onControlChanged(event);
    });
    baudList_->textChanged.connect(this, [this] {
        if (!updating_)
            controlChanged();
    });

    using korr::gui::wx::Label;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new Label(this, korr::translate(L"Port Name")), 0, wxEXPAND | wxTOP, 5);
    sizer->Add(portList_, 0, wxEXPAND);
    sizer->Add(new Label(this, korr::translate(L"Baud Rate")), 0, wxEXPAND | wxTOP, 5);
    sizer->Add(baudList_, 0, wxEXPAND | wxBOTTOM, 5);
    auto* border = new wxBoxSizer(wxVERTICAL);
    border->Add(sizer, 1, wxEXPAND | wxALL, 5);
    SetSizer(border);

    if (!baudsFilled_) {
        std::vector<korr::String> bauds;
        for (int baud : kFtdiBauds)
            bauds.push_back(korr::String(L"%0").arg(baud));
        updating_ = true;
        baudList_->append(bauds);
        baudList_->setText(korr::String(L"%0").arg(
            static_cast<long long>(settings_.integer(portkey::FtdiBaud).value())));
        updating_ = false;
        baudsFilled_ = true;
    }
}

FtdiSettingsPanel::~FtdiSettingsPanel()
{
    portList_->setModel(nullptr);
}

const PortInfoFTDI* FtdiSettingsPanel::selectedPort() const
{
    return visiblePortAt<PortInfoFTDI>(portList_->currentIndex());
}

korr::String FtdiSettingsPanel::selectedPortName() const
{
    const PortInfoFTDI* port = selectedPort();
    return port ? port->serial : korr::String();
}

void FtdiSettingsPanel::selectPortNamed(const korr::String& name)
{
    const korr::String wanted = name.lower();
    const int row = findVisiblePort<PortInfoFTDI>(
        [&](const PortInfoFTDI& p) { return p.serial.lower() == wanted; });
    shownName_ = row >= 0 ? name : korr::String();
    updating_ = true;
    portList_->setCurrentIndex(row >= 0 ? visiblePorts().index(row, 0) : korr::ModelIndex());
    updating_ = false;
}

void FtdiSettingsPanel::visiblePortsChanged()
{
    selectPortNamed(preferredName_.empty() ? shownName_ : preferredName_);
}

void FtdiSettingsPanel::addPort(korr::RCPtr<PortInfo> port)
{
    const auto* ftdi = dynamic_cast<const PortInfoFTDI*>(port.get());
    if (!ftdi)
        return;
    // The Pellmar CAN interface is offered among the CAN ports.
    korr::FtdiDeviceEntry device;
    device.description = ftdi->description;
    if (korr::isPellmarCanDevice(device))
        return;
    PortSettingsPanelBase::addPort(std::move(port));
}

void FtdiSettingsPanel::saveSettings()
{
    settings_.selectedType().setValue(korr::PortFTDI);
    settings_.selectedName().setValue(portList_->text());
    settings_.text(portkey::FtdiSerial).setValue(selectedPortName());
    settings_.integer(portkey::FtdiBaud).setValue(decimalOrZero(baudList_->text()));
}

void FtdiSettingsPanel::loadSettings()
{
    if (!isBusy()) {
        const korr::String name = selectedPortName();
        if (!name.empty())
            preferredName_ = name;
    }
    startEnumeration({korr::PortFTDI});
}

void FtdiSettingsPanel::enumerationFinished(bool cancelled)
{
    PortSettingsPanelBase::enumerationFinished(cancelled);
    if (cancelled)
        return;
    selectPortNamed(preferredName_.empty() ? settings_.text(portkey::FtdiSerial).value()
                                           : preferredName_);
}

} // namespace txcore
