// Channel objects: the description they read, their key and its text, the
// mark of a lost source, and the source fixup.
#include "analysis/logdata/LogChannel.h"

#include "analysis/logs/LogSensorInfo.h"
#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace logchanneltest {

using lumo::LogChannelInfo;
using lumo::LogChannelInfoPtr;
using lumo::LogSensorInfo;

using SensorPtr = korr::RCPtr<LogSensorInfo>;

LogChannelInfoPtr named(const char* name, const LogChannelInfoPtr& source = nullptr)
{
    // With a source the new description is linked to it as its parent, which the fixup test relies
    // on; without one it starts a chain of its own.
    LogChannelInfoPtr d = source ? LogChannelInfo::createFrom(source) : LogChannelInfo::create();
    d->name = korr::String(name);
    return d;
}

TEST(LogChannelKey, TextIsTildeBraceAndUpperCaseDigitsWithoutClosingBrace)
{
    const LogChannelInfoPtr d = named("Speed");
    std::uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 17 + 10); // 0A 1B 2C ... F9
    // Each byte is i * 17 + 10 kept to 8 bits: the first is 10, written 0A, and the last is 265 -
    // 256 = 9, written 09 at the end of the text.
    d->setIdentity(korr::Uuid::fromBytes(bytes));
    lumo::LogChannelPtr channel(new lumo::LogChannel(d));

    EXPECT_EQ(channel->keyText(), "~{0A1B2C3D4E5F708192A3B4C5D6E7F809");
    EXPECT_EQ(channel->key(), lumo::ChannelId(d->identity()));
    // The key is the one copied when the channel was made.
    d->setIdentity(korr::Uuid(korr::Uuid::CreateNew));
    EXPECT_EQ(channel->keyText(), "~{0A1B2C3D4E5F708192A3B4C5D6E7F809");

    d->setIdentity(korr::Uuid());
    lumo::LogChannelPtr unkeyed(new lumo::LogChannel(d));
    EXPECT_TRUE(unkeyed->key().isNull());
    EXPECT_EQ(unkeyed->keyText(), "") << "no text for the all-zero key";
    EXPECT_EQ(lumo::channelIdText(unkeyed->key()), "~{00000000000000000000000000000000");
}

TEST(LogChannelDescription, ReadsTheInstalledDescription)
{
    const LogChannelInfoPtr d = named("RPM");
    d->setSampleCount(150);
    d->setRate(lumo::LogRate::fromMilliseconds(10));
    lumo::LogChannelPtr channel(new lumo::LogChannel(d, nullptr, 3));

    EXPECT_EQ(channel->name(), "RPM");
    EXPECT_EQ(channel->sampleCount(), 150u);
    // The period counts a million units to the millisecond, so 10 ms gives 10,000,000.
    EXPECT_EQ(channel->rate().periodTime(), 10'000'000);
    EXPECT_EQ(channel->index(), 3);
    EXPECT_EQ(channel->source(), nullptr);
    EXPECT_EQ(channel->descriptionVersion(), 0);

    channel->setDescription(named("Engine speed"));
    EXPECT_EQ(channel->name(), "Engine speed");
    EXPECT_EQ(channel->descriptionVersion(), 1);
    // The count of 150 went with the old description; the channel keeps no copy of its own.
    EXPECT_EQ(channel->sampleCount(), 0u);

    channel->releaseInfo();
    EXPECT_EQ(channel->description(), nullptr);
    // name() has to cope with a released description: it answers with an empty text.
    EXPECT_EQ(channel->name(), "");

    // Releasing the description and losing the source are separate states; the first does not set
    // the mark of the second.
    EXPECT_FALSE(channel->isSourceGone());
    channel->markSourceGone();
    EXPECT_TRUE(channel->isSourceGone());
}

TEST(LogChannelFixup, LinksTheChannelOfTheSource)
{
    const LogChannelInfoPtr stream = named("stream");
    const LogChannelInfoPtr output = named("out", stream);
    lumo::LogChannelPtr streamChannel(new lumo::LogChannel(stream));
    lumo::LogChannelPtr outputChannel(new lumo::LogChannel(output));
    lumo::LogChannelPtr other(new lumo::LogChannel(named("other")));

    outputChannel->fixupSource(streamChannel);
    EXPECT_EQ(outputChannel->sourceChannel(), streamChannel);
    // A copy of the stream carries its identity: it matches too.
    lumo::LogChannelPtr copied(new lumo::LogChannel(stream->cloneWithoutSensor()));
    // The match goes by the identity in the description and not by object: copied holds another
    // description object with the stream's identity, and it replaces streamChannel as the link.
    outputChannel->fixupSource(copied);
    EXPECT_EQ(outputChannel->sourceChannel(), copied);

    // Gives the text of the exception, or an empty string when the fixup was accepted.
    const auto message = [](const lumo::LogChannelPtr& channel,
                            const lumo::LogChannelPtr& candidate) {
        try {
            channel->fixupSource(candidate);
        } catch (const korr::Exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(message(outputChannel, other), "Invalid source channel fixup");
    EXPECT_EQ(outputChannel->sourceChannel(), copied) << "left as it was";
    EXPECT_EQ(message(outputChannel, nullptr), "Invalid source channel fixup");
    // streamChannel's description has no source of its own, so the fixup fails on the channel
    // itself and not on the candidate; hence the other message.
    EXPECT_EQ(message(streamChannel, other), "Invalid source info in channel fixup routine");

    EXPECT_EQ(streamChannel->descriptionIdentity(), stream->identity());
    streamChannel->releaseInfo();
    EXPECT_TRUE(streamChannel->descriptionIdentity().isNull());
    // The same candidate was accepted above. With its description released it has no identity left
    // that could match.
    EXPECT_EQ(message(outputChannel, streamChannel), "Invalid source channel fixup");
    EXPECT_EQ(message(streamChannel, other), "Invalid source info in channel fixup routine");

    outputChannel->copySensorWords();
    EXPECT_EQ(outputChannel->sensorBookmark(), 0);
    EXPECT_EQ(outputChannel->sensorItemIndex(), 0);
    // output is the description the channel was made with, so a sensor set on it is seen by the
    // next copySensorWords, which brings the -1 of a new LogSensorInfo in place of 0.
    output->setSensor(SensorPtr(new LogSensorInfo));
    outputChannel->copySensorWords();
    EXPECT_EQ(outputChannel->sensorBookmark(), -1);
    EXPECT_EQ(outputChannel->sensorItemIndex(), -1);
}

} // namespace logchanneltest
