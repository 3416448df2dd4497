#include "ecu/xcp/testsupport/XcpTestSlave.h"

#include <gtest/gtest.h>

TEST(XcpTestSlave, DefaultKeyIsTheDocumentedOne)
{
    EXPECT_EQ(vellora::test::XcpTestSlave::defaultKey({0x00, 0x5A}, 1),
              (std::vector<std::uint8_t>{0x5B, 0x01}));
}
