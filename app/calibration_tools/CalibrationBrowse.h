#pragma once
// Choosing calibration and profile files through the calibration browser
// (CalBrowser), as the ECU mediator's commands and the calibration-file edit
// do: modal, set up for one ECU, the folder the user ended in remembered as
// the last calibration ("last_cal") or profile ("last_profile") folder (the
// user settings saved only when it changed). Cancelled: an empty path and
// nothing changed.
//
// CalFileBrowseEdit and VdfFileBrowseEdit are the path edits of calibration
// files and of ECU definition files: the first browses through the
// calibration browser and, saving, completes a bare name with the ECU's
// calibration extension; the second through the system's file dialog with
// the definition kinds' filters, remembering the folder in "last_vdf".
// Main thread only.
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"
#include "gui/widgets/AbstractFileBrowseEdit.h"

class wxWindow;

namespace korr {
class UserSettings;
}
namespace vellora {
class ICalibration;
}

namespace txcore {

// The mode bits: bit 1 (2) the file is written; other bits are ignored.
// The option bits: 1 lock the ECU selectors to the identity, 2 profiles
// instead of calibrations, 4 a folder only.
enum CalibrationBrowseOption : int
{
    LockEcu = 1,
    BrowseProfiles = 2,
    FolderOnlyBrowse = 4,
};

// The chosen path, empty when cancelled. `notes` (may be null) goes into the
// browser and takes back the notes the user left. `settings` null: the
// application's.
korr::String browseCalibrationFile(wxWindow* parent, const korr::String& title,
                                   const vellora::EcuIdentity& identity, int mode, int options,
                                   const korr::String& initialPath, korr::String* notes = nullptr,
                                   korr::UserSettings* settings = nullptr);
// The same for the identity of the calibration's definition (none: empty).
korr::String browseCalibrationFileFor(wxWindow* parent, const korr::String& title,
                                      const vellora::ICalibration* source, int mode, int options,
                                      const korr::String& initialPath,
                                      korr::String* notes = nullptr,
                                      korr::UserSettings* settings = nullptr);

// Whether the name matches one of the ';'-separated wildcard patterns ('*'
// and '?'), ignoring case.
bool matchesAnyPattern(const korr::String& name, const korr::String& patterns);

class CalFileBrowseEdit : public korr::gui::wx::AbstractFileBrowseEdit
{
public:
    CalFileBrowseEdit(wxWindow* parent, const korr::String& buttonLabel,
                      vellora::EcuIdentityList identities = {},
                      korr::UserSettings* settings = nullptr);

    void setIdentities(vellora::EcuIdentityList identities) { identities_ = std::move(identities); }
    const vellora::EcuIdentityList& identities() const { return identities_; }

    // The path; saving (style wxFD_SAVE), one that matches none of the
    // identities' calibration patterns gets their default extension.
    korr::String value() const override;
    // The calibration browser; true when a path was chosen.
    bool browse() override;

    // The extension and the patterns of the identities' calibrations
    // (".cal" and "*.cal" without identities).
    korr::String defaultExtension() const;
    korr::String filterPatterns() const;

private:
    vellora::EcuIdentityList identities_;
    korr::UserSettings* settings_ = nullptr;
};

class VdfFileBrowseEdit : public korr::gui::wx::AbstractFileBrowseEdit
{
public:
    VdfFileBrowseEdit(wxWindow* parent, const korr::String& buttonLabel,
                      korr::UserSettings* settings = nullptr);

    // "ECU Definition Files (%0)|%0" with every kind's pattern, then one
    // entry per kind.
    static korr::String definitionWildcard();

    bool browse() override;

private:
    korr::UserSettings* settings_ = nullptr;
};

} // namespace txcore
