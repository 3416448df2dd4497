/*
 * Checks writing enumeration entries to a store item and finding a sensor's quantity from its unit
 * text. The fixture opens a session with one item under its root. The tests change that item
 * through Zephrin5::Item or the C functions and read the raw values back with the fixture's
 * helpers, so stored widths and byte order are checked too.
 */
#include "core/units/UnitStore.h"

#include "core/foundation/base/Exception.h"
#include "core/units/UnitSystem.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace korr;
using namespace korr::units;

namespace {

// A store session with one item under its root.
class Store : public ::testing::Test
{
protected:
    Store() : session(ZP5_newSession())
    {
        // This reference holds the session for the whole test; the destructor gives it back.
        ZP5_addRefCount(session);
        ZP5_Item* root = ZP5_getRoot(session);
        ZP5_appendItems(root, 120, 1);
        item = ZP5_getItem(root, 120, 0);
    }
    ~Store() override { ZP5_remRefCount(session); }

    template <class T>
    T number(ZP5_Item* entry, std::uint16_t vid)
    {
        // The last byte becomes the highest, so the stored form has to be little-endian: the bytes
        // 02 00 read as 2. The size check fails for a value stored in another width.
        unsigned char bytes[sizeof(T)] = {};
        EXPECT_EQ(ZP5_getValue(entry, vid, bytes, sizeof bytes), sizeof bytes);
        T value = 0;
        for (std::size_t i = sizeof(T); i-- > 0;)
            value = static_cast<T>((value << 8) | bytes[i]);
        return value;
    }

    String name(ZP5_Item* entry)
    {
        char16_t text[64] = {};
        ZP5_getUtf16(entry, kVidEnumerationName, text, 64);
        return String::fromUtf16(text, std::char_traits<char16_t>::length(text));
    }

    ZP5_Session* session;
    ZP5_Item* item = nullptr;
};

TEST_F(Store, EnumerationEntriesInOrderReplacingEarlierOnes)
{
    writeEnumeration(Zephrin5::Item(item),
                     {{0, 0xFFFFFFFFFFFFFFFEull, L"Top"}, {1, 3, L"Mid"}, {2, 1, L""}});
    // Three entries are there by now and two are written, so a count of 2 shows that the old ones
    // are removed and not just overwritten from the front.
    writeEnumeration(Zephrin5::Item(item),
                     {{0, 0x1234567890ABCDEFull, L"Wasted spark \u00B0"}, {1, 2, L"Off"}});
    ASSERT_EQ(ZP5_getItemCount(item, kTidEnumerationEntry), 2u);
    ZP5_Item* first = ZP5_getItem(item, kTidEnumerationEntry, 0);
    ZP5_Item* second = ZP5_getItem(item, kTidEnumerationEntry, 1);
    EXPECT_EQ(number<std::uint64_t>(first, kVidEnumerationValue), 0x1234567890ABCDEFull);
    EXPECT_EQ(number<std::uint16_t>(first, kVidEnumerationPosition), 0);
    EXPECT_EQ(name(first), L"Wasted spark \u00B0");
    EXPECT_EQ(number<std::uint16_t>(second, kVidEnumerationPosition), 1);
    EXPECT_EQ(number<std::uint64_t>(second, kVidEnumerationValue), 2u);

    writeEnumeration(Zephrin5::Item(item), {});
    EXPECT_EQ(ZP5_getItemCount(item, kTidEnumerationEntry), 0u);

    ZP5_deleteItem(item);
    EXPECT_THROW(writeEnumeration(Zephrin5::Item(item), {{0, 1, L"x"}}), Exception);
}

TEST_F(Store, SensorQuantityFromItsUnitText)
{
    const UnitsModel& model = UnitSystem::instance();
    EXPECT_EQ(quantityFromItem(Zephrin5::Item(item), model), nullptr);
    // The text may name quantity and unit, a unit alone or a quantity alone. An unknown unit or
    // quantity gives null.
    const struct
    {
        const char* unit;
        const wchar_t* quantity;
    } cases[] = {{"temperature:C", L"temperature"},
                 {"psi", L"pressure"},
                 {"speed:", L"speed"},
                 {"furlong", nullptr},
                 {"nosuch:m", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        ZP5_setUtf8(item, kVidSensorUnit, c.unit);
        const UnitQuantity* quantity = quantityFromItem(Zephrin5::Item(item), model);
        if (!c.quantity)
            EXPECT_EQ(quantity, nullptr);
        else
            EXPECT_EQ(quantity ? quantity->id : String(L"(none)"), c.quantity);
    }
}

} // namespace
