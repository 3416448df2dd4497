#include "ecu/commsapi/CommsApi.h"

#include "ecu/commsapi/CommsFactory.h"
#include "ecu/commsapi/testsupport/NullCommsClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace vellora;

namespace commsapitest {

// An engine that records what reaches it; its status word and connect
// result are set by the test.
class RecordingComms : public Comms
{
public:
    explicit RecordingComms(std::vector<std::string>& log) : log_(log) {}
    ~RecordingComms() override { log_.push_back("destroyed"); }

    void setStatus(std::uint32_t status) { publishedStatus_ = status; }
    EcuError connectResult = 0;
    RequestId nextId = 7;
    std::vector<double> rates;
    std::vector<std::pair<int, int>> memoryLimits;
    std::vector<bool> writeFlags;

    EcuError connect() override { return connectResult; }
    void disconnect(int how) override { log_.push_back("disconnect " + std::to_string(how)); }
    void onEcuDefinitionLoaded(Vdf*) override {}
    const ProtocolSpec& protocolSpec() const override { return spec_; }
    void setBaudSearch(bool) override {}
    void changeBaudRate(std::uint32_t) override {}
    std::uint32_t currentBaudRate() const override { return 57600; }
    std::uint32_t initialBaudRate() const override { return 0; }
    void resetThrottle() override {}
    double opsPerSecond() const override { return 0; }
    void cancelRequest(RequestId) override {}
    bool requestResult(RequestId, TransactionSignals&) override { return false; }
    RequestId identify() override { return nextId; }
    RequestId readSecurityState() override { return nextId; }
    RequestId setPassword(const korr::String&) override { return nextId; }
    RequestId clearPassword() override { return nextId; }
    RequestId destroySecureCalibration() override { return nextId; }
    RequestId readCalibration(ICalibration*) override { return nextId; }
    RequestId writeCalibration(ICalibration*, bool flag) override
    {
        writeFlags.push_back(flag);
        return nextId;
    }
    RequestId clearCalibration(ICalibration*) override { return nextId; }
    RequestId uploadFirmware(const korr::String&, int) override { return nextId; }
    RequestId uploadFirmwareParts(const korr::String&, int) override { return nextId; }
    RequestId programFirmware(const korr::String&) override { return nextId; }
    RequestId downloadEcuLog(const korr::String&, bool) override { return nextId; }
    RequestId eraseEcuLog() override { return nextId; }
    RequestId switchBaudRate(std::uint32_t) override { return nextId; }
    RequestId downloadBootloaderCode(const korr::String&) override { return nextId; }
    RequestId downloadApplicationCode(const korr::String&) override { return nextId; }
    RequestId downloadBootloaderImage(const korr::String&) override { return nextId; }
    RequestId downloadApplicationImage(const korr::String&) override { return nextId; }
    RequestId programControl() override { return nextId; }
    RequestId downloadUnsecureData(EcuObject*) override { return nextId; }
    RequestId writeBlob(const BlobEntry&, std::shared_ptr<comms::XferStream>) override
    {
        return nextId;
    }
    RequestId readBlob(const BlobEntry&, std::shared_ptr<comms::XferStream>) override
    {
        return nextId;
    }
    RequestId uploadHistoryLog(const korr::String&) override { return nextId; }
    RequestId downloadHistoryLog(const korr::String&) override { return nextId; }
    RequestId uploadFile(int, const korr::String&) override { return nextId; }
    RequestId downloadFile(int, const korr::String&) override { return nextId; }
    RequestId downloadFileRange(int, const korr::String&, std::int64_t, std::int64_t) override
    {
        return nextId;
    }
    RequestId eraseFile(int) override { return nextId; }
    RequestId readMemory(const CommsCommand&) override { return nextId; }
    RequestId writeMemory(const CommsCommand&) override { return nextId; }
    RequestId memoryRequest(const CommsCommand&, int retries, int limit) override
    {
        memoryLimits.emplace_back(retries, limit);
        return nextId;
    }
    void writeCacheAdd(const EcuDataRef&, const std::vector<std::uint8_t>&) override {}
    void writeCacheFlush() override {}
    void refreshLiveData() override { log_.push_back("refresh"); }
    bool writeCacheContains(const EcuDataRef&) override { return true; }
    bool writeCacheIdle() override { return true; }
    void notifyMainThread() override {}
    void setLiveDataOption(int value) override
    {
        log_.push_back("read optimisation " + std::to_string(value));
    }
    void setWriteCacheOption(bool hold) override
    {
        log_.push_back(std::string("write optimisation ") + (hold ? "on" : "off"));
    }
    void setBatching(bool) override {}
    bool isStopping() const override { return false; }
    void setMeasurementRate(double rate) override { rates.push_back(rate); }
    double measurementRate() const override { return rates.empty() ? 0.0 : rates.back(); }

private:
    std::vector<std::string>& log_;
    ProtocolSpec spec_;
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
        auto comms = std::make_unique<RecordingComms>(log_);
        comms->connectResult = connectResult;
        last = comms.get();
        return comms;
    }
    CommsOwner lastOwner;
    RecordingComms* last = nullptr;
    bool buildNone = false;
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
        ASSERT_EQ(api.open(&host, factory), 0);
        engine = factory->last;
        log.clear();
    }

    std::vector<std::string> log;
    std::shared_ptr<RecordingFactory> factory = std::make_shared<RecordingFactory>(log);
    test::NullCommsClient host;
    CommsApi api;
    RecordingComms* engine = nullptr;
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
        int state;
    };
    const Case cases[] = {
        {0x03, true, true, false, 2},   {0x07, true, true, true, 2},
        {0x13, true, false, false, 3},  {0x01, true, false, false, 1},
        {0x11, true, false, false, 3},  {0x09, true, false, false, 4},
        {0x02, false, false, false, 0}, {0x19, true, false, false, 3},
        {0x00, false, false, false, 0},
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
    EXPECT_EQ(api.state(), 0);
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
        {"memory", [&] { return api.readMemoryRange(access); }},
        {"program control", [&] { return api.programControl(); }},
        {"erase file", [&] { return api.eraseEcuFile(3); }},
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
    ASSERT_EQ(api.open(&host, factory), 0);
    EXPECT_EQ(log, std::vector<std::string>{"destroyed"});
    EXPECT_NE(api.protocol(), nullptr);
}

TEST_F(CommsApiTest, AFailedOpenDiscardsTheEngine)
{
    factory->connectResult = 21;
    EXPECT_EQ(api.open(&host, factory), 21);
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
    api.readMemoryRange(access);
    api.readMemoryRange(access, 3, 64);
    EXPECT_EQ(engine->memoryLimits, (std::vector<std::pair<int, int>>{{16, -1}, {3, 64}}));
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
        CommsApi local;
        RecordingObserver observer(events, "observer");
        local.addObserver(&observer);
        const std::vector<CommsApi*> live = CommsApi::instances();
        EXPECT_EQ(std::count(live.begin(), live.end(), &local), 1);
        ASSERT_EQ(local.open(&host, f), 0);
        events.clear();
        // The observer is detached before it goes.
        local.removeObserver(&observer);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"disconnect 1", "destroyed"}));
    const std::vector<CommsApi*> live = CommsApi::instances();
    EXPECT_EQ(std::count(live.begin(), live.end(), &api), 1);
    EXPECT_EQ(live.size(), 1u);
}

TEST(CommsApiOptions, ProcessWideOptionsAndPermittedRates)
{
    struct Option
    {
        const char* name;
        bool (*get)();
        void (*set)(bool);
    };
    const Option options[] = {
        {"hotplug", &CommsApi::hotplug, &CommsApi::setHotplug},
        {"high baud", &CommsApi::highBaud, &CommsApi::setHighBaud},
        {"high baud on COM", &CommsApi::highBaudOnCom, &CommsApi::setHighBaudOnCom},
        {"throttling", &CommsApi::commsThrottling, &CommsApi::setCommsThrottling},
    };
    for (const Option& o : options) {
        SCOPED_TRACE(o.name);
        const bool before = o.get();
        o.set(!before);
        EXPECT_EQ(o.get(), !before);
        o.set(before);
        EXPECT_EQ(o.get(), before);
    }

    const bool changed = CommsApi::setDataListenersChangedFlag(true);
    EXPECT_TRUE(CommsApi::setDataListenersChangedFlag(changed));

    const std::vector<std::uint32_t> saved = CommsApi::permittedBaudRates();
    CommsApi::setPermittedBaudRates({});
    EXPECT_TRUE(CommsApi::isBaudRatePermitted(4800));
    CommsApi::setPermittedBaudRates(
        {CommsApi::kMediatorBaudRates.begin(), CommsApi::kMediatorBaudRates.end()});
    EXPECT_EQ(CommsApi::permittedBaudRates(),
              (std::vector<std::uint32_t>{9600, 14400, 19200, 28800, 38400, 57600, 115200}));
    EXPECT_TRUE(CommsApi::isBaudRatePermitted(28800));
    EXPECT_FALSE(CommsApi::isBaudRatePermitted(4800));
    EXPECT_FALSE(CommsApi::isBaudRatePermitted(230400));
    CommsApi::setPermittedBaudRates(saved);
}
