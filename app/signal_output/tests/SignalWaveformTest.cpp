/*
 * Checks the waveform generator one sample at a time, the mailbox that hands over a frequency, and
 * the saved form of a waveform. Sampling tests build a channel in a known state with channelOf and
 * compare both the sample and the phase that nextSample leaves behind. The saving tests send a
 * SavedWaveform through transferWaveform, where the archive's mode decides whether the fields are
 * written or filled. Loading keeps the size as it was stored; clamping it and applying the cells
 * to a table are separate calls tested after it.
 */
#include "app/signal_output/SignalWaveform.h"
#include "core/foundation/archivexml/ArchiveXml.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace txcore {
namespace {

// The channel gets its own waveform through a unique_ptr, so two channels built from equal cells
// share nothing and can be stepped side by side.
GeneratorChannel channelOf(std::vector<float> cells, bool interpolate, double phase,
                           double increment)
{
    GeneratorChannel channel;
    channel.waveform = std::make_unique<GeneratorWaveform>(GeneratorWaveform{interpolate, cells});
    channel.phase = phase;
    channel.phaseIncrement = increment;
    return channel;
}

struct SampleCase
{
    const char* what;
    std::vector<float> cells;
    bool interpolate;
    double phase;
    double increment;
    float sample;
    // The phase expected after the call, with the increment added and the wrap done; `sample`
    // belongs to the phase before it.
    double phaseAfter;
};

class NextSampleTest : public ::testing::TestWithParam<SampleCase>
{
};

TEST_P(NextSampleTest, SamplesAtTheOldPhaseAndAdvances)
{
    const SampleCase& c = GetParam();
    GeneratorChannel channel = channelOf(c.cells, c.interpolate, c.phase, c.increment);
    // nextSample moves the phase, so this call has to come before the phase is compared. The phase
    // gets a tolerance because sums such as 0.9 + 0.25 - 1 are not exact in binary.
    EXPECT_FLOAT_EQ(channel.nextSample(), c.sample) << c.what;
    EXPECT_NEAR(channel.phase, c.phaseAfter, 1e-12) << c.what;
}

// The position in the table is the phase times the number of cells. Phase 0.75 of {0, 1} is
// position 1.5: the staircase gives cell 1, interpolation goes halfway back to cell 0 and gives
// 0.5. Phase 0.375 of four cells is also 1.5, halfway between 10 and 20. An increment of 2.5 from
// 0.25 reaches 2.75 and leaves 0.75.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextSampleTest,
    ::testing::Values(
        // The last cell interpolates towards the first.
        SampleCase{"interpolated wrap", {0, 1}, true, 0.75, 0.0, 0.5f, 0.75},
        SampleCase{"staircase", {0, 1}, false, 0.75, 0.0, 1.0f, 0.75},
        SampleCase{"wraps past one", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false, 0.9, 0.25, 9.0f, 0.15},
        SampleCase{"negative increment holds at 0", {3, 7}, false, 0.1, -0.25, 3.0f, 0.0},
        SampleCase{"frequency 0 holds", {3, 7}, false, 0.6, 0.0, 7.0f, 0.6},
        SampleCase{"increment above one wraps whole periods", {3, 7}, false, 0.25, 2.5, 3.0f, 0.75},
        SampleCase{"one cell is constant", {4}, true, 0.6, 0.1, 4.0f, 0.7},
        SampleCase{"interpolated mid-cell", {0, 10, 20, 30}, true, 0.375, 0.0, 15.0f, 0.375},
        SampleCase{"a runaway increment restarts the period", {3, 7}, false, 0.6, std::numeric_limits<double>::infinity(), 7.0f,
                   0.0}));

// An increment of 0.25 over two cells moves half a cell per sample, so eight samples cover two
// periods. Every value here is exact in binary, which is why the vectors can be compared without a
// tolerance.
TEST(GeneratorChannelTest, TwoCellsGiveASquareOrATriangle)
{
    GeneratorChannel square = channelOf({-1, 1}, false, 0.0, 0.25);
    GeneratorChannel triangle = channelOf({-1, 1}, true, 0.0, 0.25);
    std::vector<float> s, t;
    for (int i = 0; i < 8; ++i) {
        s.push_back(square.nextSample());
        t.push_back(triangle.nextSample());
    }
    EXPECT_EQ(s, (std::vector<float>{-1, -1, 1, 1, -1, -1, 1, 1}));
    EXPECT_EQ(t, (std::vector<float>{-1, 0, 1, 0, -1, 0, 1, 0}));
}

// Without a waveform the phase stays at 0 although the default increment is 0.001: a silent
// channel does not advance.
TEST(GeneratorChannelTest, NoWaveformIsSilence)
{
    GeneratorChannel channel;
    EXPECT_EQ(channel.nextSample(), 0.0f);
    EXPECT_EQ(channel.phase, 0.0);
    EXPECT_EQ(channel.phaseIncrement, 0.001);
}

TEST(FrequencyMailboxTest, TheNewestPublishWinsAndACopyKeepsIt)
{
    FrequencyMailbox mailbox;
    EXPECT_EQ(mailbox.take(), 0.0);
    mailbox.publish(10.0);
    mailbox.publish(20.0);
    mailbox.publish(30.0);
    EXPECT_EQ(mailbox.take(), 30.0);
    // Taking does not empty the mailbox; a second take without a new publish returns the same
    // frequency. Before the first publish it returns 0.
    EXPECT_EQ(mailbox.take(), 30.0);
    mailbox.publish(40.0);
    // 40 has been published but not yet taken when the copies are made, so each copy has to carry
    // the pending value along, from a const source too.
    const FrequencyMailbox moved(mailbox);
    FrequencyMailbox copy(moved);
    EXPECT_EQ(copy.take(), 40.0);
}

korr::String writeXml(SavedWaveform& saved)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"signalgen", out);
        transferWaveform(out, saved);
    }
    // The text is taken after the block above has destroyed the root element, so the element is
    // finished by then.
    korr::String text;
    out.writeToString(text, false);
    return text;
}

SavedWaveform readXml(const korr::String& text)
{
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    korr::ArchiveElement root(L"signalgen", in);
    SavedWaveform saved;
    // The result is ignored here: a text without a waveform would come back as a default
    // SavedWaveform. The last test calls transferWaveform itself to see the false.
    transferWaveform(in, saved);
    return saved;
}

TEST(SavedWaveformTest, TravelsThroughTextAndBinaryArchives)
{
    SavedWaveform saved{3, {0.5f, -1.0f, 0.25f}, true};
    const SavedWaveform text = readXml(writeXml(saved));
    EXPECT_EQ(text.size, 3u);
    EXPECT_EQ(text.cells, saved.cells);
    EXPECT_TRUE(text.interpolate);

    std::stringstream stream;
    {
        // A stringstream is both an input and an output stream; the casts choose which side the
        // archive is built on.
        korr::Archive out(static_cast<std::ostream&>(stream), korr::ArchiveWrite);
        transferWaveform(out, saved);
    }
    korr::Archive in(static_cast<std::istream&>(stream), korr::ArchiveRead);
    SavedWaveform binary;
    ASSERT_TRUE(transferWaveform(in, binary));
    EXPECT_EQ(binary.size, 3u);
    EXPECT_EQ(binary.cells, saved.cells);
    EXPECT_TRUE(binary.interpolate);
}

TEST(SavedWaveformTest, ReadsWhatIsThereAndTheSizeIsHeldLater)
{
    const SavedWaveform loaded = readXml(
        L"<signalgen><waveform interp=\"0\"><size>5000</size><data length=\"2\"><item>0.5</item>"
        L"<item>0.75</item></data></waveform></signalgen>");
    EXPECT_EQ(loaded.size, 5000u);
    EXPECT_EQ(loaded.cells, (std::vector<float>{0.5f, 0.75f}));
    EXPECT_EQ(clampWaveformSize(loaded.size), kMaxWaveformCells);
    EXPECT_EQ(clampWaveformSize(0), kMinWaveformCells);
    EXPECT_EQ(clampWaveformSize(37), 37u);

    // Fewer items than cells: the rest keep their value; more: the extra
    // ones are dropped.
    std::vector<float> table{9, 9, 9, 9};
    applySavedCells(SavedWaveform{3, {1, 2}, false}, table);
    EXPECT_EQ(table, (std::vector<float>{1, 2, 9}));
    applySavedCells(SavedWaveform{2, {5, 6, 7}, false}, table);
    EXPECT_EQ(table, (std::vector<float>{5, 6}));
    // Growing from two cells to four with no saved items keeps 5 and 6 and fills the new cells
    // with 0.
    applySavedCells(SavedWaveform{4, {}, false}, table);
    EXPECT_EQ(table, (std::vector<float>{5, 6, 0, 0}));

    SavedWaveform untouched{7, {1.0f}, true};
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(L"<signalgen/>");
    korr::ArchiveElement root(L"signalgen", in);
    // A root without a waveform element gives false and leaves the caller's values as they were,
    // here the size 7.
    EXPECT_FALSE(transferWaveform(in, untouched));
    EXPECT_EQ(untouched.size, 7u);
}

} // namespace
} // namespace txcore
