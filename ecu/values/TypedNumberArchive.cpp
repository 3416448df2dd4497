#include "ecu/values/TypedNumberArchive.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/StringToNumber.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vellora {
namespace {

[[noreturn]] void badTypedNumber(const wchar_t* name, const korr::String& text)
{
    throw korr::ArchiveCorruptedException(
        korr::String(korr::translate("The number \"%1\" of \"%2\" cannot be read"))
            .arg(text)
            .arg(name));
}

// The shortest text that reads back to the value, with a decimal point or an
// exponent so that it reads as a floating value.
template <class F>
korr::String floatingText(F value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return korr::String(text);
}

korr::String numberText(const Var& value)
{
    if (value.code() == VarType::Float)
        return floatingText(value.asFloat());
    if (value.isFloating())
        return floatingText(value.toDouble());
    if (value.isSigned())
        return korr::String(std::to_string(std::int64_t(value.payload())));
    return korr::String(std::to_string(value.payload()));
}

bool readDouble(const std::string& text, double& out)
{
    if (text == "nan" || text == "-nan") {
        out = std::nan("");
        return true;
    }
    if (text == "inf" || text == "-inf") {
        out = text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && !text.empty();
}

template <class I>
bool readInteger(const std::string& text, I& out)
{
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && !text.empty();
}

bool isKnownTypeCode(std::uint32_t code)
{
    return code <= 0xFF && std::strcmp(Var::typeName(code), "error") != 0;
}

void binaryTypedNumber(korr::Archive& archive, Var& value)
{
    std::uint32_t type = value.type();
    std::uint64_t payload = value.payload();
    korr::transfer(archive, type);
    korr::transfer(archive, payload);
    if (!archive.loading())
        return;
    if (!isKnownTypeCode(type))
        badTypedNumber(L"", korr::String(std::to_string(type)));
    value = Var(payload, type);
}

} // namespace

void archiveTypedNumber(korr::Archive& archive, const wchar_t* name, Var& value)
{
    if (archive.binary()) {
        binaryTypedNumber(archive, value);
        return;
    }
    korr::String text = value.isUndefined() ? korr::String("undefined") : numberText(value);
    if (!korr::transferAttribute(archive, name, text) || !archive.loading())
        return;
    const std::string utf8 = text.trimmed().toUtf8();
    if (utf8 == "undefined") {
        value = Var();
        return;
    }
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
    if (readInteger(utf8, i))
        value = Var::ofInt64(i);
    else if (readInteger(utf8, u))
        value = Var::ofUInt64(u);
    else if (readDouble(utf8, d))
        value = Var::ofDouble(d);
    else
        badTypedNumber(name, text);
}

void archiveTypedNumber(korr::Archive& archive, const wchar_t* typeName, const wchar_t* valueName,
                        Var& value)
{
    if (archive.binary()) {
        binaryTypedNumber(archive, value);
        return;
    }
    std::uint32_t type = value.code();
    korr::String text = value.isUndefined() ? korr::String() : numberText(value);
    if (!archive.loading()) {
        korr::transferAttribute(archive, typeName, type);
        korr::transferAttribute(archive, valueName, text);
        return;
    }
    korr::String typeText;
    if (!korr::transferAttribute(archive, typeName, typeText))
        typeText = korr::String(std::to_string(VarType::Double));
    if (!readInteger(typeText.trimmed().toUtf8(), type) || !isKnownTypeCode(type))
        badTypedNumber(typeName, typeText);
    if (!korr::transferAttribute(archive, valueName, text))
        return;
    if (type == VarType::Undefined) {
        value = Var();
        return;
    }
    const std::string utf8 = text.trimmed().toUtf8();
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
    if (type & VarType::FloatingBit) {
        if (!readDouble(utf8, d))
            badTypedNumber(valueName, text);
        value = type == VarType::Double ? Var::ofDouble(d) : Var::ofDouble(d).convertedTo(type);
    } else if (readInteger(utf8, i)) {
        value = Var::ofInt64(i).convertedTo(type);
    } else if (readInteger(utf8, u)) {
        value = Var::ofUInt64(u).convertedTo(type);
    } else {
        badTypedNumber(valueName, text);
    }
}

void serializeTablePoint(korr::Archive& archive, Var& raw, Var& real)
{
    archiveTypedNumber(archive, L"raw_t", L"raw", raw);
    archiveTypedNumber(archive, L"real_t", L"real", real);
}

void archiveUInt64(korr::Archive& archive, std::uint64_t& value)
{
    if (archive.binary()) {
        std::uint8_t bytes[8];
        if (archive.loading()) {
            archive.readBytes(bytes, sizeof bytes);
            value = 0;
            for (int i = 7; i >= 0; --i)
                value = (value << 8) | bytes[i];
        } else {
            for (int i = 0; i < 8; ++i)
                bytes[i] = std::uint8_t(value >> (8 * i));
            archive.writeBytes(bytes, sizeof bytes);
        }
        return;
    }
    if (archive.mode() & korr::ArchiveTypedText) {
        if (archive.loading())
            archive.readUInt64(value);
        else
            archive.writeUInt64(value);
        return;
    }
    if (!archive.loading()) {
        archive.writeText(korr::String(std::to_string(value)));
        return;
    }
    korr::String text;
    archive.readText(text);
    if (text.empty()) {
        value = 0;
        return;
    }
    korr::String digits;
    const int base = korr::detectNumberBase(text, &digits);
    if (base == 0)
        throw korr::BadStringConversion(
            korr::String(korr::translate("Unknown base (%1) for conversion of \"%2\""))
                .arg(base)
                .arg(text));
    value = digits.toUInt64(nullptr, base);
}

} // namespace vellora
