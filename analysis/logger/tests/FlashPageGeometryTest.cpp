/*
 * Checks which page and ECC sizes checkPageGeometry accepts, with the exact message for each
 * refusal, and that checkTickPeriod refuses zero and negative periods.
 */
#include "analysis/logger/FlashPageGeometry.h"

#include "analysis/logger/tests/LoggerTestSupport.h"
#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using loggertest::failure;
using lumo::logger::checkPageGeometry;

struct GeometryCase
{
    std::uint32_t pageSize;
    std::uint32_t eccSize;
    const char* error; // nullptr when the geometry is accepted
};

TEST(FlashPageGeometry, AcceptsWholeBlocksWithEnoughCodeBytes)
{
    // A page of 2048 bytes has 8 blocks of 256 and so needs 8 x 3 = 24 code bytes: 24 passes, 12
    // does not. The last page has 16,777,215 blocks but just one code byte for each. Comparing
    // eccSize x 256 with pageSize x 3 in 32 bits would wrap the right side to 0xFFFFFD00 and
    // wrongly accept it.
    const GeometryCase cases[] = {
        {2048, 64, nullptr},
        {2048, 24, nullptr}, // exactly 3 per 256
        {2048, 0, nullptr},  // no checking
        {256, 3, nullptr},
        {4096, 128, nullptr},
        {0, 0, "Invalid flash page size: 0 (must be a non-zero multiple of 256)."},
        {300, 0, "Invalid flash page size: 300 (must be a non-zero multiple of 256)."},
        {2048, 12,
         "Invalid ECC size: 12 bytes for pages of 2048 bytes (0, or at least 3 bytes per 256)."},
        {256, 2,
         "Invalid ECC size: 2 bytes for pages of 256 bytes (0, or at least 3 bytes per 256)."},
        {0xFFFFFF00u, 0xFFFFFFu,
         "Invalid ECC size: 16777215 bytes for pages of 4294967040 bytes (0, or at least 3 bytes "
         "per 256)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pageSize) + "+" + std::to_string(c.eccSize));
        if (c.error == nullptr) {
            EXPECT_NO_THROW(checkPageGeometry(c.pageSize, c.eccSize));
            continue;
        }
        // failure() supplies the message of the refusal, so a changed number or wording fails here
        // too.
        EXPECT_EQ(failure([&] { checkPageGeometry(c.pageSize, c.eccSize); }), c.error);
    }
}

TEST(FlashPageGeometry, TickPeriodMustBePositive)
{
    EXPECT_NO_THROW(lumo::logger::checkTickPeriod(10'000'000));
    EXPECT_THROW(lumo::logger::checkTickPeriod(0), korr::Exception);
    EXPECT_THROW(lumo::logger::checkTickPeriod(-1), korr::Exception);
}

} // namespace
