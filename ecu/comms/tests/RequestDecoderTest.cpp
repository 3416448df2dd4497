#include "ecu/comms/RequestDecoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vellora::comms::decodeRequest;
using vellora::comms::DecodedRequest;
using rk = vellora::comms::RequestKind;

struct DecodeCase
{
    const char* what;
    bool extended;
    std::vector<std::uint8_t> bytes;
    std::size_t needed;
    vellora::comms::RequestKind kind;
    std::uint32_t address;
    std::uint32_t size;
    std::uint8_t flags;
    std::vector<std::uint8_t> data;
};

TEST(RequestDecoder, DecodesEveryFormAndCountsTheMissingBytes)
{
    const std::uint32_t none = DecodedRequest::kNoAddress;
    const DecodeCase cases[] = {
        {"nothing yet", true, {}, 1, rk::Special, 0, 1, 0, {}},
        {"short read size 1, head only", false, {0xC1}, 1, rk::Read, none, 1, 0, {}},
        {"short read size 1", false, {0xC1, 0x23}, 0, rk::Read, 0x123, 1, 0, {}},
        {"short read size 2", true, {0xFF, 0x00}, 0, rk::Read, 0x1F00, 2, 0, {}},
        {"short write, partial", false, {0x81, 0x23, 0x00}, 1, rk::Write, 0x123, 1, 0, {}},
        {"short write size 2",
         false,
         {0xA1, 0x23, 0x12, 0x34},
         0,
         rk::Write,
         0x123,
         2,
         0,
         {0x12, 0x34}},
        {"error marker", false, {0xFF, 0xFF, 0xFF, 0xFF}, 0, rk::ErrorMarker, 0, 2, 0, {}},
        {"extended read of 4", true, {0x32, 0x12, 0x34}, 0, rk::Read, 0x1234, 4, 1, {}},
        {"extended read, head only", true, {0x32}, 2, rk::Read, none, 4, 1, {}},
        {"extended write of 2",
         true,
         {0x21, 0x00, 0x10, 0xAA, 0xBB, 0x00},
         0,
         rk::Write,
         0x10,
         2,
         1,
         {0xAA, 0xBB}},
        {"extended write, data missing",
         true,
         {0x22, 0x00, 0x10, 0xAA},
         4,
         rk::Write,
         0x10,
         4,
         1,
         {0xAA}},
        {"0x2n on the 13-bit protocol is special", false, {0x32}, 0, rk::Special, 0, 1, 0, {}},
        {"blob read, head only", true, {0x03}, 1, rk::BlobRead, none, 1, 1, {}},
        {"blob read", true, {0x03, 0x23, 0, 0, 1, 0}, 0, rk::BlobRead, 0x100, 8, 1, {}},
        {"blob write", true, {0x02, 0x11, 0, 0, 0, 4, 9, 8, 0}, 0, rk::BlobWrite, 4, 2, 1, {9, 8}},
        {"blob query", true, {0x02, 0x1F, 0, 0, 0, 0}, 1, rk::BlobQuery, 0, 15, 1, {}},
        {"blob frame on the 13-bit protocol", false, {0x03}, 0, rk::Special, 0, 1, 0, {}},
        {"log-table read", true, {0x61}, 0, rk::Special, 0, 1, 0, {}},
        {"block transfer", true, {0x44}, 0, rk::Special, 0, 1, 0, {}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        DecodedRequest request;
        EXPECT_EQ(decodeRequest(c.extended, c.bytes, request), c.needed);
        EXPECT_EQ(request.kind, c.kind);
        EXPECT_EQ(request.address, c.address);
        EXPECT_EQ(request.size, c.size);
        EXPECT_EQ(request.flags, c.flags);
        EXPECT_EQ(request.data, c.data);
        EXPECT_EQ(request.raw, c.bytes);
    }
}

TEST(RequestDecoder, BlobNumberAndLargestSizeStayBounded)
{
    DecodedRequest request;
    // Size code 14: 16 KiB of data, the largest any request announces.
    const std::vector<std::uint8_t> head = {0x02, 0x5E};
    EXPECT_EQ(decodeRequest(true, head, request), 16384u + 7 - 2);
    EXPECT_EQ(request.blobNumber, 5);
    const std::vector<std::uint8_t> longest = {0x2F, 0x00};
    EXPECT_EQ(decodeRequest(true, longest, request), 32768u + 4 - 2);
}

} // namespace
