#pragma once
// vellora::test::NullEcuMediator: the host of the ECU transactions in the
// tests, the recording engine client (BasicNullCommsClient) as the ECU
// mediator. It owns the ECU the transactions work on and runs them as the
// ECU mediator does: it keeps the active ones (with a reference) and reports
// 17 ("Operation failed") when a start fails. It records what the
// transactions tell it and ask of it in plain vectors and counts, and
// answers every question as a host without a user would: the answers are
// members a test may set, each starting with the neutral one. A host that
// needs more derives and overrides only what it needs.
//
// Main thread only.
#include "ecu/commsapi/testsupport/NullCommsClient.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuTransaction.h"
#include "ecu/transactions/IEcuMediator.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vellora::test {

class NullEcuMediator : public BasicNullCommsClient<IEcuMediator>
{
public:
    // The mediator's ECU has the services (null: the defaults).
    explicit NullEcuMediator(EcuServicesPtr services = nullptr);
    ~NullEcuMediator() override;

    // ---- Host of the transactions ----
    Ecu* ecu() override { return &ecu_; }
    bool runImmediately(EcuTransaction* transaction, const TransactionSignals& signals) override;
    void transactionStarted(EcuTransaction* transaction) override;
    void transactionComplete(EcuTransaction* transaction, EcuError code) override;
    void removeTransaction(EcuTransaction* transaction) override;
    // `installed` when set, otherwise the lookup of the ECU's services;
    // every lookup is recorded.
    std::shared_ptr<Vdf> findDefinition(const EcuIdentityList& identities) override;

    // ---- Connecting ----
    std::shared_ptr<CommsFactory> commsFactory() override { return factory; }
    bool prepareForConnecting() override { return prepareAnswer; }
    void closeConnection() override { ++closeConnections; }
    bool closeCalibration() override;
    // Keeps the definition (`loaded`) and gives it to the ECU.
    void setVdf(const std::shared_ptr<Vdf>& definition) override;
    korr::String storedPassword() override { return password; }
    // Records the reason and cancels.
    korr::String promptPassword(int connectReason, PasswordPromptAction& action) override;
    bool requestEngineStop() override;
    bool validateLogList() override;

    // ---- Calibration transactions ----
    bool promptResetEcu(ResetPrompt kind) override;
    void onConnected(EcuError code) override { connected.push_back(code); }
    // Record the question and answer 17: a host without a user compares
    // nothing.
    EcuError showVerifyResult(ICalibration* readBack, bool silent) override;
    EcuError showVerifyRangeResult(ICalibration* written, ICalibration* readBack) override;

    // ---- Firmware programming ----
    std::uint32_t currentBaudRate() override { return baudRate; }
    void changeBaudRate(std::uint32_t rate) override { baudChanges.push_back(rate); }

    // ---- What the tests read ----
    bool isActive(const EcuTransaction* transaction) const;
    int completionsOf(const EcuTransaction* transaction) const;

    // The transactions under way (each held), in the order started.
    std::vector<EcuTransactionPtr> active;
    std::vector<EcuTransaction*> started;
    std::vector<std::pair<EcuTransaction*, EcuError>> completions;
    std::vector<EcuTransaction*> removed;
    std::vector<EcuIdentityList> lookups;
    std::shared_ptr<Vdf> loaded;
    int closeConnections = 0;
    int closeCalibrationRequests = 0;
    std::vector<int> passwordPrompts;
    int engineStopRequests = 0;
    int logListValidations = 0;
    // The reasons of the reset prompts, as their numbers.
    std::vector<int> resetPrompts;
    std::vector<EcuError> connected;
    std::vector<bool> verifySilent;
    int rangeVerifies = 0;
    std::vector<std::uint32_t> baudChanges;

    // ---- The answers ----
    // The comms factory of the selected port.
    std::shared_ptr<CommsFactory> factory;
    // The installed definition every lookup answers (none: the lookup of
    // the ECU's services answers).
    std::shared_ptr<Vdf> installed;
    bool prepareAnswer = true;
    bool closeCalibrationAnswer = true;
    korr::String password;
    bool logListValid = true;
    std::uint32_t baudRate = 0;

private:
    void forget(EcuTransaction* transaction);

    Ecu ecu_;
};

} // namespace vellora::test
