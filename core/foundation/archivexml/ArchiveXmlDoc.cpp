/*
 * Keeps an archive's content as an XML node tree and turns archive calls into moves and edits of a
 * cursor in it. Writers add nodes below the cursor, readers look at the node it stands on, and an
 * open attribute or CDATA section takes precedence as the place for text. Typed values pass
 * through this as plain text, so numbers and booleans share the paths of readText and writeText.
 * Begin calls that find nothing while loading are counted in missingDepth_, and the matching
 * endElement calls count back down. Copies and readers share the tree but hold their own cursor,
 * and a file changes only in commit().
 */
#include "core/foundation/archivexml/ArchiveXmlDoc.h"

#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/StringAlgorithms.h"
#include "core/foundation/paths/Paths.h"
#include "core/foundation/base/WinApiException.h"
#include "core/foundation/streams/Stream.h"
#include "platform/errors/WinError.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

namespace korr {

namespace {

// Typed values look at no more of their text than this.
constexpr std::size_t kNumberChars = 63;

// "%.Nf" in the classic form, then trailing zeros and a trailing point removed.
std::string fixedText(double value, int decimals)
{
    // The longest fixed form of a double has a sign, 309 integer digits, the point and here at
    // most 16 decimals, 327 characters in all, so the conversion fits and its error code needs no
    // test.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    // Only text with a point is trimmed, or "100" with zero decimals would shrink to "1". With
    // nine decimals 2.5 goes from "2.500000000" to "2.5", and 3 from "3.000000000" over "3." to
    // "3". "inf" and "nan" hold no point and pass unchanged.
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    return text;
}

// Reads the number at the start of the text and ignores what follows it: "12px" gives 12. The base
// is explicit, so "0x1F" gives 31 while "010" gives ten, not eight. Without a leading number the
// result is false and `value` keeps what it held.
template <class T>
bool parseSigned(const std::string& text, T& value)
{
    const std::string head = text.substr(0, kNumberChars);
    const int base = head.compare(0, 2, "0x") == 0 ? 16 : 10;
    char* end = nullptr;
    const long long parsed = std::strtoll(head.c_str(), &end, base);
    if (end == head.c_str())
        return false;
    value = static_cast<T>(parsed);
    return true;
}

// The unsigned counterpart of parseSigned, needed for 64-bit values above the signed range. The
// cast keeps the low bits of a number too large for the target: "300" read into eight bits gives
// 44.
template <class T>
bool parseUnsigned(const std::string& text, T& value)
{
    const std::string head = text.substr(0, kNumberChars);
    const int base = head.compare(0, 2, "0x") == 0 ? 16 : 10;
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(head.c_str(), &end, base);
    if (end == head.c_str())
        return false;
    value = static_cast<T>(parsed);
    return true;
}

// What strtod accepts (leading white space, a sign, decimal, hexadecimal,
// "inf" and "nan"), read with the point as decimal separator whatever the
// process locale.
bool parseFloating(const std::string& text, double& value)
{
    const std::string head = text.substr(0, kNumberChars);
    const char* p = head.c_str();
    const char* end = p + head.size();
    // std::from_chars takes neither leading white space nor a plus sign, so both are consumed by
    // hand. The range from '\t' to '\r' covers tab, line feed, vertical tab, form feed and
    // carriage return.
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    const char* start = p;
    // std::from_chars reads hexadecimal digits without their prefix, so `start` moves past "0x".
    // From here on `start == p` means that the number is decimal.
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        start = p + 2;
    double parsed = 0;
    const auto result = std::from_chars(
        start, end, parsed, start == p ? std::chars_format::general : std::chars_format::hex);
    // Nothing was consumed, so there is no number; `value` stays untouched and the caller decides
    // what that means.
    if (result.ptr == start)
        return false;
    // std::from_chars leaves `parsed` alone when out of range and does not tell which end was
    // passed, so the sign of the exponent decides: "1e-400" becomes 0 and "1e400" infinity. In
    // hexadecimal the exponent letter is p, since e is a digit there.
    if (result.ec == std::errc::result_out_of_range) {
        // Too small underflows to zero, too large overflows to infinity.
        const std::string_view digits(start, static_cast<std::size_t>(result.ptr - start));
        const std::size_t exponent = digits.find_first_of(start == p ? "eE" : "pP");
        const bool tiny = exponent != std::string_view::npos
                              ? exponent + 1 < digits.size() && digits[exponent + 1] == '-'
                              : digits.front() == '0' || digits.front() == '.';
        parsed = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    // The sign was taken off before parsing, so it is put back last, which also gives "-inf" and
    // "-0" their sign.
    value = negative ? -parsed : parsed;
    return true;
}

// A CDATA section written in memory keeps the split of a "]]>" in its stored
// text; its value is the text without the split.
String cdataValue(const XmlDoc& doc, std::uint32_t node)
{
    String text = doc.name(node);
    replaceAll(text, L"]]><![CDATA[", L"");
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------
ArchiveXmlDoc::ArchiveXmlDoc(std::int32_t mode)
    : ArchiveMemento(mode | ArchiveText | ArchiveTypedText), document_(std::make_shared<XmlDoc>()),
      cursor_(*document_)
{
    // 65001 is the Windows code page number of UTF-8, the form in which names and values go into
    // the document.
    setCodePage(65001);
}

// When writing, the target is only checked here, so a path that cannot be replaced fails before
// any work is done; the tree stays empty. When the mode holds both flags, writing wins and nothing
// is read. With neither flag the archive just remembers the name.
ArchiveXmlDoc::ArchiveXmlDoc(const String& fileName, std::int32_t mode) : ArchiveXmlDoc(mode)
{
    setFileName(fileName);
    if (mode & ArchiveWrite) {
        ensureReplaceable(fileName);
        return;
    }
    if (!(mode & ArchiveRead))
        return;
    XmlParseResult result;
    try {
        result = document_->loadFile(fileName);
    } catch (const XmlDocException& e) {
        // A parse error that arrives as an exception is turned back into a result, so that it
        // takes the same way through throwIfFailed as one that was returned.
        result = e.result();
    } catch (const WinApiException&) {
        throw ArchiveInvalidFileException(
            String(translate("Failed to open \"%1\" for reading")).arg(fileName));
    } catch (const ArchiveException&) {
        // Rethrown as it is, because the handler below would otherwise catch it as a plain
        // Exception and wrap it a second time, losing its exact type.
        throw;
    } catch (const Exception& e) {
        throw ArchiveException(e.message() + L"\n" + fileName);
    }
    throwIfFailed(result);
}

// The copy shares the document and takes over the position, including an attribute or CDATA
// section that is open and the count of missing levels. Node numbers stay meaningful because both
// archives look at the same tree; for the same reason nodes added through one are visible to the
// other.
ArchiveXmlDoc::ArchiveXmlDoc(const ArchiveXmlDoc& other)
    : ArchiveMemento(other), document_(other.document_), cursor_(other.cursor_),
      attributeNode_(other.attributeNode_), cdataNode_(other.cdataNode_),
      missingDepth_(other.missingDepth_), indent_(other.indent_), indentChar_(other.indentChar_),
      indentCount_(other.indentCount_)
{}

// Does not commit: whoever writes to a file has to call commit() before the archive goes away.
ArchiveXmlDoc::~ArchiveXmlDoc() = default;

// Common end of each load. The cursor and the item limit are brought in line with the newly loaded
// nodes before the result is looked at, so this also holds when the function then throws.
void ArchiveXmlDoc::throwIfFailed(const XmlParseResult& result)
{
    cursor_.reset();
    setItemLimit(document_->nodeCount());
    if (result.ok)
        return;
    throw corruptedArchive(
        fileName(),
        result.message +
            String(translate("\n\nline: %0, col: %1")).arg(result.line).arg(result.column));
}

void ArchiveXmlDoc::loadString(const String& text)
{
    XmlParseResult result;
    try {
        result = document_->loadString(text);
    } catch (const XmlDocException& e) {
        result = e.result();
    }
    throwIfFailed(result);
}

// Differs from loadString only in the input; the bytes go to the parser without a detour over a
// String.
void ArchiveXmlDoc::loadBytes(const char* begin, const char* end)
{
    XmlParseResult result;
    try {
        result = document_->loadBytes(begin, end);
    } catch (const XmlDocException& e) {
        result = e.result();
    }
    throwIfFailed(result);
}

void ArchiveXmlDoc::setIndent(bool indent, std::uint8_t indentChar, std::int32_t indentCount)
{
    indent_ = indent;
    indentChar_ = indentChar;
    indentCount_ = indentCount;
}

// Replaces `out` with the whole document, wherever the cursor stands, always with an XML
// declaration. The inner block ends the writer's lifetime before the stream's content is taken.
void ArchiveXmlDoc::toText(std::string& out) const
{
    TStdStringStream stream;
    {
        XmlDocWriter writer(stream);
        writer.writeDeclaration = true;
        // An indent count of 0 turns pretty printing off even if setIndent asked for it.
        writer.pretty = indent_ && indentCount_ != 0;
        writer.indentChar = static_cast<char>(indentChar_);
        writer.indentCount = indentCount_;
        writer.write(*document_);
    }
    out = stream.take();
}

String ArchiveXmlDoc::toString()
{
    std::string text;
    toText(text);
    return String::fromUtf8(text);
}

// Gives a loading archive over the same document, for reading back what was written without going
// through text. It starts at the beginning, not at this archive's position.
RCPtr<ArchiveXmlDoc> ArchiveXmlDoc::reader() const
{
    RCPtr<ArchiveXmlDoc> archive(new ArchiveXmlDoc(ArchiveRead));
    archive->document_ = document_;
    // The constructor tied the cursor to the empty document it made, which the line above has just
    // let go, so the cursor must be rebuilt on the shared one. The item limit is set by hand
    // because no load runs throwIfFailed here.
    archive->cursor_ = XmlDocCursor(*document_);
    archive->setItemLimit(document_->nodeCount());
    return archive;
}

// Does nothing for a loading archive or one without a file name. The tree is left as it is, so a
// later call writes it again with whatever was added since.
void ArchiveXmlDoc::commit()
{
    if (loading() || fileName().empty())
        return;
    std::string data;
    toText(data);
    if (!writeFile(fileName(), data.data(), data.size())) {
        // The error code is fetched before anything else, since translating and formatting the
        // message may call the system and overwrite it.
        const std::uint32_t code = platform::lastError();
        const String message = String(translate("Failed to write to \"%0\")")).arg(fileName());
        report(message);
        throw ArchiveException(message, winErrorText(code));
    }
}

// A memento is a copy of the position, not of the content: moving this archive afterwards leaves
// the memento where it was taken.
RCPtr<ArchiveMemento> ArchiveXmlDoc::createMemento()
{
    return RCPtr<ArchiveMemento>(new ArchiveXmlDoc(*this));
}

RCPtr<ArchiveMemento> ArchiveXmlDoc::clone()
{
    return RCPtr<ArchiveMemento>(new ArchiveXmlDoc(*this));
}

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------
const std::string& ArchiveXmlDoc::utf8Name(const wchar_t* name)
{
    // The result refers to one buffer per archive and is valid until the next call of utf8Name, so
    // two names cannot be held at once. A null name counts as an empty one.
    nameBuffer_ = String(name ? name : L"").toUtf8();
    return nameBuffer_;
}

// Joins the section at `node` with the CDATA sections that directly follow it; a node of another
// kind ends the run. Sections holding "a]]" and ">b" give "a]]>b". `last`, if given, receives the
// final section of the run.
String ArchiveXmlDoc::cdataRun(std::uint32_t node, std::uint32_t* last)
{
    const XmlDoc& doc = *document_;
    String text = cdataValue(doc, node);
    for (std::uint32_t next = doc.nextSibling(node); next && doc.kind(next) == XmlDoc::CData;
         next = doc.nextSibling(next)) {
        text += cdataValue(doc, next);
        node = next;
    }
    if (last)
        *last = node;
    return text;
}

void ArchiveXmlDoc::readText(String& text)
{
    const XmlDoc& doc = *document_;
    try {
        // An open attribute comes before the test for missing elements and before the cursor, so
        // its value is read wherever the cursor stands.
        if (attributeNode_) {
            text = doc.value(attributeNode_);
            return;
        }
        // Below a missing element `text` is not even cleared, which lets a caller's default
        // survive.
        if (missingDepth_)
            return;
        const std::uint32_t node = cursor_.current();
        switch (doc.kind(node)) {
        case XmlDoc::Text:
            text = doc.name(node);
            return;
        case XmlDoc::CData: {
            // A section split on writing reads back whole.
            std::uint32_t last = node;
            text = cdataRun(node, &last);
            // Moves the cursor to the last section of the run, so that a step to the next child
            // does not deliver the later pieces again. The parent stays the same, so leaving the
            // section works as before.
            while (cursor_.current() != last && cursor_.nextSibling()) {
            }
            return;
        }
        case XmlDoc::Element:
        case XmlDoc::Document: {
            // Only the first child counts as the element's text. If it is something else, such as
            // a child element or a comment, the result is empty even if text follows.
            const std::uint32_t child = doc.firstChild(node);
            if (child && doc.kind(child) == XmlDoc::Text)
                text = doc.name(child);
            else if (child && doc.kind(child) == XmlDoc::CData)
                text = cdataRun(child, nullptr);
            else
                text.clear();
            return;
        }
        default:
            text.clear();
            return;
        }
    } catch (const ArchiveException&) {
        throw;
    } catch (const Exception& e) {
        // Stored text that does not decode.
        throw corruptedArchive(fileName(), e.message());
    }
}

// An open attribute or CDATA section has its text set, so a second call replaces the first.
// Outside both, each call adds another text node, and the step back up leaves the cursor on the
// parent for the next sibling.
void ArchiveXmlDoc::writeText(const String& text)
{
    XmlDoc& doc = *document_;
    if (attributeNode_) {
        doc.setAttributeValue(attributeNode_, doc.storeText(attributeNode_, text));
    } else if (cdataNode_) {
        doc.setName(cdataNode_, doc.storeText(cdataNode_, text));
    } else {
        const std::uint32_t node = cursor_.addChildAndEnter(XmlDoc::Text);
        doc.setName(node, doc.storeText(node, text));
        cursor_.up();
    }
}

// The same three targets as writeText, for text that is already UTF-8, which spares the typed
// writers a conversion to String and back.
void ArchiveXmlDoc::writeValueText(const std::string& text)
{
    XmlDoc& doc = *document_;
    if (attributeNode_) {
        doc.setAttributeValue(attributeNode_,
                              doc.storeText(attributeNode_, std::string_view(text)));
    } else if (cdataNode_) {
        doc.setName(cdataNode_, doc.storeText(cdataNode_, std::string_view(text)));
    } else {
        const std::uint32_t node = cursor_.addChildAndEnter(XmlDoc::Text);
        doc.setName(node, doc.storeText(node, std::string_view(text)));
        cursor_.up();
    }
}

// False means that the element is missing and the caller should keep its value. An element that
// exists but is empty gives true with an empty text.
bool ArchiveXmlDoc::valueText(std::string& out)
{
    if (!attributeNode_ && missingDepth_)
        return false;
    String text;
    readText(text);
    out = text.toUtf8();
    return true;
}

void ArchiveXmlDoc::writeComment(const String& text)
{
    const std::size_t n = text.length();
    // XML forbids "--" inside a comment and a hyphen right before its end; a leading hyphen is
    // refused as well. The test runs before a node is added, so a refused comment leaves the
    // document unchanged. The length guards the two index accesses for empty text.
    if (text.Find(L"--") != wxNOT_FOUND || (n && (text[0] == L'-' || text[n - 1] == L'-')))
        throw ArchiveException(String(translate("Invalid comment: \"%0\"")).arg(text));
    XmlDoc& doc = *document_;
    const std::uint32_t node = cursor_.addChildAndEnter(XmlDoc::Comment);
    // Comments are written as they are: without "--" nothing in them needs escaping.
    const std::string utf8 = text.toUtf8();
    doc.setName(node, doc.appendBytes(utf8.data(), utf8.size()));
    cursor_.up();
}

// ---------------------------------------------------------------------------
// Typed values
// ---------------------------------------------------------------------------
std::string ArchiveXmlDoc::floatText(float value)
{
    // Nine decimals at most: 0.1f, widened to about 0.10000000149, is written as "0.100000001".
    return fixedText(static_cast<double>(value), 9);
}

std::string ArchiveXmlDoc::doubleText(double value)
{
    // Sixteen decimals at most; the double nearest to 0.1 rounds to "0.1000000000000000" and is
    // trimmed to "0.1".
    return fixedText(value, 16);
}

void ArchiveXmlDoc::writeBool(bool value)
{
    writeValueText(value ? "1" : "0");
}

void ArchiveXmlDoc::writeChar(char value)
{
    // The step over unsigned char keeps a negative char from being sign-extended: the byte 0xE9
    // becomes the character U+00E9, which readChar turns back into the same byte.
    writeText(String(1, static_cast<wchar_t>(static_cast<unsigned char>(value))));
}

void ArchiveXmlDoc::writeInt8(std::int8_t value)
{
    // Widened so that the value is written as a number: 65 gives "65", not the letter with that
    // code.
    writeInt32(value);
}
void ArchiveXmlDoc::writeUInt8(std::uint8_t value)
{
    writeUInt32(value);
}
void ArchiveXmlDoc::writeInt16(std::int16_t value)
{
    writeInt32(value);
}
void ArchiveXmlDoc::writeUInt16(std::uint16_t value)
{
    writeUInt32(value);
}
void ArchiveXmlDoc::writeInt32(std::int32_t value)
{
    writeValueText(std::to_string(value));
}
void ArchiveXmlDoc::writeUInt32(std::uint32_t value)
{
    writeValueText(std::to_string(value));
}
void ArchiveXmlDoc::writeInt64(std::int64_t value)
{
    writeValueText(std::to_string(value));
}
void ArchiveXmlDoc::writeUInt64(std::uint64_t value)
{
    writeValueText(std::to_string(value));
}
void ArchiveXmlDoc::writeLong(long value)
{
    // A long has 32 bits on Windows, so the cast loses nothing there.
    writeInt32(static_cast<std::int32_t>(value));
}
void ArchiveXmlDoc::writeULong(unsigned long value)
{
    writeUInt32(static_cast<std::uint32_t>(value));
}
void ArchiveXmlDoc::writeFloat(float value)
{
    writeValueText(floatText(value));
}
void ArchiveXmlDoc::writeDouble(double value)
{
    writeValueText(doubleText(value));
}
void ArchiveXmlDoc::writeLongDouble(long double value)
{
    writeDouble(static_cast<double>(value));
}

void ArchiveXmlDoc::readBool(bool& value)
{
    std::string text;
    if (!valueText(text))
        return;
    // The match is exact: "TRUE" or " 1" raises, and so does an element that is present but empty.
    // Only a missing element leaves `value` alone.
    if (text == "1" || text == "true")
        value = true;
    else if (text == "0" || text == "false")
        value = false;
    else
        throw ArchiveException(translate("Invalid boolean value"));
}

void ArchiveXmlDoc::readChar(char& value)
{
    // Tested here because readText would leave `text` empty for a missing element, which would
    // then raise like an empty one instead of keeping the value.
    if (!attributeNode_ && missingDepth_)
        return;
    String text;
    readText(text);
    if (text.empty())
        throw ArchiveException(translate("Invalid char value"));
    // A char is written as the one character of its byte value, so that
    // character's code is the value; the first byte of its UTF-8 form would
    // misread every value from 0x80 on.
    value = static_cast<char>(static_cast<unsigned>(text[0]) & 0xFF);
}

// Defines one integer reader. The parser's result is dropped on purpose of the same rule as for
// missing elements: if the text starts with no number, `value` stays as the caller set it.
#define KORR_XMLDOC_READ(Name, Type, Parse)                                                        \
    void ArchiveXmlDoc::read##Name(Type& value)                                                    \
    {                                                                                              \
        std::string text;                                                                          \
        if (valueText(text))                                                                       \
            Parse(text, value);                                                                    \
    }

KORR_XMLDOC_READ(Int8, std::int8_t, parseSigned)
KORR_XMLDOC_READ(UInt8, std::uint8_t, parseUnsigned)
KORR_XMLDOC_READ(Int16, std::int16_t, parseSigned)
KORR_XMLDOC_READ(UInt16, std::uint16_t, parseUnsigned)
KORR_XMLDOC_READ(Int32, std::int32_t, parseSigned)
KORR_XMLDOC_READ(UInt32, std::uint32_t, parseUnsigned)
KORR_XMLDOC_READ(Int64, std::int64_t, parseSigned)
KORR_XMLDOC_READ(UInt64, std::uint64_t, parseUnsigned)
KORR_XMLDOC_READ(Long, long, parseSigned)
KORR_XMLDOC_READ(ULong, unsigned long, parseUnsigned)
#undef KORR_XMLDOC_READ

void ArchiveXmlDoc::readFloat(float& value)
{
    // Parsed as a double and then narrowed; a missing element or text without a number keeps the
    // old value.
    std::string text;
    double parsed = 0;
    if (valueText(text) && parseFloating(text, parsed))
        value = static_cast<float>(parsed);
}

void ArchiveXmlDoc::readDouble(double& value)
{
    std::string text;
    double parsed = 0;
    if (valueText(text) && parseFloating(text, parsed))
        value = parsed;
}

void ArchiveXmlDoc::readLongDouble(long double& value)
{
    std::string text;
    if (!valueText(text))
        return;
    double parsed = 0;
    // Text that holds no number sets 0 here, whereas readFloat and readDouble keep the old value.
    // A missing element still changes nothing.
    value = parseFloating(text, parsed) ? parsed : 0.0;
}

// ---------------------------------------------------------------------------
// Structure
// ---------------------------------------------------------------------------
bool ArchiveXmlDoc::beginElement(const wchar_t* name)
{
    // Below a missing element nothing is looked up, only counted. If "a" is missing the depth is
    // 1, a nested begin makes it 2, and two endElement calls bring it back to 0 without having
    // moved the cursor. So endElement must follow even a begin that returned false.
    if (missingDepth_) {
        ++missingDepth_;
        return false;
    }
    XmlDoc& doc = *document_;
    if (!loading()) {
        const std::uint32_t node = cursor_.addChildAndEnter(XmlDoc::Element);
        const std::string& n = utf8Name(name);
        doc.setName(node, doc.appendBytes(n.data(), n.size()));
        return true;
    }
    if (cursor_.enterNextNamed(utf8Name(name)))
        return true;
    missingDepth_ = 1;
    return false;
}

// Undoes exactly one begin: a missing level is counted down, a real one moves the cursor to the
// parent. It serves beginFirstChild and beginNextChild too, whose failures use the same counter.
void ArchiveXmlDoc::endElement()
{
    if (missingDepth_)
        --missingDepth_;
    else
        cursor_.up();
}

bool ArchiveXmlDoc::hasElement(const wchar_t* name)
{
    if (missingDepth_)
        return false;
    const XmlDoc& doc = *document_;
    const std::string& n = utf8Name(name);
    // Looks at all children from the first one on, whatever has been read already, and leaves the
    // cursor where it is. The buffer behind `n` stays valid because nothing in the loop calls
    // utf8Name.
    for (std::uint32_t c = doc.firstChild(cursor_.current()); c; c = doc.nextSibling(c))
        if (doc.kind(c) == XmlDoc::Element && doc.nameEquals(c, n))
            return true;
    return false;
}

bool ArchiveXmlDoc::beginCData()
{
    if (!loading()) {
        cdataNode_ = cursor_.addChildAndEnter(XmlDoc::CData);
        return true;
    }
    // Unlike beginElement, a failure here does not raise the missing depth; cdataNode_ stays as it
    // was, and with no section open endCData has nothing to undo.
    if (missingDepth_ || !cursor_.enterFirstCData())
        return false;
    cdataNode_ = cursor_.current();
    return true;
}

void ArchiveXmlDoc::endCData()
{
    // Without an open section the cursor never went down, so moving it up would leave the
    // surrounding element.
    if (!cdataNode_)
        return;
    cdataNode_ = 0;
    cursor_.up();
}

bool ArchiveXmlDoc::beginAttribute(const wchar_t* name)
{
    XmlDoc& doc = *document_;
    if (!loading()) {
        // The attribute stays the target of texts and values until it is closed; the cursor itself
        // remains on the element.
        attributeNode_ = doc.addAttribute(cursor_.current());
        const std::string& n = utf8Name(name);
        doc.setName(attributeNode_, doc.appendBytes(n.data(), n.size()));
        return true;
    }
    if (missingDepth_)
        return false;
    // A failed search stores 0, which also means that no attribute is open.
    attributeNode_ = cursor_.findAttribute(utf8Name(name));
    return attributeNode_ != 0;
}

bool ArchiveXmlDoc::hasAttribute(const wchar_t* name)
{
    return !missingDepth_ && cursor_.findAttribute(utf8Name(name)) != 0;
}

// Enters the first child without asking for a name. If there is none, the missing depth becomes 1
// and reads leave their values alone until endElement is called.
bool ArchiveXmlDoc::beginFirstChild()
{
    if (missingDepth_) {
        ++missingDepth_;
        return false;
    }
    if (cursor_.enterFirstChild())
        return true;
    missingDepth_ = 1;
    return false;
}

bool ArchiveXmlDoc::beginNextChild()
{
    if (missingDepth_) {
        ++missingDepth_;
        return false;
    }
    if (cursor_.next())
        return true;
    missingDepth_ = 1;
    return false;
}

String ArchiveXmlDoc::elementName()
{
    const std::uint32_t node = cursor_.current();
    // Empty below a missing element and also on a text, CDATA or comment node, so a caller
    // stepping through children can tell elements from the rest.
    if (missingDepth_ || document_->kind(node) != XmlDoc::Element)
        return String();
    return document_->name(node);
}

// Version 1 is the one value that turns white space preservation off in the document.
void ArchiveXmlDoc::setVersion(std::int32_t version)
{
    Archive::setVersion(version);
    document_->setPreserveWhitespace(version != 1);
}

// ---------------------------------------------------------------------------
// Replay
// ---------------------------------------------------------------------------
void ArchiveXmlDoc::replayAttributes(std::uint32_t node, Archive& target) const
{
    const XmlDoc& doc = *document_;
    // The document keeps the newest attribute first: replayed from the last
    // entry, they come out in the order they were written.
    std::vector<std::uint32_t> attributes;
    for (std::uint32_t a = doc.firstAttribute(node); a; a = doc.nextSibling(a))
        attributes.push_back(a);
    // Attributes written as a, b are listed as b, a, and walking that list backwards restores a,
    // b.
    for (auto it = attributes.rbegin(); it != attributes.rend(); ++it) {
        // Kept in a variable because the pointer passed to the target has to stay valid during the
        // call.
        const String name = doc.name(*it);
        target.beginAttribute(name.wc_str());
        target.writeText(doc.value(*it));
        target.endAttribute();
    }
}

// Copies what lies at the cursor into the target's current position. Between two archives of this
// class the nodes are copied directly; for another kind of target the content is replayed as
// archive calls, and this archive's cursor does not move in either case.
void ArchiveXmlDoc::copyTo(Archive& target)
{
    const std::uint32_t source = cursor_.current();
    if (auto* other = dynamic_cast<ArchiveXmlDoc*>(&target)) {
        if (other->document_ == document_) {
            // Copying within one document: from a snapshot, so that the copy
            // never walks what it adds.
            XmlDoc snapshot;
            snapshot.copySubtree(0, *document_, source);
            other->document_->copySubtree(other->cursor_.current(), snapshot, 0);
        } else {
            other->document_->copySubtree(other->cursor_.current(), *document_, source);
        }
        return;
    }

    const XmlDoc& doc = *document_;
    // Attributes go first, while the target's current element has no new children yet; the same
    // order is kept for each nested element below.
    replayAttributes(source, target);
    // Depth first without recursion: `resume` holds, per open element, the
    // sibling to go on with once its children are done.
    std::vector<std::uint32_t> resume;
    std::uint32_t node = doc.firstChild(source);
    for (;;) {
        // Runs when a list of siblings is exhausted and may close several levels in a row. With an
        // element a that holds only an empty b and is followed by c, it ends b, finds no sibling,
        // ends a and goes on with c.
        while (!node) {
            if (resume.empty())
                return;
            target.endElement();
            node = resume.back();
            resume.pop_back();
        }
        switch (doc.kind(node)) {
        case XmlDoc::Element: {
            const String name = doc.name(node);
            target.beginElement(name.wc_str());
            replayAttributes(node, target);
            // Pushed even when it is 0, so that the stack has one entry per open element and each
            // beginElement gets its endElement. The `continue` then skips the step to the next
            // sibling, because `node` is already the first child.
            resume.push_back(doc.nextSibling(node));
            node = doc.firstChild(node);
            continue;
        }
        case XmlDoc::Text:
            target.writeText(doc.name(node));
            break;
        case XmlDoc::CData:
            // Each section is replayed on its own, so neighbouring sections stay separate in the
            // target; a split kept inside one section's stored text is removed first.
            target.beginCData();
            target.writeText(cdataValue(doc, node));
            target.endCData();
            break;
        case XmlDoc::Comment:
            target.writeComment(doc.name(node));
            break;
        // Node kinds without a counterpart among the archive calls are passed over.
        default:
            break;
        }
        node = doc.nextSibling(node);
    }
}

} // namespace korr
