// The table of known log formats: its entries in order, and one table for
// every caller, however many threads ask first.
#include "analysis/logs/LogFileKind.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

using namespace lumo;

TEST(LogFileFormats, holdsTheTwelveFormatsInOrder)
{
    const struct
    {
        LogFileKind kind;
        const char* key;
        const char* name;
    } expected[] = {
        {3, "daq", "NUV DAQ Log"},     {2, "stf", "STF Log"},     {5, "itlog", "ITLog"},
        {5, "ellog", "ELLog"},         {5, "log", "Log"},         {6, "korrlog", "KORR Log"},
        {4, "qlo", "QLO Log"},         {8, "nuvlog", "NUV Log"},  {9, "nuvvlog", "NUV PC Log"},
        {7, "qzt", "Marquel QZT Log"}, {10, "JevLog", "JEV Log"}, {11, "JevPcLog", "JEV PC Log"},
    };
    const std::vector<LogFileFormat>& formats = logFileFormats();
    ASSERT_EQ(formats.size(), std::size(expected));
    for (std::size_t i = 0; i < formats.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(formats[i].kind, expected[i].kind);
        EXPECT_EQ(formats[i].key(), expected[i].key);
        EXPECT_EQ(formats[i].name, expected[i].name);
        EXPECT_GT(formats[i].kind, 1); // 0 is no format, 1 unused
    }
}

TEST(LogFileFormats, concurrentFirstCallsShareOneTable)
{
    std::vector<const std::vector<LogFileFormat>*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&seen, t] { seen[t] = &logFileFormats(); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(std::set(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(seen[0], &logFileFormats());
}
