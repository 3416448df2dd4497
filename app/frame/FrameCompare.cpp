#include "app/frame/FrameCompare.h"

#include "app/calibration_tools/CalAspectDialog.h"
#include "app/calibration_tools/CalibrationBrowse.h"
#include "app/file_operations/ComparePanel.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/FrameAspects.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/mediator/EcuMediator.h"
#include "app/session/Session.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/definition/Vdf.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuCalXfer.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/TabPage.h"

#include <exception>
#include <vector>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;
using korr::translate;

namespace {

// The current ECU calibration, or null.
vellora::Ecu* currentCalibration(AppMainFrame& frame)
{
    EcuMediator* mediator = frame.mediator();
    vellora::Ecu* ecu = mediator ? mediator->ecu() : nullptr;
    return ecu && ecu->vdf() ? ecu : nullptr;
}

} // namespace

ComparePanel* openCompareTab(AppMainFrame& frame, const String& title,
                             vellora::ICalibration* destination, vellora::ICalibration* source,
                             std::shared_ptr<vellora::ICalibration> ownedSource,
                             std::shared_ptr<vellora::Vdf> sourceDefinition)
{
    MainDocumentPanel* documents = frame.documentPanel();
    if (!documents)
        return nullptr;
    for (ComparePanel* older : ComparePanel::livePanels())
        if (older->autoClose())
            documents->closePage(gw::TabPage::ofWindow(older));
    auto* panel = new ComparePanel(documents);
    panel->setSession(frame.session());
    korr::GuardedPtr<AppMainFrame> host(&frame);
    panel->aspectOpener = [host](wxWindow* parent,
                                 const std::vector<vellora::MetaObject*>& objects) {
        AppMainFrame* owner = host.get();
        if (!owner)
            return;
        CalAspectDialog* dialog = CalAspectDialog::create(parent, makeFrameAspectHost(*owner));
        if (!dialog)
            return;
        dialog->SetTitle(translate("Add comparison items").wx_str());
        for (vellora::MetaObject* object : objects)
            dialog->addObject(*object);
        dialog->Show();
    };
    vellora::ProfileSelection sourceProfiles;
    sourceProfiles.vdf = source ? source->vdf() : nullptr;
    vellora::ProfileSelection destinationProfiles;
    destinationProfiles.vdf = destination ? destination->vdf() : nullptr;
    panel->setSources(sourceProfiles, destinationProfiles, source, destination,
                      std::move(ownedSource), std::move(sourceDefinition));
    documents->addPage(gw::TabPage::ofWindow(panel), title, gw::loadIcon("compare.png"), true);
    return panel;
}

ComparePanel* openVerificationTab(AppMainFrame& frame, const String& title,
                                  vellora::ICalibration* destination, vellora::ICalibration* source)
{
    std::shared_ptr<vellora::ICalibration> copy;
    if (source && source->vdf()) {
        auto own = std::make_shared<vellora::Calibration>(*source->vdf());
        if (own->copyFrom(*source))
            copy = std::move(own);
    }
    return openCompareTab(frame, title, destination, copy ? copy.get() : source, copy);
}

void compareWithCalibrationFile(AppMainFrame& frame)
{
    vellora::Ecu* destination = currentCalibration(frame);
    if (!destination)
        return;
    korr::GuardedPtr<vellora::Ecu> alive(destination);
    const String path = browseCalibrationFileFor(
        &frame, translate("Compare Calibration (Source)"), destination, 1, 0, String());
    if (path.empty() || !alive)
        return;
    try {
        std::vector<String> warnings;
        std::unique_ptr<vellora::Calibration> loaded =
            loadCompareSource(path, destination->vdf(), warnings);
        if (!loaded) {
            gw::showError(translate("Failed to Load Calibration."), wxOK, &frame);
            return;
        }
        std::shared_ptr<vellora::ICalibration> owned(loaded.release());
        openCompareTab(frame, translate("Comparison"), destination, owned.get(), owned);
    } catch (const std::exception& e) {
        gw::showError(String(translate("Failed to Load Calibration.\n\n")) +
                          String::fromUtf8(e.what()),
                      wxOK, &frame);
    }
}

void compareWithDefaultCalibration(AppMainFrame& frame)
{
    vellora::Ecu* destination = currentCalibration(frame);
    if (!destination)
        return;
    const vellora::EcuIdentity identity = destination->vdf()->identity();
    std::shared_ptr<vellora::Vdf> definition;
    try {
        definition = frame.openVdf(identity);
    } catch (const std::exception&) {
        definition.reset();
    }
    if (!definition) {
        gw::showError(translate("Failed to create default calibration."), wxOK, &frame);
        return;
    }
    // The defaults live on a copy of the definition that they alone use:
    // the lookup may answer with a definition in use elsewhere (the
    // unit's own), whose calibration and user scalars must stay as they are.
    auto defaults = std::make_shared<vellora::Calibration>(*definition);
    vellora::EcuClearCal::resetToDefaults(*defaults);
    openCompareTab(frame, translate("Comparison"), destination, defaults.get(), defaults);
}

} // namespace txcore
