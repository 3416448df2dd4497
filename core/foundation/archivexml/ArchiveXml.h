#pragma once
// korr::ArchiveXml: the XML archive over a korr::Dom. It works on a file or on
// a String and maps the archive vocabulary onto XML: beginElement/endElement
// enter and leave a child element, a value transferred with transferAttribute
// becomes an attribute, a value transferred without a name becomes text
// content, beginCData/endCData put the text into a CDATA section and
// writeComment adds a comment. The archive adds nothing of its own: the first
// element begun becomes the document element.
//
// Saving to a file is an explicit commit: nothing reaches the target until
// commit() writes the whole document through a temporary file that is flushed
// and renamed over it, so a failure at any step (a serialize routine that
// throws, a full disk) leaves the old file as it was.
//
//   korr::ArchiveXml ar(path, korr::ArchiveWrite);
//   store.serialize(ar);
//   ar.commit();
#include "core/foundation/archive/Archive.h"
#include "core/foundation/xml/Dom.h"
#include "core/foundation/xml/XmlText.h"

#include <cstdint>

namespace korr {

// Raises korr::ArchiveInvalidFileException "Failed to open \"%1\" for
// writing. Win32 last error: %2" unless a save can replace the file at `path`:
// an existing file must be writable, and its folder must take the temporary
// file the save writes first.
void ensureReplaceable(const String& path);

// The XML state of an archive over a DOM, copied whole into its mementos.
struct ArchiveXmlState
{
    String attributeName;
    DomPtr dom;
    DomBuilder builder;
    DomCursor readCursor;
    std::int32_t missingDepth = 0;
    bool pretty = false;
    std::int32_t indentStep = 4;
    bool indentWithTabs = true;
    bool inCData = false;
    std::int32_t escapeText = 1;
};

// The operations of the XML archive, shared by ArchiveXml and its mementos.
template <class Base>
class ArchiveXmlBase : public Base
{
public:
    void readText(String& text) override;
    void writeText(const String& text) override;
    void writeComment(const String& text) override;
    bool isText() const override { return true; }
    bool beginElement(const wchar_t* name) override;
    void endElement() override;
    bool hasElement(const wchar_t* name) override;
    bool beginCData() override;
    void endCData() override;
    bool beginAttribute(const wchar_t* name) override;
    bool inAttribute() const override { return !xml_.attributeName.empty(); }
    void endAttribute() override { xml_.attributeName.clear(); }
    bool hasAttribute(const wchar_t* name) override;
    RCPtr<ArchiveMemento> createMemento() override;
    bool beginFirstChild() override;
    bool beginNextChild() override;
    String elementName() override;
    void setVersion(std::int32_t version) override;

    Dom& dom() const { return *xml_.dom; }
    std::int32_t missingDepth() const { return xml_.missingDepth; }

    // Writer settings used when the document is written.
    bool pretty() const { return xml_.pretty; }
    void setPretty(bool on) { xml_.pretty = on; }
    std::int32_t indentStep() const { return xml_.indentStep; }
    void setIndentStep(std::int32_t step) { xml_.indentStep = step; }
    bool indentWithTabs() const { return xml_.indentWithTabs; }
    void setIndentWithTabs(bool on) { xml_.indentWithTabs = on; }
    bool escapeText() const { return xml_.escapeText != 0; }
    void setEscapeText(bool on) { xml_.escapeText = on ? 1 : 0; }

protected:
    explicit ArchiveXmlBase(std::int32_t mode) : Base(mode) {}
    // The archive part as Archive's copy takes it, and the whole XML state.
    template <class Other>
    explicit ArchiveXmlBase(const ArchiveXmlBase<Other>& source)
        : Base(static_cast<const Archive&>(source)), xml_(source.xml_)
    {}

    // Both cursors on the document's content root.
    void resetCursors();
    // The node reads look at: the current element, or the text or CDATA node
    // entered by beginFirstChild or beginNextChild.
    DomNode* readNode() const;

    template <class>
    friend class ArchiveXmlBase;

    ArchiveXmlState xml_;
};

extern template class ArchiveXmlBase<Archive>;
extern template class ArchiveXmlBase<ArchiveMemento>;

class ArchiveXml : public ArchiveXmlBase<Archive>
{
public:
    // An archive on a file. Saving (ArchiveWrite) checks at once that the
    // target can be replaced and its folder written, and raises
    // korr::ArchiveInvalidFileException "Failed to open \"%1\" for writing.
    // Win32 last error: %2" when not; the target changes only in commit().
    // Loading (ArchiveRead) reads and parses the whole file: a file that does
    // not open raises korr::ArchiveInvalidFileException, XML that does not
    // parse korr::ArchiveCorruptedException.
    ArchiveXml(const String& fileName, std::int32_t mode);
    // An archive without a file, for readFromString and writeToString.
    explicit ArchiveXml(std::int32_t mode);
    // Writes nothing: a document that was not committed is dropped.
    ~ArchiveXml() override;

    // Parses the text into the document; korr::ArchiveCorruptedException when
    // it is not XML.
    void readFromString(const String& text);
    // The document as XML text; with withOwnFormat the archive's pretty and
    // indentation settings, else the writer's defaults.
    void writeToString(String& out, bool withOwnFormat);
    // Exchanges the top-level nodes of the document with the children of
    // `composite` and puts both cursors back on the document.
    void swapDocument(DomComposite& composite);

    // Saving to a file: writes whatever writeByteOrderMark put into the
    // output, then the XML text, to a temporary file beside the target,
    // flushes it and renames it over the target. Raises korr::ArchiveException
    // "Failed to write to \"%0\")" (and reports it) when any step fails; the
    // old file is then untouched. A second commit writes the document again.
    void commit();

private:
    void openForWriting();
    void openForReading();
    void load();
    XmlWriterOptions writerOptions(bool ownFormat) const;
};

// A memento of an ArchiveXml: its whole XML state at the moment it was taken,
// sharing the document, which it keeps alive.
class ArchiveXmlMemento : public ArchiveXmlBase<ArchiveMemento>
{
public:
    template <class Base>
    explicit ArchiveXmlMemento(const ArchiveXmlBase<Base>& source)
        : ArchiveXmlBase<ArchiveMemento>(source)
    {}

    RCPtr<ArchiveMemento> createMemento() override { return RCPtr<ArchiveMemento>(); }
    // Each child node of the current element, serialised into `target`.
    void copyTo(Archive& target) override;
    // Each attribute of the current element, in its order, written into the
    // element `target` has open.
    void copyAttributesTo(Archive& target);
    RCPtr<ArchiveMemento> clone() override;
    // The whole document as XML text, indented with tabs.
    String toString() override;
};

} // namespace korr
