#include "app/ports/windows/PortSelectionDialog.h"

#include "gui/portsettings/XcpCanSettingsPanel.h"
#include "gui/portsettings/XcpTcpSettingsPanel.h"
#include "gui/portsettings/XcpUdpSettingsPanel.h"
#include "gui/widgets/GeometrySetting.h"

#include <wx/button.h>
#include <wx/sizer.h>

namespace txcore {

PortSelectionDialog::PortSelectionDialog(wxWindow* parent, korr::Settings& settings,
                                         ICanPortSource& canPorts)
    : Dialog(parent, korr::translate(L"Select Port"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      settings_(settings)
{
    panel_ = new PortSettingsPanel(this, settings);
    can_ = new XcpCanSettingsPanel(panel_->book(), settings, canPorts);
    tcp_ = new XcpTcpSettingsPanel(panel_->book(), settings);
    udp_ = new XcpUdpSettingsPanel(panel_->book(), settings);
    panel_->addPanel(can_, korr::translate(L"XCP Over CAN"), XcpCanSettingsModel::kSelectedType);
    panel_->addPanel(tcp_, korr::translate(L"XCP Over TCP"), 13);
    panel_->addPanel(udp_, korr::translate(L"XCP Over UDP"), 14);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(panel_, 1, wxEXPAND);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, FromDIP(8));
    SetSizer(top);

    panel_->showStoredPage();
    SetSize(FromDIP(wxSize(600, 500)));
    Centre();
    korr::gui::wx::restoreGeometry(*this, settings_, kGeometryKey);
}

PortSelectionDialog::~PortSelectionDialog()
{
    korr::gui::wx::saveGeometry(*this, settings_, kGeometryKey);
}

void PortSelectionDialog::accept()
{
    panel_->save();
    settings_.save();
    Dialog::accept();
}

} // namespace txcore
