#include "app/frame/FrameAspects.h"

#include "app/calibration_tools/CalAspectDialog.h"
#include "app/calibration_tools/CalAspectOpenDialog.h"
#include "app/calibration_tools/EdxManagerDialog.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/mediator/EcuMediator.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/views/AppView.h"
#include "app/views/CommandIds.h"
#include "app/views/IWorkPage.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/transactions/Ecu.h"
#include "gui/windows/AppMessageBox.h"

#include <algorithm>
#include <filesystem>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;

namespace {

String frameAspectTr(const char* text)
{
    return korr::translate(String(text));
}

String lowerExtensionOf(const String& path)
{
    String ext = String::fromUtf8(std::filesystem::path(path.toUtf8()).extension().string());
    return String(ext.Lower());
}

vellora::Calibration* frameImage(AppMainFrame& frame)
{
    vellora::Ecu* ecu = frame.mediator() ? frame.mediator()->ecu() : nullptr;
    vellora::ICalibration* image = ecu ? ecu->calibration() : nullptr;
    return image ? vellora::asCalibration(*image) : nullptr;
}

class FrameAspectHost : public ICalAspectHost
{
public:
    explicit FrameAspectHost(AppMainFrame& frame) : frame_(&frame) {}

    vellora::Ecu* ecu() override
    {
        return frame_ && frame_->mediator() ? frame_->mediator()->ecu() : nullptr;
    }
    String calibrationPath() override
    {
        vellora::Calibration* image = frame_ ? frameImage(*frame_) : nullptr;
        return image ? image->filePath() : String();
    }
    void reportLoadWarnings(const std::vector<String>& warnings) override
    {
        // Log map problems go to the status messages, the others are shown
        // together.
        String joined;
        for (const String& warning : warnings) {
            if (warning.startsWith(String("Log Map")) || warning.Contains("Log Map")) {
                if (frame_ && frame_->mediator())
                    frame_->mediator()->statusMessages().add(warning, vellora::CommsMsgWarning);
                continue;
            }
            joined += (joined.empty() ? String() : String("\n")) + warning;
        }
        if (!joined.empty())
            gw::AppWarningMessageBox(
                frameAspectTr("There were some potential problems when loading.") +
                    String("\n\n") + joined,
                wxOK, frame_.get());
    }
    String layoutToString() override { return frame_ ? frame_->currentTabLayoutText() : String(); }
    bool loadTabsFromString(const String& text) override
    {
        return frame_ && frame_->addLayoutText(text);
    }
    std::vector<vellora::MetaObject*> currentPageObjects() override
    {
        std::vector<vellora::MetaObject*> objects;
        MainDocumentPanel* panel = frame_ ? frame_->documentPanel() : nullptr;
        IWorkPage* page = panel ? panel->currentWorkPage() : nullptr;
        if (!page)
            return objects;
        page->forEachView([&](wxWindow* window) {
            if (auto* view = dynamic_cast<AppView*>(window))
                view->collectObjects(objects);
        });
        return objects;
    }
    korr::UserSettings& userSettings() override
    {
        return frame_ ? frame_->userSettings() : korr::UserSettings::instance();
    }

private:
    wxWeakRef<AppMainFrame> frame_;
};

} // namespace

std::unique_ptr<ICalAspectHost> makeFrameAspectHost(AppMainFrame& frame)
{
    return std::make_unique<FrameAspectHost>(frame);
}

void registerAspectWindows()
{
    AppMainFrame::registerWindow(cmd::saveAspect, AppMainFrame::SecondCall::Single,
                                 [](AppMainFrame& frame) -> wxTopLevelWindow* {
                                     return CalAspectDialog::create(&frame,
                                                                    makeFrameAspectHost(frame));
                                 });
    AppMainFrame::registerWindow(
        cmd::manageEcudefExtensions, AppMainFrame::SecondCall::Single,
        [](AppMainFrame& frame) -> wxTopLevelWindow* {
            auto* dialog = new EdxManagerDialog(&frame);
            dialog->setSession(frame.session());
            frame.sessionChanged.connect(dialog,
                                         [dialog](Session* session) { dialog->setSession(session); });
            dialog->Bind(wxEVT_DESTROY, [&frame, dialog](wxWindowDestroyEvent& event) {
                if (event.GetEventObject() == dialog)
                    frame.sessionChanged.disconnect(dialog);
                event.Skip();
            });
            return dialog;
        });
}

void openCalibrationAspectCommand(AppMainFrame& frame)
{
    FrameAspectHost host(frame);
    openCalibrationAspect(&frame, host);
}

void openAspectFile(AppMainFrame& frame, const String& path)
{
    if (!frameImage(frame)) {
        gw::AppMessageBox(frameAspectTr("You do not have an open calibration."), wxOK, &frame);
        return;
    }
    FrameAspectHost host(frame);
    (void)openCalibrationAspectFile(&frame, host, path);
}

bool importDefinitionExtension(AppMainFrame& frame, const String& path)
{
    vellora::Calibration* calibration = frameImage(frame);
    if (!calibration)
        return false;
    return importExtensionFiles(&frame, *calibration, {path});
}

void offerDefinitionExtension(AppMainFrame& frame, const String& path)
{
    const String name = String::fromUtf8(std::filesystem::path(path.toUtf8()).filename().string());
    const int answer = gw::AppCustomMessageBox(
        String(frameAspectTr("Import ECU Definition Extension\n\nImport into current calibration "
                             "file?\nFile: '%0'?"))
            .arg(name),
        wxICON_QUESTION,
        {{5118, frameAspectTr("&Import")},
         {korr::dialogAnswerId(korr::DialogAnswer::Cancel), frameAspectTr("&Cancel")}});
    if (answer == 5118)
        (void)importDefinitionExtension(frame, path);
}

bool isAspectFile(const String& path)
{
    const String ext = lowerExtensionOf(path);
    for (const char* known : {".aspect", ".aspectx", ".jevaspect", ".jevaspectx"})
        if (ext == String(known))
            return true;
    return false;
}

bool isDefinitionExtensionFile(const String& path)
{
    const String ext = lowerExtensionOf(path);
    for (const char* known :
         {".korredx", ".jevedx", ".zelkedx", ".pellcaledx", ".nuvedx", ".zorvedx"})
        if (ext == String(known))
            return true;
    return false;
}

} // namespace txcore
