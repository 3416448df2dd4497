// The mediator's writes of calibration files to the ECU, and the firmware
// upgrade a unit restricted to in-system programming asks for.
#include "app/mediator/EcuMediator.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/definition/Vdf.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuCalXfer.h"

#include <string>
#include <vector>

using namespace vellora;

namespace {

constexpr int kUploadBrowser = 17;

// The identity a file is loaded by: its first one.
EcuIdentity fileIdentity(const EcuIdentityList& identities)
{
    return identities.empty() ? EcuIdentity() : identities.front();
}

} // namespace

EcuTransactionPtr EcuMediator::writeCalibration()
{
    korr::logging::logInfo("EcuMediator::writeCalibration");
    Ecu* target = ecu();
    ICalibration* filter = target && target->commsApi().isOpen() ? target->calibration() : nullptr;
    const korr::String path = dialogs_.browseCalibrationFor(
        kUploadBrowser, korr::String("Choose a calibration file to upload"), filter);
    if (path.empty())
        return {};
    return uploadCalibrationFile(path);
}

Calibration* EcuMediator::calibrationMatching(const EcuIdentityList& identities) const
{
    Calibration* own = currentCalibration();
    const Vdf* definition = own ? own->vdf() : nullptr;
    if (!definition || identities.empty())
        return nullptr;
    return EcuIdentity::matches(fileIdentity(identities), definition->identity()) ? own : nullptr;
}

std::shared_ptr<Calibration> EcuMediator::loadForUpload(const korr::String& path,
                                                        const EcuIdentityList& identities,
                                                        std::shared_ptr<Vdf>& definition)
{
    std::vector<korr::String> problems;
    std::shared_ptr<Calibration> loaded;
    if (Calibration* own = calibrationMatching(identities)) {
        Ecu* target = ecu();
        // On line the file must be for the ECU's definition (a file for
        // another ECU is refused); off line a file that does not fit it is
        // loaded with its own definition instead.
        if (target && target->commsApi().isOpen())
            loaded = loadCalibrationFile(path, *own->vdf(), problems, services_.ecuServices);
        else
            loaded = tryLoadCalibrationFile(path, *own->vdf(), problems, services_.ecuServices);
    }
    if (!loaded) {
        problems.clear();
        definition = definition_;
        loaded =
            loadCalibrationFileAnyDefinition(path, definition, problems, services_.ecuServices);
    }
    if (loaded)
        showLoadProblems(problems);
    return loaded;
}

EcuTransactionPtr EcuMediator::uploadCalibrationFile(const korr::String& path)
{
    korr::logging::logInfo("EcuMediator::uploadCalibrationFile: ", path.toStdString());
    if (path.empty())
        return {};
    Ecu* target = ecu();
    if (!target)
        return {};
    EcuIdentityList identities;
    readCalibrationIdentity(path, identities);
    // A write that succeeds makes the ECU's calibration hold the file: its
    // unsaved changes are offered for saving first.
    if (calibrationMatching(identities) && !checkAndPromptSave(0))
        return {};

    std::shared_ptr<Calibration> loaded;
    try {
        std::shared_ptr<Vdf> definition;
        loaded = loadForUpload(path, identities, definition);
        if (!loaded)
            return {};
        // Without a calibration the ECU takes the file's definition. On line
        // the definition of the unit identified stays: the write checks the
        // file against it, which a replaced one would wave through.
        if (definition && definition.get() != target->vdf() && !target->calibration() &&
            !(target->commsApi().isOpen() && target->vdf()))
            setVdf(definition);
        filePolicy_.addRecentFile(path);
    } catch (const std::exception& error) {
        const auto* own = dynamic_cast<const korr::Exception*>(&error);
        const std::string message = own ? own->message().toStdString() : std::string(error.what());
        dialogs_.showError(korr::String("Could not load calibration file \"" + path.toStdString() +
                                        "\":\r\n\r\n" + message));
        return {};
    }

    EcuTransactionPtr transaction(new EcuUploadCal(loaded));
    transaction->completedSignal.connect(
        this, [this, path, identities, loaded](EcuError code, EcuTransaction*) {
            onFileUploaded(code, path, identities, loaded);
        });
    runWithProgress(transaction.get(), korr::String("Writing calibration to ECU"));
    return transaction;
}

void EcuMediator::onFileUploaded(EcuError code, const korr::String& path,
                                 const EcuIdentityList& identities,
                                 const std::shared_ptr<Calibration>& written)
{
    if (code == 0) {
        if (Calibration* own = calibrationMatching(identities)) {
            // The ECU now holds the file: so does its calibration, which the
            // file name and the saved state describe from here on. Without
            // taking the file in, a later save would write the old image
            // over the file just written.
            own->copyFrom(*written);
            own->setFilePath(path);
            calDataHash_ = own->getCalDataHash();
            fileName_ = path;
            setModified(false);
        }
    }
    frame_.refreshCommands();
}

void EcuMediator::autoFirmwareUpgrade()
{
    korr::logging::logInfo("EcuMediator::autoFirmwareUpgrade");
    frame_.autoFirmwareUpgrade();
}
