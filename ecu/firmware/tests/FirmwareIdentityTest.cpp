// The firmware identity reader: the reader by extension, the fin reader's
// embedded identity and its error for a file it cannot read.
#include "ecu/firmware/FirmwareIdentity.h"
#include "core/foundation/base/Exception.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

using namespace vellora;

TEST(FirmwareIdentity, ReadsTheIdentityByExtension)
{
    // The JSON text sits between dots, so a reader has to find it inside other bytes rather than
    // at the start of the file.
    korr::testing::TempDir dir;
    const std::string identity = R"(..{"Name":"ZR80_A","Version":"02X00"}..)";
    korr::testing::writeFile(dir / "app.fin", "\x01\x02" + identity);
    korr::testing::writeFile(dir / "APP.FIN", "no identity here");
    korr::testing::writeFile(dir / "app.firmware", identity);
    // The zero byte is appended as a one-character string because a zero inside the literal would
    // end it there and drop the JSON that follows.
    korr::testing::writeFile(dir / "marked.bin", "KORR FW CoPro 00X40" + std::string(1, '\0') +
                                                     R"({"Name":"CP9","Version":"00X40"})");
    korr::testing::writeFile(dir / "plain.bin", identity); // no marker: no image
    korr::testing::writeFile(dir / "broken.finx", "not a zip");

    struct Case
    {
        const char* file;
        const char* name; // empty: no identity
    };
    const Case cases[] = {
        {"app.fin", "ZR80_A"}, {"APP.FIN", ""},      {"app.firmware", "ZR80_A"},
        {"marked.bin", "CP9"}, {"plain.bin", ""},    {"broken.finx", ""},
        {"missing.bin", ""},   {"missing.finx", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Starts from an identity named "stale", so the rows with an empty name also show that a
        // read without a result clears what the caller passed in.
        EcuIdentity found = EcuIdentity::fromJson(R"({"Name":"stale"})");
        const bool has = readFirmwareIdentity(korr::testing::pathText(dir / c.file), found);
        EXPECT_EQ(has, *c.name != 0);
        EXPECT_EQ(found.name(), c.name);
        EXPECT_EQ(found.empty(), *c.name == 0);
    }
}

TEST(FirmwareIdentity, TheFinReaderReportsAFileItCannotRead)
{
    korr::testing::TempDir dir;
    EcuIdentity found;
    // Going by the extension leads a missing .fin file to the fin reader, which throws; the
    // missing .bin and .finx rows of the table above give false instead.
    EXPECT_THROW(readFirmwareIdentity(korr::testing::pathText(dir / "missing.fin"), found),
                 korr::Exception);
    // Called directly, the fin reader throws for a missing file with another extension too.
    EXPECT_THROW(readFinIdentity(korr::testing::pathText(dir / "missing.bin"), found),
                 korr::Exception);
    // An empty file can be read, so it is no error, just a file without an identity.
    korr::testing::writeFile(dir / "empty.fin", "");
    EXPECT_FALSE(readFinIdentity(korr::testing::pathText(dir / "empty.fin"), found));
    EXPECT_TRUE(found.empty());
}
