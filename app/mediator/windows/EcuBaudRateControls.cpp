#include "app/mediator/windows/EcuBaudRateControls.h"

#include "app/mediator/windows/IEcuWindowHost.h"
#include "core/runtime/help/HelpId.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HelpIdWindow.h"

#include <wx/sizer.h>

namespace txcore {

EcuBaudRateControls::EcuBaudRateControls(wxWindow* parent, IEcuWindowHost* host)
    : Panel(parent), detect_(new korr::gui::wx::Button(this, korr::translate("Detect Rate"))),
      setRate_(new korr::gui::wx::Button(this, korr::translate("Set Rate..."))),
      help_(new korr::gui::wx::Button(this, korr::translate("Help")))
{
    korr::AssignHelpId(korr::defineHelpId("EcuBaudRateControls/detectRateButton"), detect_);
    korr::AssignHelpId(korr::defineHelpId("EcuBaudRateControls/setRateButton"), setRate_);
    korr::AssignHelpId(korr::defineHelpId("EcuBaudRateControls/helpButton"), help_);

    const int border = korr::gui::wx::defaultBorder();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(detect_, 0, wxRIGHT, border);
    row->Add(setRate_, 0, wxRIGHT, border);
    row->AddStretchSpacer(1);
    row->Add(help_, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND | wxALL, border);
    SetSizer(column);

    if (!host)
        return;
    detect_->clicked.connect(this, [host] { host->detectBaudRate(); });
    setRate_->clicked.connect(this, [this, host] { host->setBaudRate(wxGetTopLevelParent(this)); });
    help_->clicked.connect(this, [host] { host->showBaudRateHelp(); });
}

} // namespace txcore
