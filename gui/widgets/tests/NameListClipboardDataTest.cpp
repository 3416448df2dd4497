/*
 * Exercises a clipboard object that carries a list of names in one private binary format and two
 * text formats. Names enter through the constructor or SetData() and are read back through
 * names(), text() or, as raw bytes, fetch(). The private form has to keep empty names and commas
 * inside names, which text cannot tell from separators. Damaged private bytes are taken without an
 * error but leave the list empty.
 */
#include "gui/widgets/NameListClipboardData.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using korr::String;
using korr::gui::wx::NameListClipboardData;

namespace {

std::vector<String> names(std::initializer_list<const wchar_t*> list)
{
    std::vector<String> out;
    for (const wchar_t* name : list)
        out.emplace_back(name);
    return out;
}

// GetDataHere() is not told how long the buffer is, so the size has to be asked first and for the
// same format.
std::string fetch(const NameListClipboardData& data, const wxDataFormat& format)
{
    std::string bytes(data.GetDataSize(format), '\0');
    EXPECT_TRUE(data.GetDataHere(format, bytes.data()));
    return bytes;
}

TEST(NameListClipboardDataTest, TextSplitsIntoTrimmedNames)
{
    struct Case
    {
        const char* text;
        std::vector<String> expected;
    };
    // Commas, tabs and line breaks separate names, and "\r\n" adds no empty name between b and c.
    // An empty field between filled ones stays, so "a, ,b" gives three names, but a text of
    // separators alone gives none.
    const Case cases[] = {
        {"a, b\r\nc\td", names({L"a", L"b", L"c", L"d"})},
        {"a, ,b", names({L"a", L"", L"b"})},
        {",,\r\n\t", {}},
        {"  solo  ", names({L"solo"})},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (const wxDataFormat format :
             {wxDataFormat(wxDF_TEXT), wxDataFormat(wxDF_UNICODETEXT)}) {
            NameListClipboardData data;
            // The + 1 hands over the terminating zero as well; it must not turn up in text() or in
            // the last name.
            EXPECT_TRUE(data.SetData(format, std::strlen(c.text) + 1, c.text));
            EXPECT_EQ(data.names(), c.expected);
            EXPECT_EQ(data.text(), String::fromUtf8(c.text));
        }
    }
}

TEST(NameListClipboardDataTest, OffersThreeFormatsAndJoinsWithCrLf)
{
    NameListClipboardData data(names({L"Rpm", L"Läuft", L"Map"}));
    ASSERT_EQ(data.GetFormatCount(), 3u);
    wxDataFormat formats[3];
    data.GetAllFormats(formats);
    EXPECT_EQ(formats[0].GetId(), "KorrNameListClipboardDataFormat");
    EXPECT_EQ(data.GetPreferredFormat(), formats[0]);
    EXPECT_TRUE(formats[1] == wxDataFormat(wxDF_TEXT));
    EXPECT_TRUE(formats[2] == wxDataFormat(wxDF_UNICODETEXT));
    // The two bytes C3 A4 are "ä" in UTF-8. Both text formats give the same bytes, and the size
    // they report counts no terminating zero.
    const std::string expected = "Rpm\r\nL\xc3\xa4uft\r\nMap";
    EXPECT_EQ(fetch(data, formats[1]), expected);
    EXPECT_EQ(fetch(data, formats[2]), expected);

    data.setOfferText(false);
    EXPECT_EQ(data.GetFormatCount(), 1u);
    char byte = 0;
    // A format the object does not carry has size 0, and GetDataHere() refuses it.
    EXPECT_FALSE(data.GetDataHere(wxDataFormat(wxDF_BITMAP), &byte));
    EXPECT_EQ(data.GetDataSize(wxDataFormat(wxDF_BITMAP)), 0u);
}

TEST(NameListClipboardDataTest, PrivateFormatRoundTrips)
{
    // As text, "c,d" would come back as two names; the private form has to return it whole, with
    // the empty second name in place.
    NameListClipboardData from(names({L"a", L"", L"c,d"}));
    const std::string bytes = fetch(from, from.privateFormat());
    NameListClipboardData to;
    EXPECT_TRUE(to.SetData(to.privateFormat(), bytes.size(), bytes.data()));
    EXPECT_EQ(to.names(), from.names());
    EXPECT_EQ(to.archiveBytes(), bytes);
}

TEST(NameListClipboardDataTest, LaterVersionAndDamageLeaveNoNames)
{
    NameListClipboardData from(names({L"a", L"b"}));
    std::string later = from.archiveBytes();
    later[0] = 1; // int32 version, little-endian
    // One byte short, so reading fails only near the end; names already read by then must not
    // remain.
    std::string cut = from.archiveBytes().substr(0, from.archiveBytes().size() - 1);
    std::string huge = from.archiveBytes();
    // Read little-endian like the version, these three bytes turn the count 2 into 16777215, far
    // more names than the remaining bytes can hold.
    huge[4] = '\xff'; // the name count
    huge[5] = '\xff';
    huge[6] = '\xff';
    for (const std::string& bytes : {later, cut, huge, std::string()}) {
        // The list starts with a name so that the check can tell clearing from leaving the old
        // content alone. SetData() still returns true for each of the four inputs.
        NameListClipboardData data(names({L"old"}));
        EXPECT_TRUE(data.SetData(data.privateFormat(), bytes.size(), bytes.data()));
        EXPECT_TRUE(data.names().empty());
    }
}

TEST(NameListClipboardDataTest, EmptyDataHasNoPrivateBytesToGive)
{
    NameListClipboardData data;
    // A foreign format with no bytes and a null pointer has to be tolerated; the result is
    // deliberately not checked, only that the object stays empty.
    data.SetData(wxDataFormat(wxDF_BITMAP), 0, nullptr);
    EXPECT_TRUE(data.names().empty());
    EXPECT_TRUE(data.text().empty());
    char byte = 0;
    EXPECT_FALSE(data.GetDataHere(data.privateFormat(), &byte));
    // No names, no text: a copier that sized its buffer by the text's size
    // (nothing, so possibly no buffer at all) is given nothing.
    for (const wxDataFormat format : {wxDataFormat(wxDF_TEXT), wxDataFormat(wxDF_UNICODETEXT)}) {
        ASSERT_EQ(data.GetDataSize(format), 0u);
        std::vector<char> none;
        EXPECT_TRUE(data.GetDataHere(format, none.data()));
    }
}

} // namespace
