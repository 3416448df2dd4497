#include "ecu/transactions/EcuStoreTransactions.h"

#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/SecurityChar.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuConnect.h"

#include <ctime>
#include <random>
#include <string>

namespace vellora {

namespace store_txn_detail {

const char* const kQlsVersionMember = "QlsVersion";
const char* const kStressOverrideAttribute = "stress_test_override";

korr::String decimal(std::uint64_t value)
{
    return korr::String(std::to_string(value));
}

// "run_20261218_051700": the local start time of a run.
korr::String runName()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "run_%Y%m%d_%H%M%S", &local);
    return korr::String(text);
}

} // namespace store_txn_detail

using namespace store_txn_detail;

// ---- EcuProgramChecksum ----

EcuProgramChecksum::EcuProgramChecksum() : EcuTransaction(korr::translate("Store Calibration")) {}

bool EcuProgramChecksum::run()
{
    if (!isReady())
        return runSubTransaction(korr::GuardedPtr<EcuTransaction>(new EcuConnect(0)));
    store();
    return true;
}

void EcuProgramChecksum::store()
{
    log(korr::translate("Requesting store Calibration..."), CommsMsgInfo);
    Ecu* e = ecu();
    requestStep([e] { return e ? e->commsApi().programControl() : RequestId(0); },
                [this](EcuError code) { onStored(code); });
}

void EcuProgramChecksum::onStored(EcuError code)
{
    if (code != 0) {
        if (code & ecuerror::kAborted)
            log(korr::translate("Store Calibration aborted."), CommsMsgInfo);
        else
            log(korr::translate("Store Calibration fail."), CommsMsgInfo);
        complete(code);
        return;
    }
    log(korr::translate("Stored Calibration."), CommsMsgInfo);
    // The ECU's new region checksums are read into the PC image after the
    // store, with the same client signals.
    setFollowUp(korr::GuardedPtr<EcuTransaction>(new EcuReadChecksums()));
    if (!waitForEeCommit())
        complete(0);
}

// ---- EcuWriteValues ----

EcuWriteValues::EcuWriteValues(EcuObject* target, std::vector<Var> values)
    : EcuTransaction(korr::translate("Write Value")), target(target),
      values(values.begin(), values.end())
{
    setCloseConnectionOnFailure(false);
}

bool EcuWriteValues::run()
{
    if (!isReady())
        return runSubTransaction(korr::GuardedPtr<EcuTransaction>(new EcuConnect(0)));
    writeFront();
    return true;
}

void EcuWriteValues::writeFront()
{
    connectRequestSignals();
    if (values.empty()) {
        complete(ecuerror::kNoCommandExecuted);
        return;
    }
    Ecu* e = ecu();
    EcuObject* object = target.get();
    if (!e || !object) {
        complete(ecuerror::kDefinitionFileError);
        return;
    }
    ICalibration* image = e->calibration();
    const Var raw = object->limitToRawType(object->rawFromReal(values.front(), image));
    const EcuRaw bytes = object->encodeRaw(raw, object->rawType(image));
    // The bits of the element the object occupies (a bit object shares its
    // bytes with others).
    const std::uint64_t mask = object->rawField().insert(~std::uint64_t(0));
    requestStep([&] { return e->writeValue(*object, 0, bytes, mask, writeMode, writeWidth); },
                [this](EcuError code) {
                    values.pop_front();
                    if (code != 0 || values.empty()) {
                        complete(code);
                        return;
                    }
                    writeFront();
                });
}

// ---- EcuWriteStressTest ----

EcuWriteStressTest::EcuWriteStressTest(std::uint32_t iterations)
    : EcuTransaction(korr::translate("Write Stress Test")), iterations(iterations)
{
    // A generator of our own, seeded the same way for every test, so that
    // equal runs write equal images and nothing else in the process shares
    // (or disturbs) its sequence.
    std::minstd_rand seeder(kSeedOfSeeds);
    seeds.reserve(iterations);
    for (std::uint32_t i = 0; i < iterations; ++i)
        seeds.push_back(std::uint32_t(seeder()));
}

bool EcuWriteStressTest::run()
{
    if (iterations == 0) {
        log(korr::translate("Iteration count is 0."), CommsMsgInfo);
        complete(0);
        return true;
    }
    if (!isReady())
        return runSubTransaction(korr::GuardedPtr<EcuTransaction>(new EcuConnect(0)));
    startIteration();
    return true;
}

korr::String EcuWriteStressTest::prefix() const
{
    return korr::String("[") + decimal(iteration) + korr::String("] ");
}

std::shared_ptr<Calibration> EcuWriteStressTest::generate(const Vdf& definition, std::uint32_t seed)
{
    std::shared_ptr<Calibration> image(newCalibration(definition));
    Vdf* own = image->definition();
    std::minstd_rand draw(seed);
    // One change set for the whole image.
    image->retain();
    std::vector<std::uint8_t> bytes;
    for (int r = 0; r < own->regionCount(); ++r) {
        const Region* region = own->regionAt(r);
        if (!region || region->size() <= region->tailLength())
            continue;
        bytes.resize(region->size() - region->tailLength());
        for (std::uint8_t& b : bytes)
            b = std::uint8_t(draw() % 255);
        image->writeBytes(
            EcuDataRef{region->start(), std::uint32_t(bytes.size()), region->addressExtension()},
            bytes.data(), ICalibration::kTransferState, 0);
    }
    for (int i = 0; i < Vdf::kSecurityCharCount; ++i) {
        const SecurityChar* character = own->securityCharAt(i);
        if (!character)
            continue;
        EcuDataRef ref = character->address(0);
        if (!ref.hasAddress())
            continue;
        ref.size = 1;
        const std::uint8_t zero = 0;
        image->writeBytes(ref, &zero, ICalibration::kTransferState, 0);
    }
    for (int i = 0; i < own->valueObjectCount(); ++i) {
        ComType* object = own->valueObjectAt(i);
        if (object && object->hasAttribute(kStressOverrideAttribute) && !object->defaults().empty())
            EcuClearCal::resetObjectToDefault(*object, *image);
    }
    image->release();
    return image;
}

void EcuWriteStressTest::startIteration()
{
    Ecu* e = ecu();
    if (!e || !e->vdf() || iteration >= seeds.size()) {
        complete(ecuerror::kDefinitionFileError);
        return;
    }
    log(prefix() + korr::translate("Generating Random Calibration..."), CommsMsgInfo);
    generated = generate(*e->vdf(), seeds[iteration]);
    log(prefix() + korr::translate("Writing Calibration..."), CommsMsgInfo);
    requestStep([&] { return e->commsApi().writeCalibration(generated.get(), false); },
                [this](EcuError code) { onWritten(code); });
}

void EcuWriteStressTest::onWritten(EcuError code)
{
    if (code != 0) {
        complete(code);
        return;
    }
    log(prefix() + korr::translate("Programming checksums..."), CommsMsgInfo);
    Ecu* e = ecu();
    requestStep([e] { return e ? e->commsApi().programControl() : RequestId(0); },
                [this](EcuError c) { onProgrammed(c); });
}

void EcuWriteStressTest::onProgrammed(EcuError code)
{
    if (code != 0) {
        complete(code);
        return;
    }
    Ecu* e = ecu();
    if (!e || !e->vdf()) {
        complete(ecuerror::kDefinitionFileError);
        return;
    }
    log(prefix() + korr::translate("Reading Calibration..."), CommsMsgInfo);
    readBack = std::shared_ptr<Calibration>(newCalibration(*e->vdf(), e->servicesPtr()));
    requestStep([&] { return e->readCalibration(readBack.get()); },
                [this](EcuError c) { onRead(c); });
}

void EcuWriteStressTest::saveImages()
{
    if (runFolder_.empty()) {
        const korr::String base = korr::userDataPath(korr::String(kOutputFolder), true);
        korr::String folder = korr::combinePath(base, runName());
        for (int n = 2; korr::pathExists(folder); ++n)
            folder = korr::combinePath(base, runName() + korr::String("_") + decimal(n));
        runFolder_ = folder;
    }
    const korr::String folder =
        korr::combinePath(runFolder_, korr::String("iteration_") + decimal(iteration));
    korr::createDirectories(folder);
    const std::pair<const char*, Calibration*> files[] = {{"uploaded.cal", generated.get()},
                                                          {"downloaded.cal", readBack.get()}};
    for (const auto& [name, image] : files) {
        const korr::String path = korr::combinePath(folder, korr::String(name));
        std::vector<korr::String> warnings;
        if (image && image->saveToPath(path, warnings) == 0) {
            log(prefix() + korr::String(korr::translate("Saved %0")).arg(path).str(), CommsMsgInfo);
        } else {
            for (const korr::String& w : warnings)
                log(w, CommsMsgError);
            log(prefix() + korr::String(korr::translate("Failed to save %0")).arg(path).str(),
                CommsMsgError);
        }
    }
}

void EcuWriteStressTest::onRead(EcuError code)
{
    if (code != 0) {
        complete(code);
        return;
    }
    log(prefix() + korr::translate("Verifying calibration..."), CommsMsgInfo);
    saveImages();
    EcuError verdict = ecuerror::kOperationFailed;
    if (IEcuMediator* h = host())
        verdict = h->showVerifyRangeResult(generated.get(), readBack.get());
    if (verdict != 0) {
        complete(verdict);
        return;
    }
    ++iteration;
    if (iteration == iterations) {
        complete(0);
        return;
    }
    startIteration();
}

// ---- EcuEraseLog ----

EcuEraseLog::EcuEraseLog() : EcuTransaction(korr::translate("Erase Log")) {}

bool EcuEraseLog::run()
{
    if (!isReady())
        return runSubTransaction(korr::GuardedPtr<EcuTransaction>(new EcuConnect(kConnectReason)));
    erase();
    return true;
}

void EcuEraseLog::erase()
{
    Ecu* e = ecu();
    const Vdf* definition = e ? e->vdf() : nullptr;
    const bool fileLog = definition && definition->identity().has(kQlsVersionMember);
    requestStep(
        [e, fileLog]() -> RequestId {
            if (!e || !e->commsApi().protocol())
                return 0;
            return fileLog ? e->commsApi().eraseEcuFile(kLogFileType) : e->commsApi().eraseLog();
        },
        [this](EcuError code) {
            if (Ecu* ecuNow = ecu())
                ecuNow->commsApi().disconnect();
            complete(code);
        });
}

// ---- EcuSecureAndDisconnect ----

EcuSecureAndDisconnect::EcuSecureAndDisconnect() : EcuTransaction(korr::translate("Disconnect")) {}

bool EcuSecureAndDisconnect::run()
{
    if (!isReady())
        return false;
    Ecu* e = ecu();
    if (e->hasPassword()) {
        requestStep([e] { return e->writeSecstat(); },
                    [this](EcuError code) {
                        if (Ecu* ecuNow = ecu())
                            ecuNow->commsApi().disconnect();
                        complete(code);
                    });
        return true;
    }
    e->commsApi().disconnect();
    complete(0);
    return true;
}

} // namespace vellora
