/*
 * Converts XML text to a Dom tree and back. On the way in, read() loads the stream, lets a byte
 * scanner take the encoding from the XML declaration, decodes the rest and calls parse(), where
 * Scanner drives DomReader and DomReader fills the tree through DomBuilder. On the way out,
 * DomTextWriter walks the tree into a ByteSink (stream) or a WideSink (string). Both ways share
 * the state of XmlWriterOptions: read() may change its code page, and the writer moves its depth
 * while descending. escapeTo() writes line breaks as references, which normaliseInto() decodes
 * after collapsing white space, so they survive a round trip.
 */
#include "core/foundation/xml/XmlText.h"

#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/base/StringAlgorithms.h"
#include "core/foundation/streams/Stream.h"
#include "core/foundation/xml/XmlCharRefs.h"
#include "core/foundation/xml/XmlScanner.h"
#include "platform/codepage/CodePage.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace korr {

namespace {

using namespace std::string_view_literals;

// Streams larger than this are refused rather than decoded into memory.
constexpr std::uint64_t kMaxTextBytes = 0x40000000; // 1 GiB

// An element with this many attributes switches to a hashed duplicate check.
constexpr std::size_t kLinearAttributeLimit = 16;

// ---------------------------------------------------------------------------
// Name characters of XML 1.0 (fifth edition)
// ---------------------------------------------------------------------------
struct AsciiNames
{
    // Both tables are filled at compile time and indexed by the character code itself, so a caller
    // must first check that the code is below 128.
    bool start[128] = {};
    bool inside[128] = {};
    constexpr AsciiNames()
    {
        for (int c = 0; c < 128; ++c) {
            start[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
            inside[c] = start[c] || (c >= '0' && c <= '9') || c == '-' || c == '.';
        }
    }
};
constexpr AsciiNames kAsciiNames{};

bool isNameStartWide(wchar_t c)
{
    // The unsigned cast turns a negative wchar_t into a huge value, which fails every range below
    // instead of indexing before the table.
    const auto u = static_cast<std::uint32_t>(c);
    if (u < 128)
        return kAsciiNames.start[u];
    // The gaps are deliberate parts of the grammar: U+00D7 and U+00F7 (the multiplication and
    // division signs) and U+037E are no name characters, and the surrogate range U+D800 to U+DFFF
    // lies between two ranges and is refused too.
    return (u >= 0xC0 && u <= 0xD6) || (u >= 0xD8 && u <= 0xF6) || (u >= 0xF8 && u <= 0x2FF) ||
           (u >= 0x370 && u <= 0x37D) || (u >= 0x37F && u <= 0x1FFF) ||
           (u >= 0x200C && u <= 0x200D) || (u >= 0x2070 && u <= 0x218F) ||
           (u >= 0x2C00 && u <= 0x2FEF) || (u >= 0x3001 && u <= 0xD7FF) ||
           (u >= 0xF900 && u <= 0xFDCF) || (u >= 0xFDF0 && u <= 0xFFFD) ||
           (u >= 0x10000 && u <= 0xEFFFF);
}

bool isNameCharWide(wchar_t c)
{
    const auto u = static_cast<std::uint32_t>(c);
    if (u < 128)
        return kAsciiNames.inside[u];
    // The middle dot, the combining marks and the two tie characters may continue a name but not
    // start one. Everything else above ASCII has the same answer in both positions.
    return u == 0xB7 || (u >= 0x300 && u <= 0x36F) || (u >= 0x203F && u <= 0x2040) ||
           isNameStartWide(c);
}

// The char variants serve the scan of the declaration, which runs before the text is decoded. A
// byte from 0x80 up matches no range, whether char is signed or not, so such a name is refused.
bool isNameStartAscii(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameCharAscii(char c)
{
    return isNameStartAscii(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// ---------------------------------------------------------------------------
// Reference decoding
// ---------------------------------------------------------------------------

// The character a reference name (the text between '&' and ';') stands for:
// a numeric reference, a name of the table, or "cr", "lf", "tab". -1 when it
// is none of these.
long textReferenceCode(const wchar_t* name, std::size_t length)
{
    const std::wstring_view view(name, length);
    // A lone "#" has no digits; it falls through to the name lookups and ends as -1.
    if (length >= 2 && name[0] == L'#')
        return xml::numericReferenceCode(view);
    // Zero from the table means that the name is unknown, so the lookup goes on with the three
    // names tested here.
    if (const char32_t code = xml::referenceCode(view))
        return static_cast<long>(code);
    if (view == L"cr"sv)
        return L'\r';
    if (view == L"lf"sv)
        return L'\n';
    if (view == L"tab"sv)
        return L'\t';
    return -1;
}

// Decodes references in one pass: the result of a reference is never looked
// at again, so "&amp;lt;" gives "&lt;". An ampersand that does not start a
// known reference stays as it is. Two numeric references to the halves of a
// UTF-16 surrogate pair give the one character they encode; a half left
// alone is no character and reads as U+FFFD, as in the stored-text reader.
void decodeReferences(const wchar_t* p, const wchar_t* end, std::wstring& out)
{
    bool pendingHigh = false; // out ends with a high surrogate made by a reference
    // Turns an unpaired high half into U+FFFD. It replaces the last character of out, so it must
    // run before anything else is appended and once more at the end of the text.
    auto settleHigh = [&] {
        if (pendingHigh)
            out.back() = static_cast<wchar_t>(0xFFFD);
        pendingHigh = false;
    };
    while (p < end) {
        const wchar_t c = *p;
        if (c != L'&') {
            settleHigh();
            out.push_back(c);
            ++p;
            continue;
        }
        const wchar_t* q = xml::findReferenceEnd(p + 1, end);
        const long value = q ? textReferenceCode(p + 1, static_cast<std::size_t>(q - p - 1)) : -1;
        // Just the ampersand is copied and reading goes on right behind it, so a reference further
        // along is still found: "&foo&lt;" gives "&foo<".
        if (value < 0) {
            settleHigh();
            out.push_back(L'&');
            ++p;
            continue;
        }
        const bool low = value >= 0xDC00 && value <= 0xDFFF;
        if (pendingHigh && low) {
            const auto high = static_cast<long>(out.back());
            // Example: "&#xD83D;&#xDE00;" first leaves 0xD83D in out, then gives 0x10000 + (0x3D
            // << 10) + 0x200 = 0x1F600, which replaces it. The result needs a wchar_t of more than
            // 16 bits.
            out.back() = static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (value - 0xDC00));
            pendingHigh = false;
        } else {
            settleHigh();
            // A low half gets here when no high half from a reference stands directly before it,
            // so it can be replaced at once. A high half is stored as it is and waits for the next
            // turn of the loop.
            out.push_back(static_cast<wchar_t>(low ? 0xFFFD : value));
            pendingHigh = value >= 0xD800 && value <= 0xDBFF;
        }
        p = q + 1;
    }
    settleHigh();
}

// The reader's transformation of a text or attribute value into `out`.
// `flags` are the scanner's observations; text without line breaks, space
// pairs or ampersands is taken as it is.
void normaliseInto(const wchar_t* begin, const wchar_t* end, unsigned flags, std::wstring& out,
                   std::wstring& scratch)
{
    using namespace xml;
    out.clear();
    // A single leading space needs no change. A lone TAB or line break does, because it has to
    // become a space, so kTextLineSpace is tested as well as kTextSpacePair.
    if (!(flags & (kTextLineSpace | kTextSpacePair | kTextAmpersand))) {
        out.assign(begin, end);
        return;
    }
    const wchar_t* from = begin;
    const wchar_t* to = end;
    if (flags & (kTextLineSpace | kTextSpacePair)) {
        // With an ampersand present the collapsed text is the input of the decoder, which appends
        // to out, so it needs a buffer of its own. Otherwise it is already the result and goes
        // straight to out.
        std::wstring& collapsed = (flags & kTextAmpersand) ? scratch : out;
        collapsed.clear();
        bool previousSpace = false;
        for (const wchar_t* p = begin; p < end; ++p) {
            wchar_t c = *p;
            if (c == L'\t' || c == L'\n' || c == L'\r')
                c = L' ';
            // Line breaks were turned into spaces just above, so a mixed run counts as one: "a
            // \n\t b" becomes "a b". A run at the start or end shrinks to one space and is not
            // trimmed away.
            if (c == L' ' && previousSpace)
                continue;
            previousSpace = c == L' ';
            collapsed.push_back(c);
        }
        if (!(flags & kTextAmpersand))
            return;
        from = collapsed.data();
        to = from + collapsed.size();
    }
    // Decoding comes last so that white space written as a reference escapes the collapsing:
    // "a&#xA;b" keeps its line feed, while a raw line feed in that place has already become a
    // space.
    decodeReferences(from, to, out);
}

// ---------------------------------------------------------------------------
// Output sinks of the writer and of escape()
// ---------------------------------------------------------------------------

// Wide characters into a std::wstring.
class WideSink
{
public:
    void ascii(const char* text, std::size_t length)
    {
        for (std::size_t i = 0; i < length; ++i)
            out.push_back(static_cast<unsigned char>(text[i]));
    }
    void ascii(const char* text) { ascii(text, std::strlen(text)); }
    void asciiChar(char c) { out.push_back(static_cast<unsigned char>(c)); }
    void text(const wchar_t* text, std::size_t length) { out.append(text, length); }
    void text(const String& s) { out.append(s.wc_str(), s.length()); }

    std::wstring out;
};

// Encoded bytes into a TStream through a buffer.
class ByteSink
{
public:
    ByteSink(TStream& stream, std::int32_t codePage) : stream_(stream), codePage_(codePage)
    {
        // Checked before anything reaches the stream. The writer takes UTF-8, ISO-8859-1 and
        // UTF-16 little-endian; decodeBytes() also reads big-endian UTF-16 (1201), which is
        // refused here.
        if (codePage != 65001 && codePage != 28591 && codePage != 1200)
            throw Exception(translate("Unsupported character encoding in 'EncodeString' function"));
        buffer_.reserve(kBufferSize + 64);
    }

    void ascii(const char* text, std::size_t length)
    {
        // The callers pass ASCII, so in UTF-16 little-endian each character is its own byte
        // followed by a zero byte, and in the two other encodings the bytes can be copied
        // unchanged.
        if (codePage_ == 1200) {
            for (std::size_t i = 0; i < length; ++i) {
                buffer_.push_back(text[i]);
                buffer_.push_back('\0');
            }
        } else {
            buffer_.append(text, length);
        }
        spill();
    }
    void ascii(const char* text) { ascii(text, std::strlen(text)); }
    void asciiChar(char c) { ascii(&c, 1); }

    void text(const wchar_t* text, std::size_t length)
    {
        for (std::size_t i = 0; i < length; ++i)
            encode(static_cast<std::uint32_t>(text[i]));
        spill();
    }
    void text(const String& s) { text(s.wc_str(), s.length()); }

    // Hands the buffered bytes to the stream. Whoever owns the sink must call it after the last
    // write, because the class has no destructor that would flush the remainder.
    void finish()
    {
        if (!buffer_.empty())
            stream_.write(buffer_.data(), static_cast<std::uint32_t>(buffer_.size()));
        buffer_.clear();
    }

private:
    static constexpr std::size_t kBufferSize = 0x10000;

    // Runs after a whole piece has been appended, so the buffer can grow past kBufferSize by the
    // length of one long text; the limit decides when to write, not how much memory is used.
    void spill()
    {
        if (buffer_.size() >= kBufferSize)
            finish();
    }

    void put16(std::uint32_t unit)
    {
        buffer_.push_back(static_cast<char>(unit & 0xFF));
        buffer_.push_back(static_cast<char>(unit >> 8));
    }

    // Appends one code point in the target encoding. Escaped text reaches it as ASCII, since
    // escapeTo() replaces what lies above 127; names, CDATA and text written raw bring the other
    // characters here.
    void encode(std::uint32_t c)
    {
        if (c < 0x80) {
            if (codePage_ == 1200)
                put16(c);
            else
                buffer_.push_back(static_cast<char>(c));
            return;
        }
        if (codePage_ == 28591) {
            // Latin-1 codes equal the first 256 Unicode code points, so the value is the byte. A
            // character above that range cannot be kept and becomes a question mark.
            buffer_.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
            return;
        }
        if (codePage_ == 1200) {
            if (c > 0xFFFF && c <= 0x10FFFF) {
                // Splits the code into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
                // upper ten bits give 0xD83D and whose lower ten bits give 0xDE00.
                c -= 0x10000;
                put16(0xD800 + (c >> 10));
                put16(0xDC00 + (c & 0x3FF));
            } else {
                put16(c > 0xFFFF ? 0xFFFD : c);
            }
            return;
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD; // not encodable in UTF-8
        // The lead byte depends on the length, and the last continuation byte is shared by all
        // three cases below. Example: U+20AC takes the middle one and gives E2 82 AC.
        if (c < 0x800) {
            buffer_.push_back(static_cast<char>(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            buffer_.push_back(static_cast<char>(0xE0 | (c >> 12)));
            buffer_.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        } else {
            buffer_.push_back(static_cast<char>(0xF0 | (c >> 18)));
            buffer_.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            buffer_.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        }
        buffer_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }

    TStream& stream_;
    std::int32_t codePage_;
    std::string buffer_;
};

// Writes the escaped form of a text; see XmlWriterOptions::escape.
template <class Sink>
void escapeTo(Sink& sink, const wchar_t* text, std::size_t length, bool escapeQuote,
              bool protectSpaces)
{
    // Characters that need no change are not copied one by one: plain marks where the pending run
    // starts, and the run is written when a replacement interrupts it or the text ends.
    std::size_t plain = 0; // start of the run of characters written as they are
    std::size_t spaceRun = 0;
    char reference[16];
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        const char* replacement = nullptr;
        if (c == ' ') {
            // Space pairs become " &nbsp;" (left to right, without overlap);
            // then a leading space, and a trailing one of a longer text, "&nbsp;".
            const bool odd = (spaceRun++ & 1) != 0;
            if (protectSpaces && (odd || i == 0 || i + 1 == length))
                replacement = "&nbsp;";
        } else {
            spaceRun = 0;
            // The quick way out for printable ASCII. A quotation mark still goes through the
            // switch, where it stays as it is unless escapeQuote is set, as it is for attribute
            // values.
            if (c >= 32 && c < 127 && c != '"' && c != '&' && c != '<' && c != '>')
                continue;
            switch (c) {
            case '"':
                if (escapeQuote)
                    replacement = "&quot;";
                break;
            case '&':
                replacement = "&amp;";
                break;
            case '<':
                replacement = "&lt;";
                break;
            case '>':
                replacement = "&gt;";
                break;
            case '\t':
                replacement = "&#x9;";
                break;
            case '\n':
                replacement = "&#xA;";
                break;
            case '\r':
                replacement = "&#xD;";
                break;
            default:
                // Code 127 fails both tests, keeps a null replacement and is written unchanged.
                if (c < 32 || c > 127) {
                    const std::string_view name = xml::referenceName(c);
                    // The name needs room for an ampersand, a semicolon and the closing zero in
                    // the 16 characters of reference, so 13 characters is the longest that passes.
                    // A longer name takes the hexadecimal form.
                    if (!name.empty() && name.size() < sizeof reference - 2) {
                        reference[0] = '&';
                        std::memcpy(reference + 1, name.data(), name.size());
                        reference[name.size() + 1] = ';';
                        reference[name.size() + 2] = '\0';
                    } else {
                        static const char kHex[] = "0123456789ABCDEF";
                        char digits[8];
                        int n = 0;
                        std::uint32_t v = c;
                        // The digits come out lowest first and are copied back in reverse: 0x20AC
                        // yields C, A, 0, 2 and is written as "&#x20AC;". Eight digits hold any
                        // 32-bit value, so the result fits in reference.
                        do {
                            digits[n++] = kHex[v & 0xF];
                            v >>= 4;
                        } while (v && n < 8);
                        char* r = reference;
                        *r++ = '&';
                        *r++ = '#';
                        *r++ = 'x';
                        while (n)
                            *r++ = digits[--n];
                        *r++ = ';';
                        *r = '\0';
                    }
                    replacement = reference;
                }
                break;
            }
        }
        if (!replacement)
            continue;
        if (i > plain)
            sink.text(text + plain, i - plain);
        sink.ascii(replacement);
        plain = i + 1;
    }
    if (length > plain)
        sink.text(text + plain, length - plain);
}

// ---------------------------------------------------------------------------
// Parsing handlers
// ---------------------------------------------------------------------------

// Reads the pseudo-attributes of an XML declaration.
class DeclarationHandler
{
public:
    // The value is compared with fixed words and not decoded, so references are left unchecked.
    static constexpr bool kCheckReferences = false;
    static constexpr std::size_t kMaxNameLength = std::numeric_limits<std::size_t>::max();
    static bool isNameStart(char c) { return isNameStartAscii(c); }
    static bool isNameChar(char c) { return isNameCharAscii(c); }
    bool checkReference(const char*, const char*) { return true; }

    explicit DeclarationHandler(XmlDeclaration& declaration) : declaration_(declaration) {}

    void instructionAttribute(const char* name, const char* nameEnd, const char* value,
                              const char* valueEnd)
    {
        const std::string_view n(name, static_cast<std::size_t>(nameEnd - name));
        const std::string_view v(value, static_cast<std::size_t>(valueEnd - value));
        if (n == "version"sv) {
            declaration_.version = std::string(v);
        } else if (n == "encoding"sv) {
            // The names are compared exactly, case included. Any other encoding leaves
            // encodingKnown false, and read() then keeps the code page that the options already
            // had.
            if (v == "UTF-8"sv) {
                declaration_.codePage = 65001;
                encodingKnown = true;
            } else if (v == "ISO-8859-1"sv) {
                declaration_.codePage = 28591;
                encodingKnown = true;
            }
        } else if (n == "standalone"sv) {
            declaration_.standalone = v == "yes"sv;
        }
    }

    // Scanner is a template that calls these for any markup it meets, so they must exist even
    // though a declaration has nothing to give them.
    void startElement(const char*, const char*) {}
    void attribute(const char*, const char*, const char*, const char*, unsigned, bool) {}
    void attributeWithoutValue(const char*, const char*) {}
    void closeStartTag(bool) {}
    void endTag(const char*, const char*) {}
    void text(const char*, const char*, unsigned) {}
    void comment(const char*, const char*) {}
    void cdata(const char*, const char*) {}
    void instruction(const char*, const char*) {}

    bool encodingKnown = false;

private:
    XmlDeclaration& declaration_;
};

// ---------------------------------------------------------------------------
// Decoding the bytes of a stream
// ---------------------------------------------------------------------------

std::wstring decodeBytes(const char* bytes, std::size_t length, std::int32_t codePage)
{
    using namespace platform;
    switch (codePage) {
    case 65001: {
        std::wstring out;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes);
        // Bytes that are not valid UTF-8 do not fail the reading: the partly filled out is dropped
        // and the whole text is decoded again from the start as Windows-1252.
        if (xml::decodeUtf8(p, p + length, out))
            return out;
        return multiByteToWide(CP_1252, bytes, length);
    }
    case 28591:
        // Latin-1 text is read as Windows-1252, which differs in the bytes 0x80 to 0x9F: 0x80
        // gives the euro sign and not a control character.
        return multiByteToWide(CP_1252, bytes, length);
    case 1200:
    case 1201: {
        // Halving the length rounds down, so an odd last byte is ignored and the loop never reads
        // past the end.
        std::u16string units(length / 2, u'\0');
        for (std::size_t i = 0; i < units.size(); ++i) {
            const auto a = static_cast<unsigned char>(bytes[2 * i]);
            const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
            // The bytes 41 00 give 0x0041 under 1200, where the low byte comes first; under 1201
            // the same letter is stored as 00 41.
            units[i] = static_cast<char16_t>(codePage == 1200 ? (a | (b << 8)) : ((a << 8) | b));
        }
        std::wstring out = utf16ToWide(units.data(), units.size());
        // A surrogate half without its partner is no character: read as
        // U+FFFD, as every writer would write it.
        for (wchar_t& c : out)
            if (c >= 0xD800 && c <= 0xDFFF)
                c = 0xFFFD;
        return out;
    }
    default:
        throw ArchiveException(translate("Unhandled codepage"));
    }
}

const char* encodingName(std::int32_t codePage)
{
    switch (codePage) {
    case 65001:
        return "UTF-8";
    case 28591:
        return "ISO-8859-1";
    case 1200:
    case 1201:
        return "UTF-16";
    case 12000:
    case 12001:
        return "UCS-4";
    default:
        return "";
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The DOM reader: builds the tree for the scanner
// ---------------------------------------------------------------------------
namespace xml {

// Receives the scanner's calls and builds the tree. The attributes of a start tag are collected in
// attributes_ and reach the element in finish(), so that duplicates can be settled in one place.
class DomReader
{
public:
    static constexpr bool kCheckReferences = false;
    static constexpr std::size_t kMaxNameLength = std::numeric_limits<std::size_t>::max();
    static bool isNameStart(wchar_t c) { return isNameStartWide(c); }
    static bool isNameChar(wchar_t c) { return isNameCharWide(c); }
    bool checkReference(const wchar_t*, const wchar_t*) { return true; }

    DomReader(DomBuilder& builder, bool escape) : builder_(builder), escape_(escape) {}

    void startElement(const wchar_t* name, const wchar_t* nameEnd)
    {
        auto element = std::make_unique<DomElement>(String());
        element->name_.assign(name, static_cast<std::size_t>(nameEnd - name));
        DomNode* current = builder_.cursor().current();
        // The raw pointer is taken before the element is moved into the tree. Without a composite
        // to hold the element it stays null, and finish() then discards the attributes.
        element_ = current && current->asComposite() ? element.get() : nullptr;
        builder_.cursor().appendAndEnter(std::move(element));
        pending_ = 0;
    }

    void attribute(const wchar_t* name, const wchar_t* nameEnd, const wchar_t* value,
                   const wchar_t* valueEnd, unsigned flags, bool)
    {
        DomAttribute& a = nextAttribute(name, nameEnd);
        if (escape_) {
            normaliseInto(value, valueEnd, flags, text_, scratch_);
            // The converted value passes through text_, which is kept as a member, like scratch_,
            // so that its memory is reused from one value to the next.
            a.value.assign(text_.data(), text_.size());
        } else {
            a.value.assign(value, static_cast<std::size_t>(valueEnd - value));
        }
    }

    void attributeWithoutValue(const wchar_t* name, const wchar_t* nameEnd)
    {
        // The slot may still hold a value from an earlier tag, so it has to be emptied here.
        nextAttribute(name, nameEnd).value.clear();
    }

    void closeStartTag(bool emptyElement)
    {
        // The attributes must be handed over first, while element_ is the element just opened. An
        // empty element is left again at once and is not counted in open_, since no end tag will
        // follow.
        finish();
        if (emptyElement)
            builder_.endElement();
        else
            ++open_;
    }

    void endTag(const wchar_t*, const wchar_t*)
    {
        // Names are not compared. An end tag too many is reported at the end of
        // the text; the builder stays on the content root.
        if (open_ > 0) {
            --open_;
            builder_.endElement();
        }
    }

    void text(const wchar_t* begin, const wchar_t* end, unsigned flags)
    {
        // White space between tags makes no node. An ampersand counts as a non-space character for
        // the scanner, so a text holding just "&#x20;" is kept.
        if (!(flags & kTextNonSpace))
            return;
        DomNode* current = builder_.cursor().current();
        DomComposite* composite = current ? current->asComposite() : nullptr;
        if (!composite)
            return;
        auto node = std::make_unique<DomText>();
        if (escape_) {
            normaliseInto(begin, end, flags, text_, scratch_);
            node->text().assign(text_.data(), text_.size());
        } else {
            node->text().assign(begin, static_cast<std::size_t>(end - begin));
        }
        node->escape = builder_.textEscape();
        composite->appendChild(std::move(node));
    }

    void comment(const wchar_t* begin, const wchar_t* end)
    {
        builder_.addComment(String(begin, static_cast<std::size_t>(end - begin)));
    }

    void cdata(const wchar_t* begin, const wchar_t* end)
    {
        builder_.addCData(String(begin, static_cast<std::size_t>(end - begin)));
    }

    void instruction(const wchar_t*, const wchar_t*) {}
    void instructionAttribute(const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*) {}

    // Hands the attributes read so far to their element: each name once, at
    // its first place, with its last value.
    void finish()
    {
        if (!pending_ || !element_) {
            pending_ = 0;
            return;
        }
        std::vector<DomAttribute>& target = element_->attributes_;
        target.reserve(target.size() + pending_);
        // Up to 16 attributes are compared one by one, and from 17 on through index_, so a tag
        // with a very large number of attributes does not cost quadratic time.
        const bool hashed = pending_ > kLinearAttributeLimit;
        if (hashed)
            index_.clear();
        for (std::size_t i = 0; i < pending_; ++i) {
            DomAttribute& a = attributes_[i];
            std::size_t found = target.size();
            if (hashed) {
                // The index keeps its own copy of the name, so the swap below does not disturb it.
                // For a name already present emplace changes nothing and returns the place of the
                // first one.
                const auto [it, added] = index_.emplace(a.name, target.size());
                found = it->second;
            } else {
                for (std::size_t k = 0; k < target.size(); ++k)
                    if (target[k].name == a.name) {
                        found = k;
                        break;
                    }
            }
            if (found == target.size())
                target.emplace_back();
            // Example: a="1" b="2" a="3" ends as a="3" b="2", because the third entry finds place
            // 0 and swaps its value in. Swapping avoids a copy and leaves an old string in the
            // slot, whose memory the next tag can use.
            target[found].name.swap(a.name);
            target[found].value.swap(a.value);
        }
        pending_ = 0;
    }

private:
    DomAttribute& nextAttribute(const wchar_t* name, const wchar_t* nameEnd)
    {
        if (pending_ == attributes_.size())
            attributes_.emplace_back();
        // The reference is good until the next call, which may grow the vector. The name is set
        // here, but the value is left over from earlier use, so each caller has to set or clear
        // it.
        DomAttribute& a = attributes_[pending_++];
        a.name.assign(name, static_cast<std::size_t>(nameEnd - name));
        return a;
    }

    DomBuilder& builder_;
    bool escape_;
    std::ptrdiff_t open_ = 0;
    DomElement* element_ = nullptr;
    // The attributes of the start tag being read; kept between tags for reuse.
    std::vector<DomAttribute> attributes_;
    std::size_t pending_ = 0;
    std::unordered_map<String, std::size_t> index_;
    std::wstring text_;
    std::wstring scratch_;
};

} // namespace xml

// ---------------------------------------------------------------------------
// The writer
// ---------------------------------------------------------------------------
template <class Sink>
class DomTextWriter
{
public:
    DomTextWriter(XmlWriterOptions& options, Sink& sink) : options_(options), sink_(sink) {}

    void document(const Dom& dom)
    {
        if (options_.writeDeclaration_) {
            sink_.ascii("<?xml version=\"1.0\" encoding=\"");
            sink_.ascii(encodingName(options_.codePage_));
            sink_.ascii("\" standalone=\"yes\" ?>");
            lineBreak();
        }
        children(dom.content());
    }

    void children(const DomComposite& composite)
    {
        for (const DomNode* child = composite.firstChild(); child; child = child->nextSibling())
            node(*child);
    }

    void node(const DomNode& node)
    {
        // The element test must stay first: a DomElement is itself a DomComposite, and the branch
        // below would write its children without its tags.
        if (const DomElement* element = node.asElement()) {
            this->element(*element);
        } else if (const DomComposite* composite = node.asComposite()) {
            children(*composite);
        } else if (const DomText* text = node.asText()) {
            indent();
            textContent(*text);
            lineBreak();
        } else if (const DomCDATA* cdata = node.asCDATA()) {
            cdataContent(cdata->text());
            lineBreak();
        }
        // Comments are not written.
    }

private:
    void element(const DomElement& element)
    {
        indent();
        sink_.asciiChar('<');
        sink_.text(element.name());
        for (const DomAttribute& a : element.attributes()) {
            sink_.asciiChar(' ');
            sink_.text(a.name);
            sink_.ascii("=\"", 2);
            // The value stands in double quotes, so a quotation mark must be escaped. Spaces are
            // protected because the reader would otherwise collapse them.
            escapeTo(sink_, a.value.wc_str(), a.value.length(), true, true);
            sink_.asciiChar('"');
        }
        if (!element.hasChildren()) {
            sink_.ascii("/>", 2);
        } else {
            sink_.asciiChar('>');
            const DomNode* first = element.firstChild();
            // A single text child stays on the line of its tags. Line breaks and indentation put
            // around it would be read back as part of the text, since the reader shrinks white
            // space at the ends but does not remove it.
            const DomText* only = element.childCount() == 1 ? first->asText() : nullptr;
            if (only) {
                // The closing tag lines up under the opening one only when the
                // text itself breaks the line.
                if (textContent(*only) && options_.pretty_)
                    indent();
            } else {
                lineBreak();
                // The depth lives in the caller's options and not in this writer, so a depth set
                // beforehand shifts the whole output. It must be taken back after the children, or
                // the closing tag and all that follows would be indented too far.
                options_.depth_ += options_.indentStep_;
                children(element);
                options_.depth_ -= options_.indentStep_;
                indent();
            }
            sink_.ascii("</", 2);
            sink_.text(element.name());
            sink_.asciiChar('>');
        }
        lineBreak();
    }

    // Writes a text node's text; true when it was written with a raw LF.
    bool textContent(const DomText& text)
    {
        const String& s = text.text();
        // All three conditions must allow escaping: the node's raw flag, the options and the
        // node's own escape flag. Escaped text never contains a raw line feed, because escapeTo()
        // writes it as "&#xA;", hence the false.
        if (!text.raw && options_.escapeText_ && text.escape) {
            escapeTo(sink_, s.wc_str(), s.length(), false, true);
            return false;
        }
        sink_.text(s);
        return s.find(L'\n') != wxString::npos;
    }

    void cdataContent(const String& text)
    {
        sink_.ascii("<![CDATA[");
        // "]]>" inside the text splits the section.
        const wchar_t* p = text.wc_str();
        const wchar_t* end = p + text.length();
        const wchar_t* plain = p;
        // The text "a]]>b" is written with "a]]" in one section and ">b" in the next, so the
        // closing mark never appears inside either. When it is read back, DomBuilder::addCData()
        // joins the two again.
        for (const wchar_t* q = p; q + 2 < end; ++q) {
            if (q[0] == L']' && q[1] == L']' && q[2] == L'>') {
                sink_.text(plain, static_cast<std::size_t>(q - plain));
                sink_.ascii("]]]]><![CDATA[>");
                q += 2;
                plain = q + 1;
            }
        }
        sink_.text(plain, static_cast<std::size_t>(end - plain));
        sink_.ascii("]]>");
    }

    void indent()
    {
        // The depth alone decides here, not pretty_. With tabs it is a number of columns divided
        // by the step, so depth 4 with step 2 gives two tabs; a step of zero or less gives none
        // and avoids the division.
        const std::int32_t depth = options_.depth_;
        if (depth == 0)
            return;
        if (options_.indentWithTabs_) {
            const std::int32_t step = options_.indentStep_;
            for (std::int32_t i = step > 0 ? depth / step : 0; i > 0; --i)
                sink_.asciiChar('\t');
        } else {
            for (std::int32_t i = depth; i > 0; --i)
                sink_.asciiChar(' ');
        }
    }

    void lineBreak()
    {
        if (options_.pretty_)
            sink_.asciiChar('\n');
    }

    XmlWriterOptions& options_;
    Sink& sink_;
};

// ---------------------------------------------------------------------------
// DomXmlException
// ---------------------------------------------------------------------------
DomXmlException::DomXmlException(std::uint32_t line, std::uint32_t column)
    : Exception(String(translate("Parse failed at line: %1, column: %2")).arg(line).arg(column)),
      line_(line), column_(column)
{}

// ---------------------------------------------------------------------------
// DomBuilder
// ---------------------------------------------------------------------------
void DomBuilder::reset(Dom& dom)
{
    cursor_.reset(dom);
    // The index belongs to an element of the tree used before, so its pointer must not be compared
    // with elements of the new one.
    indexed_ = nullptr;
    index_.clear();
}

DomComposite* DomBuilder::currentComposite() const
{
    DomNode* node = cursor_.current();
    return node ? node->asComposite() : nullptr;
}

DomElement* DomBuilder::startElement(String name)
{
    indexed_ = nullptr;
    index_.clear();
    auto element = std::make_unique<DomElement>(std::move(name));
    DomElement* raw = element.get();
    // With no open composite the new element is destroyed on return, so null is given back and not
    // a dangling pointer. The tree owns the element otherwise, and the result is just a view of
    // it.
    if (!currentComposite())
        return nullptr;
    cursor_.appendAndEnter(std::move(element));
    return raw;
}

void DomBuilder::setAttribute(const String& name, const String& value)
{
    DomNode* node = cursor_.current();
    DomElement* element = node ? node->asElement() : nullptr;
    if (!element)
        return;
    auto& attributes = element->attributes_;
    if (attributes.size() < kLinearAttributeLimit) {
        element->setAttribute(name, value);
        return;
    }
    // The index is built when the 17th attribute arrives and then kept for that element. A
    // differing size shows that attributes were added or removed by another route, so it is built
    // anew.
    if (indexed_ != element || index_.size() != attributes.size()) {
        index_.clear();
        for (std::size_t i = 0; i < attributes.size(); ++i)
            index_.emplace(attributes[i].name, i);
        indexed_ = element;
    }
    // The new name is entered with the current size as its place, which is where push_back then
    // puts it. Both grow together, so the sizes stay equal for the check above.
    const auto [it, added] = index_.emplace(name, attributes.size());
    if (added)
        attributes.push_back({name, value});
    else
        attributes[it->second].value = value;
}

void DomBuilder::endElement()
{
    cursor_.leave();
}

DomText* DomBuilder::addText(String text)
{
    DomComposite* composite = currentComposite();
    if (!composite)
        return nullptr;
    auto node = std::make_unique<DomText>(std::move(text));
    node->escape = textEscape_;
    return composite->append(std::move(node));
}

DomCDATA* DomBuilder::addCData(const String& text)
{
    DomComposite* composite = currentComposite();
    if (!composite)
        return nullptr;
    // Neighbouring sections become one node, which undoes the split that the writer makes around
    // "]]>". The returned pointer may therefore be an existing node that holds more than the text
    // passed in.
    DomNode* last = composite->lastChild();
    if (DomCDATA* previous = last ? last->asCDATA() : nullptr) {
        previous->text() += text;
        return previous;
    }
    return composite->append(std::make_unique<DomCDATA>(text));
}

DomComment* DomBuilder::addComment(String text)
{
    DomComposite* composite = currentComposite();
    if (!composite)
        return nullptr;
    return composite->append(std::make_unique<DomComment>(std::move(text)));
}

// ---------------------------------------------------------------------------
// XmlWriterOptions
// ---------------------------------------------------------------------------
XmlParseResult XmlWriterOptions::parse(Dom& dom, const wchar_t* begin, const wchar_t* end)
{
    dom.reset();
    // Text decoded from a file saved with a byte-order mark starts with
    // U+FEFF; it marks the encoding and is not part of the document.
    if (begin != end && *begin == 0xFEFF)
        ++begin;
    DomBuilder builder(dom);
    xml::DomReader reader(builder, escapeText_ != 0);
    xml::Scanner<wchar_t, xml::DomReader> scanner(begin, end, reader);
    XmlParseResult result;
    const bool ok = scanner.run();
    reader.finish(); // what was read of an unfinished start tag stays
    if (!ok) {
        result.ok = false;
        // begin has already moved past a byte-order mark, so the mark does not count in the
        // column. The message stays empty; the place is all that is reported.
        xml::lineAndColumn(begin, scanner.errorAt(), result.line, result.column);
    }
    return result;
}

XmlParseResult XmlWriterOptions::read(Dom& dom, TStream& stream)
{
    // parse() resets the tree as well, but it is not reached when the text is too large, cannot be
    // decoded or is empty. Resetting here means that no old content remains in those cases.
    dom.reset();
    const std::uint64_t size = stream.remaining();
    // The limit also keeps the size within 32 bits, which the cast in the read call below relies
    // on.
    if (size > kMaxTextBytes)
        throw ArchiveException(translate("XML text too large"));
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (size)
        stream.read(bytes.data(), static_cast<std::uint32_t>(size));

    // The declaration, when the stream starts with one.
    std::size_t start = 0;
    declaration_ = XmlDeclaration();
    // Matches only at the very first byte and only in encodings that store ASCII as single bytes.
    // Otherwise, as after a byte-order mark or in UTF-16, the code page of the options applies and
    // DomReader ignores the declaration as an instruction.
    if (bytes.compare(0, 5, "<?xml") == 0) {
        const std::size_t close = bytes.find("?>", 5);
        if (close != std::string::npos) {
            // The tree is built from what follows the declaration. The line break after a one-line
            // declaration is still part of that text, so reported line numbers agree with the
            // stream.
            start = close + 2;
            DeclarationHandler handler(declaration_);
            xml::Scanner<char, DeclarationHandler> scanner(bytes.data(), bytes.data() + start,
                                                           handler);
            scanner.run(); // a malformed declaration keeps what it said before the error
            if (handler.encodingKnown)
                codePage_ = declaration_.codePage;
        }
    }

    const std::wstring text = decodeBytes(bytes.data() + start, bytes.size() - start, codePage_);
    bytes = std::string();
    // An empty stream, or one with nothing after its declaration, counts as success and leaves an
    // empty tree.
    if (text.empty())
        return XmlParseResult();
    XmlParseResult result = parse(dom, text.data(), text.data() + text.size());
    // The exception is thrown after the tree was filled, so what was read up to the error is still
    // in dom.
    if (!result.ok && throwOnError_)
        throw DomXmlException(result.line, result.column);
    return result;
}

void XmlWriterOptions::write(const Dom& dom, TStream& stream)
{
    // The sink refuses an unsupported code page in its constructor, so in that case nothing is
    // written to the stream.
    ByteSink sink(stream, codePage_);
    DomTextWriter<ByteSink> writer(*this, sink);
    writer.document(dom);
    sink.finish();
}

void XmlWriterOptions::writeNode(const DomNode& node, TStream& stream)
{
    ByteSink sink(stream, codePage_);
    DomTextWriter<ByteSink> writer(*this, sink);
    writer.node(node);
    sink.finish();
}

String XmlWriterOptions::writeToString(const Dom& dom)
{
    WideSink sink;
    DomTextWriter<WideSink> writer(*this, sink);
    writer.document(dom);
    return String(sink.out);
}

String XmlWriterOptions::nodeToString(const DomNode& node)
{
    WideSink sink;
    DomTextWriter<WideSink> writer(*this, sink);
    writer.node(node);
    return String(sink.out);
}

String XmlWriterOptions::childrenToString(const DomNode& node)
{
    WideSink sink;
    DomTextWriter<WideSink> writer(*this, sink);
    // A node that cannot have children gives an empty string.
    if (const DomComposite* composite = node.asComposite())
        writer.children(*composite);
    return String(sink.out);
}

String XmlWriterOptions::escape(const String& text, bool escapeQuote, bool protectSpaces)
{
    WideSink sink;
    escapeTo(sink, text.wc_str(), text.length(), escapeQuote, protectSpaces);
    return String(sink.out);
}

String XmlWriterOptions::normaliseAndDecode(const String& text)
{
    String result(text);
    const wchar_t* p = text.wc_str();
    unsigned flags = 0;
    for (std::size_t i = 0; i < text.length(); ++i) {
        if (p[i] == L'\t' || p[i] == L'\n' || p[i] == L'\r')
            flags |= xml::kTextLineSpace;
        else if (p[i] == L'&')
            flags |= xml::kTextAmpersand;
    }
    // The space collapsing is the shared text helper; only line breaks need
    // turning into spaces first.
    if (flags & xml::kTextLineSpace) {
        // The three replacements must come before the collapsing, so that a line break next to a
        // space forms a run with it, as in normaliseInto().
        replaceAll(result, L"\t", L" ");
        replaceAll(result, L"\n", L" ");
        replaceAll(result, L"\r", L" ");
    }
    collapseSpaces(result);
    if (!(flags & xml::kTextAmpersand))
        return result;
    std::wstring decoded;
    decoded.reserve(result.length());
    // Decoded after the collapsing for the same reason as in normaliseInto(): white space produced
    // by a reference stays as it is.
    korr::decodeReferences(result.wc_str(), result.wc_str() + result.length(), decoded);
    return String(decoded);
}

String XmlWriterOptions::decodeProducedReferences(const String& text)
{
    if (text.find(L'&') == String::npos)
        return text;
    // Only these names are decoded. Numeric references and other names stay in the text as
    // written: "&lt;&#x41;" gives "<&#x41;".
    static constexpr std::pair<std::wstring_view, wchar_t> kProduced[] = {
        {L"amp", L'&'}, {L"apos", L'\''}, {L"quot", L'"'},  {L"lt", L'<'},  {L"gt", L'>'},
        {L"nbsp", L' '}, {L"cr", L'\r'},   {L"lf", L'\n'}, {L"tab", L'\t'},
    };
    const wchar_t* p = text.wc_str();
    const wchar_t* const end = p + text.length();
    std::wstring decoded;
    decoded.reserve(text.length());
    while (p < end) {
        if (*p == L'&') {
            if (const wchar_t* q = xml::findReferenceEnd(p + 1, end)) {
                const std::wstring_view name(p + 1, static_cast<std::size_t>(q - p - 1));
                const auto known = std::find_if(std::begin(kProduced), std::end(kProduced),
                                                [&](const auto& entry) { return entry.first == name; });
                if (known != std::end(kProduced)) {
                    decoded.push_back(known->second);
                    // Reading goes on behind the semicolon and the produced character is not
                    // looked at again, so "&amp;lt;" gives "&lt;" and not "<".
                    p = q + 1;
                    continue;
                }
            }
        }
        decoded.push_back(*p++);
    }
    return String(decoded);
}

} // namespace korr
