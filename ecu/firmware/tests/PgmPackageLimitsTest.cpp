// PGM packages come from outside: a section whose declared size exceeds the
// cap is refused before anything is extracted.
#include "core/foundation/base/Exception.h"
#include "core/foundation/compression/Compression.h"
#include "ecu/firmware/PgmPackage.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

TEST(PgmPackageLimits, DeclaredSizeAboveTheCapIsRefused)
{
    korr::testing::TempDir dir;
    const korr::String path = korr::testing::pathText(dir / "p.pgm");
    korr::ZipWriter zip;
    ASSERT_TRUE(zip.open(path));
    const std::string json = R"({"firmware":[{"name":"a","file":"app.bin"}]})";
    zip.addBufferNow(json.data(), json.size(), korr::String("firmware.json"));
    zip.addBufferNow("\x01\x02", 2, korr::String("app.bin"));
    ASSERT_TRUE(zip.close());

    vellora::PgmPackage package;
    package.open(path);
    // A copy of the section entry: changing it below alters the declared size but not the archive,
    // which still holds two bytes.
    vellora::PgmSection section = package.firmware().at(0);
    // The first extraction succeeds, so the refusal below can only come from the changed size.
    std::vector<std::uint8_t> bytes;
    package.extract(section, bytes);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2}));

    // One byte above the cap, the smallest size that is refused; the cap in the message is 256 *
    // 1024 * 1024 = 268435456.
    section.entrySize = vellora::PgmPackage::kMaxSectionBytes + 1;
    try {
        package.extract(section, bytes);
        // Reached only when extract() returns normally, which has to fail the test.
        ADD_FAILURE() << "extracted";
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message().toUtf8(), "File app.bin in PGM file is larger than 268435456 bytes");
    }
}
