#pragma once
// XML text to a Dom and back. XmlWriterOptions carries the code page, the
// switches for indentation, the declaration and escaping; its escape
// operations serve every writer of XML-like text.
#include "core/foundation/xml/Dom.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/xml/XmlParseResult.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace korr {

class TStream;

// A parse failure of XmlWriterOptions::read.
class DomXmlException : public Exception
{
public:
    DomXmlException(std::uint32_t line, std::uint32_t column);
    DomXmlException(const DomXmlException&) = default;

    std::uint32_t line() const { return line_; }
    std::uint32_t column() const { return column_; }

private:
    std::uint32_t line_;
    std::uint32_t column_;
};

// What an XML declaration said.
struct XmlDeclaration
{
    std::string version;
    std::int32_t codePage = 65001;
    bool standalone = true;
};

// Builds a DOM through a cursor: nodes are added under the current node.
class DomBuilder
{
public:
    DomBuilder() = default;
    explicit DomBuilder(Dom& dom) { reset(dom); }

    // Positions the cursor on the content root of `dom`.
    void reset(Dom& dom);
    DomCursor& cursor() { return cursor_; }

    // The `escape` flag of the texts this builder makes.
    bool textEscape() const { return textEscape_; }
    void setTextEscape(bool escape) { textEscape_ = escape; }

    // Appends an element under the current node and makes it current.
    DomElement* startElement(String name);
    // Sets an attribute on the current element (replacing one of that name).
    void setAttribute(const String& name, const String& value);
    // Makes the parent of the current element current again.
    void endElement();
    DomText* addText(String text);
    // Appends to the CDATA node that is the last child, else adds one.
    DomCDATA* addCData(const String& text);
    DomComment* addComment(String text);

private:
    friend class XmlWriterOptions;
    DomComposite* currentComposite() const;

    DomCursor cursor_;
    bool textEscape_ = true;
    // Attribute positions by name of an element with many attributes, so that
    // the duplicate check stays linear.
    DomElement* indexed_ = nullptr;
    std::unordered_map<String, std::size_t> index_;
};

class XmlWriterOptions
{
public:
    XmlWriterOptions() = default;

    // ---- reading ------------------------------------------------------------
    // Resets `dom`, reads an XML declaration when the stream starts with one
    // (its encoding replaces codePage), decodes the rest of the stream and
    // parses it. Throws DomXmlException on a parse error when throwOnError is
    // set, korr::ArchiveException for a code page it cannot decode.
    XmlParseResult read(Dom& dom, TStream& stream);
    // Parses wide text into `dom` (reset first) with these options' escaping.
    XmlParseResult parse(Dom& dom, const wchar_t* begin, const wchar_t* end);

    // ---- writing ------------------------------------------------------------
    // The declaration (when writeDeclaration), then the top-level nodes.
    void write(const Dom& dom, TStream& stream);
    // One node and everything under it.
    void writeNode(const DomNode& node, TStream& stream);
    String writeToString(const Dom& dom);
    String nodeToString(const DomNode& node);
    // The children of a composite (nothing for other nodes).
    String childrenToString(const DomNode& node);

    // ---- escaping -----------------------------------------------------------
    // Escapes the markup characters (the quotation mark only with escapeQuote;
    // the apostrophe never), control characters and everything above 127 as
    // references. TAB, LF and CR become "&#x9;", "&#xA;" and "&#xD;" so that
    // they survive the reader's white-space normalisation. With protectSpaces,
    // space pairs become " &nbsp;" and a leading or trailing space "&nbsp;".
    static String escape(const String& text, bool escapeQuote, bool protectSpaces);
    static String escapeText(const String& text) { return escape(text, false, true); }
    // The reader's transformation of texts and attribute values: TAB, LF and CR
    // become spaces, space runs one space, then references are decoded in one
    // pass (a reference's result is never decoded again).
    static String normaliseAndDecode(const String& text);
    // The references of a text decoded in one pass, the reader's table and
    // rules (an ampersand that starts no known reference stays), without the
    // white-space normalisation: for formats whose texts are escaped twice.
    static String decodeReferences(const String& text);

    // ---- settings -----------------------------------------------------------
    std::int32_t codePage() const { return codePage_; }
    void setCodePage(std::int32_t codePage) { codePage_ = codePage; }
    bool throwOnError() const { return throwOnError_; }
    void setThrowOnError(bool on) { throwOnError_ = on; }
    bool pretty() const { return pretty_; }
    void setPretty(bool on) { pretty_ = on; }
    bool writeDeclaration() const { return writeDeclaration_; }
    void setWriteDeclaration(bool on) { writeDeclaration_ = on; }
    bool escapeTextEnabled() const { return escapeText_ != 0; }
    void setEscapeText(bool on) { escapeText_ = on ? 1 : 0; }
    std::int32_t indentStep() const { return indentStep_; }
    void setIndentStep(std::int32_t step) { indentStep_ = step; }
    bool indentWithTabs() const { return indentWithTabs_ != 0; }
    void setIndentWithTabs(bool on) { indentWithTabs_ = on ? 1 : 0; }
    std::int32_t depth() const { return depth_; }

    // The declaration found by the last read.
    const XmlDeclaration& declaration() const { return declaration_; }

private:
    template <class Sink>
    friend class DomTextWriter;

    std::int32_t codePage_ = 65001;
    bool throwOnError_ = true;
    bool pretty_ = false;
    bool writeDeclaration_ = true;
    std::int32_t escapeText_ = 1;
    std::int32_t indentStep_ = 4;
    std::int32_t indentWithTabs_ = 1;
    std::int32_t depth_ = 0;
    XmlDeclaration declaration_;
};

} // namespace korr
