/*
 * Offers a COM port and a baud rate, and keeps the chosen port through repeated searches by its
 * device name. loadSettings starts a search for COM ports; visiblePortsChanged selects the port
 * again as rows are rebuilt, and enumerationFinished then settles on the preferred or stored port
 * and shows the stored rate. Nothing reaches the settings until saveSettings. updating_ is shared
 * by the control handlers and the code that fills the controls, so that filling them is not
 * reported as a change by the user.
 */
#include "app/ports/windows/SerialSettingsPanel.h"

#include "core/models/proxies/ModelProxyColumns.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/ModelComboBox.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

namespace txcore {

namespace {

constexpr int kComBauds[] = {9600, 14400, 19200, 28800, 38400, 57600, 115200};

} // namespace

SerialSettingsPanel::SerialSettingsPanel(wxWindow* parent, korr::ISettings& store,
                                         std::shared_ptr<const PortEnumSources> sources,
                                         korr::RunnableThread* thread)
    : PortSettingsPanelBase(parent, store, std::move(sources), thread),
      columns_(std::make_unique<korr::ModelProxyColumns>()),
      portList_(new korr::gui::wx::ModelComboBox(this, wxCB_READONLY)),
      baudList_(new korr::gui::wx::ComboBox(this))
{
    // The proxy stands between the base's rows and the combo, so a selection has to be given as an
    // index made by columns_, as selectPortNamed does.
    columns_->setSourceModel(&visiblePorts());
    portList_->setModel(columns_.get());
    portList_->currentChanged.connect(this, [this](const korr::ModelIndex&) {
        // A selection made by the panel must not land in preferredName_: a rebuild that lacks the
        // port would otherwise wipe out what the user picked.
        if (updating_)
            return;
        preferredName_ = selectedPortName();
        shownName_ = preferredName_;
        controlChanged();
    });
    // Skip() passes the event on to further handlers without reporting a change.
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

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, korr::translate(L"Port Name")), 0, wxEXPAND | wxTOP,
               5);
    sizer->Add(portList_, 0, wxEXPAND);
    sizer->Add(new wxStaticText(this, wxID_ANY, korr::translate(L"Baud Rate")), 0, wxEXPAND | wxTOP,
               5);
    sizer->Add(baudList_, 0, wxEXPAND | wxBOTTOM, 5);
    auto* border = new wxBoxSizer(wxVERTICAL);
    border->Add(sizer, 1, wxEXPAND | wxALL, 5);
    SetSizer(border);

    if (!baudsFilled_) {
        std::vector<korr::String> bauds;
        for (int baud : kComBauds)
            bauds.push_back(korr::String(L"%0").arg(baud));
        // Filling the list may touch the edit's text, which must not mark a new panel as changed.
        updating_ = true;
        baudList_->append(bauds);
        updating_ = false;
        baudsFilled_ = true;
    }
}

// columns_ dies with this class's members, before the wxWindow base deletes the child controls,
// hence the explicit detach.
SerialSettingsPanel::~SerialSettingsPanel()
{
    // The combo goes with the window; it must not show the proxy after it.
    portList_->setModel(nullptr);
}

const PortInfoCOM* SerialSettingsPanel::selectedPort() const
{
    return visiblePortAt<PortInfoCOM>(portList_->currentIndex());
}

korr::String SerialSettingsPanel::selectedPortName() const
{
    const PortInfoCOM* port = selectedPort();
    return port ? port->devicePath : korr::String();
}

korr::String SerialSettingsPanel::selectedPortTitle() const
{
    const PortInfoCOM* port = selectedPort();
    return port ? port->name : korr::String();
}

// Without a match the row is -1, the combo is cleared and shownName_ becomes empty. preferredName_
// stays as it was: if COM7 is preferred and missing from one rebuild, the next rebuild that has it
// selects it again.
void SerialSettingsPanel::selectPortNamed(const korr::String& name)
{
    const int row =
        findVisiblePort<PortInfoCOM>([&](const PortInfoCOM& p) { return p.devicePath == name; });
    shownName_ = row >= 0 ? name : korr::String();
    updating_ = true;
    portList_->setCurrentIndex(row >= 0 ? columns_->index(row, 0) : korr::ModelIndex());
    updating_ = false;
}

void SerialSettingsPanel::visiblePortsChanged()
{
    // The rows were rebuilt: the same port stays selected while it is there.
    if (!columns_)
        return;
    selectPortNamed(preferredName_.empty() ? shownName_ : preferredName_);
}

void SerialSettingsPanel::saveSettings()
{
    // The title is stored as the port's display name, the device name as the key by which the port
    // is found again. Both are empty when no port is selected.
    settings_.selectedType().setValue(korr::PortCOM);
    settings_.selectedName().setValue(selectedPortTitle());
    settings_.text(portkey::ComName).setValue(selectedPortName());
    settings_.integer(portkey::ComBaud).setValue(decimalOrZero(baudList_->text()));
}

void SerialSettingsPanel::loadSettings()
{
    // With no search running, the selected port becomes the preferred one, so it outranks the
    // stored name once the new search finishes. During a search the earlier preference stands.
    if (!isBusy()) {
        const korr::String name = selectedPortName();
        if (!name.empty())
            preferredName_ = name;
    }
    startEnumeration({korr::PortCOM});
}

void SerialSettingsPanel::enumerationFinished(bool cancelled)
{
    PortSettingsPanelBase::enumerationFinished(cancelled);
    // A cancelled search leaves the selection and the baud text as they are.
    if (cancelled)
        return;
    // The stored name counts only while nothing is preferred, as on a first load.
    selectPortNamed(preferredName_.empty() ? settings_.text(portkey::ComName).value()
                                           : preferredName_);
    baudRate_ = settings_.integer(portkey::ComBaud).value();
    updating_ = true;
    baudList_->setText(korr::String(L"%0").arg(static_cast<long long>(baudRate_)));
    updating_ = false;
}

} // namespace txcore
