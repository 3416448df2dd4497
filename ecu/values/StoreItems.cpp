#include "ecu/values/StoreItems.h"

#include "ecu/values/DataTypes.h"

namespace vellora {
namespace {

constexpr std::uint16_t kValueName = 1002;
constexpr std::uint16_t kValueGain = 1011;
constexpr std::uint16_t kValueOffset = 1012;
constexpr std::uint16_t kValueC = 1143;
constexpr std::uint16_t kValueD = 1144;
constexpr std::uint16_t kValueInverse = 1142;
constexpr std::uint16_t kValueInterpolate = 1007;
constexpr std::uint16_t kEntryItem = 108;
constexpr std::uint16_t kValueRaw16 = 1025;
constexpr std::uint16_t kValueRawType = 6056;
constexpr std::uint16_t kValueRawBytes = 13502;
constexpr std::uint16_t kValuePhysical = 1031;

bool setDouble(ZP5_Item* item, std::uint16_t vid, double value)
{
    return ZP5_setValue(item, vid, &value, sizeof value) == ZP5_OK;
}

double doubleValue(ZP5_Item* item, std::uint16_t vid, double fallback)
{
    double value = 0.0;
    return ZP5_getValue(item, vid, &value, sizeof value) == sizeof value ? value : fallback;
}

Zephrin5::Item appendNamed(const Zephrin5::Item& parent, std::uint16_t tid,
                           const korr::String& name)
{
    if (parent.isDetached() || parent.appendChildren(tid, 1) != ZP5_OK)
        return Zephrin5::Item();
    Zephrin5::Item item(ZP5_getItem(parent.handle(), tid, ZP5_INDEX_LAST));
    if (item.handle())
        item.setUtf16(kValueName, name.toUtf16());
    return item;
}

} // namespace

Zephrin5::Item writeScalingItem(const Zephrin5::Item& parent, const korr::String& name,
                                const RationalFunction& scaling)
{
    const bool linear = isValidLinearScaling(scaling);
    Zephrin5::Item item =
        appendNamed(parent, linear ? kScalingItem : kRationalScalingItem, name + "_SC");
    if (item.handle())
        writeScalingValues(item, scaling);
    return item;
}

bool writeScalingValues(const Zephrin5::Item& item, const RationalFunction& scaling)
{
    ZP5_Item* h = item.handle();
    if (!h || item.isDetached())
        return false;
    if (!setDouble(h, kValueGain, scaling.a().toDouble()) ||
        !setDouble(h, kValueOffset, scaling.b().toDouble()))
        return false;
    if (!isValidLinearScaling(scaling))
        return setDouble(h, kValueC, scaling.c().toDouble()) &&
               setDouble(h, kValueD, scaling.d().toDouble());
    ZP5_deleteValue(h, kValueInverse);
    ZP5_deleteValue(h, kValueC);
    ZP5_deleteValue(h, kValueD);
    return true;
}

Zephrin5::Item writeFunctionTableItem(const Zephrin5::Item& parent, const korr::String& name,
                                      const FunctionTable& table)
{
    Zephrin5::Item item = appendNamed(parent, kFunctionTableItem, name + "_FT");
    if (item.handle())
        writeFunctionTableValues(item, table);
    return item;
}

bool writeFunctionTableValues(const Zephrin5::Item& item, const FunctionTable& table)
{
    ZP5_Item* h = item.handle();
    if (!h || item.isDetached())
        return false;
    const std::uint8_t interpolates = table.interpolates() ? 1 : 0;
    if (ZP5_setValue(h, kValueInterpolate, &interpolates, 1) != ZP5_OK)
        return false;
    if (item.childCount(kEntryItem) > 0 && item.deleteChildren(kEntryItem) != ZP5_OK)
        return false;
    if (table.empty())
        return true;
    if (item.appendChildren(kEntryItem, std::uint32_t(table.size())) != ZP5_OK)
        return false;
    for (std::size_t i = 0; i < table.size(); ++i) {
        ZP5_Item* entry = ZP5_getItem(h, kEntryItem, std::uint32_t(i));
        if (!entry)
            return false;
        const FunctionTable::Entry& e = table.entries()[i];
        const std::int16_t raw16 = std::int16_t(truncateToInt32(e.raw.toDouble()));
        const std::uint8_t type = storageTypeCode(e.raw.code(), false);
        const std::uint64_t payload = e.raw.payload();
        ZP5_setValue(entry, kValueRaw16, &raw16, sizeof raw16);
        ZP5_setValue(entry, kValueRawType, &type, 1);
        ZP5_setValue(entry, kValueRawBytes, &payload, sizeof payload);
        setDouble(entry, kValuePhysical, e.real.toDouble());
    }
    return true;
}

RationalFunction readScalingItem(const Zephrin5::Item& item)
{
    return readScalingItem(item, !item.isDetached() &&
                                     ZP5_getTid(item.handle(), nullptr) == kRationalScalingItem);
}

RationalFunction readScalingItem(const Zephrin5::Item& item, bool rationalForm)
{
    ZP5_Item* h = item.handle();
    if (item.isDetached())
        return RationalFunction();
    const double a = doubleValue(h, kValueGain, 1.0);
    const double b = doubleValue(h, kValueOffset, 0.0);
    if (rationalForm)
        return RationalFunction(Var::ofDouble(a), Var::ofDouble(b),
                                Var::ofDouble(doubleValue(h, kValueC, 0.0)),
                                Var::ofDouble(doubleValue(h, kValueD, 1.0)));
    std::uint8_t inverse = 0;
    ZP5_getValue(h, kValueInverse, &inverse, 1);
    if (inverse && a != 0.0)
        return RationalFunction(Var::ofDouble(1.0 / a), Var::ofDouble(-b / a), Var::ofDouble(0.0),
                                Var::ofDouble(1.0));
    return RationalFunction(Var::ofDouble(a), Var::ofDouble(b), Var::ofDouble(0.0),
                            Var::ofDouble(1.0));
}

FunctionTable readFunctionTableItem(const Zephrin5::Item& item)
{
    FunctionTable table;
    if (item.isDetached())
        return table;
    ZP5_Item* h = item.handle();
    std::uint8_t interpolates = 1;
    ZP5_getValue(h, kValueInterpolate, &interpolates, 1);
    table.setInterpolates(interpolates != 0);
    const std::uint32_t n = item.childCount(kEntryItem);
    for (std::uint32_t i = 0; i < n; ++i) {
        ZP5_Item* entry = ZP5_getItem(h, kEntryItem, i);
        if (!entry || ZP5_isItemDetached(entry))
            continue;
        std::uint8_t type = 255;
        std::uint64_t payload = 0;
        std::int16_t raw16 = 0;
        Var raw;
        const std::uint32_t code =
            ZP5_getValue(entry, kValueRawType, &type, 1) == 1 ? rawTypeToTypeCode(type) : 0;
        if (code && ZP5_getValue(entry, kValueRawBytes, &payload, sizeof payload) == sizeof payload)
            raw = Var(payload, code);
        else if (ZP5_getValue(entry, kValueRaw16, &raw16, sizeof raw16) == sizeof raw16)
            raw = Var(std::uint64_t(std::int64_t(raw16)), VarType::Int16);
        table.append(raw, Var::ofDouble(doubleValue(entry, kValuePhysical, 0.0)));
    }
    return table;
}

} // namespace vellora
