/*
 * Builds, edits, compares and converts wide text on top of wxString, and adds byte encodings, a
 * translation step, character views and a stream that writes into a String. Narrow text comes in
 * through two helpers, one for a code page and one with a fast path for UTF-8, and leaves through
 * conversions that are given the length rather than looking for a NUL. The binary operators copy
 * their left side and leave the work to the appending members, so null handling sits there and in
 * the constructors. Numbers become text through the stream, which keeps them independent of the
 * process locale. The lock around the translation delegate is the one state shared by all Strings.
 */
#include "core/foundation/base/String.h"

#include "core/foundation/base/CriticalSection.h"
#include "core/foundation/base/Exception.h"
#include "platform/codepage/CodePage.h"

#include <locale>
#include <mutex>

namespace korr {

using platform::CP_ACP;
using platform::CP_UTF8;

namespace {

// Narrow to wide through a code page; one trailing NUL produced by the
// conversion of a counted text is dropped, as the counted conversions do.
wxString wideFrom(unsigned codePage, const char* text, std::size_t length)
{
    std::wstring w = platform::multiByteToWide(codePage, text, length);
    // One NUL at most goes: a text converted to 'a', NUL, NUL keeps the first of the two.
    if (!w.empty() && w.back() == L'\0')
        w.pop_back();
    return wxString(w);
}

// UTF-8 to wide. ASCII without NUL, the common case, is widened straight
// into the string's own storage, so the string is allocated once and the
// text read once (the test and the widening in one loop); any other text
// goes through the conversion.
String wideFromUtf8(const char* text, std::size_t length)
{
    // The spaces only give the string its final size; the loop overwrites each of them. With
    // length 0 the loop does not run and text is never read, so a null pointer is fine then.
    String out(length, L' ');
    // The storage is this string's own (a std::wstring, never shared), so
    // it may be written through the pointer to its units.
    wchar_t* units = const_cast<wchar_t*>(out.wx_str());
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    // Gathered over the whole text instead of leaving the loop early. Once it is set, the units
    // written so far are thrown away, since bytes of a multi-byte character were widened one by
    // one.
    unsigned notPlain = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // Must be unsigned for the test below: 0x01 gives 0 and 0x7F gives 0x7E, both plain, while
        // 0x80 gives 0x7F and 0x00 gives 0xFF, both caught.
        const unsigned char c = p[i];
        // NUL wraps to 255: one test for NUL and for bytes of 0x80 and up.
        notPlain |= static_cast<unsigned char>(c - 1u) >= 0x7Fu;
        units[i] = wchar_t(c);
    }
    // One object returned on every path, so it is made in place.
    if (notPlain)
        out = String(wideFrom(CP_UTF8, text, length));
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------
String::String(const char* text)
    : wxString(text ? wideFrom(CP_ACP, text, std::strlen(text)) : wxString())
{}

// Converts by size, so NULs inside the text do not end it as they do for a char pointer.
String::String(const std::string& text) : wxString(wideFrom(CP_ACP, text.data(), text.size())) {}

String::String(std::string_view text) : wxString(wideFrom(CP_ACP, text.data(), text.size())) {}

String::String(const wchar_t* text) : wxString(text ? wxString(text) : wxString()) {}

String::String(const wchar_t* text, std::size_t length)
    : wxString(text ? wxString(text, length) : wxString())
{}

String::String(const std::wstring& text) : wxString(text.data(), text.size()) {}

String::String(std::wstring_view text) : wxString(text.data(), text.size()) {}

String::String(const wxString& text) : wxString(text) {}

// The base starts out empty, so the swap takes the text and leaves the source empty without
// copying characters.
String::String(wxString&& text) noexcept
{
    wxString::swap(text);
}

String::String(String&& other) noexcept
{
    wxString::swap(other);
}

String& String::operator=(String&& other) noexcept
{
    if (this != &other) {
        // The detour through a temporary leaves the source empty and frees the old text at the end
        // of this block. A plain swap would hand the old text to the source.
        String taken(std::move(other));
        wxString::swap(taken);
    }
    return *this;
}

String::String(std::size_t count, wchar_t ch) : wxString(ch, count) {}

String String::fromNarrow(const char* text, std::size_t length)
{
    return String(wideFrom(CP_ACP, text, length));
}

String String::fromRange(const wchar_t* begin, const wchar_t* end)
{
    // Tested before the subtraction, because a reversed range would turn into a huge unsigned
    // length.
    if (!begin || end <= begin)
        return String();
    return String(begin, static_cast<std::size_t>(end - begin));
}

String String::fromUtf8(const char* begin, const char* end)
{
    if (!begin || end <= begin)
        return String();
    return wideFromUtf8(begin, static_cast<std::size_t>(end - begin));
}

String String::fromUtf8(std::string_view utf8)
{
    return wideFromUtf8(utf8.data(), utf8.size());
}

String String::fromUtf8(const std::vector<std::uint8_t>& utf8)
{
    auto p = reinterpret_cast<const char*>(utf8.data());
    // An empty vector may give a null pointer; the pointer overload called here answers that with
    // an empty String.
    return fromUtf8(p, p + utf8.size());
}

String String::fromUtf16(const char16_t* units, std::size_t length)
{
    if (!units || length == 0)
        return String();
    return String(platform::utf16ToWide(units, length));
}

String& String::assignLiteral(const char* text)
{
    *this = String(text);
    return *this;
}

// The new String is complete before the old text is released, so text may point into this String's
// own storage. Null empties the String, whereas appending null leaves it as it was.
String& String::assignWide(const wchar_t* text)
{
    *this = String(text);
    return *this;
}

String& String::appendLiteral(const char* text)
{
    if (text)
        wxString::append(String(text));
    return *this;
}

String& String::appendWide(const wchar_t* text)
{
    if (text)
        wxString::append(text);
    return *this;
}

String& String::operator=(const wxString& text)
{
    wxString::operator=(text);
    return *this;
}

String& String::operator+=(const String& text)
{
    wxString::append(text);
    return *this;
}

String& String::operator+=(const wxString& text)
{
    wxString::append(text);
    return *this;
}

String& String::operator+=(wchar_t ch)
{
    wxString::append(1, ch);
    return *this;
}

// Takes single ASCII characters only. The two UTF-8 bytes C3 A9 added one after the other give two
// U+FFFD, not one letter, so multi-byte text has to be appended whole.
String& String::operator+=(char ch)
{
    // A single byte is a character only in the ASCII range of UTF-8.
    wxString::append(1, static_cast<unsigned char>(ch) < 0x80 ? wchar_t(ch) : wchar_t(0xFFFD));
    return *this;
}

// ---------------------------------------------------------------------------
// Conversion out
// ---------------------------------------------------------------------------
std::string String::toStdString() const
{
    return platform::wideToMultiByte(CP_ACP, wc_str(), length());
}

std::string String::toUtf8() const
{
    return platform::wideToMultiByte(CP_UTF8, wc_str(), length());
}

std::wstring String::toStdWString() const
{
    return std::wstring(wc_str(), length());
}

std::u16string String::toUtf16() const
{
    return platform::wideToUtf16(wc_str(), length());
}

// Converts afresh on each call, so the result follows later edits only when it is asked for again.
// Although const, it writes the mutable cache: two threads must not call it on one String at the
// same time. A reader of the C string stops at a NUL inside the text.
const char* String::narrowData() const
{
    if (!narrow_.text)
        narrow_.text = std::make_unique<std::string>();
    *narrow_.text = toStdString();
    return narrow_.text->c_str();
}

std::ostream& operator<<(std::ostream& out, const String& text)
{
    return out << text.toStdString();
}

String multiByteToString(const char* text, unsigned codePage)
{
    if (!text)
        return String();
    return String(wideFrom(codePage, text, std::strlen(text)));
}

String toWideString(const std::string& text, unsigned codePage)
{
    return String(wideFrom(codePage, text.data(), text.size()));
}

std::string toAnsiString(const wchar_t* text, std::size_t length)
{
    return platform::wideToMultiByte(CP_ACP, text, length);
}

std::string toUtf8String(const String& text)
{
    return text.toUtf8();
}

// ---------------------------------------------------------------------------
// Operators
// ---------------------------------------------------------------------------
String operator+(const String& a, const String& b)
{
    String r(a);
    r += b;
    return r;
}

String operator+(const String& a, const char* b)
{
    String r(a);
    r.appendLiteral(b);
    return r;
}

String operator+(const char* a, const String& b)
{
    // A null a becomes an empty String here, so the result is just b.
    String r(a);
    r += b;
    return r;
}

String operator+(const String& a, const wchar_t* b)
{
    String r(a);
    r.appendWide(b);
    return r;
}

String operator+(const wchar_t* a, const String& b)
{
    String r(a);
    r += b;
    return r;
}

String operator+(const String& a, wchar_t b)
{
    String r(a);
    r += b;
    return r;
}

String operator+(const String& a, const wxString& b)
{
    String r(a);
    r += b;
    return r;
}

String operator+(const wxString& a, const String& b)
{
    String r(a);
    r += b;
    return r;
}

bool operator==(const String& a, const String& b)
{
    // Lengths are compared first, which keeps wmemcmp inside both texts and makes NULs count: "ab"
    // differs from "ab" followed by a NUL.
    return a.length() == b.length() && std::wmemcmp(a.wc_str(), b.wc_str(), a.length()) == 0;
}

bool operator==(const String& a, const char* b)
{
    return a == String(b);
}

bool operator==(const String& a, const wchar_t* b)
{
    // Null equals the empty text, matching what the constructor makes of a null pointer.
    if (!b)
        return a.empty();
    std::size_t n = std::wcslen(b);
    return a.length() == n && std::wmemcmp(a.wc_str(), b, n) == 0;
}

// ---------------------------------------------------------------------------
// Text operations
// ---------------------------------------------------------------------------
bool isWhiteSpace(wchar_t ch)
{
    // The no-break spaces U+00A0 and U+202F count as white space, so trimming removes them too.
    // NUL does not count.
    switch (ch) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        // U+2000..U+200A are the typographic spaces; U+200B is added on purpose.
        return ch >= 0x2000 && ch <= 0x200B;
    }
}

String String::trimmed() const
{
    std::size_t b = 0;
    std::size_t e = length();
    const wchar_t* p = wc_str();
    // In a text of white space only, this loop runs b up to e, the next one stops at once, and the
    // result is empty.
    while (b < e && isWhiteSpace(p[b]))
        ++b;
    while (e > b && isWhiteSpace(p[e - 1]))
        --e;
    return String(p + b, e - b);
}

String& String::trimLeft()
{
    std::size_t b = 0;
    const wchar_t* p = wc_str();
    while (b < length() && isWhiteSpace(p[b]))
        ++b;
    // One erase after the scan, because erasing inside the loop could invalidate p.
    if (b)
        erase(0, b);
    return *this;
}

String& String::trimRight()
{
    std::size_t e = length();
    const wchar_t* p = wc_str();
    // NUL is tested separately because isWhiteSpace() does not include it; trimmed() therefore
    // keeps trailing NULs that are removed here.
    while (e > 0 && (isWhiteSpace(p[e - 1]) || p[e - 1] == L'\0'))
        --e;
    if (e < length())
        erase(e);
    return *this;
}

String String::lower() const
{
    String r(*this);
    r.makeLower();
    return r;
}

String& String::makeLower()
{
    for (auto it = begin(); it != end(); ++it) {
        wchar_t ch = *it;
        wchar_t lo = toLowerUnit(ch);
        if (lo != ch)
            *it = lo;
    }
    return *this;
}

String String::mid(std::size_t start, std::ptrdiff_t count) const
{
    // A start at or past the end is no error but gives an empty text; the subtraction below relies
    // on this test.
    if (start >= length())
        return String();
    std::size_t available = length() - start;
    // Any negative count means the rest, and a count that is too large is cut: start 3 and count 5
    // on "abcde" leave 2 units, "de".
    std::size_t n = (count < 0 || static_cast<std::size_t>(count) > available)
                        ? available
                        : static_cast<std::size_t>(count);
    return String(wc_str() + start, n);
}

String String::substrFrom(std::size_t pos) const
{
    return mid(pos, -1);
}

bool String::startsWith(const String& s) const
{
    // The length test comes first so that wmemcmp never reads past this text. An empty s matches
    // every text.
    return s.length() <= length() && std::wmemcmp(wc_str(), s.wc_str(), s.length()) == 0;
}

bool String::endsWith(const String& s) const
{
    return s.length() <= length() &&
           std::wmemcmp(wc_str() + length() - s.length(), s.wc_str(), s.length()) == 0;
}

int String::compareSign(const String& a, const String& b)
{
    // Where the common part is equal the shorter text sorts first, "ab" before "abc". The result
    // is 0 exactly when operator== holds, so operator< agrees with equality.
    std::size_t n = std::min(a.length(), b.length());
    const wchar_t* pa = a.wc_str();
    const wchar_t* pb = b.wc_str();
    for (std::size_t i = 0; i < n; ++i) {
        // Ordinal comparison of unsigned units.
        auto ua = static_cast<std::uint32_t>(pa[i]);
        auto ub = static_cast<std::uint32_t>(pb[i]);
        if (ua != ub)
            return ua < ub ? -1 : 1;
    }
    if (a.length() == b.length())
        return 0;
    return a.length() < b.length() ? -1 : 1;
}

void split(std::list<String>& parts, const String& text, wchar_t separator, bool keepEmpty)
{
    // text must not be an element of parts: it would be destroyed here before it is read.
    parts.clear();
    const wchar_t* p = text.wc_str();
    std::size_t n = text.length();
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] != separator)
            continue;
        if (i > start || keepEmpty)
            parts.emplace_back(p + start, i - start);
        start = i + 1;
        // A separator at the very end leaves start at n, so the block after the loop adds nothing
        // and the empty last part has to be added here. With keepEmpty "a,b," gives "a", "b" and
        // "", without it "a" and "b". An empty text gives no parts in either case.
        if (i + 1 == n && keepEmpty)
            parts.emplace_back();
    }
    if (start < n)
        parts.emplace_back(p + start, n - start);
}

String join(const std::list<String>& parts, const String& separator)
{
    String r;
    // A flag, not a test for an empty r: the parts "" and "a" joined with "," must give ",a".
    bool first = true;
    for (const auto& part : parts) {
        if (!first)
            r += separator;
        r += part;
        first = false;
    }
    return r;
}

// ---------------------------------------------------------------------------
// Numbers to text
// ---------------------------------------------------------------------------
String toString(int value)
{
    String r;
    StringStream(r) << value;
    return r;
}

String toString(unsigned int value)
{
    String r;
    StringStream(r) << value;
    return r;
}

String toString(double value)
{
    String r;
    // The stream's default format keeps six significant digits, so 1234567.0 reads "1.23457e+06".
    // This is not a form for reading the same value back.
    StringStream(r) << value;
    return r;
}

String toString(bool value)
{
    return String(value ? L"1" : L"0");
}

// ---------------------------------------------------------------------------
// Byte encodings
// ---------------------------------------------------------------------------
void EncodeString(const String& text, std::vector<std::uint8_t>& bytes, unsigned codePage)
{
    // Cleared before the check, so bytes is empty after the exception as well. An empty text also
    // leaves it empty, without a terminator.
    bytes.clear();
    if (codePage != platform::CP_UTF16LE && codePage != platform::CP_LATIN1 &&
        codePage != platform::CP_UTF8)
        throw Exception(translate("Unsupported character encoding in 'EncodeString' function"));
    if (text.empty())
        return;
    if (codePage == platform::CP_UTF16LE) {
        std::u16string units = text.toUtf16();
        bytes.reserve(units.size() * 2 + 2);
        for (char16_t u : units) {
            // Low byte first, whatever the byte order of the machine: "A" becomes 41 00 and, with
            // the terminator, 41 00 00 00.
            bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(u >> 8));
        }
        bytes.push_back(0);
        bytes.push_back(0);
        return;
    }
    std::string converted = platform::wideToMultiByte(codePage, text.wc_str(), text.length());
    bytes.assign(converted.begin(), converted.end());
    // Text that already ends in NUL gets no second one here, unlike in the UTF-16 branch, which
    // always adds its two bytes. The test for empty must come first, as back() needs an element.
    if (bytes.empty() || bytes.back() != 0)
        bytes.push_back(0);
}

void DecodeString(const std::uint8_t* bytes, std::size_t length, String& text, unsigned codePage)
{
    // Checked before text is touched, so after the exception it still holds its old value.
    if (codePage != platform::CP_UTF16LE && codePage != platform::CP_LATIN1 &&
        codePage != platform::CP_UTF8)
        throw Exception(translate("Unsupported character encoding in 'DecodeString' function"));
    if (!bytes || length == 0) {
        text = String();
        return;
    }
    if (codePage == platform::CP_UTF16LE) {
        // Rounds down: 5 bytes give 2 units and the last byte is ignored. Units are put together
        // from single bytes, so the buffer needs no alignment. No terminator counted in length is
        // removed in this function.
        std::u16string units(length / 2, u'\0');
        for (std::size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        text = String(platform::utf16ToWide(units.data(), units.size()));
        return;
    }
    text =
        String(platform::multiByteToWide(codePage, reinterpret_cast<const char*>(bytes), length));
}

std::string bytesToHex(const void* buffer, std::size_t length)
{
    static const char digits[] = "0123456789abcdef";
    auto p = static_cast<const std::uint8_t*>(buffer);
    std::string r(length * 2, '0');
    for (std::size_t i = 0; i < length; ++i) {
        // High half first, so the byte 0x3F reads "3f".
        r[2 * i] = digits[p[i] >> 4];
        r[2 * i + 1] = digits[p[i] & 0x0F];
    }
    return r;
}

std::string toLower(const std::string& text)
{
    std::string r(text);
    // Bytes of multi-byte UTF-8 characters lie outside 'A' to 'Z' and stay as they are, so valid
    // UTF-8 stays valid.
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return r;
}

// ---------------------------------------------------------------------------
// Translation hook
// ---------------------------------------------------------------------------
namespace {

CriticalSection& translationLock()
{
    // A local static is built on first use, under the language's own guard against two threads, so
    // translate() can run even while other globals are being constructed.
    static CriticalSection lock;
    return lock;
}

} // namespace

String translate(String text)
{
    // Without a delegate no lock is taken, and the by-value parameter is moved out as the result.
    if (const TranslationDelegate& delegate = TranslationDelegateHook::get()) {
        CriticalSection::ScopedLock guard(translationLock());
        return delegate(text);
    }
    return text;
}

String multipleValuesText()
{
    return translate(String("{Multiple}"));
}

// ---------------------------------------------------------------------------
// StringView
// ---------------------------------------------------------------------------
template <class Char>
BasicStringView<Char>::BasicStringView(const Char* text)
{
    // Null leaves both ends null, which is a valid empty view.
    if (text) {
        begin_ = text;
        end_ = text + std::char_traits<Char>::length(text);
    }
}

template <class Char>
BasicStringView<Char>::BasicStringView(const Char* begin, const Char* end)
    : begin_(begin), end_(end)
{
    // Two null pointers pass as an empty view. The argument nodes of the message point at one
    // another and live only to the end of this statement, which is why the chain is turned into a
    // String inside it.
    if ((begin == nullptr) != (end == nullptr) || end < begin) {
        throw InternalException(String(translate("StringView: invalid range: 0x%0...0x%1"))
                                    .argHex(static_cast<const void*>(begin))
                                    .argHex(static_cast<const void*>(end)));
    }
}

template <class Char>
std::ptrdiff_t BasicStringView<Char>::indexOf(Char ch) const
{
    for (const Char* p = begin_; p != end_; ++p)
        if (*p == ch)
            return p - begin_;
    // splitAt() takes -1 as "no separator left", so the result can be passed on unchecked.
    return -1;
}

template <class Char>
BasicStringView<Char> BasicStringView<Char>::splitAt(std::ptrdiff_t index)
{
    BasicStringView head;
    // An index equal to size() must also land here, since stepping over a separator there would
    // move begin_ past end_. On "a,b" index 1 returns "a" and leaves "b"; the next call with -1
    // returns "b" and leaves the view empty.
    if (index < 0 || static_cast<std::size_t>(index) >= size()) {
        head.begin_ = begin_;
        head.end_ = end_;
        begin_ = end_;
        return head;
    }
    head.begin_ = begin_;
    head.end_ = begin_ + index;
    begin_ = begin_ + index + 1;
    return head;
}

// The member bodies are in this file alone, so these two instantiations supply them to all other
// users. They must stay below the definitions, and another character type needs its own line.
template class BasicStringView<char>;
template class BasicStringView<wchar_t>;

bool startsWith(const StringView& view, const char* literal)
{
    // literal must not be null. The size test then keeps memcmp inside the view, which need not
    // end in a NUL.
    std::size_t n = std::strlen(literal);
    return view.size() >= n && std::memcmp(view.begin(), literal, n) == 0;
}

// ---------------------------------------------------------------------------
// StringStream
// ---------------------------------------------------------------------------
template <class Char>
typename std::basic_streambuf<Char>::int_type
StringStreamBase<Char>::Buffer::overflow(typename std::basic_streambuf<Char>::int_type ch)
{
    using Traits = std::char_traits<Char>;
    // The buffer never sets up a put area, so each single character arrives here and reaches the
    // String at once; nothing waits for a flush.
    if (!Traits::eq_int_type(ch, Traits::eof()))
        target_ += static_cast<wchar_t>(Traits::to_char_type(ch));
    // Must differ from eof, which the stream would take as a failed write.
    return Traits::not_eof(ch);
}

template <class Char>
std::streamsize StringStreamBase<Char>::Buffer::xsputn(const Char* s, std::streamsize n)
{
    target_.wxString::append(s, static_cast<std::size_t>(n));
    return n;
}

template class StringStreamBase<wchar_t>;

StringStream::StringStream(String& target) : std::basic_ostream<wchar_t>(nullptr), buffer_(target)
{
    // The base is constructed before buffer_ exists and so gets null, which marks the stream bad;
    // attaching the buffer here clears that state. The target String must outlive the stream.
    rdbuf(&buffer_);
    // Keeps '.' as the decimal point and digits ungrouped even when the program has set another
    // global locale.
    imbue(std::locale::classic());
}

} // namespace korr
