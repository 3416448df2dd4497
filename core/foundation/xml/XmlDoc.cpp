/*
 * Parses UTF-8 XML into a tree of nodes addressed by 32-bit index, and lets callers build, copy,
 * walk and write that tree. A load copies the input into the text store and scans that copy;
 * XmlDocParser turns the scanner's calls into nodes that hold store offsets, not strings. Node 0
 * is the document, so a link of 0 means none. Texts stay in escaped form: encodeStored makes it,
 * readText undoes it, and the writer copies it out nearly unchanged. To set a text, create the
 * node, call storeText, then pass the span to setName or setAttributeValue. Clearing or loading
 * makes earlier indices and spans stale.
 */
#include "core/foundation/xml/XmlDoc.h"

#include "core/foundation/archive/ByteOrderMark.h"
#include "core/foundation/base/NarrowCast.h"
#include "core/foundation/parsers/ParseError.h"
#include "core/foundation/streams/Stream.h"
#include "core/foundation/xml/XmlCharRefs.h"
#include "core/foundation/xml/XmlScanner.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace korr {

namespace {

// Offsets and lengths in nodes and spans are 32 bits wide, so the store must not grow past what
// they can address.
constexpr std::uint64_t kMaxStoreBytes = std::numeric_limits<std::uint32_t>::max();

// Name characters are ASCII here: bytes of 128 and above are neither name
// characters nor white space.
struct NameTable
{
    bool start[256] = {};
    bool inside[256] = {};
    constexpr NameTable()
    {
        // A name may begin with a letter, '_' or ':'; digits, '-' and '.' are accepted from the
        // second byte on. Thus "a-1" is a name and "1a" is not.
        for (int c = 0; c < 256; ++c) {
            start[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
            inside[c] = start[c] || (c >= '0' && c <= '9') || c == '-' || c == '.';
        }
    }
};
// Built at compile time, so each name test is a single array read with no start-up order to
// respect.
constexpr NameTable kNames{};

bool isNameStartByte(char c)
{
    // The cast matters where char is signed: a byte such as 0xC3 would otherwise be a negative
    // index.
    return kNames.start[static_cast<unsigned char>(c)];
}

bool isNameByte(char c)
{
    return kNames.inside[static_cast<unsigned char>(c)];
}

// The code a reference stands for (the text between '&' and ';'), or -1: a
// decimal or hexadecimal numeric reference other than 0, a name of the
// character reference table, or one of "amp", "lt", "gt", "apos", "quot",
// "nbsp", "cr", "lf" and "tab" in any case.
template <class Char>
long storedReferenceCode(const Char* name, std::size_t length)
{
    // An empty body, as in "&;", stands for nothing.
    if (length == 0)
        return -1;
    // Numeric bodies are handled before the length check because leading zeros may make them
    // longer than kLongestReference: "#x0000000041" is still 'A'. A code of 0 becomes -1, so no
    // reference can put a null character into a text.
    if (name[0] == Char('#')) {
        const long value = xml::numericReferenceCode(std::basic_string_view<Char>(name, length));
        return value == 0 ? -1 : value;
    }
    // Also the bound that keeps the two fixed buffers below from overflowing.
    if (length > xml::kLongestReference)
        return -1;
    char narrow[xml::kLongestReference];
    for (std::size_t i = 0; i < length; ++i) {
        // A negative narrow char turns into a huge unsigned value here, so the one comparison with
        // 127 rejects non-ASCII input for both character types.
        const auto c = static_cast<std::uint32_t>(name[i]);
        if (c == 0 || c > 127)
            return -1;
        narrow[i] = static_cast<char>(c);
    }
    // The exact spelling is tried first because case distinguishes names in the HTML set: "Eacute"
    // and "eacute" are different letters. Folding first would merge them.
    const std::string_view exact(narrow, length);
    if (const char32_t code = xml::referenceCode(exact))
        return static_cast<long>(code);
    char lower[xml::kLongestReference];
    for (std::size_t i = 0; i < length; ++i)
        lower[i] = static_cast<char>(toLowerUnit(static_cast<wchar_t>(narrow[i])));
    const std::string_view folded(lower, length);
    // Just these nine are accepted in any case: "AMP" misses the table above, folds to "amp" and
    // yields '&'. The view compared with them has an explicit length, since the buffer has no
    // terminating null.
    static constexpr std::pair<std::string_view, long> kBasic[] = {
        {"amp", '&'},  {"lt", '<'},  {"gt", '>'},  {"apos", '\''}, {"quot", '"'},
        {"nbsp", ' '}, {"cr", '\r'}, {"lf", '\n'}, {"tab", '\t'},
    };
    for (const auto& [basic, code] : kBasic)
        if (folded == basic)
            return code;
    return -1;
}

// ---------------------------------------------------------------------------
// Stored form of texts
// ---------------------------------------------------------------------------

// Appends the UTF-8 bytes of a code point; throws for what UTF-8 cannot hold.
template <class Put>
void putUtf8(Put& put, std::uint32_t c)
{
    char bytes[4];
    // The branches run in ascending order, and the surrogate range has to be refused before the
    // three-byte branch, which would otherwise encode it.
    if (c < 0x80) {
        bytes[0] = static_cast<char>(c);
        put(bytes, 1);
    } else if (c < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        put(bytes, 2);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
        throw parsers::EncodingException("Can't UTF8 encode a UTF16 surrogate character");
    } else if (c < 0x10000) {
        // Example: U+20AC gives 0xE0 | 0x2, 0x80 | 0x02 and 0x80 | 0x2C, that is the bytes E2 82
        // AC.
        bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        put(bytes, 3);
    } else if (c <= 0x10FFFF) {
        bytes[0] = static_cast<char>(0xF0 | (c >> 18));
        bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
        put(bytes, 4);
    } else {
        throw parsers::EncodingException("Can't UTF8 encode codepoints larger than 0x10FFFF");
    }
}

// Length of the UTF-8 sequence starting at text[i], or 0 when it is invalid.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i)
{
    std::wstring scratch;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + i;
    const unsigned lead = *p;
    // The length follows from the lead byte alone and is used after the next test has ruled out
    // continuation bytes (below 0xC0), leads above 0xF4 and sequences cut off by the end of the
    // text. Callers pass the index of a byte of 0x80 or more.
    const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (lead < 0xC0 || lead > 0xF4 || i + length > text.size())
        return 0;
    // decodeUtf8 checks the continuation bytes and rejects overlong and surrogate forms; the
    // decoded characters themselves are thrown away.
    return xml::decodeUtf8(p, p + length, scratch) ? length : 0;
}

// Writes the stored form of a text through put(bytes, length); returns whether
// anything was escaped. Wide sources hold code points, narrow ones UTF-8.
template <class Source, class Put>
bool encodeStored(const Source& source, XmlDoc::Kind kind, bool pre, Put& put)
{
    // XmlDoc::store calls this twice, once to count and once to copy, so the output must depend on
    // the arguments alone. Any state kept between calls could make the second pass write more than
    // was reserved.
    const std::size_t length = source.size();
    if (kind == XmlDoc::CData) {
        // "]]>" would end the section: the '>' starts a new one.
        int brackets = 0;
        // Counts the ']' directly before the current character. For "a]]>b" the count is 2 at '>',
        // so the output is "a]]", then the 13 bytes that close and reopen the section around '>',
        // then "b".
        for (std::size_t i = 0; i < length; ++i) {
            // Going through the unsigned type of the same width stops a byte of 0x80 or more from
            // being sign-extended.
            const auto c = static_cast<std::uint32_t>(
                static_cast<std::make_unsigned_t<typename Source::value_type>>(source[i]));
            if (c == '>' && brackets >= 2) {
                put("]]><![CDATA[>", 13);
                brackets = 0;
                continue;
            }
            brackets = c == ']' ? brackets + 1 : 0;
            if constexpr (sizeof(typename Source::value_type) == 1) {
                const char byte = static_cast<char>(c);
                put(&byte, 1);
            } else {
                putUtf8(put, c);
            }
        }
        // Splitting a section is not escaping: readText returns CDATA as stored, so the Escaped
        // flag must stay off.
        return false;
    }

    const bool attribute = kind == XmlDoc::Attribute;
    bool escaped = false;
    bool previousRawSpace = false;
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<std::uint32_t>(
            static_cast<std::make_unsigned_t<typename Source::value_type>>(source[i]));
        const char* replacement = nullptr;
        // Reading collapses raw white space before it decodes references, so a tab or line break
        // survives as a reference where a raw one would turn into a space or vanish. With pre set
        // these characters stay raw.
        if (!pre && (c == '\t' || c == '\n' || c == '\r')) {
            replacement = c == '\t' ? "&#x9;" : c == '\n' ? "&#xA;" : "&#xD;";
        } else if (c == ' ' && !pre) {
            // Runs alternate space and "&nbsp;"; a space at either end is
            // "&nbsp;" too, since reading drops white space at the ends of an
            // escaped text.
            if (i == 0 || i + 1 == length || previousRawSpace) {
                // Two spaces between a and b become "a &nbsp;b", three become "a &nbsp; b", so no
                // two raw spaces ever touch. The reference table reads "nbsp" as a plain space,
                // which restores the run.
                replacement = "&nbsp;";
            } else {
                put(" ", 1);
                previousRawSpace = true;
                continue;
            }
        } else if (c == '&') {
            replacement = "&amp;";
        } else if (c == '<') {
            replacement = "&lt;";
        } else if (c == '>') {
            replacement = "&gt;";
        } else if (attribute && c == '"') {
            // Quotes are escaped in attributes alone; in texts they cannot end anything.
            replacement = "&quot;";
        } else if (attribute && c == '\'') {
            replacement = "&apos;";
        }
        // Reached for everything except a raw space, including a space written as a reference,
        // which is what makes runs alternate.
        previousRawSpace = false;
        if (replacement) {
            put(replacement, std::strlen(replacement));
            escaped = true;
            continue;
        }
        if constexpr (sizeof(typename Source::value_type) == 1) {
            if (c < 0x80) {
                const char byte = static_cast<char>(c);
                put(&byte, 1);
            } else {
                // A multi-byte character is checked and copied as a unit. The index then moves by
                // n - 1 because the loop adds the last step.
                const std::size_t n = utf8SequenceLength(source, i);
                if (n == 0)
                    throw Exception(translate("Failed to escape string"));
                put(source.data() + i, n);
                i += n - 1;
            }
        } else {
            putUtf8(put, c);
        }
    }
    // True when at least one character was replaced. A text whose single spaces all stand inside
    // it stays unescaped and is later read back without decoding.
    return escaped;
}

} // namespace

// ---------------------------------------------------------------------------
// XmlDocException
// ---------------------------------------------------------------------------
XmlDocException::XmlDocException(XmlParseResult result)
    : Exception(result.message), result_(std::move(result))
{}

// ---------------------------------------------------------------------------
// The parser's handler
// ---------------------------------------------------------------------------
class XmlDocParser
{
public:
    static constexpr bool kCheckReferences = true;
    // Node::nameLength has 16 bits; the casts in startElement and newAttribute lose nothing as
    // long as longer names are refused with this bound.
    static constexpr std::size_t kMaxNameLength = 0xFFFF;
    static bool isNameStart(char c) { return isNameStartByte(c); }
    static bool isNameChar(char c) { return isNameByte(c); }

    // The text from begin on must already lie in the document's store, and base must be the store
    // offset of its first byte, because the nodes keep offsets instead of copies.
    XmlDocParser(XmlDoc& doc, const char* begin, std::uint32_t base)
        : doc_(doc), begin_(begin), base_(base)
    {
        stack_.reserve(64);
        // The bottom level stands for the document node and is not popped by endTag, so top-level
        // content has a parent to link to.
        stack_.push_back({0, 0, false, {}});
    }

    bool checkReference(const char* amp, const char* semicolon)
    {
        // Uses the same lookup as readText, so a reference accepted while parsing has a code when
        // the text is decoded later.
        return storedReferenceCode(amp + 1, static_cast<std::size_t>(semicolon - amp - 1)) >= 0;
    }

    void startElement(const char* name, const char* nameEnd)
    {
        const std::uint32_t index = doc_.newNode(XmlDoc::Element);
        // Nodes live in separately allocated blocks that do not move when another block is added,
        // so this reference stays valid.
        XmlDoc::Node& node = doc_.node(index);
        node.offset = offset(name);
        node.nameLength = static_cast<std::uint16_t>(nameEnd - name);
        // The comparison is case-sensitive and the setting is not inherited: an element nested in
        // "pre" gets a level whose pre is false.
        const bool pre = std::string_view(name, static_cast<std::size_t>(nameEnd - name)) ==
                         std::string_view("pre");
        if (pre)
            node.flags |= XmlDoc::Pre;
        link(index);
        // The name view points into the loaded text, which stays put for the whole parse, so no
        // copy is needed for matching the end tag.
        stack_.push_back({index, 0, pre, std::string_view(name, node.nameLength)});
    }

    void attribute(const char* name, const char* nameEnd, const char* value, const char* valueEnd,
                   unsigned flags, bool singleQuoted)
    {
        const std::uint32_t index = newAttribute(name, nameEnd);
        XmlDoc::Node& node = doc_.node(index);
        node.word3 = offset(value);
        node.word4 = static_cast<std::uint32_t>(valueEnd - value);
        // Records that the raw value differs from what it means: without one of these marks
        // readText returns the bytes as they are and skips decoding.
        if (flags & (xml::kTextLeadingSpace | xml::kTextSpacePair | xml::kTextAmpersand))
            node.flags |= XmlDoc::Escaped;
        if (singleQuoted)
            node.flags |= XmlDoc::SingleQuoted;
        // The writer puts values between double quotes whatever the input used. A value such as
        // 'say "hi"' would end early there, and a raw '<' is not allowed in a value, so both are
        // marked for escaping on output.
        if ((singleQuoted && (flags & xml::kTextQuote)) || (flags & xml::kTextLessThan))
            node.flags |= XmlDoc::Reescape;
    }

    void attributeWithoutValue(const char* name, const char* nameEnd)
    {
        const std::uint32_t index = newAttribute(name, nameEnd);
        doc_.node(index).flags |= XmlDoc::NoValue;
    }

    void closeStartTag(bool emptyElement)
    {
        // An empty element gets no end tag, so its level goes here. It must not go earlier:
        // newAttribute attaches attributes to the element on top of the stack.
        if (emptyElement)
            stack_.pop_back();
    }

    void endTag(const char* name, const char* nameEnd)
    {
        const std::string_view endName(name, static_cast<std::size_t>(nameEnd - name));
        // One remaining level is the document itself, so there is no element left to close. This
        // and the mismatch below are thrown as XmlDocException, which parseLoaded does not catch,
        // whereas scanner errors come back as a result.
        if (stack_.size() <= 1)
            fail(name, "Too many end tags (%0)", endName);
        if (stack_.back().name != endName)
            fail(name, "End tag does not match start tag (%0)", endName);
        stack_.pop_back();
    }

    void text(const char* begin, const char* end, unsigned flags)
    {
        // White space between elements is dropped here and creates no node, unless the direct
        // parent is a "pre" element.
        if (!(flags & xml::kTextNonSpace) && !stack_.back().pre)
            return;
        const std::uint32_t index = content(XmlDoc::Text, begin, end);
        if (flags & (xml::kTextLeadingSpace | xml::kTextSpacePair | xml::kTextAmpersand))
            doc_.node(index).flags |= XmlDoc::Escaped;
    }

    void comment(const char* begin, const char* end) { content(XmlDoc::Comment, begin, end); }
    void cdata(const char* begin, const char* end) { content(XmlDoc::CData, begin, end); }
    // Instructions and their attributes are discarded, so a loaded document holds no Instruction
    // nodes.
    void instruction(const char*, const char*) {}
    void instructionAttribute(const char*, const char*, const char*, const char*) {}

private:
    // One open element. Keeping its last child lets link append in constant time, however many
    // siblings there are.
    struct Level
    {
        std::uint32_t node;
        std::uint32_t last; // last child added, 0 for none
        bool pre;
        std::string_view name;
    };

    std::uint32_t offset(const char* p) const
    {
        // Example: after clear() the store starts at offset 1, so base_ is 1 and a name one byte
        // into the text gets offset 2.
        return base_ + static_cast<std::uint32_t>(p - begin_);
    }

    void link(std::uint32_t index)
    {
        Level& top = stack_.back();
        // For documents and elements word3 is the first child; later children hang on their
        // predecessor's next.
        if (top.last)
            doc_.node(top.last).next = index;
        else
            doc_.node(top.node).word3 = index;
        top.last = index;
    }

    std::uint32_t newAttribute(const char* name, const char* nameEnd)
    {
        const std::uint32_t index = doc_.newNode(XmlDoc::Attribute);
        XmlDoc::Node& node = doc_.node(index);
        node.offset = offset(name);
        node.nameLength = static_cast<std::uint16_t>(nameEnd - name);
        XmlDoc::Node& owner = doc_.node(stack_.back().node);
        // Adding at the head avoids a walk but reverses the list: attributes x then y are chained
        // y, x. Readers that need source order must reverse it, as the writer does.
        node.next = owner.word4;
        owner.word4 = index;
        return index;
    }

    std::uint32_t content(XmlDoc::Kind kind, const char* begin, const char* end)
    {
        const std::uint32_t index = doc_.newNode(kind);
        XmlDoc::Node& node = doc_.node(index);
        node.offset = offset(begin);
        // Texts, comments and CDATA keep their length in word3, since the 16-bit nameLength would
        // be too small for content.
        node.word3 = static_cast<std::uint32_t>(end - begin);
        link(index);
        return index;
    }

    [[noreturn]] void fail(const char* at, const char* message, std::string_view name)
    {
        XmlParseResult result;
        result.ok = false;
        result.message = String(translate(message)).arg(std::string(name));
        // Line and column are counted from the start of the loaded text only when an error occurs;
        // the parser tracks no position while it runs.
        xml::lineAndColumn(begin_, at, result.line, result.column);
        throw XmlDocException(std::move(result));
    }

    XmlDoc& doc_;
    const char* begin_;
    std::uint32_t base_;
    std::vector<Level> stack_;
};

// ---------------------------------------------------------------------------
// XmlDoc
// ---------------------------------------------------------------------------
XmlDoc::XmlDoc()
{
    clear();
}

XmlDoc::~XmlDoc() = default;

void XmlDoc::clear()
{
    nodeBlocks_.clear();
    nodeCount_ = 0;
    textBlocks_.clear();
    // Offset 0 is never a text, so a value offset of 0 can mean "no value".
    byteCount_ = 1;
    // The count was reset first, so this node gets index 0, the root on which every other method
    // relies.
    newNode(Document);
}

void XmlDoc::badIndex()
{
    throw InternalException("XmlDoc: node index out of range");
}

void XmlDoc::addNodeBlock()
{
    // Refuses a new block when its indices could exceed 32 bits.
    if (nodeCount_ > std::numeric_limits<std::uint32_t>::max() - kNodesPerBlock)
        throw Exception(translate("XML document too large"));
    // Adds a block only when the existing ones are full: with no nodes and no blocks, 0 equals 0
    // and the first one is made.
    if (nodeCount_ / kNodesPerBlock == nodeBlocks_.size())
        nodeBlocks_.push_back(std::make_unique_for_overwrite<Node[]>(kNodesPerBlock));
}

std::uint32_t XmlDoc::newChildNode(Kind kind)
{
    const std::uint32_t index = newNode(kind);
    // The flag is fixed at creation and read by store(), so preserveWhitespace_ has to be set
    // before a node is added for its text to keep raw white space.
    if (preserveWhitespace_)
        node(index).flags |= Pre;
    return index;
}

std::uint32_t XmlDoc::addChild(std::uint32_t parent, Kind kind)
{
    const Kind parentKind = this->kind(parent);
    // In other kinds word3 is a length or a value offset, and linking a child there would
    // overwrite it.
    if (parentKind != Document && parentKind != Element)
        throw Exception(translate("Cannot add child to non element / document nodes"));
    const std::uint32_t index = newChildNode(kind);
    Node& p = node(parent);
    // Finding the end walks all siblings, so adding many children this way takes quadratic time;
    // insertAfter with a known last child avoids the walk.
    if (!p.word3) {
        p.word3 = index;
    } else {
        std::uint32_t last = p.word3;
        while (node(last).next)
            last = node(last).next;
        node(last).next = index;
    }
    return index;
}

std::uint32_t XmlDoc::insertAfter(std::uint32_t sibling, Kind kind)
{
    // Doing this before the new node is made means a bad index leaves no unlinked node behind. The
    // sibling must be a child node, since an attribute's next chains attributes.
    node(sibling); // checks the index
    const std::uint32_t index = newChildNode(kind);
    Node& s = node(sibling);
    node(index).next = s.next;
    s.next = index;
    return index;
}

std::uint32_t XmlDoc::addAttribute(std::uint32_t owner)
{
    const Kind ownerKind = kind(owner);
    if (ownerKind != Document && ownerKind != Element && ownerKind != Instruction)
        throw Exception(
            translate("Cannot add child to non element / document / processing instruction nodes"));
    const std::uint32_t index = newNode(Attribute);
    Node& o = node(owner);
    Node& a = node(index);
    // The attribute has no value until setAttributeValue supplies one that is not empty. Existing
    // names are not compared, so adding the same name twice gives two attributes.
    a.flags = NoValue;
    a.next = o.word4;
    o.word4 = index;
    return index;
}

void XmlDoc::setName(std::uint32_t index, std::uint32_t offset, std::uint32_t length)
{
    Node& n = node(index);
    n.offset = offset;
    // For these three kinds the "name" is the content itself, with its length in word3.
    if (n.kind == Text || n.kind == CData || n.kind == Comment)
        n.word3 = length;
    else
        n.nameLength = narrow_cast<std::uint16_t>(length);
}

void XmlDoc::setAttributeValue(std::uint32_t index, std::uint32_t offset, std::uint32_t length)
{
    Node& n = node(index);
    if (n.kind != Attribute)
        throw Exception(translate("Cannot set attribute value on non-attribute node"));
    n.word3 = offset;
    n.word4 = length;
    // Both flags describe the quoting of a value taken from parsed input and do not apply to the
    // replacement. Escaped is left alone, because storeText may just have set it for this very
    // value.
    n.flags &= static_cast<std::uint8_t>(~(Reescape | SingleQuoted));
    // An empty value does not clear the flag, so a newly added attribute given one keeps NoValue.
    if (length)
        n.flags &= static_cast<std::uint8_t>(~NoValue);
}

char* XmlDoc::reserve(std::size_t length, std::uint32_t& offset)
{
    // Hands out contiguous room for length bytes but counts nothing as used. The caller fills it
    // and calls commit before the next reserve, which would otherwise return the same place.
    if (byteCount_ + length > kMaxStoreBytes)
        throw Exception(translate("XML document too large"));
    offset = static_cast<std::uint32_t>(byteCount_);
    if (!textBlocks_.empty()) {
        TextBlock& last = textBlocks_.back();
        if (last.start + last.used == byteCount_ && last.capacity - last.used >= length)
            return last.data.get() + last.used;
    }
    // A text is never split over two blocks; one longer than kTextBlockSize gets a block of its
    // own. The unused tail of the previous block takes up no offsets: if that block starts at 1
    // and holds 100 bytes, the new one starts at 101.
    const std::size_t capacity = std::max<std::size_t>(kTextBlockSize, length);
    textBlocks_.push_back({offset, capacity, 0, std::make_unique_for_overwrite<char[]>(capacity)});
    return textBlocks_.back().data.get();
}

void XmlDoc::commit(std::size_t length)
{
    // The block and the total must advance together, because reserve compares them to decide
    // whether the last block can go on.
    textBlocks_.back().used += length;
    byteCount_ += length;
}

std::string_view XmlDoc::bytes(XmlDocSpan span) const
{
    // An empty span is answered without a lookup, so its offset may be anything, including 0.
    if (span.length == 0)
        return {};
    // Blocks are sorted by start. This finds the first one beginning after the offset, and the one
    // before it is the candidate: with starts 1 and 101, offset 50 leads to the first block at
    // position 49.
    const auto it = std::upper_bound(
        textBlocks_.begin(), textBlocks_.end(), span.offset,
        [](std::uint32_t value, const TextBlock& block) { return value < block.start; });
    if (it != textBlocks_.begin()) {
        const TextBlock& block = *(it - 1);
        const std::uint64_t from = span.offset - block.start;
        // Compares with the committed bytes, not the capacity, so reserved but uncommitted room
        // cannot be read.
        if (from + span.length <= block.used)
            return std::string_view(block.data.get() + from, span.length);
    }
    throw InternalException("XmlDoc: text span outside the store");
}

XmlDocSpan XmlDoc::appendBytes(const void* bytes, std::size_t length)
{
    XmlDocSpan span;
    char* target = reserve(length, span.offset);
    // The source pointer may be null when the length is 0, and memcpy does not permit that. Bytes
    // are stored exactly as given; escaping is the job of store().
    if (length)
        std::memcpy(target, bytes, length);
    commit(length);
    span.length = static_cast<std::uint32_t>(length);
    return span;
}

template <class Source>
XmlDocSpan XmlDoc::store(std::uint32_t index, const Source& source)
{
    const Kind kind = this->kind(index);
    const bool pre = (node(index).flags & Pre) != 0;
    // The first pass measures, so that the stored form can go into one exact reservation. It also
    // hits any encoding error before space is reserved, leaving the store as it was.
    std::size_t size = 0;
    auto count = [&size](const char*, std::size_t n) { size += n; };
    encodeStored(source, kind, pre, count);

    XmlDocSpan span;
    char* target = reserve(size, span.offset);
    char* p = target;
    auto copy = [&p](const char* bytes, std::size_t n) {
        std::memcpy(p, bytes, n);
        p += n;
    };
    const bool escaped = encodeStored(source, kind, pre, copy);
    commit(size);
    span.length = static_cast<std::uint32_t>(size);
    // The node learns here that its bytes need decoding, but not where they are: the caller still
    // has to pass the returned span to setName or setAttributeValue.
    if (escaped)
        node(index).flags |= Escaped;
    return span;
}

XmlDocSpan XmlDoc::storeText(std::uint32_t index, const String& text)
{
    return store(index, std::wstring_view(text.wc_str(), text.length()));
}

XmlDocSpan XmlDoc::storeText(std::uint32_t index, const std::wstring& text)
{
    return store(index, std::wstring_view(text));
}

XmlDocSpan XmlDoc::storeText(std::uint32_t index, std::string_view utf8)
{
    return store(index, utf8);
}

std::uint32_t XmlDoc::firstChild(std::uint32_t index) const
{
    const Node& n = node(index);
    // Returns 0 for other kinds, whose word3 is not a node index.
    return (n.kind == Document || n.kind == Element) ? n.word3 : 0;
}

std::uint32_t XmlDoc::firstAttribute(std::uint32_t index) const
{
    const Node& n = node(index);
    return (n.kind == Document || n.kind == Element || n.kind == Instruction) ? n.word4 : 0;
}

std::uint32_t XmlDoc::findAttribute(std::uint32_t index, std::string_view name) const
{
    // The list starts with the newest attribute, so when a name occurs twice the one added last is
    // found.
    for (std::uint32_t a = firstAttribute(index); a; a = node(a).next)
        if (nameEquals(a, name))
            return a;
    return 0;
}

bool XmlDoc::nameEquals(std::uint32_t index, std::string_view name) const
{
    const XmlDocSpan span = nameSpan(index);
    // Comparing lengths first spares the block lookup for most mismatches. The bytes must match
    // exactly, including case.
    return span.length == name.size() && bytes(span) == name;
}

XmlDocSpan XmlDoc::nameSpan(std::uint32_t index) const
{
    const Node& n = node(index);
    if (n.kind == Text || n.kind == CData || n.kind == Comment)
        return {n.offset, n.word3};
    return {n.offset, n.nameLength};
}

XmlDocSpan XmlDoc::valueSpan(std::uint32_t index) const
{
    const Node& n = node(index);
    if (n.kind != Attribute)
        return {};
    return {n.word3, n.word4};
}

String XmlDoc::readText(std::uint32_t index, XmlDocSpan span) const
{
    const Node& n = node(index);
    const std::string_view stored = bytes(span);
    // Only the complete content of a Text node or the complete value of an attribute is decoded.
    // Names, partial spans and the contents of CDATA and comments are returned as stored.
    const bool decode =
        (n.flags & Escaped) &&
        ((n.kind == Text && span == XmlDocSpan{n.offset, n.word3}) ||
         (n.kind == Attribute && n.word3 != 0 && span == XmlDocSpan{n.word3, n.word4}));
    if (!decode)
        return String::fromUtf8(stored);

    std::wstring chars;
    const auto* p = reinterpret_cast<const unsigned char*>(stored.data());
    if (!xml::decodeUtf8(p, p + stored.size(), chars))
        throw Exception(translate("Failed to read token (invalid UTF-8)"));

    // Must run before references are decoded, so that spaces and line breaks written as references
    // are kept.
    if (!preserveWhitespace_) {
        // White space at the ends goes, runs inside become one space.
        std::size_t out = 0;
        bool pendingSpace = false;
        for (const wchar_t c : chars) {
            if ((c >= 9 && c <= 13) || c == ' ') {
                // White space is remembered, not written: before the first character it is
                // forgotten, and at the end nothing follows to write it. Two spaces, a, a line
                // break and b thus give "a b". Writing in place works because each emitted space
                // replaces at least one skipped character.
                pendingSpace = out != 0;
                continue;
            }
            if (pendingSpace) {
                chars[out++] = L' ';
                pendingSpace = false;
            }
            chars[out++] = c;
        }
        chars.resize(out);
    }

    // Raw bytes cannot contain surrogates, as decodeUtf8 refuses them, so any found below come
    // from numeric references. "&#xD83D;&#xDE00;" is joined as 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600, which needs a wchar_t of 32 bits.
    std::wstring result;
    result.reserve(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const wchar_t c = chars[i];
        if (c != L'&') {
            result.push_back(c);
            continue;
        }
        const wchar_t* body = chars.data() + i + 1;
        const wchar_t* semicolon = xml::findReferenceEnd(body, chars.data() + chars.size());
        const long value =
            semicolon ? storedReferenceCode(body, static_cast<std::size_t>(semicolon - body)) : -1;
        // Covers a missing ';' as well as an unknown name, a code of 0 and a code that is too
        // large.
        if (value < 0)
            throw Exception(translate("Failed to unescape token"));
        // The halves of a surrogate pair, as older writers produced them.
        if (value >= 0xDC00 && value <= 0xDFFF && !result.empty() && result.back() >= 0xD800 &&
            result.back() <= 0xDBFF)
            result.back() =
                static_cast<wchar_t>(0x10000 + ((result.back() - 0xD800) << 10) + (value - 0xDC00));
        else
            result.push_back(static_cast<wchar_t>(value));
        // Stops on the ';' itself, since the loop's increment steps past it.
        i = static_cast<std::size_t>(semicolon - chars.data());
    }
    // A surrogate left alone cannot stand in text.
    for (wchar_t& c : result)
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
    return String(result);
}

void XmlDoc::copySubtree(std::uint32_t target, const XmlDoc& source, std::uint32_t sourceIndex)
{
    const Kind targetKind = kind(target);
    if (targetKind != Document && targetKind != Element)
        throw Exception(translate("Cannot add child to non element / document nodes"));
    if (&source == this) {
        // Copy through a second document so that the copy never walks itself.
        XmlDoc scratch;
        // What gets copied is the attributes and children of the source node, not the node itself.
        // They rest on the scratch document's node 0 in between, and the same call moves them to
        // the target.
        scratch.copyFrom(0, source, sourceIndex);
        copyFrom(target, scratch, 0);
        return;
    }
    copyFrom(target, source, sourceIndex);
}

void XmlDoc::copyFrom(std::uint32_t target, const XmlDoc& source, std::uint32_t sourceIndex)
{
    std::vector<std::uint32_t> attributes;
    auto copyAttributes = [&](std::uint32_t to, std::uint32_t from) {
        // The vector is shared by all calls to avoid allocating one per element, so it has to be
        // emptied first.
        attributes.clear();
        for (std::uint32_t a = source.firstAttribute(from); a; a = source.nextSibling(a))
            attributes.push_back(a);
        // Oldest first, each added at the head: the list ends in the source's order.
        for (auto it = attributes.rbegin(); it != attributes.rend(); ++it) {
            const Node& s = source.node(*it);
            const std::uint32_t a = addAttribute(to);
            const XmlDocSpan name =
                appendBytes(source.bytes(source.nameSpan(*it)).data(), s.nameLength);
            XmlDocSpan value;
            // A value offset of 0 means there is none and must remain 0. An empty value with a
            // real offset gets a new nonzero offset, since the store starts at 1, and so stays
            // distinct from a missing one.
            if (s.word3)
                value = appendBytes(source.bytes(source.valueSpan(*it)).data(), s.word4);
            Node& n = node(a);
            // Replaces the NoValue set by addAttribute. The bytes were copied in stored form, so
            // Escaped, Reescape and the other flags must travel with them.
            n.flags = s.flags;
            n.offset = name.offset;
            n.nameLength = s.nameLength;
            n.word3 = s.word3 ? value.offset : 0;
            n.word4 = s.word3 ? value.length : 0;
        }
    };

    struct Frame
    {
        std::uint32_t from; // next source child to copy
        std::uint32_t to;   // target parent
        std::uint32_t last; // last child of the target parent
    };
    copyAttributes(target, sourceIndex);
    // Finds the end of the children the target already has; the copies are appended after them.
    std::uint32_t last = node(target).word3;
    while (last && node(last).next)
        last = node(last).next;
    // An explicit stack is used instead of recursion, so deep trees cannot exhaust the call stack.
    std::vector<Frame> stack{{source.firstChild(sourceIndex), target, last}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (!frame.from) {
            stack.pop_back();
            continue;
        }
        const std::uint32_t from = frame.from;
        // Advanced before a child frame is pushed, because the push may reallocate the stack and
        // leave the reference dangling.
        frame.from = source.nextSibling(from);
        const Node& s = source.node(from);
        // Uses newNode, not newChildNode: the flags come from the source node and not from this
        // document's white space setting.
        const std::uint32_t index = newNode(static_cast<Kind>(s.kind));
        const XmlDocSpan name =
            appendBytes(source.bytes(source.nameSpan(from)).data(), source.nameSpan(from).length);
        {
            Node& n = node(index);
            n.flags = s.flags;
            n.offset = name.offset;
            if (s.kind == Text || s.kind == CData || s.kind == Comment)
                n.word3 = name.length;
            else
                n.nameLength = s.nameLength;
            if (frame.last)
                node(frame.last).next = index;
            else
                node(frame.to).word3 = index;
            frame.last = index;
        }
        if (s.kind == Element || s.kind == Instruction)
            copyAttributes(index, from);
        if (s.kind == Element && s.word3)
            stack.push_back({s.word3, index, 0}); // `frame` is not used after this
    }
}

// The text must already be in the store at offset base. When the scan fails, the nodes built up to
// that point stay in the document.
XmlParseResult XmlDoc::parseLoaded(const char* begin, const char* end, std::uint32_t base)
{
    XmlDocParser parser(*this, begin, base);
    xml::Scanner<char, XmlDocParser> scanner(begin, end, parser);
    XmlParseResult result;
    if (scanner.run())
        return result;
    result.ok = false;
    xml::lineAndColumn<char>(begin, scanner.errorAt(), result.line, result.column);
    switch (scanner.error()) {
    case xml::ScanError::TooDeep:
        result.message = translate("Elements nested too deeply");
        break;
    case xml::ScanError::NameTooLong:
        result.message = translate("Name too long");
        break;
    case xml::ScanError::BadReference: {
        const char* at = scanner.errorAt();
        const char* stop = at;
        // Quotes the reference in the message up to and including its ';', but gives up after 12
        // characters so that a stray '&' does not drag in the following text.
        while (stop < end && *stop != ';' && stop - at < 12)
            ++stop;
        if (stop < end && *stop == ';')
            ++stop;
        result.message = String(translate("Unknown character reference (%0)"))
                             .arg(std::string(at, static_cast<std::size_t>(stop - at)));
        break;
    }
    default:
        result.message = translate("Parse Failure");
        break;
    }
    return result;
}

XmlParseResult XmlDoc::loadBytes(const char* begin, const char* end)
{
    // Frees the old store before the input is copied, so the input must not point into this
    // document's own texts.
    clear();
    const auto length = static_cast<std::size_t>(end - begin);
    if (length > kMaxLoadBytes) {
        XmlParseResult result;
        result.ok = false;
        result.message = translate("XML text too large");
        return result;
    }
    std::uint32_t offset;
    // The whole input goes into one contiguous piece, which lets the parser turn any pointer into
    // an offset by subtraction.
    char* target = reserve(length, offset);
    if (length)
        std::memcpy(target, begin, length);
    commit(length);
    return parseLoaded(target, target + length, offset);
}

XmlParseResult XmlDoc::loadString(const String& text)
{
    const std::string utf8 = text.toUtf8();
    // The temporary may die on return because loadBytes copies it.
    return loadBytes(utf8.data(), utf8.data() + utf8.size());
}

XmlParseResult XmlDoc::loadStream(TStream& stream)
{
    clear();
    char* target = nullptr;
    std::size_t length = 0;
    std::uint32_t offset = 0;
    // Size and read errors in this block become a failed result with an empty document. Parsing
    // happens after it, so an XmlDocException from an end tag still reaches the caller.
    try {
        const std::uint64_t remaining = stream.remaining();
        if (remaining > kMaxLoadBytes)
            throw Exception(translate("XML text too large"));
        length = static_cast<std::size_t>(remaining);
        target = reserve(length, offset);
        for (std::size_t done = 0; done < length;) {
            // Reading goes straight into the store; the chunk limit also keeps each request within
            // a 32-bit count.
            const std::size_t chunk = std::min<std::size_t>(length - done, kTextBlockSize);
            stream.read(target + done, static_cast<std::uint32_t>(chunk));
            done += chunk;
        }
    } catch (const Exception& e) {
        clear();
        XmlParseResult result;
        result.ok = false;
        result.message = e.message();
        return result;
    }
    commit(length);
    return parseLoaded(target, target + length, offset);
}

XmlParseResult XmlDoc::loadFile(const String& path)
{
    TFileStream stream(path,
                       TFileStream::ModeRead | TFileStream::ModeShare | TFileStream::ModeOpenRead);
    const std::int32_t codePage = readByteOrderMark(stream);
    // An unsupported encoding is thrown, not returned as a result. For the two accepted ones the
    // bytes go on to loadStream without conversion.
    if (codePage != kCodePageUtf8 && codePage != kCodePageLatin1)
        throw Exception(
            String(translate("Unsupported character encoding in file \"%0\"")).arg(path));
    return loadStream(stream);
}

// ---------------------------------------------------------------------------
// XmlDocWriter
// ---------------------------------------------------------------------------
XmlDocWriter::XmlDocWriter(TStream& target)
    : target_(target), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize))
{}

// Nothing is flushed here; write() does it at its end.
XmlDocWriter::~XmlDocWriter() = default;

void XmlDocWriter::put(const char* bytes, std::size_t length)
{
    if (length == 0)
        return;
    // Buffered bytes go out first to keep the order. A piece at least as large as the buffer then
    // bypasses it, and anything smaller fits into the now empty buffer.
    if (used_ + length > kBufferSize) {
        flush();
        if (length >= kBufferSize) {
            target_.write(bytes, static_cast<std::uint32_t>(length));
            return;
        }
    }
    std::memcpy(buffer_.get() + used_, bytes, length);
    used_ += length;
}

void XmlDocWriter::put(char c)
{
    if (used_ == kBufferSize)
        flush();
    buffer_[used_++] = c;
}

void XmlDocWriter::flush()
{
    if (used_)
        target_.write(buffer_.get(), static_cast<std::uint32_t>(used_));
    used_ = 0;
}

void XmlDocWriter::attributeValue(std::string_view value, bool reescape)
{
    // Stored values already carry their references, so they are normally copied as they are.
    // Escaping '&' here would encode it twice.
    if (!reescape) {
        put(value);
        return;
    }
    // A value read from single quotes, or holding '<', is escaped again so that
    // it stays valid inside double quotes.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char* replacement = value[i] == '"' ? "&quot;" : value[i] == '<' ? "&lt;" : nullptr;
        if (!replacement)
            continue;
        // Copies the untouched stretch since the last replacement in one piece; the call after the
        // loop writes the rest.
        put(value.data() + plain, i - plain);
        put(replacement, std::strlen(replacement));
        plain = i + 1;
    }
    put(value.data() + plain, value.size() - plain);
}

void XmlDocWriter::openElement(const XmlDoc& doc, std::uint32_t index)
{
    // Leaves the tag open after the attributes, because the caller decides between ">" and "/>".
    // Without pretty printing indent_ is empty and this writes nothing.
    put(indent_);
    put('<');
    put(doc.bytes(doc.nameSpan(index)));
    // The list holds the newest attribute first; they are written oldest first.
    std::uint32_t attributes[64];
    std::vector<std::uint32_t> many;
    std::size_t count = 0;
    for (std::uint32_t a = doc.firstAttribute(index); a; a = doc.nextSibling(a)) {
        if (count < std::size(attributes)) {
            attributes[count] = a;
        } else {
            // The local array covers 64 attributes without allocating. The 65th moves all of them
            // into the vector, which then serves as the complete list.
            if (many.empty())
                many.assign(attributes, attributes + count);
            many.push_back(a);
        }
        ++count;
    }
    const std::uint32_t* list = many.empty() ? attributes : many.data();
    for (std::size_t i = count; i > 0; --i) {
        const std::uint32_t a = list[i - 1];
        put(' ');
        put(doc.bytes(doc.nameSpan(a)));
        if (doc.hasValue(a)) {
            put("=\"", 2);
            attributeValue(doc.bytes(doc.valueSpan(a)), (doc.flags(a) & XmlDoc::Reescape) != 0);
            put('"');
        }
    }
}

void XmlDocWriter::write(const XmlDoc& doc)
{
    // Drops state left by an earlier write that may have ended in an exception, so the writer can
    // be used again.
    used_ = 0;
    indent_.clear();
    if (writeDeclaration) {
        put(std::string_view("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"));
        if (pretty)
            put('\n');
    }
    // Counts beyond 255 per level make no sense; the bound keeps the arithmetic small.
    const auto step = static_cast<std::size_t>(std::clamp(indentCount, 0, 255));
    std::size_t depth = 0;

    struct Frame
    {
        std::uint32_t element; // 0 for the document
        std::uint32_t next;    // next child to write
    };
    std::vector<Frame> stack{{0, doc.firstChild(0)}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        // All children are written, so the element is closed. Its index is copied before the pop,
        // which destroys the frame. The document's frame has element 0 and gets no end tag.
        if (!frame.next) {
            const std::uint32_t element = frame.element;
            stack.pop_back();
            if (element) {
                if (pretty) {
                    --depth;
                    indent_.assign(depth * step, indentChar);
                    put(indent_);
                }
                put("</", 2);
                put(doc.bytes(doc.nameSpan(element)));
                put('>');
                if (pretty)
                    put('\n');
            }
            continue;
        }
        const std::uint32_t index = frame.next;
        // Moved on before the switch, as the Element case may push a frame and invalidate this
        // reference.
        frame.next = doc.nextSibling(index);
        switch (doc.kind(index)) {
        case XmlDoc::Element: {
            openElement(doc, index);
            const std::uint32_t child = doc.firstChild(index);
            if (!child) {
                put("/>", 2);
                if (pretty)
                    put('\n');
            } else if (doc.kind(child) == XmlDoc::Text && !doc.nextSibling(child)) {
                // A lone text stays on the line of its tags, since added line breaks or
                // indentation would become part of it when read back.
                put('>');
                const std::string_view text = doc.bytes(doc.nameSpan(child));
                put(text);
                // A text ending in a line break leaves the end tag at the start of a line, so the
                // tag is indented to match its start tag.
                if (pretty && step && !text.empty() && text.back() == '\n')
                    put(indent_);
                put("</", 2);
                put(doc.bytes(doc.nameSpan(index)));
                put('>');
                if (pretty)
                    put('\n');
            } else {
                put('>');
                if (pretty) {
                    put('\n');
                    ++depth;
                    indent_.assign(depth * step, indentChar);
                }
                stack.push_back({index, child}); // `frame` is not used after this
            }
            break;
        }
        case XmlDoc::Text:
            // Text among other children is written with no indentation or line break of its own.
            put(doc.bytes(doc.nameSpan(index)));
            break;
        case XmlDoc::Comment:
            put(indent_);
            put("<!--", 4);
            put(doc.bytes(doc.nameSpan(index)));
            put("-->", 3);
            if (pretty)
                put('\n');
            break;
        case XmlDoc::CData:
            put(indent_);
            put("<![CDATA[", 9);
            put(doc.bytes(doc.nameSpan(index)));
            put("]]>", 3);
            if (pretty)
                put('\n');
            break;
        // Other kinds, Instruction among them, produce no output.
        default:
            break;
        }
    }
    flush();
}

// ---------------------------------------------------------------------------
// XmlDocCursor
// ---------------------------------------------------------------------------
XmlDocCursor::XmlDocCursor(XmlDoc& doc) : doc_(&doc)
{
    reset();
}

void XmlDocCursor::reset()
{
    // A single level for the document remains, and with it goes all memory of visited children.
    levels_.assign(1, Level{});
    current_ = 0;
}

void XmlDocCursor::enterNode(std::uint32_t node)
{
    // up() merely lowers current_, so levels of a branch already left may still lie above it; they
    // are cut off before a new one is added.
    levels_.resize(current_ + 1);
    Level& parent = levels_[current_];
    parent.lastVisited = node;
    if (doc_->kind(node) == XmlDoc::Element) {
        const XmlDocSpan name = doc_->nameSpan(node);
        const std::string_view nameBytes = doc_->bytes(name);
        // The list keeps one entry per element name, the element of that name entered last, which
        // is where enterNextNamed resumes. A new name goes to the front.
        auto it = std::find_if(parent.found.begin(), parent.found.end(),
                               [&](std::uint32_t e) { return doc_->nameEquals(e, nameBytes); });
        if (it != parent.found.end())
            *it = node;
        else
            parent.found.insert(parent.found.begin(), node);
    }
    // May reallocate the levels, so the parent reference must not be used from here on.
    levels_.push_back(Level{node, 0, {}});
    ++current_;
}

bool XmlDocCursor::enterFirstChild()
{
    const std::uint32_t child = doc_->firstChild(current());
    if (!child)
        return false;
    enterNode(child);
    return true;
}

bool XmlDocCursor::next()
{
    // Continues after the child entered last, or starts with the first. Since this enters the
    // child, a loop over siblings has to call up() before the next call.
    const Level& level = levels_[current_];
    const std::uint32_t node =
        level.lastVisited ? doc_->nextSibling(level.lastVisited) : doc_->firstChild(level.node);
    if (!node)
        return false;
    enterNode(node);
    return true;
}

bool XmlDocCursor::nextSibling()
{
    if (current_ == 0)
        return false;
    const std::uint32_t sibling = doc_->nextSibling(current());
    if (!sibling)
        return false;
    // Replaces the current level instead of adding one: the depth stays the same, and what was
    // remembered about the old node's children is dropped.
    levels_.resize(current_ + 1);
    levels_[current_] = Level{sibling, 0, {}};
    levels_[current_ - 1].lastVisited = sibling;
    return true;
}

bool XmlDocCursor::up()
{
    if (current_ == 0)
        return false;
    // The parent's level still knows its last visited child, so next() carries on behind it.
    --current_;
    return true;
}

bool XmlDocCursor::enterChild(std::string_view name)
{
    // Searches from the first child on each call, so repeating it after up() enters the same
    // element again.
    for (std::uint32_t c = doc_->firstChild(current()); c; c = doc_->nextSibling(c)) {
        if (doc_->kind(c) == XmlDoc::Element && doc_->nameEquals(c, name)) {
            enterNode(c);
            return true;
        }
    }
    return false;
}

bool XmlDocCursor::enterNextNamed(std::string_view name)
{
    Level& level = levels_[current_];
    std::uint32_t start = doc_->firstChild(level.node);
    auto it = std::find_if(level.found.begin(), level.found.end(),
                           [&](std::uint32_t e) { return doc_->nameEquals(e, name); });
    if (it != level.found.end()) {
        // Brings the entry to the front while keeping the order of the others. With children a1,
        // b1, a2, asking for "a", "b" and "a", with up() in between, enters a1, b1 and a2: each
        // name has its own position.
        std::rotate(level.found.begin(), it, it + 1);
        start = doc_->nextSibling(level.found.front());
    }
    for (std::uint32_t c = start; c; c = doc_->nextSibling(c)) {
        if (doc_->kind(c) == XmlDoc::Element && doc_->nameEquals(c, name)) {
            enterNode(c);
            return true;
        }
    }
    // The remembered entry is kept, so asking again does not start over from the first child.
    return false;
}

bool XmlDocCursor::enterFirstCData()
{
    for (std::uint32_t c = doc_->firstChild(current()); c; c = doc_->nextSibling(c)) {
        if (doc_->kind(c) == XmlDoc::CData) {
            enterNode(c);
            return true;
        }
    }
    return false;
}

std::uint32_t XmlDocCursor::addChildAndEnter(XmlDoc::Kind kind)
{
    const Level& level = levels_[current_];
    std::uint32_t index;
    // The child visited last is usually the last child: append after it
    // without walking the list.
    const XmlDoc::Kind parentKind = doc_->kind(level.node);
    // Falls back to addChild when nothing was visited yet or siblings follow, and also when the
    // node cannot have children, so that addChild raises its error.
    if (level.lastVisited && !doc_->nextSibling(level.lastVisited) &&
        (parentKind == XmlDoc::Document || parentKind == XmlDoc::Element))
        index = doc_->insertAfter(level.lastVisited, kind);
    else
        index = doc_->addChild(level.node, kind);
    enterNode(index);
    return index;
}

std::uint32_t XmlDocCursor::findAttribute(std::string_view name) const
{
    return doc_->findAttribute(current(), name);
}

// ---------------------------------------------------------------------------
// XmlDocChildIterator
// ---------------------------------------------------------------------------
bool XmlDocChildIterator::next()
{
    // current_ is 0 both before the first call and after the last match; started_ tells them
    // apart, so a finished iterator keeps returning false instead of starting again.
    std::uint32_t c =
        started_ ? (current_ ? doc_.nextSibling(current_) : 0) : doc_.firstChild(parent_);
    started_ = true;
    for (; c; c = doc_.nextSibling(c)) {
        if (doc_.kind(c) == XmlDoc::Element && doc_.nameEquals(c, name_)) {
            current_ = c;
            return true;
        }
    }
    current_ = 0;
    return false;
}

} // namespace korr
