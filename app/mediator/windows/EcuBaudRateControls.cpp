#include "app/mediator/windows/EcuBaudRateControls.h"

#include "app/mediator/windows/IEcuWindowHost.h"
#include "core/runtime/help/HelpId.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HelpIdWindow.h"

#include <wx/sizer.h>
#include <wx/weakref.h>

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
    // The choice runs a modal loop, in which the progress dialog may end with
    // its run and take this row with it: it runs after the click, from the
    // process's queue, and finds the dialog again only if it is still there.
    setRate_->clicked.connect(this, [this, host] {
        wxWeakRef<wxWindow> row(this);
        korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([row, host] {
            if (row)
                host->setBaudRate(wxGetTopLevelParent(row.get()));
        }));
    });
    help_->clicked.connect(this, [host] { host->showBaudRateHelp(); });
}

} // namespace txcore
