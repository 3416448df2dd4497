#include "ecu/xcp/XcpCommands.h"
#include "ecu/xcp/XcpErrorMap.h"

#include <gtest/gtest.h>

namespace {

TEST(XcpCommands, SetMtaFollowsTheSlavesByteOrder)
{
    using Packet = std::array<std::uint8_t, 8>;
    EXPECT_EQ(vellora::buildSetMta(0x02, 0x12345678, 0x00),
              (Packet{0xF6, 0, 0, 0x02, 0x78, 0x56, 0x34, 0x12}));
    // Only bit 0 of COMM_MODE_BASIC chooses the order.
    EXPECT_EQ(vellora::buildSetMta(0x02, 0x12345678, 0xC1),
              (Packet{0xF6, 0, 0, 0x02, 0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(vellora::buildSetMta(0, 0x12345678, 0xC0),
              (Packet{0xF6, 0, 0, 0, 0x78, 0x56, 0x34, 0x12}));
}

TEST(XcpCommands, NamesOfTheStandardCodes)
{
    const struct
    {
        std::uint16_t code;
        std::string_view name;
    } cases[] = {
        {0xFF, "CONNECT"},
        {0xF6, "SET_MTA"},
        {0xF0, "DOWNLOAD"},
        {0xE9, "GET_PAG_PROCESSOR_INFO"},
        {0xD2, "PROGRAM_START"},
        {0xC8, "PROGRAM_VERIFY"},
        {0xC5, "DTO_CTR_PROPERTIES"},
        {0xC000, "GET_VERSION"},
        {0xC001, "SET_DAQ_PACKED_MODE"},
        {0xC002, "GET_DAQ_PACKED_MODE"},
        // Codes without a command.
        {0xC4, ""},
        {0xC0, ""},
        {0xC003, ""},
        {0x00, ""},
        {0x1FF, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vellora::xcpCommandName(c.code), c.name) << std::hex << c.code;
}

TEST(XcpErrorMap, ErrorCodesToEcuErrors)
{
    const std::pair<std::uint8_t, std::uint32_t> cases[] = {
        {0x00, 32},
        {0x10, 28},
        {0x11, 33},
        {0x12, 34},
        {0x20, 16},
        {0x21, 35},
        {0x22, 36},
        {0x23, 37},
        {0x24, 38},
        {0x25, 9},
        {0x26, 39},
        {0x27, 40},
        {0x28, 41},
        {0x29, 42},
        {0x2A, 43},
        {0x30, 44},
        {0x32, 46},
        {0x33, 47},
        {0x34, 48},
        {0x35, 49},
        // ERR_GENERIC and codes without a meaning here.
        {0x31, 45},
        {0x01, 45},
        {0x36, 45},
        {0xFF, 45},
    };
    for (const auto& [xcp, ecu] : cases)
        EXPECT_EQ(vellora::ecuErrorOfXcpError(vellora::XcpError(xcp)), ecu) << int(xcp);
}

} // namespace
