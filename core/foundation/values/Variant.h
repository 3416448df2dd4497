#pragma once
// korr::Variant, the dynamically typed value that models, properties, settings
// and scripting pass around, with its text and JSON forms.
//
// A Variant holds one value of one kind. Scalars live inside it; texts, bytes,
// icons, GUI objects, arrays and objects are owned on the heap and copied deeply.
//
// Bitmaps and fonts are objects of the GUI library, which the core libraries do
// not link. A Variant keeps them behind VariantGuiObject; the members that make
// or read them (the wxBitmap, wxFont and wxColour constructors, toBitmap,
// tryGetBitmap and toFont) are defined in gui/graphics (library gui_graphics),
// which a caller that uses them links.
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class wxBitmap;
class wxColour;
class wxFont;

namespace korr {

namespace ui {
class Icon;
}

// compare() met two kinds that have no order.
KORR_DECLARE_FIXED_EXCEPTION(ComparisonException, Exception, "Invalid types for comparison");

// A GUI object held by a Bitmap or Font Variant.
class VariantGuiObject
{
public:
    virtual ~VariantGuiObject() = default;
    // A copy sharing the GUI library's reference-counted data.
    virtual std::unique_ptr<VariantGuiObject> clone() const = 0;
    // Asked of fonts only: the GUI library's font equality.
    virtual bool equals(const VariantGuiObject& other) const = 0;
};

class Variant
{
public:
    // The codes are stored and exchanged (archives, scripting); never renumber.
    enum class Kind : std::uint32_t
    {
        Empty = 0,
        Null = 1,
        Bool = 3,
        Int32 = 4,
        UInt32 = 5,
        Int64 = 6,
        UInt64 = 7,
        Double = 9,
        Float = 10,
        // 32-bit words without numeric meaning, shown as hexadecimal.
        Word13 = 13,
        Colour = 14, // stored as 0xAARRGGBB
        Word15 = 15,
        Word16 = 16,
        String = 17,
        Utf8String = 18,
        Bitmap = 19,
        Font = 20,
        Icon = 21,
        Bytes = 22,
        Object = 23,
        Array = 24,
        Pointer = 25, // an address or handle value, as wide as a pointer
    };

    using Map = std::map<korr::String, Variant>;
    using List = std::vector<Variant>;
    using Bytes = std::vector<char>;

    struct NullTag
    {};
    static constexpr NullTag null{};

    // A colour as four bytes.
    struct Rgba
    {
        std::uint8_t red = 0;
        std::uint8_t green = 0;
        std::uint8_t blue = 0;
        std::uint8_t alpha = 0;
        bool operator==(const Rgba&) const = default;
    };

    Variant() noexcept { payload_.u64 = 0; }
    Variant(NullTag) noexcept;
    Variant(bool value) noexcept;
    Variant(int value) noexcept;
    Variant(unsigned int value) noexcept;
    // The kinds follow the width of the argument: long is 64 bits here.
    Variant(long value) noexcept;
    Variant(unsigned long value) noexcept;
    Variant(long long value) noexcept;
    Variant(unsigned long long value) noexcept;
    Variant(double value) noexcept;
    Variant(float value) noexcept;
    Variant(const void* pointer) noexcept;
    Variant(const korr::String& text);
    Variant(korr::String&& text);
    Variant(const char* text);    // narrow text in the ANSI code page; a String
    Variant(const wchar_t* text); // a String
    Variant(const std::string& utf8);
    Variant(const Bytes& bytes);
    Variant(const Map& object);
    Variant(const List& array);
    Variant(List&& array);
    Variant(const ui::Icon& icon);
    // Defined in gui/graphics.
    Variant(const wxBitmap& bitmap);
    Variant(const wxFont& font);
    Variant(const wxColour& colour);

    // A Colour from the GUI library's packed value (red in the low byte); the
    // red and blue bytes are exchanged so the stored word reads 0xAARRGGBB.
    static Variant fromRgba(std::uint32_t rgba) noexcept;
    // One of the word kinds (Word13, Word15, Word16); any other kind raises
    // korr::InternalException.
    static Variant word(Kind kind, std::uint32_t value);
    // The String "%datetime%", the default automatic log file name pattern.
    static Variant dateTimePattern();

    Variant(const Variant& other);
    // Moving takes the payload over and leaves the source Empty.
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant() { release(); }

    Kind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == Kind::Empty; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isBool() const { return kind_ == Kind::Bool; }
    bool isInt32() const { return kind_ == Kind::Int32; }
    bool isUInt32() const { return kind_ == Kind::UInt32; }
    bool isInt64() const { return kind_ == Kind::Int64; }
    bool isUInt64() const { return kind_ == Kind::UInt64; }
    bool isDouble() const { return kind_ == Kind::Double; }
    bool isFloat() const { return kind_ == Kind::Float; }
    bool isWord13() const { return kind_ == Kind::Word13; }
    bool isColour() const { return kind_ == Kind::Colour; }
    bool isWord15() const { return kind_ == Kind::Word15; }
    bool isWord16() const { return kind_ == Kind::Word16; }
    bool isString() const { return kind_ == Kind::String; }
    bool isUtf8String() const { return kind_ == Kind::Utf8String; }
    bool isBitmap() const { return kind_ == Kind::Bitmap; }
    bool isFont() const { return kind_ == Kind::Font; }
    bool isIcon() const { return kind_ == Kind::Icon; }
    bool isBytes() const { return kind_ == Kind::Bytes; }
    bool isObject() const { return kind_ == Kind::Object; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isPointer() const { return kind_ == Kind::Pointer; }

    // Scalar conversions. They never throw: `ok`, when given, says whether the
    // kind converts (Array and Object leave it untouched), and a kind that
    // does not convert gives 0. Texts are read with base detection
    // ("0x1F", "$1F", ...). Floating values out of the target's range give
    // what the x86 truncating conversions give: INT32_MIN from toInt,
    // INT64_MIN from toInt64, and toUInt keeps the low 32 bits of the 64-bit one.
    bool toBool(bool* ok = nullptr) const;
    std::int32_t toInt(bool* ok = nullptr) const;
    std::uint32_t toUInt(bool* ok = nullptr) const;
    std::int64_t toInt64() const;
    // Floating values in [2^63, 2^64) convert exactly; others as toInt64.
    std::uint64_t toUInt64() const;
    double toDouble(bool* ok = nullptr) const;
    float toFloat() const;

    // From a Colour; from a text "#" and a hexadecimal 0xAARRGGBB number
    // (other texts give {0, 0, 0, 0}); from any other kind through toUInt.
    Rgba toColour() const;
    // Defined in gui/graphics: the payload of a Bitmap (else the null bitmap)
    // and of a Font (else the null font).
    wxBitmap toBitmap() const;
    bool tryGetBitmap(wxBitmap& out) const;
    wxFont toFont() const;
    // The payload of an Icon, else an icon without source or name.
    ui::Icon toIcon() const;
    bool tryGetIcon(ui::Icon& out) const;
    // Pointer and UInt32 as they are, a Double truncated, any other kind its
    // text read as an integer (base detected); null when that fails.
    void* toPointer() const;
    // A copy of an Array; a String or Utf8String read as a JSON array; else empty.
    List toArray() const;
    // The members of an Object and the elements of an Array, to fill in
    // place; korr::VariantTypeException for any other kind.
    Map& objectMembers();
    List& arrayElements();

    // Ordering: -1, 0 or 1. Numbers compare by value (integers exactly; with a
    // floating side as doubles, a NaN giving 1 both ways), texts ordinally,
    // arrays and objects element by element; Empty sorts first. Other mixed
    // kinds compare by their text forms. Kinds without an order (Null,
    // Bitmap, Font, Icon, Bytes against another kind, a kind without a text
    // form) raise korr::ComparisonException.
    static int compare(const Variant& a, const Variant& b);
    bool operator<(const Variant& other) const { return compare(*this, other) < 0; }
    // Never throws. Integers are equal when their 64-bit readings are, so
    // Int32 -1 is not UInt32 0xFFFFFFFF; Null, Bitmap and Icon are never equal.
    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }

    // Text form: decimal numbers, "1"/"0" for Bool, "#AARRGGBB" for Colour,
    // "0x" and hexadecimal for Pointer, the JSON form for Array and Object.
    // False (and an empty text) for Empty, Null, Bitmap, Font and Icon.
    bool toString(korr::String& out) const;
    korr::String toString(bool* ok = nullptr) const;
    // The same as narrow text (UTF-8); floating values without the integer
    // shortcut; Utf8String and Bytes byte for byte.
    bool toStdString(std::string& out) const;

    // Compact JSON; 64-bit integers, colours and byte texts are written as
    // strings, Empty and Null as null. With `ok` any part without a JSON form
    // makes the whole result empty; without it that part is left empty.
    korr::String toJson(bool* ok = nullptr) const;

    // Reads any JSON document (null reads as Empty; numbers become UInt64,
    // Int32, Int64 or Double by their form). `ok` is false on a syntax error;
    // what was read up to it is returned.
    static Variant fromJson(const korr::String& text, bool* ok = nullptr);
    // `ok` is true only for a well-formed object (array). A document of
    // another kind gives an empty result; a broken one what was read of it.
    static Map fromJsonObject(const korr::String& text, bool* ok = nullptr);
    static List fromJsonArray(const korr::String& text, bool* ok = nullptr);
    static List fromJsonArray(const std::string& utf8, bool* ok = nullptr);

    static korr::String escapeJsonString(const korr::String& text);

private:
    friend class VariantJson;

    union Payload {
        bool b;
        std::int32_t i32;
        std::uint32_t u32;
        std::int64_t i64;
        std::uint64_t u64;
        double d;
        float f;
        std::uintptr_t pointer;
        korr::String* string;
        std::string* utf8;
        VariantGuiObject* gui;
        ui::Icon* icon;
        Bytes* bytes;
        Map* object;
        List* array;
    };

    Variant(Kind kind, std::unique_ptr<VariantGuiObject> object) noexcept;
    // compare() with a fourth result, 2: neither smaller, larger nor equal.
    static int order(const Variant& a, const Variant& b);
    const VariantGuiObject* guiObject(Kind kind) const;
    void release() noexcept;
    void copyFrom(const Variant& other);
    // The text of a String or Utf8String; the narrow text of Bytes up to its
    // first NUL; empty for other kinds.
    korr::String plainText() const;

    Kind kind_ = Kind::Empty;
    Payload payload_;
};

} // namespace korr
