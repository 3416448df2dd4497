// Bit names of a value: their texts, archive and store forms.
#include "ecu/objects/BitString.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <gtest/gtest.h>

namespace {

using vellora::BitString;

BitString statusBits()
{
    BitString bits;
    bits.appendBit(0, "Ready");
    bits.appendBit(3, "Fault");
    BitString::Entry mode;
    mode.mask = 0x30;
    mode.name = "Mode";
    bits.append(mode);
    BitString::Entry low;
    low.mask16 = 0x0300;
    low.name = "Low";
    bits.append(low);
    return bits;
}

TEST(BitStringTest, TextNamesTheSetEntriesInOrder)
{
    struct Case
    {
        const char* what;
        std::uint64_t listMask;
        std::uint64_t value;
        const char* text;
    };
    const Case cases[] = {
        {"nothing set", 0, 0, ""},
        {"one bit", 0, 0x1, "Ready"},
        {"two bits in entry order", 0, 0x9, "Ready, Fault"},
        {"a group needs all its bits", 0, 0x10, ""},
        {"a whole group", 0, 0x31, "Ready, Mode"},
        {"the 16-bit mask", 0, 0x0300, "Low"},
        {"unnamed bits are left out", 0, 0xFFFF0000'00000040, ""},
        {"the list's mask keeps its bits only", 0x0F, 0x39, "Ready, Fault"},
    };
    BitString bits = statusBits();
    for (const Case& c : cases) {
        bits.setMask(c.listMask);
        EXPECT_EQ(bits.text(c.value).toStdString(), c.text) << c.what;
    }
}

TEST(BitStringTest, BitNumbersOfSixtyFourAndMoreNameNoBit)
{
    BitString bits;
    bits.appendBit(63, "Top");
    bits.appendBit(64, "Beyond");
    bits.appendBit(200, "Far beyond");
    EXPECT_EQ(bits.entries()[1].bits(), 0u);
    EXPECT_EQ(bits.text(~std::uint64_t(0)).toStdString(), "Top");
}

korr::String xmlOf(BitString& bits)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement element(L"bit_string", archive);
        bits.serialize(archive);
    }
    korr::String text;
    archive.writeToString(text, false);
    return text;
}

BitString fromXml(const korr::String& text)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(text);
    korr::ArchiveElement element(L"bit_string", archive);
    BitString bits;
    bits.appendBit(1, "replaced");
    bits.serialize(archive);
    return bits;
}

TEST(BitStringTest, ArchiveFormsRoundTrip)
{
    BitString bits = statusBits();
    bits.setFlag(true);
    bits.setMask(0xFFFF'FFFF'0000'00FF);
    const korr::String text = xmlOf(bits);
    EXPECT_EQ(fromXml(text), bits);
    EXPECT_EQ(xmlOf(bits), text);
    // A text whose mask does not read is refused by the archive.
    EXPECT_THROW(fromXml(korr::String(R"(<bit_string bitmask="zz"/>)")), korr::Exception);
}

class BitStringStoreTest : public ::testing::Test
{
protected:
    Zephrin5::Item item() const
    {
        return Zephrin5::Item(ZP5_getRoot(session_.handle())).appendChild(120);
    }
    Zephrin5::Session session_;
};

TEST_F(BitStringStoreTest, WritesAndReadsTheItem)
{
    const Zephrin5::Item target = item();
    BitString bits = statusBits();
    bits.setFlag(true);
    bits.setMask(0x1'0000'00FF);
    ASSERT_TRUE(bits.writeTo(target));
    std::uint16_t mask16 = 0;
    EXPECT_EQ(ZP5_getValue(target.handle(), BitString::kValueMask16, &mask16, 2), 2u);
    EXPECT_EQ(mask16, 0x00FF);
    std::uint32_t mask32 = 0;
    EXPECT_EQ(ZP5_getValue(target.handle(), BitString::kValueMask32, &mask32, 4), 4u);
    EXPECT_EQ(mask32, 0xFFu);

    bits.setEntries({});
    bits.appendBit(7, "Only");
    bits.setMask(0);
    ASSERT_TRUE(bits.writeTo(target)) << "writing again replaces entries and masks";
    EXPECT_EQ(target.childCount(BitString::kEntryItem), 1u);
    for (std::uint16_t vid :
         {BitString::kValueMask16, BitString::kValueMask32, BitString::kValueMask64})
        EXPECT_FALSE(target.hasValue(vid)) << vid;

    BitString back;
    back.readFrom(target);
    EXPECT_EQ(back, bits);

    bits = statusBits();
    bits.setMask(0xF0F0);
    ASSERT_TRUE(bits.writeTo(target));
    back.readFrom(target);
    EXPECT_EQ(back, bits);
}

TEST_F(BitStringStoreTest, ValuesOfAnotherWidthAreAbsent)
{
    const Zephrin5::Item target = item();
    const std::uint32_t wide = 0x1234;
    ASSERT_EQ(target.setBytes(BitString::kValueMask16, &wide, 4), ZP5_OK);
    const Zephrin5::Item entry = target.appendChild(BitString::kEntryItem);
    const std::uint8_t narrow = 5;
    ASSERT_EQ(entry.setBytes(BitString::kValueBit, &narrow, 1), ZP5_OK);
    const std::uint32_t m32 = 0x00F0;
    ASSERT_EQ(entry.setBytes(BitString::kValueMask32, &m32, 4), ZP5_OK);
    BitString back;
    back.readFrom(target);
    EXPECT_EQ(back.mask(), 0u);
    ASSERT_EQ(back.entries().size(), 1u);
    EXPECT_EQ(back.entries()[0].bit, 0u);
    EXPECT_EQ(back.entries()[0].mask, 0xF0u) << "a lone 32-bit mask";
    EXPECT_EQ(back.text(0xF0).toStdString(), "");
    back.readFrom(Zephrin5::Item());
    EXPECT_TRUE(back.empty());
}

} // namespace
