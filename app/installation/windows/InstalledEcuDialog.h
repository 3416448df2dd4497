#pragma once
// txcore::InstalledEcuDialog ("ECU Installations"): the installed-ECU panel
// in a resizable modeless dialog with "&Close" under it, through which the
// user lists the installed definitions, installs more and uninstalls or
// deletes them. The main frame keeps one while it is open; closing destroys
// it. Main thread only.
#include "gui/widgets/Dialog.h"

namespace korr::gui::wx {
class Button;
}
namespace vellora {
class EcuInstallHandler;
}

namespace txcore {

class InstalledEcuPanel;

class InstalledEcuDialog : public korr::gui::wx::Dialog
{
public:
    // `store` null: the process-wide one.
    explicit InstalledEcuDialog(wxWindow* parent, vellora::EcuInstallHandler* store = nullptr);
    ~InstalledEcuDialog() override;

    InstalledEcuPanel* panel() const { return panel_; }
    korr::gui::wx::Button* closeButton() const { return close_; }

private:
    InstalledEcuPanel* panel_ = nullptr;
    korr::gui::wx::Button* close_ = nullptr;
};

} // namespace txcore
