// Arbitrary bytes as JSON text (wide and narrow) and as the text of String,
// UTF-8 and byte Variants. Reading gives a value or ok = false, never a crash;
// what the JSON writer makes of a value read must read back, and its JSON form
// settles after a few rounds (doubles lose digits, 64-bit integers and whole
// doubles turn into texts). The reader bounds the nesting depth.
#include "core/foundation/values/Variant.h"

#include <cstdlib>

using korr::String;
using korr::Variant;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void exercise(const Variant& text, const Variant& other)
{
    bool ok = false;
    text.toBool(&ok);
    text.toInt(&ok);
    text.toUInt(&ok);
    text.toInt64();
    text.toUInt64();
    text.toDouble(&ok);
    text.toFloat();
    text.toColour();
    text.toPointer();
    text.toArray();
    String wide;
    text.toString(wide);
    std::string narrow;
    text.toStdString(narrow);
    text.toJson(&ok);
    (void)(text == other);
    try {
        Variant::compare(text, other);
        Variant::compare(other, text);
    } catch (const korr::ComparisonException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const String text = String::fromUtf8(bytes);

    bool ok = false;
    Variant::fromJsonArray(bytes, &ok);
    Variant::fromJsonObject(text, &ok);
    const Variant value = Variant::fromJson(text, &ok);

    // JSON never yields a NaN, Null or a kind without order.
    require(value == value);
    require(Variant::compare(value, value) == 0);

    bool written = false;
    String json = value.toJson(&written);
    require(written);
    for (int round = 0;; ++round) {
        bool read = false;
        const Variant back = Variant::fromJson(json, &read);
        require(read);
        const String again = back.toJson(&written);
        require(written);
        if (again == json)
            break;
        require(round < 3);
        json = again;
    }

    exercise(Variant(text), value);
    exercise(Variant(bytes), value);
    exercise(Variant(Variant::Bytes(bytes.begin(), bytes.end())), value);
    return 0;
}
