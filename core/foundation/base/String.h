#pragma once
// korr::String, the one text type of the system, and the message-format chain.
//
// String is wxString extended by the system's own operations. wxString stores
// wchar_t, which is 32 bits here, so lengths and positions count code points.
// Narrow text converts through the system ANSI code page, which is UTF-8 on
// Linux; other code pages only through explicit conversions. Stored formats
// that are specified in UTF-16 units convert explicitly (EncodeString with
// code page 1200 writes surrogate pairs).
#include "platform/hooks/GlobalHook.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

namespace korr {

class String;

// ---------------------------------------------------------------------------
// Format chain: a format String followed by argument nodes. Node N holds the
// text of argument N-1 and points at node N-1; the format String itself is
// node 0. Nodes are temporaries of one expression:
//     String msg = String(translate("Failed to open %1: %2")).arg(path).arg(code);
// ---------------------------------------------------------------------------
template <int N>
class StringArgBase
{};

template <int N>
class StringArg;

// Node 0 is an empty tag; String derives from it.
template <>
class StringArg<0> : public StringArgBase<0>
{};

// Adds an argument to node N-1's chain and returns node N. The names follow the
// kinds of argument; `arg` overloads on the members below call these.
struct FormatArgs
{
    template <int N>
    static StringArg<N + 1> add(const StringArg<N>& prev, const String& text);
    template <int N>
    static StringArg<N + 1> addLiteral(const StringArg<N>& prev, const char* text);
    template <int N>
    static StringArg<N + 1> addWide(const StringArg<N>& prev, const wchar_t* text);
    template <int N>
    static StringArg<N + 1> addUtf8(const StringArg<N>& prev, const std::string& text);
    template <int N>
    static StringArg<N + 1> addInt(const StringArg<N>& prev, int value, int width, int base,
                                   char fill);
    template <int N>
    static StringArg<N + 1> addInt64(const StringArg<N>& prev, std::int64_t value, int width,
                                     int base, char fill);
    template <int N>
    static StringArg<N + 1> addUInt(const StringArg<N>& prev, std::uint64_t value, int width,
                                    int base, char fill);
    template <int N>
    static StringArg<N + 1> addUInt16(const StringArg<N>& prev, std::uint16_t value, int width,
                                      int base, char fill);
    template <int N>
    static StringArg<N + 1> addInt16(const StringArg<N>& prev, std::int16_t value);
    template <int N>
    static StringArg<N + 1> addUIntDecimal(const StringArg<N>& prev, unsigned value, int width,
                                           char fill);
    template <int N>
    static StringArg<N + 1> addHex8(const StringArg<N>& prev, unsigned value);
    template <int N>
    static StringArg<N + 1> addHex(const StringArg<N>& prev, std::uintptr_t value);
    template <int N>
    static StringArg<N + 1> addDouble(const StringArg<N>& prev, double value, char mode,
                                      int precision, char fill);

    // The text forms of the adders, exposed for the few callers that need one
    // argument's text alone.
    // Negative values in bases 2 and 16 show their two's-complement bits in
    // `bits` bits (32 for int, 64 for 64-bit arguments).
    static String signedText(std::int64_t value, int width, int base, char fill, int bits = 64);
    static String unsignedText(std::uint64_t value, int width, int base, char fill);
    static String hexText(std::uintptr_t value);
    static String doubleText(double value, char mode, int precision);
    static void pad(String& text, int width, char fill);

    // Substitutes the arguments into the format text by the relative numbering
    // rules: the lowest placeholder number present takes the first argument.
    static String evaluate(const String& format, const String* const* args, int count);
    // The same substitution on UTF-8: the format's bytes and the arguments'
    // texts as they are. For texts that widen one unit a character (ASCII
    // without NUL), the UTF-8 of evaluate()'s result.
    static std::string evaluateUtf8(std::string_view format, const std::string_view* args,
                                    int count);

    // format1 .. formatN: the evaluation of a complete chain.
    template <int N>
    static String format(const StringArg<N>& last);
    static String format1(const StringArg<1>& last);
    static String format2(const StringArg<2>& last);
    static String format3(const StringArg<3>& last);
    static String format4(const StringArg<4>& last);
};

// The `arg` members shared by String (node 0) and every argument node.
template <class Self, int N>
class ArgAdders
{
public:
    StringArg<N + 1> arg(const String& text) const;
    StringArg<N + 1> arg(const wxString& text) const;
    StringArg<N + 1> arg(const char* text) const;
    StringArg<N + 1> arg(const wchar_t* text) const;
    StringArg<N + 1> arg(const std::string& utf8) const;
    StringArg<N + 1> arg(int value, int width = 0, int base = 10, char fill = ' ') const;
    StringArg<N + 1> arg(long value, int width = 0, int base = 10, char fill = ' ') const;
    StringArg<N + 1> arg(long long value, int width = 0, int base = 10, char fill = ' ') const;
    StringArg<N + 1> arg(unsigned value, int width = 0, int base = 10, char fill = ' ') const;
    StringArg<N + 1> arg(unsigned long value, int width = 0, int base = 10, char fill = ' ') const;
    StringArg<N + 1> arg(unsigned long long value, int width = 0, int base = 10,
                         char fill = ' ') const;
    StringArg<N + 1> arg(std::uint16_t value, int width = 0, int base = 10, char fill = ' ') const;
    // Decimal digits, a leading "-" when negative, no width ("-32768").
    StringArg<N + 1> arg(std::int16_t value) const;
    StringArg<N + 1> arg(double value, char mode = 'g', int precision = -1, char fill = ' ') const;
    // Base 16, fill '0', width 2, 4, 8 or 16 chosen from the value.
    StringArg<N + 1> argHex(std::uintptr_t value) const;
    StringArg<N + 1> argHex(const void* pointer) const;
    // Base 16, width 8, fill '0'.
    StringArg<N + 1> argHex8(unsigned value) const;
    StringArg<N + 1> argDecimal(unsigned value, int width = 0, char fill = ' ') const;

private:
    const StringArg<N>& self() const { return static_cast<const Self&>(*this); }
};

// ---------------------------------------------------------------------------
// String
// ---------------------------------------------------------------------------
class String : public wxString, public StringArg<0>, public ArgAdders<String, 0>
{
public:
    String() = default;
    String(const String&) = default;
    // wxString has no move: the text is taken over by swapping, and the
    // moved-from String is left empty.
    String(String&& other) noexcept;
    String& operator=(const String&) = default;
    String& operator=(String&& other) noexcept;
    ~String() = default;

    // Narrow text in the ANSI code page (UTF-8); null gives an empty String.
    String(const char* text);
    String(const std::string& text);
    String(std::string_view text);
    // Wide text; null gives an empty String.
    String(const wchar_t* text);
    String(const wchar_t* text, std::size_t length);
    String(const std::wstring& text);
    String(std::wstring_view text);
    String(const wxString& text);
    String(wxString&& text) noexcept;
    String(std::size_t count, wchar_t ch);

    // Exactly `length` bytes in the ANSI code page.
    static String fromNarrow(const char* text, std::size_t length);
    static String fromRange(const wchar_t* begin, const wchar_t* end);
    // Exactly the bytes [begin, end) as UTF-8.
    static String fromUtf8(const char* begin, const char* end);
    static String fromUtf8(std::string_view utf8);
    static String fromUtf8(const std::vector<std::uint8_t>& utf8);
    // UTF-16 units, surrogate pairs combined.
    static String fromUtf16(const char16_t* units, std::size_t length);

    String& assignLiteral(const char* text);
    String& assignWide(const wchar_t* text);
    String& appendLiteral(const char* text);
    String& appendWide(const wchar_t* text);
    String& operator=(const char* text) { return assignLiteral(text); }
    String& operator=(const wchar_t* text) { return assignWide(text); }
    String& operator=(const wxString& text);
    String& operator+=(const String& text);
    String& operator+=(const wxString& text);
    String& operator+=(const char* text) { return appendLiteral(text); }
    String& operator+=(const wchar_t* text) { return appendWide(text); }
    String& operator+=(wchar_t ch);
    String& operator+=(char ch);

    // Conversions out.
    std::string toStdString() const; // ANSI code page (UTF-8)
    std::string toUtf8() const;
    std::wstring toStdWString() const;
    std::u16string toUtf16() const;
    // A C string for narrow interfaces; valid until the next call or the
    // String's end. Empty when the conversion fails.
    const char* narrowData() const;
    const wchar_t* data() const { return wc_str(); }
    std::size_t size() const { return length(); }

    // Text operations. White space is what korr::isWhiteSpace says.
    String trimmed() const;
    String& trimLeft();
    String& trimRight(); // also removes trailing NUL units
    String lower() const;
    String& makeLower();
    String mid(std::size_t start, std::ptrdiff_t count = -1) const;
    String substrFrom(std::size_t pos) const;
    bool startsWith(const String& s) const;
    bool endsWith(const String& s) const;
    static int compareSign(const String& a, const String& b);
    void swap(String& other) noexcept { wxString::swap(other); }

    // Text to number (see StringToNumber.cpp). With `ok` they report through it
    // and return 0; without it they raise korr::BadStringConversion. `base` is
    // 2, 8, 10, 16, or -1 to read the base from the text ('$FF', '0x1F', '1Fh',
    // 'b101', '0b101').
    std::int32_t toInt(bool* ok = nullptr, int base = 10) const;
    std::uint32_t toUInt(bool* ok = nullptr, int base = 10) const;
    std::int64_t toInt64(bool* ok = nullptr, int base = 10) const;
    std::uint64_t toUInt64(bool* ok = nullptr, int base = 10) const;
    float toFloat(bool* ok = nullptr) const;
    double toDouble(bool* ok = nullptr) const;

private:
    // Holds the narrowData() conversion. It is a cache, not part of the value:
    // copies start without one.
    struct NarrowCache
    {
        NarrowCache() = default;
        NarrowCache(const NarrowCache&) {}
        NarrowCache(NarrowCache&&) noexcept {}
        NarrowCache& operator=(const NarrowCache&) { return *this; }
        NarrowCache& operator=(NarrowCache&&) noexcept { return *this; }
        mutable std::unique_ptr<std::string> text;
    };
    NarrowCache narrow_;
};

// White space of the trimming operations: iswspace's set, plus U+200B.
bool isWhiteSpace(wchar_t ch);

// Lower case of one unit: only 'A'..'Z' change, as the C library's tolower in
// the C locale does; every other unit, inside the byte range or not, is kept.
inline wchar_t toLowerUnit(wchar_t ch)
{
    return (ch >= L'A' && ch <= L'Z') ? static_cast<wchar_t>(ch + 32) : ch;
}

String operator+(const String& a, const String& b);
String operator+(const String& a, const char* b);
String operator+(const char* a, const String& b);
String operator+(const String& a, const wchar_t* b);
String operator+(const wchar_t* a, const String& b);
String operator+(const String& a, wchar_t b);
String operator+(const String& a, const wxString& b);
String operator+(const wxString& a, const String& b);

bool operator==(const String& a, const String& b);
bool operator==(const String& a, const char* b);
bool operator==(const String& a, const wchar_t* b);
inline bool operator!=(const String& a, const String& b)
{
    return !(a == b);
}
inline bool operator!=(const String& a, const char* b)
{
    return !(a == b);
}
inline bool operator!=(const String& a, const wchar_t* b)
{
    return !(a == b);
}
inline bool operator<(const String& a, const String& b)
{
    return String::compareSign(a, b) < 0;
}

// Writes the ANSI (UTF-8) conversion.
std::ostream& operator<<(std::ostream& out, const String& text);

String multiByteToString(const char* text, unsigned codePage);
String toWideString(const std::string& text, unsigned codePage);
std::string toAnsiString(const wchar_t* text, std::size_t length);
std::string toUtf8String(const String& text);

void split(std::list<String>& parts, const String& text, wchar_t separator, bool keepEmpty);
String join(const std::list<String>& parts, const String& separator);

String toString(int value);
String toString(unsigned int value);
String toString(double value);
String toString(bool value);

// Byte encodings of text in code pages 1200 (UTF-16LE), 28591 and 65001.
// EncodeString ends non-empty output with a NUL (two bytes for 1200); other code
// pages raise korr::Exception.
void EncodeString(const String& text, std::vector<std::uint8_t>& bytes, unsigned codePage);
void DecodeString(const std::uint8_t* bytes, std::size_t length, String& text, unsigned codePage);

std::string bytesToHex(const void* buffer, std::size_t length);
std::string toLower(const std::string& text);

// Every text that reaches the user passes through here. Unless a guard of
// TranslationDelegateHook installs a delegate the text comes back unchanged.
// Any thread may translate; the delegate is called under a recursive lock,
// one call at a time (it may translate again).
String translate(String text);
struct TranslationDelegateTag;
using TranslationDelegateHook = GlobalHook<TranslationDelegateTag, String(const String&)>;
using TranslationDelegate = TranslationDelegateHook::Value;
// What a field shows when the objects it stands for hold different values:
// translate("{Multiple}").
String multipleValuesText();

// ---------------------------------------------------------------------------
// StringView: a checked range of characters owned elsewhere.
// ---------------------------------------------------------------------------
template <class Char>
class BasicStringView
{
public:
    BasicStringView() = default;
    BasicStringView(const Char* text);
    BasicStringView(const std::basic_string<Char>& text)
        : begin_(text.data()), end_(text.data() + text.size())
    {}
    // Explicit pointers are checked: exactly one null, or end before begin,
    // raises korr::InternalException.
    BasicStringView(const Char* begin, const Char* end);

    const Char* begin() const { return begin_; }
    const Char* end() const { return end_; }
    std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }
    bool empty() const { return begin_ == end_; }
    Char operator[](std::size_t i) const { return begin_[i]; }
    std::ptrdiff_t indexOf(Char ch) const;
    // Returns the part before `index` and moves past it and the separator at
    // `index`; with -1 returns the whole rest and leaves the view empty.
    BasicStringView splitAt(std::ptrdiff_t index);
    std::basic_string<Char> str() const { return std::basic_string<Char>(begin_, end_); }

private:
    const Char* begin_ = nullptr;
    const Char* end_ = nullptr;
};

using StringView = BasicStringView<char>;
using WStringView = BasicStringView<wchar_t>;

bool startsWith(const StringView& view, const char* literal);

// ---------------------------------------------------------------------------
// StringStream: a wide output stream appending to a String it does not own.
// Uses the classic locale, so numbers never depend on the process locale.
// ---------------------------------------------------------------------------
template <class Char>
class StringStreamBase
{
protected:
    class Buffer : public std::basic_streambuf<Char>
    {
    public:
        explicit Buffer(String& target) : target_(target) {}

    protected:
        typename std::basic_streambuf<Char>::int_type
        overflow(typename std::basic_streambuf<Char>::int_type ch) override;
        std::streamsize xsputn(const Char* s, std::streamsize n) override;

    private:
        String& target_;
    };
};

class StringStream : private StringStreamBase<wchar_t>, public std::basic_ostream<wchar_t>
{
public:
    explicit StringStream(String& target);

private:
    Buffer buffer_;
};

// ---------------------------------------------------------------------------
// Template definitions of the format chain.
// ---------------------------------------------------------------------------
template <int N>
class StringArg : public StringArgBase<N>, public ArgAdders<StringArg<N>, N>
{
public:
    StringArg(const StringArg<N - 1>& prev, String text) : value(std::move(text)), previous(&prev)
    {}
    StringArg(const StringArg&) = delete;
    StringArg& operator=(const StringArg&) = delete;

    operator String() const { return FormatArgs::format(*this); }
    String str() const { return FormatArgs::format(*this); }
    std::string toStdString() const { return str().toStdString(); }

    String value;
    const StringArg<N - 1>* previous;
};

namespace detail {
template <int N>
void collectArgs(const StringArg<N>& node, const String** texts, const String*& format)
{
    texts[N - 1] = &node.value;
    if constexpr (N == 1)
        format = static_cast<const String*>(node.previous);
    else
        collectArgs(*node.previous, texts, format);
}
} // namespace detail

template <int N>
String FormatArgs::format(const StringArg<N>& last)
{
    const String* texts[N];
    const String* fmt = nullptr;
    detail::collectArgs(last, texts, fmt);
    return evaluate(*fmt, texts, N);
}

inline String FormatArgs::format1(const StringArg<1>& last)
{
    return format(last);
}

inline String FormatArgs::format2(const StringArg<2>& last)
{
    return format(last);
}

inline String FormatArgs::format3(const StringArg<3>& last)
{
    return format(last);
}

inline String FormatArgs::format4(const StringArg<4>& last)
{
    return format(last);
}

template <int N>
StringArg<N + 1> FormatArgs::add(const StringArg<N>& prev, const String& text)
{
    return StringArg<N + 1>(prev, text);
}
template <int N>
StringArg<N + 1> FormatArgs::addLiteral(const StringArg<N>& prev, const char* text)
{
    return StringArg<N + 1>(prev, String(text));
}
template <int N>
StringArg<N + 1> FormatArgs::addWide(const StringArg<N>& prev, const wchar_t* text)
{
    return StringArg<N + 1>(prev, String(text));
}
template <int N>
StringArg<N + 1> FormatArgs::addUtf8(const StringArg<N>& prev, const std::string& text)
{
    return StringArg<N + 1>(prev, String::fromUtf8(text));
}
template <int N>
StringArg<N + 1> FormatArgs::addInt(const StringArg<N>& prev, int value, int width, int base,
                                    char fill)
{
    return StringArg<N + 1>(prev, signedText(value, width, base, fill, 32));
}
template <int N>
StringArg<N + 1> FormatArgs::addInt64(const StringArg<N>& prev, std::int64_t value, int width,
                                      int base, char fill)
{
    return StringArg<N + 1>(prev, signedText(value, width, base, fill, 64));
}
template <int N>
StringArg<N + 1> FormatArgs::addUInt(const StringArg<N>& prev, std::uint64_t value, int width,
                                     int base, char fill)
{
    return StringArg<N + 1>(prev, unsignedText(value, width, base, fill));
}
template <int N>
StringArg<N + 1> FormatArgs::addUInt16(const StringArg<N>& prev, std::uint16_t value, int width,
                                       int base, char fill)
{
    return StringArg<N + 1>(prev, unsignedText(value, width, base, fill));
}
template <int N>
StringArg<N + 1> FormatArgs::addInt16(const StringArg<N>& prev, std::int16_t value)
{
    return StringArg<N + 1>(prev, signedText(value, 0, 10, ' '));
}
template <int N>
StringArg<N + 1> FormatArgs::addUIntDecimal(const StringArg<N>& prev, unsigned value, int width,
                                            char fill)
{
    return StringArg<N + 1>(prev, unsignedText(value, width, 10, fill));
}
template <int N>
StringArg<N + 1> FormatArgs::addHex8(const StringArg<N>& prev, unsigned value)
{
    return StringArg<N + 1>(prev, unsignedText(value, 8, 16, '0'));
}
template <int N>
StringArg<N + 1> FormatArgs::addHex(const StringArg<N>& prev, std::uintptr_t value)
{
    return StringArg<N + 1>(prev, hexText(value));
}
template <int N>
StringArg<N + 1> FormatArgs::addDouble(const StringArg<N>& prev, double value, char mode,
                                       int precision, char fill)
{
    return StringArg<N + 1>(prev, doubleText(value, mode, precision));
}

template <class Self, int N>
StringArg<N + 1> ArgAdders<Self, N>::arg(const String& text) const
{
    return FormatArgs::add(self(), text);
}
template <class Self, int N>
StringArg<N + 1> ArgAdders<Self, N>::arg(const wxString& text) const
{
    return FormatArgs::add(self(), String(text));
}
template <class Self, int N>
StringArg<N + 1> ArgAdders<Self, N>::arg(const char* text) const
{
    return FormatArgs::addLiteral(self(), text);
}
template <class Self, int N>
StringArg<N + 1> ArgAdders<Self, N>::arg(const wchar_t* text) const
{
    return FormatArgs::addWide(self(), text);
}
template <class Self, int N>
StringArg<N + 1> ArgAdders<Self, N>::arg(const std::string& utf8) const
{
    return FormatArgs::addUtf8(self(), utf8);
}
template <class Self, int N>
StringArg<N + 1> ArgAdders<Self, N>::arg(int value, int width, int base, char fill) const
{
    return FormatArgs::addInt(self(), value, width, base, fill);
}
template <class Self, int N>
StringArg<N + 1> ArgAdders<Self, N>::arg(long value, int width, int base, char fill) const
{
    return FormatArgs::addInt64(self(), value, width, base, fill);
}
template <class Self, int N>
StringArg<N + 1> ArgAdders<Self, N>::arg(long long value, int width, int base, char fill) const
{
    return FormatArgs::addInt64(self(), value, width, base, fill);
}
template <class Self, int N>
StringArg<N + 1> ArgAdders<Self, N>::arg(unsigned value, int width, int base, char fill) const
{
    return FormatArgs::addUInt(self(), value, width, base, fill);
}
template <class Self, int N>
StringArg<N + 1> ArgAdders<Self, N>::arg(unsigned long value, int width, int base, char fill) const
{
    return FormatArgs::addUInt(self(), value, width, base, fill);
}
template <class Self, int N>
StringArg<N + 1> ArgAdders<Self, N>::arg(unsigned long long value, int width, int base,
                                         char fill) const
{
    return FormatArgs::addUInt(self(), value, width, base, fill);
}
template <class Self, int N>
StringArg<N + 1> ArgAdders<Self, N>::arg(std::uint16_t value, int width, int base, char fill) const
{
    return FormatArgs::addUInt16(self(), value, width, base, fill);
}
template <class Self, int N>
StringArg<N + 1> ArgAdders<Self, N>::arg(std::int16_t value) const
{
    return FormatArgs::addInt16(self(), value);
}
template <class Self, int N>
StringArg<N + 1> ArgAdders<Self, N>::arg(double value, char mode, int precision, char fill) const
{
    return FormatArgs::addDouble(self(), value, mode, precision, fill);
}
template <class Self, int N>
StringArg<N + 1> ArgAdders<Self, N>::argHex(std::uintptr_t value) const
{
    return FormatArgs::addHex(self(), value);
}
template <class Self, int N>
StringArg<N + 1> ArgAdders<Self, N>::argHex(const void* pointer) const
{
    return FormatArgs::addHex(self(), reinterpret_cast<std::uintptr_t>(pointer));
}
template <class Self, int N>
StringArg<N + 1> ArgAdders<Self, N>::argHex8(unsigned value) const
{
    return FormatArgs::addHex8(self(), value);
}
template <class Self, int N>
StringArg<N + 1> ArgAdders<Self, N>::argDecimal(unsigned value, int width, char fill) const
{
    return FormatArgs::addUIntDecimal(self(), value, width, fill);
}

} // namespace korr

template <>
struct std::hash<korr::String>
{
    std::size_t operator()(const korr::String& s) const noexcept
    {
        return std::hash<std::wstring_view>()(std::wstring_view(s.wc_str(), s.length()));
    }
};
