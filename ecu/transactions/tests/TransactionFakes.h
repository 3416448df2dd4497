#pragma once
// Test doubles of the transaction tests: a scripted comms engine whose
// requests finish through a main-thread queue that the test pumps, its
// factory, the null mediator with that engine open on its ECU, and a
// recorder of what a client hears on its signal set.
#include "core/foundation/base/String.h"
#include "ecu/commsapi/Comms.h"
#include "ecu/commsapi/CommsCapabilities.h"
#include "ecu/commsapi/CommsFactory.h"
#include "ecu/commsapi/TransactionSignals.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuTransaction.h"
#include "ecu/transactions/IEcuMediator.h"
#include "ecu/transactions/testsupport/NullEcuMediator.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vellora::txntest {

// One reply the engine gives to the next request of a kind.
struct Reply
{
    Reply(EcuError c = 0, std::vector<std::uint8_t> b = {}) : code(c), bytes(std::move(b)) {}

    EcuError code = 0;
    std::vector<std::uint8_t> bytes; // what a memory read brings back
};

// A comms engine with every capability that queues named requests. A
// request finishes when the test scripts a reply for its kind (before or
// after it is queued) and then pumps the main-thread queue, as the real
// engine's notifier would.
class FakeComms : public Comms,
                  public CommsBaudControl,
                  public CommsLinkTuning,
                  public CommsSecurity,
                  public CommsCalibrationStore,
                  public CommsTransfers,
                  public CommsEcuFiles,
                  public CommsRecovery
{
public:
    struct Queued
    {
        RequestId id = 0;
        std::string kind;
        CommsCommand command;
        TransactionSignals signals;
        bool cancelled = false;
        bool finished = false;
    };

    // Every request kind that is queued answers 0 (nothing queued) while set.
    bool refuseRequests = false;
    std::vector<Queued> requests;
    std::vector<RequestId> cancelled;
    // Runs inside cancelRequest, as an engine that answers a cancel at once.
    std::function<void(RequestId)> onCancel;

    void setStatus(std::uint32_t status) { publishedStatus_ = status; }

    // Scripts the replies of the next requests of a kind, in order.
    void script(const std::string& kind, std::vector<Reply> replies)
    {
        for (Reply& r : replies)
            scripted_[kind].push_back(std::move(r));
        for (Queued& q : requests)
            postIfScripted(q);
    }
    // Finishes a queued request with the code at the next pump.
    void finish(RequestId id, EcuError code, std::vector<std::uint8_t> bytes = {})
    {
        mainQueue_.push_back({id, Reply{code, std::move(bytes)}});
    }
    // Delivers every queued completion (also those posted meanwhile).
    // Answers how many were delivered.
    int pump()
    {
        int delivered = 0;
        while (!mainQueue_.empty()) {
            auto [id, reply] = mainQueue_.front();
            mainQueue_.pop_front();
            Queued* q = find(id);
            if (!q || q->finished)
                continue;
            q->finished = true;
            // The engine holds the request's set while it emits.
            TransactionSignals signals = q->signals;
            CommsCommand command = q->command;
            if (reply.code == 0 && command.code == commscode::kRead) {
                MemoryResult result;
                result.command = command;
                result.command.data.assign(reply.bytes);
                signals.memoryResult->emit(result);
            }
            if (reply.code != 0)
                signals.failed->emit(reply.code);
            signals.completed->emit(reply.code);
            ++delivered;
        }
        return delivered;
    }
    int count(const std::string& kind) const
    {
        return int(std::count_if(requests.begin(), requests.end(),
                                 [&](const Queued& q) { return q.kind == kind; }));
    }
    Queued* find(RequestId id)
    {
        for (Queued& q : requests)
            if (q.id == id)
                return &q;
        return nullptr;
    }

    // ---- Comms ----
    EcuError connect() override { return connectCode; }
    void disconnect(DisconnectMode) override { ++disconnects; }
    void onEcuDefinitionLoaded(Vdf* definition) override { definitionsLoaded.push_back(definition); }
    bool isStopping() const override { return stopping; }
    void cancelRequest(RequestId id) override
    {
        cancelled.push_back(id);
        if (Queued* q = find(id))
            q->cancelled = true;
        if (onCancel)
            onCancel(id);
    }
    bool requestResult(RequestId id, TransactionSignals& out) override
    {
        if (Queued* q = find(id)) {
            out = q->signals;
            return true;
        }
        return false;
    }
    TransactionSignals* attachSignals(RequestId id, const TransactionSignals& signals) override
    {
        Queued* q = find(id);
        if (!q)
            return nullptr;
        q->signals = signals;
        return &q->signals;
    }
    RequestId identify() override { return queue("identify"); }
    bool identifyEndsByItself() const override { return identifyEnds; }
    RequestId readCalibration(ICalibration*) override { return queue("readCal"); }
    RequestId writeCalibration(ICalibration*, bool) override { return queue("writeCal"); }
    RequestId uploadFirmwareFile(const korr::String&, FirmwareTarget) override
    {
        return queue("block");
    }
    RequestId uploadFirmwareFile(const korr::String& path, const EcuIdentity& identity) override
    {
        firmwarePaths.push_back(path.toUtf8());
        firmwareIdentities.push_back(identity);
        return queue("firmware");
    }
    RequestId memoryRequest(const CommsCommand& command, int, int) override
    {
        return queue(command.code == commscode::kRead ? "read" : "write", command);
    }
    void writeCacheAdd(const EcuDataRef&, const std::vector<std::uint8_t>&) override {}
    void writeCacheFlush() override {}
    bool writeCacheContains(const EcuDataRef&) override { return false; }
    bool writeCacheIdle() override { return true; }
    void refreshLiveData() override {}
    void setMeasurementRate(double) override {}
    void notifyMainThread() override { pump(); }

    // ---- Capabilities ----
    RequestId openForRecovery(const korr::String& path, const EcuIdentityList& identities) override
    {
        firmwarePaths.push_back(path.toUtf8());
        recoveryIdentities.push_back(identities);
        return queue("recover");
    }
    void setBaudSearch(bool) override {}
    void changeBaudRate(std::uint32_t) override {}
    std::uint32_t currentBaudRate() const override { return 0; }
    std::uint32_t initialBaudRate() const override { return 0; }
    RequestId switchBaudRate(std::uint32_t) override { return queue("baud"); }
    void resetThrottle() override {}
    double opsPerSecond() const override { return 0.0; }
    void setReadOptimization(bool on) override { liveDataOption = on ? 1 : 0; }
    void setWriteOptimization(bool on) override { writeCacheOption = on; }
    void setMultiplePackets(bool on) override { batching = on; }
    RequestId readSecurityState() override { return queue("security"); }
    RequestId writePassword(const korr::String& text) override
    {
        passwordsWritten.push_back(text.toUtf8());
        return queue("password");
    }
    RequestId clearPassword() override { return queue("password"); }
    RequestId destroySecureCalibration() override { return queue("destroy"); }
    RequestId readUnsecureData(EcuObject*) override { return queue("unsecure"); }
    RequestId clearCalibration(ICalibration*) override { return queue("clearCal"); }
    RequestId programControl() override { return queue("programControl"); }
    RequestId uploadFirmwareParts(const korr::String&, FirmwareTarget) override
    {
        return queue("block");
    }
    RequestId uploadCoProcessorFile(const korr::String&) override { return queue("block"); }
    RequestId downloadLog(const korr::String&, bool) override { return queue("block"); }
    RequestId eraseLog() override { return queue("block"); }
    RequestId downloadBootloaderCode(const korr::String&) override { return queue("block"); }
    RequestId downloadBlock3(const korr::String&) override { return queue("block"); }
    RequestId downloadBlock4(const korr::String&) override { return queue("block"); }
    RequestId downloadBlock5(const korr::String&) override { return queue("block"); }
    RequestId writeBlob(const BlobEntry&, std::shared_ptr<comms::XferStream>) override
    {
        return queue("blob");
    }
    RequestId readBlob(const BlobEntry&, std::shared_ptr<comms::XferStream>) override
    {
        return queue("blob");
    }
    RequestId writeEngineHistoryLog(const korr::String&) override { return queue("block"); }
    RequestId readEngineHistoryLog(const korr::String&) override { return queue("block"); }
    RequestId writeEcuFile(EcuFileType, const korr::String&) override { return queue("block"); }
    RequestId readEcuFile(EcuFileType, const korr::String&) override { return queue("block"); }
    RequestId readEcuFilePartial(EcuFileType, const korr::String&, std::int64_t,
                                 std::int64_t) override
    {
        return queue("block");
    }
    RequestId eraseEcuFile(EcuFileType type) override
    {
        erasedFiles.push_back(int(type));
        return queue("block");
    }

    bool stopping = false;
    EcuError connectCode = 0;
    // What identifyEndsByItself answers.
    bool identifyEnds = false;
    // What connecting told the engine (unset: never told).
    std::optional<int> liveDataOption;
    std::optional<bool> writeCacheOption;
    std::optional<bool> batching;
    std::vector<Vdf*> definitionsLoaded;
    // How often the engine was told to disconnect.
    int disconnects = 0;
    // The file types of the file erases, in order.
    std::vector<int> erasedFiles;
    // The files of the firmware uploads and recoveries, with the identities
    // they were given.
    std::vector<std::string> firmwarePaths;
    std::vector<EcuIdentity> firmwareIdentities;
    std::vector<EcuIdentityList> recoveryIdentities;
    // The texts of the password writes, in order.
    std::vector<std::string> passwordsWritten;
    // Requests beyond this many are refused (negative: no limit).
    int acceptLimit = -1;

    // The identity identification reports.
    void setIdentity(const EcuIdentity& identity) { baseIdentity_ = identity; }

private:
    RequestId queue(const std::string& kind, const CommsCommand& command = CommsCommand())
    {
        if (refuseRequests || (acceptLimit >= 0 && int(requests.size()) >= acceptLimit))
            return 0;
        Queued q;
        q.id = ++lastId_;
        q.kind = kind;
        q.command = command;
        requests.push_back(q);
        postIfScripted(requests.back());
        return q.id;
    }
    void postIfScripted(Queued& q)
    {
        auto it = scripted_.find(q.kind);
        if (q.finished || posted_.count(q.id) || it == scripted_.end() || it->second.empty())
            return;
        posted_[q.id] = true;
        mainQueue_.push_back({q.id, it->second.front()});
        it->second.pop_front();
    }

    RequestId lastId_ = 0;
    std::map<std::string, std::deque<Reply>> scripted_;
    std::map<RequestId, bool> posted_;
    std::deque<std::pair<RequestId, Reply>> mainQueue_;
};

class FakeCommsFactory : public CommsFactory
{
public:
    std::unique_ptr<Comms> createComms(const CommsOwner&) override
    {
        auto engine = std::make_unique<FakeComms>();
        engine->connectCode = connectCode;
        last = engine.get();
        return engine;
    }
    FakeComms* last = nullptr;
    // What the engines' connect answers.
    EcuError connectCode = 0;
};

// The host of the transaction tests: the null mediator (it runs
// transactions as the ECU mediator does and records what it hears) with a
// scripted engine open on its ECU, its status word 0x03.
class FakeHost : public test::NullEcuMediator
{
public:
    // The host's ECU has the services (null: the defaults).
    explicit FakeHost(EcuServicesPtr services = nullptr) : NullEcuMediator(std::move(services))
    {
        auto engines = std::make_shared<FakeCommsFactory>();
        ecu()->commsApi().open(this, engines);
        engine = engines->last;
        engine->setStatus(0x03);
    }

    FakeComms* engine = nullptr;
};

// What a client hears on its set, as lines: "failed 17", "completed 17",
// "log 3 text", "progress 0.5".
class ClientRecorder
{
public:
    ClientRecorder()
    {
        signals.tag = 7;
        signals.failed->connect([this](EcuError c) { events.push_back("failed " + hex(c)); });
        signals.completed->connect([this](EcuError c) { events.push_back("completed " + hex(c)); });
        signals.logMessage->connect([this](const korr::String& text, CommsMsgLevel level) {
            events.push_back("log " + std::to_string(int(level)) + " " + text.toUtf8());
        });
        signals.progress->connect(
            [this](double v) { events.push_back("progress " + std::to_string(v)); });
    }
    static std::string hex(EcuError c)
    {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%X", unsigned(c));
        return buffer;
    }
    std::vector<std::string> only(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.rfind(prefix, 0) == 0)
                out.push_back(e);
        return out;
    }

    TransactionSignals signals;
    std::vector<std::string> events;
};

} // namespace vellora::txntest
