#include "core/foundation/values/Uuid.h"

#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

using korr::Uuid;

namespace {

// {374DE290-123F-4565-9164-39C4925E467B} as a GUID lies in memory with its
// first three fields little-endian.
const std::uint8_t kDownloadsBytes[16] = {0x90, 0xE2, 0x4D, 0x37, 0x3F, 0x12, 0x65, 0x45,
                                          0x91, 0x64, 0x39, 0xC4, 0x92, 0x5E, 0x46, 0x7B};

std::string thrownMessage(void (*f)())
{
    try {
        f();
    } catch (const korr::Exception& e) {
        return e.message().toStdString();
    }
    return "no exception";
}

} // namespace

TEST(Uuid, TextAndPackedFormsFollowTheGuidMemoryLayout)
{
    Uuid u = Uuid::fromString("374DE290-123F-4565-9164-39C4925E467B");
    EXPECT_EQ(u, Uuid::fromBytes(kDownloadsBytes));
    EXPECT_EQ(u.toPackedString(), "90E24D373F126545916439C4925E467B");
    EXPECT_EQ(u.toString(), "374de290-123f-4565-9164-39c4925e467b");
    EXPECT_EQ(u.toStdString(), "374de290-123f-4565-9164-39c4925e467b");
    EXPECT_EQ(u.toBracedString(), "{374de290-123f-4565-9164-39c4925e467b}");
    EXPECT_EQ(Uuid::fromPackedString(u.toPackedString()), u);
    EXPECT_EQ(Uuid::fromString(u.toStdString().c_str()), u);
}

TEST(Uuid, NullValue)
{
    Uuid null;
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(null.toPackedString(), std::string(32, '0'));
    EXPECT_EQ(null.toString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_TRUE(Uuid(0u).isNull());
    EXPECT_TRUE(Uuid::fromString(nullptr).isNull());

    Uuid one = Uuid::fromString("00000000-0000-0000-0000-000000000001");
    EXPECT_FALSE(one.isNull());
    EXPECT_NE(one, null);
    EXPECT_EQ(one.bytes()[15], 1);
    EXPECT_EQ(korr::builtInTabGroupUuid(), one);
    one.clear();
    EXPECT_EQ(one, null);
}

TEST(Uuid, CreatedValuesAreRandomVersion4)
{
    Uuid a(Uuid::CreateNew), b(Uuid::CreateNew);
    EXPECT_NE(a, b);
    for (const Uuid& u : {a, b}) {
        std::string text = u.toStdString();
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
    }
}

TEST(Uuid, BadTextsAreRefused)
{
    for (const char* text :
         {"{374de290-123f-4565-9164-39c4925e467b}", // braces are not accepted
          "374de290-123f-4565-9164-39c4925e467", "374de290-123f-4565-9164-39c4925e467bb",
          "374de290x123f-4565-9164-39c4925e467b", "374de29g-123f-4565-9164-39c4925e467b", ""}) {
        try {
            Uuid::fromString(text);
            ADD_FAILURE() << text;
        } catch (const korr::Exception& e) {
            EXPECT_EQ(e.message(), "Could not create UUID") << text;
        }
    }
    EXPECT_EQ(thrownMessage([] { Uuid::fromPackedString(std::string(31, '0')); }),
              "Invalid packed uuid string");
    EXPECT_EQ(thrownMessage([] { Uuid::fromPackedString(std::string(33, '0')); }),
              "Invalid packed uuid string");
}

TEST(Uuid, PackedDigitsThatAreNotHexCountAsZero)
{
    Uuid u = Uuid::fromPackedString("zZ1g" + std::string(26, '-') + "fF");
    EXPECT_EQ(u.toPackedString(), "0010" + std::string(26, '0') + "FF");
}
