// The names of an ECU log download: the raw-data file of a definition
// (definition texts kept inside one file name), the default extension
// compared exactly, the application's version as the notes show it.
#include "app/logging/LogDownloadNames.h"

#include <gtest/gtest.h>

namespace {

using txcore::rawLogFileName;
using txcore::withDefaultExtension;

TEST(LogDownloadNames, RawLogFileNameStaysOneFileName)
{
    struct Case
    {
        const char* name;
        const char* version;
        const char* expected;
    };
    // Slashes and backslashes become underscores, and so does a dot at the start of the name,
    // while inner dots stay: "../../etc/x" turns into "_._.._etc_x". An empty version drops its
    // separating dot too, so no double dot appears before "bin".
    const Case cases[] = {
        {"M150", "1.02", "intlograw.M150.1.02.bin"},
        {"M150", "", "intlograw.M150.bin"},
        {"../../etc/x", "1", "intlograw._._.._etc_x.1.bin"},
        {"a\\b", "v/2", "intlograw.a_b.v_2.bin"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rawLogFileName(korr::String(c.name), korr::String(c.version)).toStdString(),
                  c.expected)
            << c.name;
    // The same definition always gives the same file.
    EXPECT_EQ(rawLogFileName(korr::String("M1"), korr::String("2")),
              rawLogFileName(korr::String("M1"), korr::String("2")));
}

TEST(LogDownloadNames, DefaultExtensionIsComparedExactly)
{
    struct Case
    {
        const char* path;
        const char* expected;
    };
    // The extension is passed without its dot and the end of the path is compared with just those
    // letters, so "/logs/runstf" already counts as having it. Case matters: "run.STF" gets a
    // second extension.
    const Case cases[] = {
        {"/logs/run", "/logs/run.stf"},
        {"/logs/runstf", "/logs/runstf"},
        {"/logs/run.stf", "/logs/run.stf"},
        {"/logs/run.STF", "/logs/run.STF.stf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withDefaultExtension(korr::String(c.path), korr::String("stf")).toStdString(),
                  c.expected);
}

TEST(LogDownloadNames, VersionWordsAsTheNotesShowThem)
{
    lumo::LogNotes notes;
    notes.setApplication(
        txcore::applicationInfoFor(korr::String("Bench"), korr::String("4.12.3.7")));
    EXPECT_EQ(notes.value("notes/main/application/version").toStdString(), "4.12.7 build 3");
    // The same notes object is filled again, so this also shows that the earlier version is
    // replaced. An empty version text counts as all zeros.
    notes.setApplication(txcore::applicationInfoFor(korr::String("Bench"), korr::String("")));
    EXPECT_EQ(notes.value("notes/main/application/version").toStdString(), "0.0.0 build 0");
    EXPECT_EQ(notes.value("notes/main/application/name").toStdString(), "Bench");
}

TEST(LogDownloadNames, CounterAdvancesPerSavedLog)
{
    // The counter is shared by the whole process, so the test compares with the value it found and
    // does not expect a fixed number.
    const std::int32_t before = txcore::logDownloadCounter();
    txcore::advanceLogDownloadCounter();
    EXPECT_EQ(txcore::logDownloadCounter(), before + 1);
}

} // namespace
