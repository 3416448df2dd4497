#pragma once
// What the simulator's end-to-end tests share: a definition the host's
// connect and programming work with, the simulator's port for the comms
// engine, and the null ECU mediator with a verify that compares.
#include "app/simulator/testsupport/SimRequestFixture.h"

#include "ecu/calibration/Calibration.h"
#include "ecu/comms/KorrComms.h"
#include "ecu/comms/KorrCommsFactory.h"
#include "ecu/commsapi/TransactionSignals.h"
#include "ecu/objects/EcuString.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuTransaction.h"
#include "ecu/transactions/IEcuMediator.h"
#include "ecu/transactions/testsupport/NullEcuMediator.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace simtest {

using namespace vellora;

inline constexpr std::uint32_t kSerialAddress = 0x6200;
inline constexpr std::uint32_t kCoProAddress = 0x6210;

// The request tests' definition with what connecting and programming look
// for: a password-protected unit, "SERIAL_OEM", "copro version", "isp
// enable code" (the host's name) and "STAT1" (the controlled system is not
// running). The host reads the security state from "SECSTAT", the
// simulator keeps it in "secstat": both name the same byte here.
// Two calibration regions: the block transfer moves them one after the
// other in one stream.
inline std::shared_ptr<Vdf> makeHostDefinition(std::uint32_t serialAddress = kSerialAddress)
{
    Options options;
    auto vdf = makeDefinition(options);
    vdf->security().setWord(Security::kSecurable);
    addParameter(*vdf, "SECSTAT", kSecstat, 1);
    addParameter(*vdf, "SERIAL_OEM", serialAddress, 4);
    addParameter(*vdf, "isp enable code", kIspEnable, 1);
    EcuString* copro = vdf->createEcuString();
    copro->setName(korr::String("copro version"));
    copro->setAddress(kCoProAddress, 1);
    copro->setLength(5);
    vdf->registerAt(2)->setAddress(0x6014, 1);
    return vdf;
}

// The simulator's port for the engine, as the simulator port type gives it.
class SimPortFactory : public KorrCommsFactory
{
public:
    explicit SimPortFactory(EcuSimulation& sim)
        : KorrCommsFactory(korr::String("Simulator"), PortKind::Simulator,
                           EcuSimulation::kBaseBaud),
          sim_(sim)
    {}
    std::unique_ptr<comms::Port> createPort() override
    {
        return std::make_unique<comms::PortProxy>(&sim_);
    }
    // The engine's tick moves on 50 ms each time it is read: the idle polls
    // between the retries of a refused read come at once.
    std::unique_ptr<Comms> createComms(const CommsOwner& owner) override
    {
        std::unique_ptr<Comms> comms = KorrCommsFactory::createComms(owner);
        auto now = std::make_shared<std::atomic<std::uint32_t>>(0);
        static_cast<comms::KorrComms&>(*comms).setTick([now] { return now->fetch_add(50) + 50; });
        return comms;
    }

private:
    EcuSimulation& sim_;
};

// The ECU mediator of the tests: the null mediator whose verify compares
// the PC's calibration with the one read back.
class SimEcuHost : public test::NullEcuMediator
{
public:
    EcuError showVerifyResult(ICalibration* readBack, bool silent) override
    {
        NullEcuMediator::showVerifyResult(readBack, silent);
        Calibration* pc = ecu()->calibration() ? fileCalibration(*ecu()->calibration()) : nullptr;
        Calibration* ecu = readBack ? fileCalibration(*readBack) : nullptr;
        return pc && ecu && pc->sameData(*ecu) ? 0 : 19;
    }
};

// Runs a transaction to its end on the host: its completion code (0xDEAD
// when it never completes).
inline EcuError completeTransaction(SimEcuHost& host, EcuTransaction* transaction)
{
    EcuTransactionPtr keep(transaction);
    TransactionSignals signals;
    EcuError result = 0xDEAD;
    bool done = false;
    signals.completed->connect([&](EcuError code) {
        if (!done)
            result = code;
        done = true;
    });
    host.runImmediately(transaction, signals);
    korr::testing::pumpUntil([&] { return done; }, std::chrono::seconds(60));
    return result;
}

} // namespace simtest
