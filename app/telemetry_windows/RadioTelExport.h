#pragma once
// Radio telemetry export: makes the CAN telemetry of the current ECU readable
// through a base-station receiver. The user picks the receiver's installed
// definition ("Pick Base Station Receiver ECU Definition", the one picked
// last preselected), then the new definition file and the aspect file
// (proposed beside it, "<name>.aspectx"); the generator writes both. The
// receiver must declare CANDATA channels ("VDF file does not have CANDATA
// channels."); a receiver that does is remembered ("telcom_vdf_name", its
// build key as "telcom_vdf_version") before the file dialogs, so a later
// cancel keeps it. A cancel anywhere writes nothing; a generator that fails
// shows "Failed to create package.".
//
// korr::RadioTelExportedDialog ("Exported Radio Telemetry", modeless, 480 x
// 480 scaled) reports the two files with links that install the definition
// (after "Install \"%1\"?"), show either file in the file manager and apply
// the aspect to the current calibration. It lives until the user closes it.
//
// The prompts go through RadioTelExportPrompts when set (tests), else the
// installed-definition picker and the file dialogs. Main thread only.
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"
#include "gui/widgets/Dialog.h"
#include "gui/widgets/Panel.h"

#include <functional>
#include <memory>
#include <optional>

class wxHtmlLinkEvent;

namespace vellora {
class ICalibration;
class Vdf;
} // namespace vellora

namespace korr {

namespace gui::wx {
class Button;
class HtmlView;
} // namespace gui::wx

// The receiver the picker gave: its installed identity (when a row was
// selected) and its definition (null: none).
struct RadioReceiver
{
    std::optional<vellora::EcuIdentity> identity;
    std::shared_ptr<vellora::Vdf> definition;
};

struct RadioTelExportPrompts
{
    // The picker, preselecting the remembered name and build key; none when
    // it did not end with OK.
    std::function<std::optional<RadioReceiver>(wxWindow* parent, const std::string& name,
                                               const std::string& buildKey)>
        pickReceiver;
    // A save dialog: the chosen path, or empty for a cancel.
    std::function<String(wxWindow* parent, const String& title, const String& folder,
                         const String& file, const String& filter)>
        chooseSaveFile;
};

class RadioTelExportedPanel : public gui::wx::Panel
{
public:
    explicit RadioTelExportedPanel(wxWindow* parent);

    void setFiles(const String& definitionPath, const String& aspectPath);
    // The report page of the two files.
    static String reportPage(const String& definitionPath, const String& aspectPath);
    // A link of the page by its target; other targets do nothing.
    void followLink(const String& target);

    gui::wx::HtmlView* html() const { return html_; }
    const String& definitionPath() const { return definition_; }
    const String& aspectPath() const { return aspect_; }

    // Tests: the file manager and the aspect import.
    std::function<bool(const String& path)> showInFileExplorer;
    std::function<void(const String& path)> applyAspect;

private:
    void onLink(wxHtmlLinkEvent& event);

    gui::wx::HtmlView* html_ = nullptr;
    String definition_;
    String aspect_;
};

class RadioTelExportedDialog : public gui::wx::Dialog
{
public:
    explicit RadioTelExportedDialog(wxWindow* parent);

    RadioTelExportedPanel* panel() const { return panel_; }
    gui::wx::Button* okButton() const { return ok_; }

private:
    RadioTelExportedPanel* panel_ = nullptr;
    gui::wx::Button* ok_ = nullptr;
};

// The aspect file proposed for a definition file: beside it, its name
// without the extension and ".aspectx".
String proposedAspectPath(const String& definitionPath);

// The export over the CAN telemetry of `transmitter`, from the view `parent`;
// the report dialog it showed, or null.
RadioTelExportedDialog* exportRadioTelemetry(wxWindow* parent, vellora::ICalibration& transmitter,
                                             const RadioTelExportPrompts& prompts = {});

} // namespace korr
