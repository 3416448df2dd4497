#pragma once
// txcore::DiagnosticsFrame: the floating "Diagnostics" window for support
// cases. Its lower part shows the session's status messages and the live
// comms traffic; its upper part builds the "Report": a zip archive of the
// ticked items (application log, status log, comms log, calibration,
// screenshots, plus the version and the ECU's identity), stored as
// "Diagnostics/diagnostic-<yyyyMMddThhmmss>.zip" in the program's documents
// folder and shown in the file manager, with technical support's address
// as a mail link.
//
// The archive is written under a temporary name and only replaces its
// target once complete; an archive that could not be made is reported in
// the status messages and nothing is shown. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/windows/Frame.h"
#include "platform/hooks/GlobalHook.h"

#include <string>
#include <vector>

class StatusMessageModel;

namespace korr::gui::wx {
class Button;
class CheckBox;
class Hyperlink;
class Label;
class LabelDivider;
class ModelGridAuto;
class SplitterLayout;
} // namespace korr::gui::wx

namespace txcore {

class AppMainFrame;
class CommsMonitorPanel;
class Session;

// Technical support's address, the link's label and mail target unless the
// user settings hold another under kSupportEmailKey.
inline constexpr const char* kDefaultSupportEmail = "techsupport@korr.example";
inline constexpr const char* kSupportEmailKey = "DiagnosticsFrame/supportEmail";

// The mail link of an address: "mailto:" and the address with the subject
// "Tech Support Query", percent-encoded.
korr::String supportMailTarget(const korr::String& address);

// "diagnostic-" and the stamp "yyyyMMddThhmmss", then ".zip".
korr::String diagnosticsReportName(const korr::String& stamp);

class DiagnosticsFrame : public korr::gui::wx::Frame
{
public:
    // What shows the finished archive in the file manager (tests record
    // it); empty: the desktop's file manager, started by argument vector.
    struct LauncherTag;
    using LauncherHook = korr::GlobalHook<LauncherTag, bool(const std::vector<std::string>& argv)>;

    explicit DiagnosticsFrame(AppMainFrame* parent);
    ~DiagnosticsFrame() override;

    void setSession(Session* session);
    Session* session() const { return session_.get(); }

    // The "Save Diagnostics Report" button: builds the archive of the
    // ticked items and shows it. The archive's path, or empty when it could
    // not be made (the reason is then among the status messages).
    korr::String saveReport();

    korr::gui::wx::CheckBox* checkApplicationLog() const { return checkApplicationLog_; }
    korr::gui::wx::CheckBox* checkStatusLog() const { return checkStatusLog_; }
    korr::gui::wx::CheckBox* checkCommsLog() const { return checkCommsLog_; }
    korr::gui::wx::CheckBox* checkCalibration() const { return checkCalibration_; }
    korr::gui::wx::CheckBox* checkScreenshot() const { return checkScreenshot_; }
    korr::gui::wx::Button* saveButton() const { return saveButton_; }
    korr::gui::wx::Hyperlink* supportLink() const { return supportLink_; }
    korr::gui::wx::ModelGridAuto* statusGrid() const { return statusGrid_; }
    CommsMonitorPanel* commsPanel() const { return comms_; }
    korr::gui::wx::SplitterLayout* splitter() const { return splitter_; }

private:
    // A report message, shown in the session's status messages (none
    // without a session: the trace log has it).
    void report(const korr::String& text);
    void followStatusGrid();
    void saveSettings();

    AppMainFrame* mainFrame_ = nullptr;
    korr::gui::wx::LabelDivider* reportDivider_ = nullptr;
    korr::gui::wx::CheckBox* checkApplicationLog_ = nullptr;
    korr::gui::wx::CheckBox* checkStatusLog_ = nullptr;
    korr::gui::wx::CheckBox* checkCommsLog_ = nullptr;
    korr::gui::wx::CheckBox* checkCalibration_ = nullptr;
    korr::gui::wx::CheckBox* checkScreenshot_ = nullptr;
    korr::gui::wx::Button* saveButton_ = nullptr;
    korr::gui::wx::Hyperlink* supportLink_ = nullptr;
    korr::gui::wx::LabelDivider* diagnosticsDivider_ = nullptr;
    korr::gui::wx::SplitterLayout* splitter_ = nullptr;
    korr::gui::wx::Label* statusLabel_ = nullptr;
    korr::gui::wx::ModelGridAuto* statusGrid_ = nullptr;
    korr::gui::wx::Label* commsLabel_ = nullptr;
    CommsMonitorPanel* comms_ = nullptr;
    korr::GuardedPtr<Session> session_;
    StatusMessageModel* statusModel_ = nullptr;
    korr::SignalConnectionTemporary statusChanged_;
    // Whether the status grid showed its last row before the latest change.
    bool showedLastRow_ = true;
    korr::SettingsPropertyList settings_;
    bool saved_ = false;
};

} // namespace txcore
