#pragma once
// XmlDoc: the compact XML document for large files. All nodes are 20-byte
// records in one table and all text lives in one byte store; a loaded file's
// names and texts are referenced where they lie in the store, never copied.
// UTF-8 only. Texts are kept in their escaped (stored) form and decoded when
// read, so writing needs no escaping of its own.
#include "core/foundation/base/Exception.h"
#include "core/foundation/xml/XmlParseResult.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korr {

class TStream;

// A range of the text store.
struct XmlDocSpan
{
    std::uint32_t offset = 0;
    std::uint32_t length = 0;

    bool operator==(const XmlDocSpan&) const = default;
};

// A parse failure thrown rather than returned (mismatched end tags).
class XmlDocException : public Exception
{
public:
    explicit XmlDocException(XmlParseResult result);
    XmlDocException(const XmlDocException&) = default;

    const XmlParseResult& result() const { return result_; }

private:
    XmlParseResult result_;
};

class XmlDoc
{
public:
    enum Kind : std::uint8_t
    {
        Document = 0,
        Instruction = 1,
        Element = 2,
        Text = 3,
        CData = 4,
        Comment = 5,
        Attribute = 6,
    };

    enum Flag : std::uint8_t
    {
        Escaped = 1,      // the stored text holds references or white-space runs
        Pre = 2,          // white space stays as written
        SingleQuoted = 4, // the attribute value stood in single quotes
        NoValue = 8,      // the attribute has no value
        // The stored attribute value holds a '"' or '<' that must be escaped
        // when it is written inside double quotes.
        Reescape = 16,
    };

    // Records per block of the node table, and bytes per block of the store.
    static constexpr std::uint32_t kNodesPerBlock = 52428;
    static constexpr std::uint32_t kTextBlockSize = 0x100000;
    // Largest input a load accepts.
    static constexpr std::uint64_t kMaxLoadBytes = 0x40000000; // 1 GiB

    XmlDoc();
    ~XmlDoc();
    XmlDoc(const XmlDoc&) = delete;
    XmlDoc& operator=(const XmlDoc&) = delete;

    // Empties both stores and makes the document node (index 0).
    void clear();

    // ---- building and editing ---------------------------------------------
    // A new last child of a document or element node.
    std::uint32_t addChild(std::uint32_t parent, Kind kind);
    std::uint32_t insertAfter(std::uint32_t sibling, Kind kind);
    // A new attribute at the head of the owner's list (the newest comes first).
    std::uint32_t addAttribute(std::uint32_t owner);
    // The name; for text, CDATA and comment nodes the content.
    void setName(std::uint32_t index, std::uint32_t offset, std::uint32_t length);
    void setName(std::uint32_t index, XmlDocSpan span) { setName(index, span.offset, span.length); }
    void setAttributeValue(std::uint32_t index, std::uint32_t offset, std::uint32_t length);
    void setAttributeValue(std::uint32_t index, XmlDocSpan span)
    {
        setAttributeValue(index, span.offset, span.length);
    }
    // Appends `text` in the stored form of node `index` (escaped, or split into
    // sections for CDATA) and returns its span; the caller sets it with setName
    // or setAttributeValue.
    XmlDocSpan storeText(std::uint32_t index, const String& text);
    XmlDocSpan storeText(std::uint32_t index, const std::wstring& text);
    XmlDocSpan storeText(std::uint32_t index, std::string_view utf8);
    XmlDocSpan storeText(std::uint32_t index, const char* utf8)
    {
        return storeText(index, std::string_view(utf8));
    }
    XmlDocSpan storeText(std::uint32_t index, const wchar_t* text)
    {
        return storeText(index, std::wstring(text));
    }
    XmlDocSpan appendBytes(const void* bytes, std::size_t length);
    // Copies the attributes and children of a node of `source` under `target`.
    void copySubtree(std::uint32_t target, const XmlDoc& source, std::uint32_t sourceIndex);

    // ---- reading ----------------------------------------------------------
    std::uint32_t nodeCount() const { return nodeCount_; }
    Kind kind(std::uint32_t index) const { return static_cast<Kind>(node(index).kind); }
    std::uint8_t flags(std::uint32_t index) const { return node(index).flags; }
    std::uint32_t firstChild(std::uint32_t index) const;
    std::uint32_t nextSibling(std::uint32_t index) const { return node(index).next; }
    std::uint32_t firstAttribute(std::uint32_t index) const;
    std::uint32_t findAttribute(std::uint32_t index, std::string_view name) const;
    bool nameEquals(std::uint32_t index, std::string_view name) const;

    // The name (content for text, CDATA and comments) and an attribute's value.
    XmlDocSpan nameSpan(std::uint32_t index) const;
    XmlDocSpan valueSpan(std::uint32_t index) const;
    bool hasValue(std::uint32_t index) const { return node(index).word3 != 0; }
    // The stored bytes of a span.
    std::string_view bytes(XmlDocSpan span) const;
    // The text of a span of node `index`: decoded when the node is escaped and
    // the span is a text's content or an attribute's value, else as stored.
    String readText(std::uint32_t index, XmlDocSpan span) const;
    String name(std::uint32_t index) const { return readText(index, nameSpan(index)); }
    String value(std::uint32_t index) const { return readText(index, valueSpan(index)); }

    bool preserveWhitespace() const { return preserveWhitespace_; }
    void setPreserveWhitespace(bool on) { preserveWhitespace_ = on; }

    // ---- loading ----------------------------------------------------------
    // A file with a UTF-8 byte-order mark or none; other marks throw.
    XmlParseResult loadFile(const String& path);
    // The remaining bytes of the stream; a stream failure gives a failed result.
    XmlParseResult loadStream(TStream& stream);
    XmlParseResult loadBytes(const char* begin, const char* end);
    XmlParseResult loadString(const String& text);

private:
    friend class XmlDocWriter;
    friend class XmlDocParser;

    struct Node
    {
        std::uint8_t kind;
        std::uint8_t flags;
        std::uint16_t nameLength;
        std::uint32_t offset; // name, or content of text, CDATA and comments
        std::uint32_t next;   // next sibling, or next attribute
        // Elements and the document: first child. Texts, CDATA, comments:
        // content length. Attributes: value offset (0: no value).
        std::uint32_t word3;
        // Elements, the document and instructions: first attribute.
        // Attributes: value length.
        std::uint32_t word4;
    };
    static_assert(sizeof(Node) == 20);

    struct TextBlock
    {
        std::uint32_t start;
        std::size_t capacity;
        std::size_t used;
        std::unique_ptr<char[]> data;
    };

    Node& node(std::uint32_t index)
    {
        if (index >= nodeCount_)
            badIndex();
        return nodeBlocks_[index / kNodesPerBlock][index % kNodesPerBlock];
    }
    const Node& node(std::uint32_t index) const { return const_cast<XmlDoc*>(this)->node(index); }
    std::uint32_t newNode(Kind kind)
    {
        const std::uint32_t index = nodeCount_;
        if (index % kNodesPerBlock == 0)
            addNodeBlock();
        ++nodeCount_;
        nodeBlocks_[index / kNodesPerBlock][index % kNodesPerBlock] = Node{kind, 0, 0, 0, 0, 0, 0};
        return index;
    }
    [[noreturn]] static void badIndex();
    void addNodeBlock();
    std::uint32_t newChildNode(Kind kind);
    // Contiguous room for `length` bytes at the end of the store.
    char* reserve(std::size_t length, std::uint32_t& offset);
    void commit(std::size_t length);
    XmlParseResult parseLoaded(const char* begin, const char* end, std::uint32_t base);
    template <class Source>
    XmlDocSpan store(std::uint32_t index, const Source& source);
    void copyFrom(std::uint32_t target, const XmlDoc& source, std::uint32_t sourceIndex);

    std::vector<std::unique_ptr<Node[]>> nodeBlocks_;
    std::uint32_t nodeCount_ = 0;
    std::vector<TextBlock> textBlocks_;
    std::uint64_t byteCount_ = 0;
    bool preserveWhitespace_ = false;
};

// Writes a document as UTF-8 text through a 32 KiB buffer. Names, values and
// texts are written as stored; attributes in the order they were added.
class XmlDocWriter
{
public:
    explicit XmlDocWriter(TStream& target);
    ~XmlDocWriter();

    void write(const XmlDoc& doc);

    bool writeDeclaration = true;
    bool pretty = true;
    char indentChar = '\t';
    int indentCount = 1;

private:
    static constexpr std::size_t kBufferSize = 0x8000;

    void put(const char* bytes, std::size_t length);
    void put(std::string_view bytes) { put(bytes.data(), bytes.size()); }
    void put(char c);
    void flush();
    void openElement(const XmlDoc& doc, std::uint32_t index);
    void attributeValue(std::string_view value, bool reescape);

    TStream& target_;
    std::string indent_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

// Walks a document by levels, as the XML archive reads and writes it. Each
// level is a node with the child visited last and a short list of child
// elements found by name, so that reading repeated elements is linear.
class XmlDocCursor
{
public:
    explicit XmlDocCursor(XmlDoc& doc);

    XmlDoc& document() const { return *doc_; }
    // One level on the document node.
    void reset();
    std::uint32_t current() const { return levels_[current_].node; }
    std::size_t depth() const { return current_; }

    bool enterFirstChild();
    bool next();
    bool nextSibling();
    bool up();
    bool enterChild(std::string_view name);
    bool enterNextNamed(std::string_view name);
    bool enterFirstCData();
    std::uint32_t addChildAndEnter(XmlDoc::Kind kind);
    std::uint32_t findAttribute(std::string_view name) const;

private:
    struct Level
    {
        std::uint32_t node = 0;
        std::uint32_t lastVisited = 0;
        std::vector<std::uint32_t> found; // most recently found first
    };

    void enterNode(std::uint32_t node);

    XmlDoc* doc_;
    std::vector<Level> levels_;
    std::size_t current_ = 0;
};

// The child elements of one node that have a given name.
class XmlDocChildIterator
{
public:
    XmlDocChildIterator(const XmlDoc& doc, std::uint32_t parent, std::string name)
        : doc_(doc), parent_(parent), name_(std::move(name))
    {}

    bool next();
    std::uint32_t current() const { return current_; }

private:
    const XmlDoc& doc_;
    std::uint32_t parent_;
    std::string name_;
    std::uint32_t current_ = 0;
    bool started_ = false;
};

} // namespace korr
