#pragma once
// Further ECU transactions: storing the calibration in the ECU's
// non-volatile memory (EcuProgramChecksum, "Store Calibration"), writing a
// queue of values into one object (EcuWriteValues), the write stress test
// (EcuWriteStressTest), erasing the ECU's internal log (EcuEraseLog),
// and securing and disconnecting (EcuSecureAndDisconnect).
//
// Each connects first when the ECU is not ready (the erase with connect
// reason 8) and runs its work once connected, except the secure and
// disconnect, which does nothing without a connection. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "ecu/commsapi/CommsCapabilities.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuCalXfer.h"
#include "ecu/transactions/EcuLogTransfer.h"
#include "ecu/values/Var.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace vellora {

class Calibration;
class EcuObject;
class Vdf;

class EcuProgramChecksum : public EcuTransaction
{
public:
    EcuProgramChecksum();
    bool run() override;

private:
    void store();
    void onStored(EcuError code);
};

class EcuWriteValues : public EcuTransaction
{
public:
    // `values` are engineering values with their type; each is converted
    // to the object's raw value and written to element 0.
    EcuWriteValues(EcuObject* target, std::vector<Var> values);
    bool run() override;

    korr::GuardedPtr<EcuObject> target;
    std::deque<Var> values;
    Ecu::WriteMode writeMode = Ecu::WriteMode::Merged;
    std::uint32_t writeWidth = 2;

private:
    void writeFront();
};

class EcuWriteStressTest : public EcuTransaction
{
public:
    // The seed of the generator that draws the per-iteration seeds.
    static constexpr std::uint32_t kSeedOfSeeds = 0xFFFF;
    // The folder, below the user data folder, that holds one folder per
    // run ("run_<date>_<time>", with "_2" ... when taken), each with one
    // folder per iteration holding "uploaded.cal" and "downloaded.cal".
    static constexpr const char* kOutputFolder = "stress_test";

    explicit EcuWriteStressTest(std::uint32_t iterations);
    bool run() override;

    std::uint32_t iterations = 0;
    std::uint32_t iteration = 0;
    std::vector<std::uint32_t> seeds;
    std::shared_ptr<Calibration> generated;
    std::shared_ptr<Calibration> readBack;

    // Fills an image of the definition as one iteration does: every byte of
    // each region up to its trailer gets a value drawn from the seed (0 to
    // 254), the six password characters 0, and each object with the
    // attribute "stress_test_override" and a default value its default.
    static std::shared_ptr<Calibration> generate(const Vdf& definition, std::uint32_t seed);
    // The folder of the current run (empty before the first save).
    const korr::String& runFolder() const { return runFolder_; }

private:
    void startIteration();
    void onWritten(EcuError code);
    void onProgrammed(EcuError code);
    void onRead(EcuError code);
    // Saves both images of the iteration into the run's folder.
    void saveImages();
    korr::String prefix() const;

    korr::String runFolder_;
};

class EcuEraseLog : public EcuTransaction
{
public:
    // The file an ECU with "QlsVersion" keeps its log in.
    static constexpr EcuFileType kLogFileType = EcuFileType::Qld;
    static constexpr std::int32_t kConnectReason = 8;

    EcuEraseLog();
    bool run() override;

private:
    void erase();
};

class EcuSecureAndDisconnect : public EcuTransaction
{
public:
    EcuSecureAndDisconnect();
    bool run() override;
};

} // namespace vellora
