/*
 * Translates A2L data type and byte order keywords into the importer's own codes, and multiplies
 * array dimensions under a limit. The three functions are independent; unknown keywords give 0 or
 * Unset instead of an error.
 */
#include "ecu/a2l/import/A2lAddress.h"

#include "ecu/a2l/BuiltInEnum.h"

#include <string_view>
#include <vector>

namespace vellora {

std::uint8_t a2lDataTypeCode(const A2L::DataType& type)
{
    struct Entry
    {
        std::string_view name;
        std::uint8_t code;
    };
    static constexpr Entry kCodes[] = {
        {"UBYTE", 0x01},        {"SBYTE", 0x81},        {"UWORD", 0x02},        {"SWORD", 0x82},
        {"ULONG", 0x04},        {"SLONG", 0x84},        {"A_UINT64", 0x08},     {"A_INT64", 0x88},
        {"FLOAT16_IEEE", 0x42}, {"FLOAT32_IEEE", 0x44}, {"FLOAT64_IEEE", 0x48},
    };
    // The codes by the type's value, matched to the keywords once.
    static const std::vector<std::uint8_t> byValue = [] {
        const A2L::EnumInfo& info = A2L::DataType::kInfo;
        // Enum values start at 1 and keywords at index 0, hence the extra slot. Slot 0 and
        // keywords without an entry in kCodes stay 0.
        std::vector<std::uint8_t> codes(std::size_t(info.count) + 1, 0);
        for (std::uint32_t value = 1; value <= info.count; ++value)
            for (const Entry& e : kCodes)
                if (e.name == info.keywords[value - 1])
                    codes[value] = e.code;
        return codes;
    }();
    // A value beyond the table gives 0 too.
    return type.value < byValue.size() ? byValue[type.value] : 0;
}

EndianMode a2lEndianMode(const A2L::ByteOrder& order)
{
    const std::string_view name = order.name();
    if (name == "LITTLE_ENDIAN" || name == "MSB_LAST")
        return EndianMode::LittleEndian;
    if (name == "BIG_ENDIAN" || name == "MSB_FIRST")
        return EndianMode::BigEndian;
    if (name == "MSB_FIRST_MSW_LAST")
        return EndianMode::MsbFirstMswLast;
    if (name == "MSB_LAST_MSW_FIRST")
        return EndianMode::MsbLastMswFirst;
    return EndianMode::Unset;
}

// An empty span gives 1, the product of no factors.
std::optional<std::uint64_t> checkedElementCount(std::span<const std::uint64_t> counts)
{
    std::uint64_t product = 1;
    for (const std::uint64_t n : counts) {
        // A zero does not end the loop, because later counts must still pass the limit: {0, 2^24 +
        // 1} gives nullopt, {0, 5} gives 0.
        if (n == 0) {
            product = 0;
            continue;
        }
        if (n > kMaxA2lElements)
            return std::nullopt;
        product *= n;
        // Both factors are at most 2^24, so the product cannot wrap before
        // this check.
        if (product > kMaxA2lElements)
            return std::nullopt;
    }
    return product;
}

} // namespace vellora
