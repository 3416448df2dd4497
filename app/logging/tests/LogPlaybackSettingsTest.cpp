// The playback panel's settings file read through its property definitions.
#include "app/logging/LogPlaybackSettings.h"

#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

using txcore::parseLogPlaybackSettings;

TEST(LogPlaybackSettings, ReadsTheTwoPropertiesAndLeavesTheRest)
{
    // The title property and the whole log_playback tree are there to be passed over, and the
    // space in the file name has to survive unchanged.
    const auto settings = parseLogPlaybackSettings(korr::String(
        "<log_transport_setup><properties><title value=\"T\"/>"
        "<log_file_name value=\"/logs/run 1.stf\"/><playback_rate value=\"2.5\"/>"
        "</properties><log_playback><log_view/></log_playback></log_transport_setup>"));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->logFileName, korr::String("/logs/run 1.stf"));
    EXPECT_EQ(settings->playbackRate, 2.5);

    struct Case
    {
        const char* text;
        bool read;
        double rate;
    };
    // The root's name decides whether anything is returned at all; below the right root, an absent
    // properties element, an empty one and a rate of "x" that is no number each leave the rate at
    // 1.0.
    const Case cases[] = {
        {"<other/>", false, 0},
        {"<log_transport_setup/>", true, 1.0},
        {"<log_transport_setup><properties/></log_transport_setup>", true, 1.0},
        {"<log_transport_setup><properties><playback_rate value=\"x\"/></properties>"
         "</log_transport_setup>",
         true, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = parseLogPlaybackSettings(korr::String(c.text));
        ASSERT_EQ(bool(read), c.read);
        if (read)
            EXPECT_EQ(read->playbackRate, c.rate);
    }
    // Text that is no well-formed XML, here a root left unclosed, throws instead of giving the
    // empty result of a foreign root.
    EXPECT_THROW(parseLogPlaybackSettings(korr::String("<log_transport_setup>")), korr::Exception);
}
