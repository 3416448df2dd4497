// Proxies: the channel under which a logged channel is shown, the reads it
// passes to its current channel, and the override that corrects it by a
// companion zero-offset channel ("~Z:" and its name).
#include "analysis/logdata/LogChannelProxy.h"

#include "analysis/logdata/LogDataSource.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logdata/tests/FakeLogDataSource.h"
#include "analysis/logdata/testsupport/MemoryLogSource.h"
#include "analysis/logs/SampleBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace logchannelproxytest {

using lumo::LogChannel;
using lumo::LogChannelInfo;
using lumo::LogChannelInfoPtr;
using lumo::LogChannelProxy;
using lumo::LogChannelPtr;
using lumo::LogDataSource;
using lumo::TimeValue;
using lumo::test::FakeMathFactory;
using lumo::test::MemoryLog;
using lumo::test::MemoryLogSource;
using lumo::test::RecordingHost;

// Times here count a million units to the millisecond, so samples 10 * kMs apart lie 10,000,000
// units apart.
constexpr TimeValue kMs = 1'000'000;

LogChannelProxy* asProxy(const LogChannelPtr& channel)
{
    return dynamic_cast<LogChannelProxy*>(channel.get());
}

bool contains(const LogDataSource::ChannelsStateImpl::List& list, const LogChannelPtr& channel)
{
    return std::find(list.begin(), list.end(), channel) != list.end();
}

// A math library whose channel making runs a hook first.
class HookedFactory : public FakeMathFactory
{
public:
    LogChannelPtr makeMathChannel(const LogChannelInfoPtr& description,
                                  LogDataSource& source) override
    {
        // The hook runs while a refresh is waiting for its channel, so a test can change something
        // between the start of the refresh and its end.
        if (beforeMaking)
            beforeMaking();
        return FakeMathFactory::makeMathChannel(description, source);
    }
    std::function<void()> beforeMaking;
};

class ProxyTest : public ::testing::Test
{
protected:
    // `shown` is shown through a proxy; a companion named "~Z:" + shown when
    // `withCompanion`.
    void open(const char* shown = "Speed", bool withCompanion = false)
    {
        MemoryLog log;
        log.addEvenly(shown, "", 10 * kMs, {1.0, 2.0, 3.0, 4.0}).proxyIndex = 0;
        log.addEvenly("RPM", "", 10 * kMs, {100.0, 200.0});
        if (withCompanion)
            log.addEvenly(("~Z:" + std::string(shown)).c_str(), "", 10 * kMs, {0.5, 0.5});
        source = new MemoryLogSource(&host, log, services);
        source->setProcessingQueue(&lumo::test::quietQueue());
        // ASSERT_TRUE returns only from open(), so after a failed open the calling test would go
        // on with target and proxy null.
        ASSERT_TRUE(source->openFile("run.mem", nullptr));
        target = source->channelsState()->data.at(0);
        proxy = source->channelsState()->proxies.at(0);
    }

    // The text the proxy is expected to build: the target less the companion's value, or less 0
    // when the companion is not valid. With K for the target's key text and ~Z:Speed as companion
    // it reads 'K' - if (is_valid('~Z:Speed'),'~Z:Speed',0). The target goes in by key text, since
    // its name finds the proxy.
    korr::String expressionFor(const korr::String& companion) const
    {
        return "'" + target->keyText() + "' - if (is_valid('" + companion + "'),'" + companion +
               "',0)";
    }

    // services is initialised from maths, so maths must be declared first. host stands before
    // source because the source is given its address and must be released before it.
    std::shared_ptr<HookedFactory> maths = std::make_shared<HookedFactory>();
    lumo::AnalysisServicesPtr services = lumo::test::servicesWith(maths);
    RecordingHost host;
    korr::RCPtr<MemoryLogSource> source;
    LogChannelPtr target;
    LogChannelPtr proxy;
};

TEST_F(ProxyTest, AProxyIsFoundByTheNameAndTheKeyTextFindsItsTarget)
{
    services = nullptr;
    open();
    const auto state = source->channelsState();
    ASSERT_EQ(state->proxies.size(), 1u) << "only the channel with a proxy number";
    EXPECT_EQ(state->all.front(), proxy) << "proxies come first";
    EXPECT_EQ(asProxy(proxy)->target(), target);
    // Proxy and target carry the same name and key, so each lookup has to settle which one it
    // returns: the name gives the proxy, while the key text and the key give the target.
    EXPECT_EQ(source->channelByName("Speed"), proxy);
    EXPECT_EQ(source->channelByName(target->keyText()), target);
    EXPECT_EQ(source->channelById(target->key()), target) << "the data channel wins the key";
    EXPECT_EQ(proxy->key(), target->key());
    EXPECT_EQ(proxy->source(), source.get());
    const LogChannelInfoPtr d = proxy->description();
    EXPECT_TRUE(d->flags & LogChannelInfo::kProxy);
    EXPECT_FALSE(target->description()->flags & LogChannelInfo::kProxy);
    EXPECT_EQ(d->name, "Speed");
    EXPECT_EQ(asProxy(proxy)->currentChannel(), target) << "no override without a math library";

    EXPECT_EQ(proxy->hasSamples(), target->hasSamples());
    EXPECT_EQ(proxy->isMathChannel(), target->isMathChannel());
    TimeValue end = 0;
    proxy->endTime(end);
    EXPECT_EQ(end, 30 * kMs);
    EXPECT_FALSE(proxy->channelChanged(proxy.get())) << "not itself";
    EXPECT_TRUE(proxy->channelChanged(source->channelByName("RPM").get()));
}

TEST_F(ProxyTest, ReadsGoToTheTargetForBlocksOfItsType)
{
    open();
    lumo::SampleCursor cursor(proxy, 16);
    std::vector<double> values;
    for (cursor.seekIndex(0); cursor.hasCurrent(); cursor.next())
        values.push_back(cursor.currentValue());
    EXPECT_EQ(values, (std::vector<double>{1.0, 2.0, 3.0, 4.0}));
    // A seek between two samples lands on the earlier one: samples stand at 20 and 30 ms, so 25 ms
    // gives 20.
    ASSERT_TRUE(cursor.seekTime(25 * kMs));
    EXPECT_EQ(cursor.currentTime(), 20 * kMs);

    // A block prepared for another raw type: no samples, no conversion.
    lumo::SampleBlock block;
    lumo::FieldLayout layout;
    layout.valueType = 4;
    block.setLayout(layout);
    block.resize(4);
    block.firstIndex = 0;
    // Starts at -1 so that the 0 checked below must have been written by readSamples.
    std::int64_t next = -1;
    EXPECT_EQ(proxy->readSamples(block, next), 0);
    EXPECT_EQ(next, 0);
}

TEST_F(ProxyTest, AChannelWithoutSamplesGetsNoProxy)
{
    MemoryLog log;
    // The proxy index alone is not enough: a channel without samples is not even listed among the
    // data channels, so there is nothing for a proxy to show.
    log.add("Empty", "", {}, {}).proxyIndex = 3;
    source = new MemoryLogSource(&host, log);
    source->setProcessingQueue(&lumo::test::quietQueue());
    ASSERT_TRUE(source->openFile("run.mem", nullptr));
    EXPECT_TRUE(source->channelsState()->data.empty());
    EXPECT_TRUE(source->channelsState()->proxies.empty());
}

TEST_F(ProxyTest, ACompanionZeroChannelMakesAnOverrideNamedByItsKeyText)
{
    open("Speed", true);
    LogChannelProxy& p = *asProxy(proxy);
    const LogChannelPtr made = p.overrideChannel();
    ASSERT_TRUE(made) << "made when the source opened";
    EXPECT_EQ(p.adjustmentExpression(), expressionFor("~Z:Speed"));
    const LogChannelInfoPtr d = made->description();
    EXPECT_EQ(d->script, expressionFor("~Z:Speed"));
    // The override is named by its own key text, so the channelByName call below finds it without
    // taking the name Speed from the proxy.
    EXPECT_EQ(d->name, made->keyText());
    EXPECT_TRUE(d->flags & LogChannelInfo::kMathChannel);
    EXPECT_FALSE(d->flags & LogChannelInfo::kShown);
    EXPECT_EQ(d->rawField.raw_type, 72);
    EXPECT_EQ(d->ownRate().kind, lumo::LogRate::Undefined);
    EXPECT_NE(made->key(), target->key()) << "a key of its own";
    EXPECT_EQ(p.currentChannel(), made);
    EXPECT_TRUE(contains(source->channelsState()->added, made)) << "added to the source";
    EXPECT_EQ(source->channelByName(made->keyText()), made);
    EXPECT_FALSE(proxy->description()->source()) << "no parent while overridden";
    EXPECT_EQ(proxy->sampleCount(), made->sampleCount());

    // The same expression keeps the override.
    EXPECT_FALSE(p.refreshAdjustment());
    EXPECT_EQ(p.overrideChannel(), made);

    // The list flags off: the override goes.
    EXPECT_TRUE(proxy->setListFlags(false, false));
    // Changing the flags is enough: the override is gone without a call of refreshAdjustment. The
    // handle in made keeps the channel alive, so its mark can still be read.
    EXPECT_FALSE(p.overrideChannel());
    EXPECT_TRUE(made->isSourceGone());
    EXPECT_FALSE(contains(source->channelsState()->added, made));
    EXPECT_EQ(p.currentChannel(), target);
    EXPECT_EQ(proxy->sampleCount(), target->sampleCount());
}

TEST_F(ProxyTest, WithoutAFactoryALogWhoseShownChannelHasItsCompanionDoesNotOpen)
{
    // Built by hand, because open() asserts that the file opens. The missing factory matters here
    // because an override has to be made; without a companion, a log opens without services as
    // well.
    MemoryLog log;
    log.addEvenly("Speed", "", 10 * kMs, {1.0, 2.0}).proxyIndex = 0;
    log.addEvenly("~Z:Speed", "", 10 * kMs, {0.5, 0.5});
    source = new MemoryLogSource(&host, log);
    source->setProcessingQueue(&lumo::test::quietQueue());
    try {
        source->openFile("run.mem", nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), lumo::kNoMathChannelFactoryText);
    }
    EXPECT_FALSE(source->isOpen());
    EXPECT_TRUE(host.calls.empty()) << "the host hears of no open";
}

TEST_F(ProxyTest, RemovingTheCompanionRemovesTheOverrideAtTheNextRefresh)
{
    open();
    LogChannelProxy& p = *asProxy(proxy);
    EXPECT_TRUE(p.adjustmentExpression().empty()) << "no companion";
    LogChannelInfoPtr zero = LogChannelInfo::create();
    zero->name = "~Z:Speed";
    const LogChannelPtr companion(new LogChannel(zero, source.get()));
    source->addChannel(companion);
    // Adding the channel does not by itself make the override; this refresh does, which is why it
    // returns true.
    EXPECT_TRUE(p.refreshAdjustment());
    const LogChannelPtr made = p.overrideChannel();
    ASSERT_TRUE(made);

    source->removeChannel(companion);
    EXPECT_TRUE(p.refreshAdjustment());
    EXPECT_FALSE(p.overrideChannel());
    EXPECT_TRUE(made->isSourceGone());
}

TEST_F(ProxyTest, ACompanionWhoseNameAQuoteWouldBreakGoesInByItsKeyText)
{
    open("Rider's speed", true);
    const LogChannelPtr companion = source->channelByName("~Z:Rider's speed");
    ASSERT_TRUE(companion);
    const LogChannelPtr made = asProxy(proxy)->overrideChannel();
    ASSERT_TRUE(made);
    // Between single quotes, ~Z:Rider's speed would end after Rider, so the expression uses the
    // companion's key text, which holds no quote.
    EXPECT_EQ(made->description()->script, expressionFor(companion->keyText()));
    EXPECT_EQ(source->channelByName(companion->keyText()), companion);
}

TEST_F(ProxyTest, ARefreshFromStaleVersionsLeavesTheOverrideAlone)
{
    open();
    LogChannelInfoPtr zero = LogChannelInfo::create();
    zero->name = "~Z:Speed";
    source->addChannel(LogChannelPtr(new LogChannel(zero, source.get())));
    // The target changes while the override is made.
    maths->beforeMaking = [this] {
        // Installing a new description raises the target's version, so the versions the refresh
        // started from no longer match when the channel has been made.
        target->setDescription(target->description()->cloneWithSensor());
    };
    EXPECT_FALSE(asProxy(proxy)->refreshAdjustment());
    EXPECT_FALSE(asProxy(proxy)->overrideChannel());
    // One channel was made, so the refresh got as far as the factory and gave up only afterwards;
    // it then has to take that channel out of the source again.
    ASSERT_EQ(maths->made.size(), 1u);
    EXPECT_TRUE(maths->made[0]->isSourceGone()) << "the channel made for it is removed";
    EXPECT_FALSE(contains(source->channelsState()->added, maths->made[0]));

    // The hook has to go first: it would change the target again during the next refresh, which
    // would then give up as well.
    maths->beforeMaking = nullptr;
    EXPECT_TRUE(asProxy(proxy)->refreshAdjustment()) << "the next refresh makes it";
}

TEST_F(ProxyTest, AChangeOfTheCurrentChannelRederivesTheDescription)
{
    open();
    const int version = proxy->descriptionVersion();
    LogChannelInfoPtr longer = target->description()->cloneWithSensor();
    longer->setSampleCount(40);
    longer->autoRangeA = {1.0, 2.0};
    target->setDescription(longer);
    // After this call the proxy's description has been derived again from the target's: the count
    // of 40 comes across, the stored range of 1 to 2 does not.
    source->channelChanged(target.get());
    EXPECT_GT(proxy->descriptionVersion(), version);
    EXPECT_EQ(proxy->sampleCount(), 40u);
    EXPECT_EQ(proxy->description()->autoRangeA, (std::pair<double, double>{0.0, 0.0}))
        << "stored statistics cleared";
    EXPECT_TRUE(proxy->description()->flags & LogChannelInfo::kProxy);
}

TEST_F(ProxyTest, ReadersRaceOverridesComingAndGoing)
{
    open("Speed", true);
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::thread reader([&] {
        // The cursor belongs to the reader thread alone; what the threads share is the proxy,
        // whose current channel switches between target and override while the reader runs.
        lumo::SampleCursor cursor(proxy, 2);
        while (!stop.load()) {
            for (cursor.seekIndex(0); cursor.hasCurrent(); cursor.next())
                reads.fetch_add(1);
            cursor.seekTime(15 * kMs);
        }
    });
    for (int i = 0; i < 50; ++i) {
        // Even rounds turn both flags off and remove the override, odd rounds turn them on and
        // make a new one. The last round is 49, so an override exists at the end, and the added
        // list must hold that one alone.
        proxy->setListFlags(i % 2 != 0, i % 2 != 0);
        source->channelChanged(asProxy(proxy)->currentChannel().get());
    }
    stop = true;
    reader.join();
    EXPECT_TRUE(asProxy(proxy)->overrideChannel()) << "the last change set both flags";
    EXPECT_EQ(source->channelsState()->added.size(), 1u) << "every lost override removed";
}

// A target whose statistics cache holds known figures.
class CachedChannel : public LogChannel
{
public:
    using LogChannel::LogChannel;
    // Counts its calls, so the test can see that the proxy loaded through its target exactly once.
    bool loadStatisticsCache() override
    {
        ++loads;
        setStatistics({1.0, 9.0}, 2, false, 5.0, 1.5);
        return true;
    }
    int loads = 0;
};

TEST(ProxyStatistics, AProxyTakesTheStatisticsOfItsTargetsCache)
{
    RecordingHost host;
    korr::RCPtr<lumo::test::FakeSource> source(new lumo::test::FakeSource(&host));
    // target owns the object; cached keeps the derived type, so that loads can be read without a
    // cast.
    auto* cached = new CachedChannel(lumo::test::fixedChannel("T", 10), source.get(), 0);
    const LogChannelPtr target(cached);
    const LogChannelPtr proxy(new LogChannelProxy(target));
    EXPECT_TRUE(proxy->loadStatisticsCache());
    EXPECT_EQ(cached->loads, 1);
    EXPECT_EQ(proxy->statistics(), target->statistics());
    EXPECT_EQ(proxy->statistics().decimals, 2);
}

} // namespace logchannelproxytest
