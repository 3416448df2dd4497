#include "analysis/logger/EthernetEcuLogContainer.h"

#include "analysis/logger/tests/LoggerTestSupport.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/streams/Stream.h"
#include "platform/zephrin5/Zephrin5Session.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using loggertest::failure;
using namespace lumo::logger;

// A container whose "compression" is a leading byte count: the setup bytes
// follow it as they are. A count beyond the bytes present is refused.
class FakeContainer : public IEthernetEcuLogContainer
{
public:
    std::vector<std::uint8_t> decompressSetup(korr::TStream& compressed) override
    {
        // The count is only compared with what remains and does not limit the result. With {200,
        // 1, 2}, 200 exceeds the 2 bytes left and throws; a count of 0 passes everything after it.
        std::uint8_t count = 0;
        compressed.read(&count, 1);
        if (count > compressed.remaining())
            throw korr::Exception("bad compressed setup");
        std::vector<std::uint8_t> bytes(compressed.remaining());
        compressed.read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        return bytes;
    }
    korr::RationalS64 tickPeriod() const override { return period; }
    std::vector<CompactScheduleEntry> scheduleEntries() const override { return entries; }

    korr::RationalS64 period{1, 100};
    std::vector<CompactScheduleEntry> entries;
};

TEST(EthernetEcuLogContainer, TickPeriodMustBePositive)
{
    FakeContainer container;
    container.period = {20, 1000};
    // The ratio comes back in lowest terms: 20/1000 becomes 1/50.
    const korr::RationalS64 period = checkedTickPeriod(container);
    EXPECT_EQ(period.numerator, 1);
    EXPECT_EQ(period.denominator, 50);

    container.period = {1, -1000}; // the sign moves to the numerator: negative
    EXPECT_THROW(checkedTickPeriod(container), korr::Exception);
    // The last ratio is above zero but smaller than one part in 1,000,000,000, and is refused like
    // the zero and negative ones.
    for (const korr::RationalS64 bad :
         {korr::RationalS64{0, 1}, korr::RationalS64{-1, 100}, korr::RationalS64{1, 0},
          korr::RationalS64{1, 2'000'000'000}}) {
        container.period = bad;
        EXPECT_THROW(checkedTickPeriod(container), korr::Exception)
            << bad.numerator << "/" << bad.denominator;
    }
    container.period = {std::numeric_limits<std::int64_t>::max(), 1};
    EXPECT_NO_THROW(checkedTickPeriod(container));
}

class DecompressedSetupTest : public ::testing::Test
{
protected:
    std::vector<std::uint8_t> compressedStore()
    {
        Zephrin5::Session store;
        store.create();
        // This child is the mark that the opening test looks for with childCount(32).
        Zephrin5::Item(ZP5_getRoot(store.handle())).appendChild(32);
        std::vector<std::uint8_t> image;
        EXPECT_TRUE(store.saveToMemory(image));
        // A zero count never exceeds the bytes present, so the fake hands back the whole image.
        // The stored file is therefore one byte shorter than this buffer.
        image.insert(image.begin(), 0);
        return image;
    }
    korr::String storePath() const { return korr::String((dir / "setup.zp5").string()); }

    korr::testing::TempDir dir;
    FakeContainer container;
    Zephrin5::Session session;
};

TEST_F(DecompressedSetupTest, WritesTheStoreAndOpensIt)
{
    const std::vector<std::uint8_t> bytes = compressedStore();
    openDecompressedSetup(container, bytes.data(), bytes.size(), storePath(), session);
    EXPECT_EQ(Zephrin5::Item(ZP5_getRoot(session.handle())).childCount(32), 1u);
    EXPECT_EQ(korr::testing::readFile(dir / "setup.zp5").size(), bytes.size() - 1);
    // Nothing but the store is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(DecompressedSetupTest, RefusesWhatDoesNotOpen)
{
    // The leading 0 gets past the fake's count check, so the refusal comes from opening the store
    // and not from decompression.
    const std::uint8_t notAStore[] = {0, 'n', 'o', 't', ' ', 'a', ' ', 's', 't', 'o', 'r', 'e'};
    const std::string refusal = failure([&] {
        openDecompressedSetup(container, notAStore, sizeof notAStore, storePath(), session);
    });
    // rfind with position 0 tests for a prefix; the detail after the bracket is left open.
    EXPECT_EQ(refusal.rfind("Failed to open decompressed zephrin file (", 0), 0u) << refusal;
    // The container's own refusal leaves no file behind.
    const std::uint8_t truncated[] = {200, 1, 2};
    // A second name keeps the file check below independent of whatever the first call did at
    // storePath().
    const korr::String other((dir / "other.zp5").string());
    EXPECT_THROW(openDecompressedSetup(container, truncated, sizeof truncated, other, session),
                 korr::Exception);
    EXPECT_FALSE(std::filesystem::exists(dir / "other.zp5"));
}

} // namespace
