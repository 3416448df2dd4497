#include "core/ports/PortType.h"

#include <gtest/gtest.h>

TEST(PortType, NamesBothWays)
{
    const char* names[] = {"COM",      "ZSB",      "USB",        "Simulator", "FTDI",   "HID",
                           "PCAN",     "Ethernet", "PellmarCAN", "DebugCAN",  "XcpCAN", "KvaserCAN",
                           "zCAN_UDP", "XcpTCP",   "XcpUDP",     "VectorCAN"};
    for (int type = 0; type <= 15; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(korr::portTypeName(type), names[type]);
        int back = -7;
        ASSERT_TRUE(korr::portTypeFromName(names[type], back));
        EXPECT_EQ(back, type);
    }
    EXPECT_EQ(korr::portTypeName(-1), "");
    int none = 3;
    ASSERT_TRUE(korr::portTypeFromName("", none));
    EXPECT_EQ(none, -1);

    // Unknown numbers have no name; unknown names leave the caller's default.
    EXPECT_EQ(korr::portTypeName(16), "");
    EXPECT_EQ(korr::portTypeName(-2), "");
    for (const char* text : {"com", "PCAN ", "Serial", "zcan_udp"}) {
        int type = 6;
        EXPECT_FALSE(korr::portTypeFromName(text, type)) << text;
        EXPECT_EQ(type, 6);
    }
}
