#pragma once
// txcore::InstalledEcuPickerDlg ("Select ECU"): the installed-ECU panel in a
// resizable dialog with "&Ok" (enabled only while both grids have a
// selected row) and "&Cancel"; activating a version row ends it with OK.
// Its geometry lives in "InstalledEcuPickerDlg/geometry". It opens at
// 320 x 320 (scaled) or its restored geometry, grown where that cuts what it
// holds: every button at its own width, and the versions' columns side by
// side with room for a vertical scroll bar (measured again when it is shown,
// after a preselection filled them), at most the display's work area; it
// cannot be made smaller than its buttons need.
//
// txcore::InstalledEcuPicker: a text field with a "..." button that shows
// the chosen installed definition by name; the button opens the dialog and
// takes the row chosen there (installing its file when needed). Its value
// is a name and version pair; its owner may set a filter. Main thread only.
#include "app/installation/InstalledEcuChoice.h"
#include "app/installation/windows/WxInstallPrompts.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/ButtonEdit.h"
#include "gui/widgets/Dialog.h"

#include <memory>
#include <optional>

namespace korr {
class ISettings;
}
namespace korr::gui::wx {
class Button;
}
namespace vellora {
class Vdf;
}

namespace txcore {

class InstalledEcuPanel;

class InstalledEcuPickerDlg : public korr::gui::wx::Dialog
{
public:
    static constexpr const wchar_t* kGeometryKey = L"InstalledEcuPickerDlg/geometry";

    // An empty title is "Select ECU"; `store` null: the process-wide one;
    // `settings` null: the user's settings.
    InstalledEcuPickerDlg(wxWindow* parent, const korr::String& title = korr::String(),
                          vellora::EcuInstallHandler* store = nullptr,
                          korr::ISettings* settings = nullptr);
    ~InstalledEcuPickerDlg() override;

    InstalledEcuPanel* panel() const { return panel_; }
    korr::gui::wx::Button* okButton() const { return ok_; }

    bool selectInstalled(const vellora::EcuIdentity& identity);
    bool selectNameVersion(const std::string& name, const std::string& version);
    void installSelectedIfNeeded();
    std::optional<vellora::InstalledEcu> selectedInstalledEcu() const;
    // The definition of the selected row (an error box and none when it
    // cannot be loaded).
    std::shared_ptr<vellora::Vdf> selectedDefinition();

    // OK while both grids have a selected row.
    bool okAllowed() const;

    bool Show(bool show = true) override;

private:
    void fitContents();

    InstalledEcuPanel* panel_ = nullptr;
    korr::gui::wx::Button* ok_ = nullptr;
    korr::ISettings* settings_ = nullptr;
};

// The runner of WxInstallPrompts that runs the picker dialog as the
// installation flow asks for it, over the store (null: the process-wide
// one); start-up installs it through a guard of InstalledEcuPickerRunnerHook.
InstalledEcuPickerRunner
installedEcuPickerDialogRunner(vellora::EcuInstallHandler* store = nullptr);

class InstalledEcuPicker : public korr::gui::wx::ButtonEdit
{
public:
    explicit InstalledEcuPicker(wxWindow* parent, vellora::EcuInstallHandler* store = nullptr);
    ~InstalledEcuPicker() override;

    // ---- The value ----
    void setValue(const EcuNameVersionPair& value);
    void setValue(const vellora::EcuIdentity& identity);
    const EcuNameVersionPair& value() const { return choice_.value(); }
    void setPath(const korr::String& path);
    void setIdentity(const vellora::EcuIdentity& identity);
    // The installation that best serves any of the identities.
    void setIdentities(const vellora::EcuIdentityList& identities);
    // The installed identity of the current name and version; empty when
    // none.
    vellora::EcuIdentity identity() const { return choice_.identity(); }
    void setFilter(InstalledEcuChoice::Filter filter) { choice_.setFilter(std::move(filter)); }
    const InstalledEcuChoice& choice() const { return choice_; }

    void setTitle(const korr::String& title) { title_ = title; }
    const korr::String& title() const { return title_; }
    void setDefaultName(const korr::String& name) { defaultName_ = name; }

    korr::Signal<> changed;

    // The button: the dialog, and the chosen row taken on OK.
    void choose();

    using korr::gui::wx::ButtonEdit::setValue;

private:
    void showChoice();

    InstalledEcuChoice choice_;
    korr::String title_;
    korr::String defaultName_;
};

} // namespace txcore
