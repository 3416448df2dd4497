#include "ecu/commsapi/CommsApi.h"

#include "ecu/commsapi/CommsFactory.h"
#include "ecu/commsapi/testsupport/NullCommsClient.h"
#include "ecu/definition/Vdf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace vellora;

namespace commsapitest {

// An engine with the core only (as the XCP engine has no baud rates, link
// tuning, security, calibration store, transfers or ECU files); every
// request answers nextId.
class CoreComms : public Comms
{
public:
    explicit CoreComms(std::vector<std::string>& log) : log_(log) {}
    ~CoreComms() override { log_.push_back("destroyed"); }

    void setStatus(std::uint32_t status) { publishedStatus_ = status; }
    EcuError connectResult = 0;
    RequestId nextId = 7;
    std::vector<double> rates;
    std::vector<std::pair<int, int>> memoryLimits;
    std::vector<bool> writeFlags;

    EcuError connect() override { return connectResult; }
    void disconnect(DisconnectMode how) override
    {
        log_.push_back("disconnect " + std::to_string(int(how)));
    }
    void onEcuDefinitionLoaded(Vdf*) override {}
    bool isStopping() const override { return false; }
    void cancelRequest(RequestId) override {}
    bool requestResult(RequestId, TransactionSignals&) override { return false; }
    TransactionSignals* attachSignals(RequestId, const TransactionSignals&) override
    {
        return nullptr;
    }
    RequestId identify() override { return nextId; }
    RequestId readCalibration(ICalibration*) override { return nextId; }
    RequestId writeCalibration(ICalibration*, bool flag) override
    {
        writeFlags.push_back(flag);
        return nextId;
    }
    RequestId uploadFirmwareFile(const korr::String&, FirmwareTarget) override { return nextId; }
    RequestId memoryRequest(const CommsCommand&, int retries, int limit) override
    {
        memoryLimits.emplace_back(retries, limit);
        return nextId;
    }
    void writeCacheAdd(const EcuDataRef&, const std::vector<std::uint8_t>&) override {}
    void writeCacheFlush() override {}
    bool writeCacheContains(const EcuDataRef&) override { return true; }
    bool writeCacheIdle() override { return true; }
    void refreshLiveData() override { log_.push_back("refresh"); }
    void setMeasurementRate(double rate) override { rates.push_back(rate); }
    double measurementRate() const override { return rates.empty() ? 0.0 : rates.back(); }
    void notifyMainThread() override { log_.push_back("notify"); }

protected:
    std::vector<std::string>& log_;
};

// An engine with every capability that records what reaches it; its status
// word and connect result are set by the test.
class RecordingComms : public CoreComms,
                       public CommsBaudControl,
                       public CommsLinkTuning,
                       public CommsSecurity,
                       public CommsCalibrationStore,
                       public CommsTransfers,
                       public CommsEcuFiles,
                       public CommsRecovery
{
public:
    using CoreComms::CoreComms;

    void setBaudSearch(bool) override {}
    void changeBaudRate(std::uint32_t) override {}
    std::uint32_t currentBaudRate() const override { return 57600; }
    std::uint32_t initialBaudRate() const override { return 0; }
    RequestId switchBaudRate(std::uint32_t) override { return nextId; }
    void resetThrottle() override {}
    double opsPerSecond() const override { return 0; }
    void setReadOptimization(bool on) override
    {
        log_.push_back("read optimisation " + std::to_string(int(on)));
    }
    void setWriteOptimization(bool hold) override
    {
        log_.push_back(std::string("write optimisation ") + (hold ? "on" : "off"));
    }
    void setMultiplePackets(bool) override {}
    RequestId readSecurityState() override { return nextId; }
    RequestId writePassword(const korr::String&) override { return nextId; }
    RequestId clearPassword() override { return nextId; }
    RequestId destroySecureCalibration() override { return nextId; }
    RequestId readUnsecureData(EcuObject*) override { return nextId; }
    RequestId clearCalibration(ICalibration*) override { return nextId; }
    RequestId programControl() override { return nextId; }
    RequestId uploadFirmwareParts(const korr::String&, FirmwareTarget) override { return nextId; }
    RequestId uploadCoProcessorFile(const korr::String&) override { return nextId; }
    RequestId downloadLog(const korr::String&, bool) override { return nextId; }
    RequestId eraseLog() override { return nextId; }
    RequestId downloadBootloaderCode(const korr::String&) override { return nextId; }
    RequestId downloadBlock3(const korr::String&) override { return nextId; }
    RequestId downloadBlock4(const korr::String&) override { return nextId; }
    RequestId downloadBlock5(const korr::String&) override { return nextId; }
    RequestId writeBlob(const BlobEntry&, std::shared_ptr<comms::XferStream>) override
    {
        return nextId;
    }
    RequestId readBlob(const BlobEntry&, std::shared_ptr<comms::XferStream>) override
    {
        return nextId;
    }
    RequestId writeEngineHistoryLog(const korr::String&) override { return nextId; }
    RequestId readEngineHistoryLog(const korr::String&) override { return nextId; }
    RequestId writeEcuFile(EcuFileType, const korr::String&) override { return nextId; }
    RequestId readEcuFile(EcuFileType, const korr::String&) override { return nextId; }
    RequestId readEcuFilePartial(EcuFileType, const korr::String&, std::int64_t,
                                 std::int64_t) override
    {
        return nextId;
    }
    RequestId eraseEcuFile(EcuFileType) override { return nextId; }
    RequestId openForRecovery(const korr::String&, const EcuIdentityList&) override
    {
        return nextId;
    }
};

class RecordingFactory : public CommsFactory
{
public:
    explicit RecordingFactory(std::vector<std::string>& log) : log_(log) {}
    std::unique_ptr<Comms> createComms(const CommsOwner& owner) override
    {
        lastOwner = owner;
        if (buildNone)
            return nullptr;
        std::unique_ptr<CoreComms> comms;
        if (coreOnly)
            comms = std::make_unique<CoreComms>(log_);
        else
            comms = std::make_unique<RecordingComms>(log_);
        comms->connectResult = connectResult;
        last = comms.get();
        return comms;
    }
    CommsOwner lastOwner;
    CoreComms* last = nullptr;
    bool buildNone = false;
    // Engines with the core only.
    bool coreOnly = false;
    EcuError connectResult = 0;

private:
    std::vector<std::string>& log_;
};

class RecordingObserver : public DataListenerObserver
{
public:
    RecordingObserver(std::vector<std::string>& log, std::string name)
        : log_(log), name_(std::move(name))
    {}
    void attachDataListeners(DataListenerRegistry* registry) override { attached = registry; }
    void dataListenersChanged() override
    {
        log_.push_back(name_ + " heard");
        if (onChange)
            onChange();
    }
    bool isBusy() const override { return busy; }

    DataListenerRegistry* attached = nullptr;
    bool busy = false;
    std::function<void()> onChange;

private:
    std::vector<std::string>& log_;
    std::string name_;
};

class CommsApiTest : public ::testing::Test
{
protected:
    void openApi()
    {
        ASSERT_EQ(api.open(&host, factory), 0u);
        engine = factory->last;
        log.clear();
    }

    std::vector<std::string> log;
    std::shared_ptr<RecordingFactory> factory = std::make_shared<RecordingFactory>(log);
    test::NullCommsClient host;
    CommsApi api{nullptr};
    CoreComms* engine = nullptr;
};

} // namespace commsapitest

using namespace commsapitest;

TEST_F(CommsApiTest, StatusWordGivesReadinessAndState)
{
    openApi();
    struct Case
    {
        std::uint32_t status;
        bool open, ready, secured;
        CommsState state;
    };
    const Case cases[] = {
        {0x03, true, true, false, CommsState::Identified},
        {0x07, true, true, true, CommsState::Identified},
        {0x13, true, false, false, CommsState::Failing},
        {0x01, true, false, false, CommsState::Open},
        {0x11, true, false, false, CommsState::Failing},
        {0x09, true, false, false, CommsState::RecentlyFailed},
        {0x02, false, false, false, CommsState::Closed},
        {0x19, true, false, false, CommsState::Failing},
        {0x00, false, false, false, CommsState::Closed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        engine->setStatus(c.status);
        EXPECT_EQ(api.statusWord(), c.status);
        EXPECT_EQ(api.isOpen(), c.open);
        EXPECT_EQ(api.isReady(), c.ready);
        EXPECT_EQ(api.isSecured(), c.secured);
        EXPECT_EQ(api.state(), c.state);
    }
}

TEST_F(CommsApiTest, WithoutAnEngineQueriesAnswerEmpty)
{
    EXPECT_FALSE(api.isOpen());
    EXPECT_FALSE(api.isReady());
    EXPECT_FALSE(api.isSecured());
    EXPECT_EQ(api.state(), CommsState::Closed);
    EXPECT_EQ(api.statusWord(), 0u);
    EXPECT_EQ(api.owner(), nullptr);
    EXPECT_EQ(api.currentBaudRate(), 0u);
    EXPECT_EQ(api.maxPacketSize(), 0u);
    EXPECT_EQ(api.measurementRate(), 0.0);
    EXPECT_TRUE(api.identity().empty());
    EXPECT_FALSE(api.writeCacheContains({0x100, 4, 0}));
    EXPECT_FALSE(api.writeCacheIdle());
    api.disconnect();
    api.writeCacheFlush();
    api.setReadOptimization(true);
    EXPECT_TRUE(log.empty());
}

TEST_F(CommsApiTest, RequestsBeforeOpenThrow)
{
    const CommsCommand access;
    const std::pair<const char*, std::function<RequestId()>> requests[] = {
        {"identify", [&] { return api.identify(); }},
        {"password", [&] { return api.writePassword("abc123"); }},
        {"write calibration", [&] { return api.writeCalibration(nullptr, true); }},
        {"erase log", [&] { return api.eraseLog(); }},
        {"memory", [&] { return api.memoryRequest(access); }},
        {"program control", [&] { return api.programControl(); }},
        {"erase file", [&] { return api.eraseEcuFile(EcuFileType::EcuDefinition); }},
        {"signals", [&] { return RequestId(api.attachSignals(1, {}) != nullptr); }},
    };
    for (const auto& [name, request] : requests) {
        SCOPED_TRACE(name);
        try {
            request();
            ADD_FAILURE() << "no exception";
        } catch (const korr::InternalException& e) {
            EXPECT_EQ(e.message(), "Comms protocol layer not created");
        }
    }
}

TEST_F(CommsApiTest, OpenCreatesTheEngineForTheHost)
{
    openApi();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(api.protocol(), engine);
    EXPECT_EQ(api.owner(), &host);
    EXPECT_EQ(factory->lastOwner.client, &host);
    EXPECT_EQ(factory->lastOwner.registry, &api.dataListeners());
    EXPECT_EQ(engine->rates, std::vector<double>{10.0});
    EXPECT_EQ(api.identify(), 7u);
    EXPECT_EQ(api.currentBaudRate(), 57600u);

    // A second open replaces the engine.
    ASSERT_EQ(api.open(&host, factory), 0u);
    EXPECT_EQ(log, std::vector<std::string>{"destroyed"});
    EXPECT_NE(api.protocol(), nullptr);
}

TEST_F(CommsApiTest, AFailedOpenDiscardsTheEngine)
{
    factory->connectResult = 21;
    EXPECT_EQ(api.open(&host, factory), 21u);
    EXPECT_EQ(api.protocol(), nullptr);
    EXPECT_EQ(api.owner(), nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"destroyed"});
    EXPECT_THROW(api.identify(), korr::InternalException);
}

TEST_F(CommsApiTest, AFactoryThatBuildsNothingThrows)
{
    factory->buildNone = true;
    try {
        api.open(&host, factory);
        FAIL() << "no exception";
    } catch (const korr::InternalException& e) {
        EXPECT_EQ(e.message(), "Could not create comms protocol layer");
    }
    EXPECT_EQ(api.protocol(), nullptr);
    EXPECT_THROW(api.open(&host, nullptr), korr::InternalException);
}

TEST_F(CommsApiTest, MeasurementRateReachesTheEngineOnlyWhenItChanges)
{
    openApi();
    api.setMeasurementRate(10.0);
    EXPECT_EQ(engine->rates.size(), 1u); // only the creation's
    api.setMeasurementRate(10.4);
    ASSERT_EQ(engine->rates.size(), 2u);
    EXPECT_EQ(engine->rates.back(), 10.4);
    EXPECT_EQ(api.storedMeasurementRate(), 10u);
    EXPECT_EQ(api.measurementRate(), 10.4);

    // Without an engine the rate is only stored; the next engine gets it.
    api.destroyProtocol();
    api.setMeasurementRate(25.9);
    EXPECT_EQ(api.storedMeasurementRate(), 25u);
    openApi();
    EXPECT_EQ(engine->rates, std::vector<double>{25.0});
}

TEST_F(CommsApiTest, MemoryRequestsCarryRetriesAndLimit)
{
    openApi();
    CommsCommand access;
    access.set({0x200, 4, 0}, commscode::kWrite, 1, true);
    api.memoryRequest(access);
    api.memoryRequest(access, 3, 64);
    api.memoryRequest(access, Comms::kNoMemoryRetries);
    EXPECT_EQ(engine->memoryLimits, (std::vector<std::pair<int, int>>{{16, -1}, {3, 64}, {0, -1}}));
    api.writeCalibration(nullptr, true);
    api.writeCalibration(nullptr, false);
    EXPECT_EQ(engine->writeFlags, (std::vector<bool>{true, false}));
    // The engine knows no request: nothing to attach to.
    EXPECT_EQ(api.attachSignals(7, {}), nullptr);
}

TEST_F(CommsApiTest, OptimisationSwitchesReachTheEngine)
{
    openApi();
    api.setReadOptimization(true);
    api.setReadOptimization(false);
    api.setWriteOptimization(false);
    EXPECT_EQ(log, (std::vector<std::string>{"read optimisation 1", "read optimisation 0",
                                             "write optimisation off"}));
}

TEST_F(CommsApiTest, AnEngineWithTheCoreOnlyQueuesNothingForTheCapabilities)
{
    factory->coreOnly = true;
    openApi();
    // The core's requests reach the engine; the upload with an identity is
    // the plain upload by default.
    EXPECT_EQ(api.identify(), 7u);
    EXPECT_EQ(api.uploadFirmwareFile("fw.bin", FirmwareTarget::MainProcessor), 7u);
    EXPECT_EQ(api.uploadFirmwareFile("fw.bin", EcuIdentity()), 7u);

    const BlobEntry blob;
    const std::pair<const char*, std::function<RequestId()>> requests[] = {
        {"security state", [&] { return api.readSecurityState(); }},
        {"password", [&] { return api.writePassword("abc123"); }},
        {"clear password", [&] { return api.clearPassword(); }},
        {"destroy", [&] { return api.destroySecureCalibration(); }},
        {"unsecure data", [&] { return api.readUnsecureData(nullptr); }},
        {"clear calibration", [&] { return api.clearCalibration(nullptr); }},
        {"program control", [&] { return api.programControl(); }},
        {"transfer rate", [&] { return api.switchTransferRate(57600); }},
        {"co-processor", [&] { return api.uploadCoProcessorFile("copro.bin"); }},
        {"log", [&] { return api.downloadLog("log.bin", true); }},
        {"erase log", [&] { return api.eraseLog(); }},
        {"bootloader code", [&] { return api.downloadBootloaderCode("b2.bin"); }},
        {"block 5", [&] { return api.downloadBlock5("b5.bin"); }},
        {"write blob", [&] { return api.writeBlob(blob, nullptr); }},
        {"read blob", [&] { return api.readBlob(blob, nullptr); }},
        {"write history", [&] { return api.writeEngineHistoryLog("h.bin"); }},
        {"read history", [&] { return api.readEngineHistoryLog("h.bin"); }},
        {"write file", [&] { return api.writeEcuFile(EcuFileType::LoggerSetup, "s.bin"); }},
        {"read file", [&] { return api.readEcuFile(EcuFileType::Qls, "q.bin"); }},
        {"read part", [&] { return api.readEcuFilePartial(EcuFileType::Qld, "q.bin", 0, 16); }},
        {"erase file", [&] { return api.eraseEcuFile(EcuFileType::Qld); }},
    };
    for (const auto& [name, request] : requests) {
        SCOPED_TRACE(name);
        EXPECT_EQ(request(), 0u);
    }
    // The controls reach nothing, the queries answer as without an engine.
    api.setReadOptimization(true);
    api.setWriteOptimization(false);
    api.setMultiplePackets(true);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(api.currentBaudRate(), 0u);

    // A recovery builds a new engine, which has no recovery either.
    EXPECT_EQ(api.openForRecovery("recover.rpg", &host, factory, {}), 0u);
    EXPECT_EQ(log, std::vector<std::string>{"destroyed"});
    EXPECT_NE(api.protocol(), nullptr);
}

TEST_F(CommsApiTest, TheEngineRebuildsBeforeObserversHear)
{
    RecordingObserver first(log, "first"), second(log, "second");
    CommsApi::setNotificationPending(false);
    api.addObserver(&first);
    EXPECT_TRUE(CommsApi::notificationPending());
    api.addObserver(&second);
    api.addObserver(&first); // once only
    EXPECT_EQ(first.attached, &api.dataListeners());

    // Without an engine only the observers hear.
    api.dataListenersChanged();
    EXPECT_EQ(log, (std::vector<std::string>{"first heard", "second heard"}));

    openApi();
    DataListener listener;
    listener.address = 0x100;
    listener.size = 2;
    int calls = 0;
    listener.callback = {&calls,
                         [](void*, const DataListenerRecord&, std::uint32_t, std::uint32_t) {}};
    api.addDataListener(listener);
    EXPECT_TRUE(api.dataListeners().isCovered(0x100, 2, 0));
    api.removeDataListener(listener);
    EXPECT_FALSE(api.dataListeners().isCovered(0x100, 2, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"refresh", "first heard", "second heard", "refresh",
                                             "first heard", "second heard"}));

    // An observer that leaves while it hears; the next still hears.
    log.clear();
    first.onChange = [&] { api.removeObserver(&first); };
    api.clearDataListeners();
    EXPECT_EQ(log, (std::vector<std::string>{"refresh", "first heard", "second heard"}));
    EXPECT_EQ(first.attached, nullptr);
    EXPECT_EQ(second.attached, &api.dataListeners());

    EXPECT_FALSE(api.hasBusyObserver());
    second.busy = true;
    EXPECT_TRUE(api.hasBusyObserver());
    api.removeObserver(&second);
}

TEST_F(CommsApiTest, DestructionStopsTheEngineAndLeavesTheList)
{
    std::vector<std::string> events;
    auto f = std::make_shared<RecordingFactory>(events);
    {
        CommsApi local(nullptr);
        RecordingObserver observer(events, "observer");
        local.addObserver(&observer);
        const std::vector<CommsApi*> live = CommsApi::instances();
        EXPECT_EQ(std::count(live.begin(), live.end(), &local), 1);
        ASSERT_EQ(local.open(&host, f), 0u);
        events.clear();
        // The observer is detached before it goes.
        local.removeObserver(&observer);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"disconnect 1", "destroyed"}));
    const std::vector<CommsApi*> live = CommsApi::instances();
    EXPECT_EQ(std::count(live.begin(), live.end(), &api), 1);
    EXPECT_EQ(live.size(), 1u);
}

TEST(CommsApiOptions, TheEcuServicesReachEveryEngineAndPermitTheirRates)
{
    std::vector<std::string> log;
    auto factory = std::make_shared<RecordingFactory>(log);
    auto services = std::make_shared<EcuServices>();
    services->portOptions.hotplug = false;
    services->portOptions.permittedBaudRates = {CommsApi::kMediatorBaudRates.begin(),
                                                CommsApi::kMediatorBaudRates.end()};
    test::NullCommsClient host;
    CommsApi api(services);
    EXPECT_EQ(&api.services(), services.get());
    EXPECT_FALSE(api.portOptions().hotplug);
    EXPECT_EQ(api.portOptions().permittedBaudRates,
              (std::vector<std::uint32_t>{9600, 14400, 19200, 28800, 38400, 57600, 115200}));
    EXPECT_TRUE(api.isBaudRatePermitted(28800));
    EXPECT_FALSE(api.isBaudRatePermitted(4800));
    EXPECT_FALSE(api.isBaudRatePermitted(230400));
    ASSERT_EQ(api.open(&host, factory), 0);
    EXPECT_EQ(factory->lastOwner.services, services);
    api.destroyProtocol();

    // Without a record the defaults serve: every rate, hotplug and
    // throttling on, the high rates on except on COM ports.
    CommsApi plain(nullptr);
    EXPECT_EQ(plain.servicesPtr(), EcuServices::defaults());
    EXPECT_TRUE(plain.isBaudRatePermitted(4800));
    const PortOptions& defaults = plain.portOptions();
    EXPECT_TRUE(defaults.hotplug);
    EXPECT_TRUE(defaults.highBaud);
    EXPECT_FALSE(defaults.highBaudOnCom);
    EXPECT_TRUE(defaults.commsThrottling);

    const bool changed = CommsApi::setDataListenersChangedFlag(true);
    EXPECT_TRUE(CommsApi::setDataListenersChangedFlag(changed));
}

namespace commsapitest {
// A handler that records what the API does with it.
class RecordingHandler : public CommsHandlerBase
{
public:
    RecordingHandler(std::vector<std::string>& log, std::string name) : log_(log), name_(name) {}
    void process() override
    {
        log_.push_back(name_ + " process");
        if (onProcess)
            onProcess();
    }
    void setRegistry(DataListenerRegistry* registry) override
    {
        CommsHandlerBase::setRegistry(registry);
        log_.push_back(name_ + (registry ? " registry" : " no registry"));
    }
    bool isActive() const override { return active; }

    bool active = false;
    std::function<void()> onProcess;

private:
    std::vector<std::string>& log_;
    std::string name_;
};
} // namespace commsapitest

TEST_F(CommsApiTest, CommsHandlersGetTheRegistryAndRunInTheNotificationPass)
{
    RecordingHandler first(log, "first"), second(log, "second");
    CommsApi::setNotificationPending(false);
    api.addCommsHandler(&first);
    EXPECT_TRUE(CommsApi::notificationPending());
    EXPECT_EQ(first.registry(), &api.dataListeners());
    api.addCommsHandler(&first); // once only
    api.addCommsHandler(nullptr);
    api.addCommsHandler(&second);
    EXPECT_EQ(api.commsHandlers().size(), 2u);
    EXPECT_EQ(log, (std::vector<std::string>{"first registry", "second registry"}));

    // A pass runs only when flagged, and clears the flag.
    log.clear();
    EXPECT_TRUE(CommsApi::runNotificationPass());
    EXPECT_FALSE(CommsApi::notificationPending());
    EXPECT_FALSE(CommsApi::runNotificationPass());
    EXPECT_EQ(log, (std::vector<std::string>{"first process", "second process"}));

    // With an open engine the engine's turn comes first; a handler that
    // removes the next one while it processes: the next is not called.
    openApi();
    engine->setStatus(0x03);
    first.onProcess = [&] { api.removeCommsHandler(&second); };
    CommsApi::setNotificationPending(true);
    EXPECT_TRUE(CommsApi::runNotificationPass());
    EXPECT_EQ(log, (std::vector<std::string>{"notify", "first process", "second no registry"}));
    EXPECT_EQ(second.registry(), nullptr);
    api.removeCommsHandler(&second); // not registered: nothing
    EXPECT_EQ(log.size(), 3u);

    // Activity.
    EXPECT_FALSE(api.hasActiveCommsHandler());
    first.active = true;
    EXPECT_TRUE(api.hasActiveCommsHandler());
    api.removeCommsHandler(&first);
    EXPECT_FALSE(api.hasActiveCommsHandler());
    EXPECT_EQ(first.registry(), nullptr);
}

TEST_F(CommsApiTest, DestructionTakesTheRegistryBackFromHandlers)
{
    std::vector<std::string> local;
    RecordingHandler handler(local, "h");
    {
        CommsApi other(nullptr);
        other.addCommsHandler(&handler);
        EXPECT_NE(handler.registry(), nullptr);
    }
    EXPECT_EQ(handler.registry(), nullptr);
}
