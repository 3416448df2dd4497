#include "app/conversion/TemplateItems.h"

#include "app/conversion/ConversionTemplate.h"
#include "ecu/definition/Vdf.h"
#include "ecu/values/DataTypes.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cmath>
#include <vector>

namespace txcore {

namespace {

using vellora::Var;

// Value reads of one item through the session wrapper's readers.
struct ItemValues : Zephrin5::ReadWriteValueMixin<ItemValues>
{
    explicit ItemValues(Zephrin5::Item item) : item_(item) {}
    ZP5_Item* valueItem() const { return item_.handle(); }
    Zephrin5::Item item_;
};

std::uint64_t valueSize(Zephrin5::Item item, std::uint16_t vid)
{
    return item.handle() ? ZP5_getValueSize(item.handle(), vid) : 0;
}

korr::String cut(const korr::String& text)
{
    return text.length() > kTemplateTextLimit ? text.mid(0, std::ptrdiff_t(kTemplateTextLimit))
                                              : text;
}

// The value as an integer for 1089: floating values truncated toward zero
// (NaN as 0, the rest held to the 64-bit range first).
std::uint64_t integerOf(const Var& value)
{
    if (!(value.code() & vellora::VarType::FloatingBit))
        return value.payload();
    const double d = value.toDouble();
    if (std::isnan(d))
        return 0;
    if (d <= -9.2e18)
        return std::uint64_t(INT64_MIN);
    if (d >= 9.2e18)
        return std::uint64_t(INT64_MAX);
    return std::uint64_t(std::int64_t(std::trunc(d)));
}

} // namespace

std::optional<korr::String> templateText(Zephrin5::Item item, std::uint16_t vid)
{
    if (!item.hasValue(vid))
        return std::nullopt;
    return cut(korr::String::fromUtf8(ItemValues(item).utf8Value(vid)));
}

bool setTemplateText(Zephrin5::Item item, std::uint16_t vid, const korr::String& text)
{
    return item.setUtf16(vid, cut(text).toUtf16()) == ZP5_OK;
}

vellora::EcuIdentity templateItemIdentity(Zephrin5::Item item)
{
    ItemValues values(item);
    const std::string json = values.utf8Value(cvt::kIdentity);
    if (!json.empty()) {
        vellora::EcuIdentity identity = vellora::EcuIdentity::fromJson(json);
        if (!identity.empty())
            return identity;
    }
    const korr::String name = templateText(item, cvt::kName).value_or(korr::String());
    // The item's five-byte version value (none when it has another size),
    // up to its first NUL.
    std::string version = values.versionText();
    if (const std::size_t nul = version.find('\0'); nul != std::string::npos)
        version.resize(nul);
    std::wstring versionText;
    for (char c : version)
        versionText.push_back(wchar_t(static_cast<unsigned char>(c)));
    return vellora::EcuIdentity::legacy(name, korr::String(versionText));
}

std::unique_ptr<vellora::Vdf> templateItemDefinition(Zephrin5::Item item,
                                                     const korr::ISettings* settings)
{
    const Zephrin5::Item embedded = item.childAt(cvt::kEmbeddedDefinition, 0);
    if (embedded.isDetached() || !embedded.hasValue(cvt::kData))
        return nullptr;
    const std::uint64_t held = valueSize(embedded, cvt::kData);
    const std::uint64_t length = embedded.valueUInt32(cvt::kDataLength, std::uint32_t(held));
    if (length == 0 || length > held)
        return nullptr;
    std::vector<std::uint8_t> bytes(length);
    if (ZP5_getValue(embedded.handle(), cvt::kData, bytes.data(), length) != length)
        return nullptr;
    return readTemplateDefinition(bytes, settings);
}

std::optional<Var> templateRawValue(Zephrin5::Item item)
{
    std::uint64_t payload = 0;
    std::uint32_t code = 0;
    if (valueSize(item, cvt::kFixedValue) == 8) {
        std::uint8_t bytes[8] = {};
        ZP5_getValue(item.handle(), cvt::kFixedValue, bytes, 8);
        for (int i = 0; i < 8; ++i)
            payload |= std::uint64_t(bytes[i]) << (8 * i);
        std::uint8_t type = cvt::kDefaultFixedType;
        if (valueSize(item, cvt::kFixedValueType) == 1)
            ZP5_getValue(item.handle(), cvt::kFixedValueType, &type, 1);
        code = vellora::dataTypeFromNumber(type).code;
    } else if (valueSize(item, cvt::kFixedUInt16) == 2) {
        std::uint8_t bytes[2] = {};
        ZP5_getValue(item.handle(), cvt::kFixedUInt16, bytes, 2);
        payload = std::uint64_t(bytes[0]) | std::uint64_t(bytes[1]) << 8;
        code = vellora::VarType::UInt16;
    } else {
        return std::nullopt;
    }
    if (code == 0)
        return std::nullopt;
    const unsigned size = code & vellora::VarType::SizeMask;
    if (!(code & vellora::VarType::FloatingBit) && size > 0 && size < 8) {
        const std::uint64_t mask = (std::uint64_t(1) << (8 * size)) - 1;
        payload &= mask;
        if ((code & vellora::VarType::SignedBit) && (payload >> (8 * size - 1)) != 0)
            payload |= ~mask;
    } else if (code == vellora::VarType::Float) {
        payload &= 0xFFFFFFFFu;
    }
    return Var(payload, code);
}

void setTemplateRawValue(Zephrin5::Item item, const Var& value)
{
    const std::uint16_t low = std::uint16_t(integerOf(value) & 0xFFFF);
    const std::uint8_t type = vellora::storageTypeCode(value.code(), false);
    std::uint8_t payload[8];
    for (int i = 0; i < 8; ++i)
        payload[i] = std::uint8_t(value.payload() >> (8 * i));
    item.setBytes(cvt::kFixedUInt16, &low, 2);
    item.setBytes(cvt::kFixedValueType, &type, 1);
    item.setBytes(cvt::kFixedValue, payload, 8);
}

} // namespace txcore
