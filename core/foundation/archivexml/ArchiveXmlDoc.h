#pragma once
// korr::ArchiveXmlDoc: the XML archive over the compact document (XmlDoc),
// for large files. It maps the archive vocabulary onto XML as ArchiveXml does,
// formats typed values itself ("%d", "%u", and "%.9f" / "%.16f" with trailing
// zeros trimmed, whatever the process locale) and is its own memento: copies
// share the document and each keeps its own position.
//
// Saving to a file is an explicit commit through a temporary file that is
// flushed and renamed over the target; nothing is written on destruction.
#include "core/foundation/archive/Archive.h"
#include "core/foundation/xml/XmlDoc.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korr {

class ArchiveXmlDoc : public ArchiveMemento
{
public:
    // An empty document.
    explicit ArchiveXmlDoc(std::int32_t mode);
    // With ArchiveRead the file is loaded: korr::ArchiveInvalidFileException
    // when it does not open, korr::ArchiveCorruptedException when it does not
    // parse. With ArchiveWrite the file is written by commit().
    ArchiveXmlDoc(const String& fileName, std::int32_t mode);
    // A copy sharing the document, at the same position.
    ArchiveXmlDoc(const ArchiveXmlDoc& other);
    ~ArchiveXmlDoc() override;

    void loadString(const String& text);
    void loadBytes(const char* begin, const char* end);
    // The document as UTF-8 XML text.
    void toText(std::string& out) const;
    // A reading archive on the same document, at its start.
    RCPtr<ArchiveXmlDoc> reader() const;
    // Writes the document to the archive's file through a temporary file
    // renamed over it; korr::ArchiveException when that fails, and the old
    // file is then untouched.
    void commit();

    XmlDoc& document() const { return *document_; }
    std::int32_t missingDepth() const { return missingDepth_; }
    // Writer settings: indentation is used when `indent` is set and the count
    // is not 0.
    void setIndent(bool indent, std::uint8_t indentChar, std::int32_t indentCount);

    // ---- archive operations ---------------------------------------------------
    void readText(String& text) override;
    void writeText(const String& text) override;
    void writeComment(const String& text) override;

    void writeBool(bool value) override;
    void writeChar(char value) override;
    void writeInt8(std::int8_t value) override;
    void writeUInt8(std::uint8_t value) override;
    void writeInt16(std::int16_t value) override;
    void writeUInt16(std::uint16_t value) override;
    void writeInt32(std::int32_t value) override;
    void writeUInt32(std::uint32_t value) override;
    void writeInt64(std::int64_t value) override;
    void writeUInt64(std::uint64_t value) override;
    void writeLong(long value) override;
    void writeULong(unsigned long value) override;
    void writeFloat(float value) override;
    void writeDouble(double value) override;
    void writeLongDouble(long double value) override;
    void readBool(bool& value) override;
    void readChar(char& value) override;
    void readInt8(std::int8_t& value) override;
    void readUInt8(std::uint8_t& value) override;
    void readInt16(std::int16_t& value) override;
    void readUInt16(std::uint16_t& value) override;
    void readInt32(std::int32_t& value) override;
    void readUInt32(std::uint32_t& value) override;
    void readInt64(std::int64_t& value) override;
    void readUInt64(std::uint64_t& value) override;
    void readLong(long& value) override;
    void readULong(unsigned long& value) override;
    void readFloat(float& value) override;
    void readDouble(double& value) override;
    void readLongDouble(long double& value) override;

    bool isText() const override { return true; }
    bool beginElement(const wchar_t* name) override;
    void endElement() override;
    bool hasElement(const wchar_t* name) override;
    bool beginCData() override;
    void endCData() override;
    bool beginAttribute(const wchar_t* name) override;
    bool inAttribute() const override { return attributeNode_ != 0; }
    void endAttribute() override { attributeNode_ = 0; }
    bool hasAttribute(const wchar_t* name) override;
    RCPtr<ArchiveMemento> createMemento() override;
    bool beginFirstChild() override;
    bool beginNextChild() override;
    String elementName() override;
    void setVersion(std::int32_t version) override;

    // Copies the attributes and children of the current node into `target`:
    // document to document when it is an ArchiveXmlDoc, else replayed through
    // its operations.
    void copyTo(Archive& target) override;
    RCPtr<ArchiveMemento> clone() override;
    String toString() override;

    // The text forms of the floating-point values: "%.9f" and "%.16f" with
    // trailing zeros, then a trailing point, removed.
    static std::string floatText(float value);
    static std::string doubleText(double value);

private:
    void throwIfFailed(const XmlParseResult& result);
    // The name in UTF-8, in nameBuffer_.
    const std::string& utf8Name(const wchar_t* name);
    // The text a typed read parses: the attribute's value or the node's text;
    // false when there is none.
    bool valueText(std::string& out);
    void writeValueText(const std::string& text);
    // The text of a CDATA node and of the CDATA nodes that directly follow it.
    String cdataRun(std::uint32_t node, std::uint32_t* last);
    void replayAttributes(std::uint32_t node, Archive& target) const;

    std::shared_ptr<XmlDoc> document_;
    XmlDocCursor cursor_;
    std::string nameBuffer_;
    std::string textBuffer_;
    std::uint32_t attributeNode_ = 0;
    std::uint32_t cdataNode_ = 0;
    std::int32_t missingDepth_ = 0;
    bool indent_ = true;
    std::uint8_t indentChar_ = 9;
    std::int32_t indentCount_ = 0;
};

} // namespace korr
