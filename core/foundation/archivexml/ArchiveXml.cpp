/*
 * Reads and writes archives as XML by way of a document held in memory. When loading, the whole
 * input is parsed first and a cursor then walks the tree; when saving, a builder grows the tree
 * and nothing reaches the file until commit(). The navigation in ArchiveXmlBase serves both the
 * archive and its memento, and its shared state decides where a text goes: to an open attribute, a
 * CDATA section or plain text. Each beginElement() needs its endElement() even when it returned
 * false, because missing elements are counted by depth.
 */
#include "core/foundation/archivexml/ArchiveXml.h"

#include "core/foundation/archive/ByteOrderMark.h"
#include "core/foundation/base/WinApiException.h"
#include "core/foundation/paths/Paths.h"
#include "core/foundation/streams/Stream.h"
#include "platform/errors/WinError.h"
#include "platform/fileio/FileIo.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace korr {

namespace {

// Largest XML file an archive reads.
constexpr std::int64_t kMaxXmlBytes = 0x40000000; // 1 GiB

// The shortest element a sequence item can be ("<item/>").
constexpr std::uint64_t kItemBytes = 7;

String nameText(const wchar_t* name)
{
    return String(name ? name : L"");
}

// Puts the file name on a second line; an archive without a file keeps the message as it is.
String withFileName(const String& message, const String& fileName)
{
    return fileName.empty() ? message : message + L"\n" + fileName;
}

ArchiveInvalidFileException cannotWrite(const String& name, std::uint32_t code)
{
    return ArchiveInvalidFileException(
        String(translate("Failed to open \"%1\" for writing. Win32 last error: %2"))
            .arg(name)
            .arg(winErrorText(code)));
}

// Looks at direct children only. A null node, or one that cannot have children, gives false.
bool hasChildElement(const DomNode* node, const String& name)
{
    const DomComposite* composite = node ? node->asComposite() : nullptr;
    if (!composite)
        return false;
    for (const DomNode* child = composite->firstChild(); child; child = child->nextSibling())
        if (const DomElement* element = child->asElement(); element && element->name() == name)
            return true;
    return false;
}

} // namespace

// Finds out early whether the path can be written, before a document is built for it: an existing
// file must open for writing, and its folder must accept a temporary file. Either failure throws
// ArchiveInvalidFileException with the system's error text.
void ensureReplaceable(const String& path)
{
    if (pathExists(path)) {
        platform::FileOpenOptions options;
        options.read = false;
        options.write = true;
        options.creation = platform::Creation::OpenExisting;
        const int fd = platform::openFile(path.toUtf8(), options);
        if (fd < 0)
            throw cannotWrite(path, platform::lastError());
        // The open was just a test of access; no data is written through it.
        platform::closeFile(fd);
    }
    // A bare file name has no folder part until the path is made absolute.
    const String folder = parentPath(absolutePath(path));
    try {
        deleteFile(GenerateTemporaryFileName(fileName(path), folder));
    } catch (const WinApiException& e) {
        throw cannotWrite(folder, e.errorCode());
    }
}

// ---------------------------------------------------------------------------
// ArchiveXmlBase
// ---------------------------------------------------------------------------
template <class Base>
void ArchiveXmlBase<Base>::resetCursors()
{
    // Both cursors hold positions inside the document, so this has to run again whenever its
    // content is replaced, as after parsing or swapping.
    xml_.readCursor.reset(*xml_.dom);
    xml_.builder.reset(*xml_.dom);
}

template <class Base>
DomNode* ArchiveXmlBase<Base>::readNode() const
{
    // Inside an element that was not found there is no node, so the reading methods find nothing
    // instead of reading from the parent.
    if (xml_.missingDepth)
        return nullptr;
    return this->loading() ? xml_.readCursor.current()
                           : const_cast<DomBuilder&>(xml_.builder).cursor().current();
}

template <class Base>
void ArchiveXmlBase<Base>::readText(String& text)
{
    // Nothing found means that the caller's text stays untouched, so it can hold a default
    // beforehand.
    const DomNode* node = readNode();
    if (!node)
        return;
    // An open attribute takes precedence over the content of the element.
    if (!xml_.attributeName.empty()) {
        bool found = false;
        const String& value = node->attribute(xml_.attributeName, &found);
        if (found)
            text = value;
        return;
    }
    // On an element the text is taken from its first child alone: <a>x</a> gives "x", while
    // <a><b/>x</a> and <a></a> leave the text as it was.
    if (!node->asText() && !node->asCDATA()) {
        const DomComposite* composite = node->asComposite();
        node = composite ? composite->firstChild() : nullptr;
    }
    if (!node)
        return;
    if (const DomText* t = node->asText())
        text = t->text();
    else if (const DomCDATA* c = node->asCDATA())
        text = c->text();
}

template <class Base>
void ArchiveXmlBase<Base>::writeText(const String& text)
{
    // The order matters: with an attribute open, the text goes there even within a CDATA section.
    if (!xml_.attributeName.empty())
        xml_.builder.setAttribute(xml_.attributeName, text);
    else if (xml_.inCData)
        xml_.builder.addCData(text);
    else
        xml_.builder.addText(text);
}

template <class Base>
void ArchiveXmlBase<Base>::writeComment(const String& text)
{
    xml_.builder.addComment(text);
}

template <class Base>
bool ArchiveXmlBase<Base>::beginElement(const wchar_t* name)
{
    const String n = nameText(name);
    if (!this->loading()) {
        // An attribute holds text only, so it must be closed before an element can start.
        if (!xml_.attributeName.empty())
            throw ArchiveException(
                String(translate("Attribute '%1' may not have children")).arg(xml_.attributeName));
        xml_.builder.startElement(n);
        return true;
    }
    // Below a missing element only the depth is counted. With a missing outer element and one
    // inside it the count goes to 2, and two endElement() calls bring it back to 0 without moving
    // the cursor.
    if (xml_.missingDepth) {
        ++xml_.missingDepth;
        return false;
    }
    DomCursor& cursor = xml_.readCursor;
    const DomNode* node = cursor.current();
    if (node && node->asComposite()) {
        if (cursor.nextFind(n))
            return true;
        // Undoes the failed search, so that the next beginElement() starts from the same parent.
        cursor.leave();
    }
    xml_.missingDepth = 1;
    return false;
}

template <class Base>
void ArchiveXmlBase<Base>::endElement()
{
    // Mirrors beginElement(): closes the element being built, or takes back one level of a missing
    // one, or moves the cursor up to the parent.
    if (!this->loading())
        xml_.builder.endElement();
    else if (xml_.missingDepth)
        --xml_.missingDepth;
    else
        xml_.readCursor.leave();
}

template <class Base>
bool ArchiveXmlBase<Base>::hasElement(const wchar_t* name)
{
    // Always true while saving, so callers go on to write the element. The cursor does not move.
    return !this->loading() || hasChildElement(readNode(), nameText(name));
}

template <class Base>
bool ArchiveXmlBase<Base>::beginCData()
{
    if (xml_.inCData)
        throw ArchiveException(translate("CDATA sections may not be nested."));
    // Steers writeText() alone. Reading accepts text and CDATA alike and ignores this flag.
    xml_.inCData = true;
    return true;
}

template <class Base>
void ArchiveXmlBase<Base>::endCData()
{
    xml_.inCData = false;
}

template <class Base>
bool ArchiveXmlBase<Base>::beginAttribute(const wchar_t* name)
{
    const String n = nameText(name);
    // A missing attribute returns before the name is stored. Stored too early, it would make the
    // next readText() look for that attribute instead of the element's text.
    if (this->loading()) {
        const DomNode* node = readNode();
        bool found = false;
        if (node)
            node->attribute(n, &found);
        if (!found)
            return false;
    }
    xml_.attributeName = n;
    return true;
}

template <class Base>
bool ArchiveXmlBase<Base>::hasAttribute(const wchar_t* name)
{
    if (!this->loading())
        return true;
    const DomNode* node = readNode();
    bool found = false;
    if (node)
        node->attribute(nameText(name), &found);
    return found;
}

template <class Base>
RCPtr<ArchiveMemento> ArchiveXmlBase<Base>::createMemento()
{
    return RCPtr<ArchiveMemento>(new ArchiveXmlMemento(*this));
}

template <class Base>
bool ArchiveXmlBase<Base>::beginFirstChild()
{
    // Works for loading only. Together with beginNextChild() it walks children of any name: this
    // call enters the first one, and each further call moves on to the next.
    if (!this->loading() || xml_.missingDepth)
        return false;
    const DomNode* node = xml_.readCursor.current();
    const DomComposite* composite = node ? node->asComposite() : nullptr;
    if (!composite || !composite->hasChildren())
        return false;
    xml_.readCursor.enter();
    return true;
}

template <class Base>
bool ArchiveXmlBase<Base>::beginNextChild()
{
    if (!this->loading() || xml_.missingDepth)
        return false;
    DomCursor& cursor = xml_.readCursor;
    const DomNode* node = cursor.current();
    if (!node || !node->asComposite())
        return false;
    cursor.next();
    if (cursor.current())
        return true;
    // After the last child the cursor goes back to the parent, so the false result needs no
    // endElement().
    cursor.leave();
    return false;
}

template <class Base>
String ArchiveXmlBase<Base>::elementName()
{
    // Empty when the current node is not an element, such as a text, or when the element is
    // missing.
    const DomNode* node = readNode();
    const DomElement* element = node ? node->asElement() : nullptr;
    return element ? element->name() : String();
}

template <class Base>
void ArchiveXmlBase<Base>::setVersion(std::int32_t version)
{
    Base::setVersion(version);
    // Version 0 writes its texts as they are, markup and all.
    xml_.builder.setTextEscape(version != 0);
}

// The members are defined in this source file, so each base class in use must be instantiated
// here; a further one would fail to link without its own line.
template class ArchiveXmlBase<Archive>;
template class ArchiveXmlBase<ArchiveMemento>;

// ---------------------------------------------------------------------------
// ArchiveXml
// ---------------------------------------------------------------------------
ArchiveXml::ArchiveXml(std::int32_t mode) : ArchiveXmlBase(mode | ArchiveText)
{
    // The document must exist before the cursors are set, as they are bound to it.
    xml_.dom = DomPtr(new Dom);
    resetCursors();
    load();
}

ArchiveXml::ArchiveXml(const String& fileName, std::int32_t mode)
    : ArchiveXmlBase(mode | ArchiveText)
{
    xml_.dom = DomPtr(new Dom);
    resetCursors();
    // Comes first because both open functions take the path from fileName().
    setFileName(fileName);
    // Writing is tested first, so a mode with both bits set opens the file for writing.
    if (mode & ArchiveWrite)
        openForWriting();
    else if (mode & ArchiveRead)
        openForReading();
    load();
}

ArchiveXml::~ArchiveXml() = default;

void ArchiveXml::openForWriting()
{
    // The check comes first, so an unusable path fails here and not after all the work of building
    // the document. The output itself goes to a buffer in memory that commit() reads.
    ensureReplaceable(fileName());
    auto buffer = std::make_unique<std::ostringstream>();
    // The raw pointer is taken before the move, which leaves `buffer` null.
    setOutput(buffer.get());
    setOwnedStream(std::move(buffer));
}

void ArchiveXml::openForReading()
{
    // Binary mode keeps line ends and the byte order mark as they are in the file.
    auto file = std::make_unique<std::ifstream>(fileName().toUtf8(), std::ios::binary);
    if (!file->is_open())
        throw ArchiveInvalidFileException(
            String(translate("Failed to open \"%1\" for reading")).arg(fileName()));
    setInput(file.get());
    setOwnedStream(std::move(file));
}

void ArchiveXml::load()
{
    if (!loading()) {
        setCodePage(kCodePageUtf8);
        return;
    }
    if (!hasInput())
        return;
    try {
        readByteOrderMark();
        // Latin-1 is what readByteOrderMark() leaves when there is no mark, and XML without a mark
        // is UTF-8 by default.
        if (codePage() == kCodePageLatin1)
            setCodePage(kCodePageUtf8);
        // Checked before the text is read into memory. The mark has already been consumed and does
        // not count.
        if (inputRemaining() > kMaxXmlBytes)
            throw ArchiveException(translate("XML text too large"));
        std::string bytes{std::istreambuf_iterator<char>(input()),
                          std::istreambuf_iterator<char>()};
        if (input().bad())
            throw ArchiveReadFailException();
        // No sequence can have more items than the text has room for: 700 bytes hold at most 100
        // items of seven bytes, so the limit is 101. This must precede the move below, which
        // empties `bytes`.
        setItemLimit(bytes.size() / kItemBytes + 1);
        TStdStringStream stream(std::move(bytes));
        XmlWriterOptions options;
        options.setCodePage(codePage());
        options.setEscapeText(escapeText());
        options.read(dom(), stream);
        resetCursors();
    } catch (const ArchiveException& e) {
        throw ArchiveException(withFileName(e.message(), fileName()));
    } catch (const DomXmlException& e) {
        // Must stand before the general handler, or a syntax error would lose its form as a
        // corrupted archive.
        throw corruptedArchive(fileName(), e.message());
    } catch (const Exception& e) {
        throw ArchiveException(withFileName(e.message(), fileName()));
    }
}

void ArchiveXml::readFromString(const String& text)
{
    XmlWriterOptions options;
    options.setEscapeText(escapeText());
    const XmlParseResult result =
        options.parse(dom(), text.wc_str(), text.wc_str() + text.length());
    // Done before the result is checked, so the cursors do not keep positions in the old content
    // when the parse has failed.
    resetCursors();
    setItemLimit(text.length() / kItemBytes + 1);
    if (!result.ok)
        throw corruptedArchive(fileName(), DomXmlException(result.line, result.column).message());
}

XmlWriterOptions ArchiveXml::writerOptions(bool ownFormat) const
{
    XmlWriterOptions options;
    // Covers the layout alone; the escaping of texts always follows the archive. The code page is
    // left to the caller, and commit() sets it.
    if (ownFormat) {
        options.setPretty(pretty());
        options.setIndentStep(indentStep());
        options.setIndentWithTabs(indentWithTabs());
    }
    options.setEscapeText(escapeText());
    return options;
}

void ArchiveXml::writeToString(String& out, bool withOwnFormat)
{
    out = writerOptions(withOwnFormat).writeToString(dom());
}

void ArchiveXml::swapDocument(DomComposite& composite)
{
    // An exchange: the composite receives the document's former children. The cursors may stand on
    // those, hence the reset.
    dom().content().swapChildren(composite);
    resetCursors();
}

void ArchiveXml::commit()
{
    // An archive that loads, or that has no file name, has nothing to store. For the others this
    // call is what creates the content of the file; the destructor does not write.
    if (loading() || fileName().empty())
        return;
    // What writeByteOrderMark put first, then the document.
    const auto* buffer = dynamic_cast<const std::ostringstream*>(ownedStream());
    // Any other kind of stream gives null here, and the file then starts directly with the
    // document.
    std::string data = buffer ? buffer->str() : std::string();
    XmlWriterOptions options = writerOptions(true);
    // The text must be encoded in the code page that the mark in front of it announces.
    options.setCodePage(codePage());
    TStdStringStream text;
    options.write(dom(), text);
    data += text.str();
    if (!writeFile(fileName(), data.data(), data.size())) {
        // Fetched at once, because the calls that build and report the message could change the
        // last error.
        const std::uint32_t code = platform::lastError();
        const String message = String(translate("Failed to write to \"%0\")")).arg(fileName());
        report(message);
        throw ArchiveException(message, winErrorText(code));
    }
}

// ---------------------------------------------------------------------------
// ArchiveXmlMemento
// ---------------------------------------------------------------------------
void ArchiveXmlMemento::copyTo(Archive& target)
{
    const DomNode* node = readNode();
    const DomComposite* composite = node ? node->asComposite() : nullptr;
    if (!composite)
        return;
    // Copies the children but neither the element itself nor its attributes; copyAttributesTo()
    // handles the latter.
    for (const DomNode* child = composite->firstChild(); child; child = child->nextSibling())
        child->serialize(target);
}

void ArchiveXmlMemento::copyAttributesTo(Archive& target)
{
    const DomNode* node = readNode();
    const DomElement* element = node ? node->asElement() : nullptr;
    if (!element)
        return;
    // Only an element has attributes; for any other node nothing is written to the target.
    for (const DomAttribute& attribute : element->attributes()) {
        target.beginAttribute(attribute.name.wc_str());
        target.writeText(attribute.value);
        target.endAttribute();
    }
}

RCPtr<ArchiveMemento> ArchiveXmlMemento::clone()
{
    return RCPtr<ArchiveMemento>(new ArchiveXmlMemento(*this));
}

String ArchiveXmlMemento::toString()
{
    // Uses a fixed layout instead of the archive's own settings, and writes the whole document
    // wherever the memento stands in it.
    XmlWriterOptions options;
    options.setEscapeText(true);
    options.setPretty(true);
    options.setIndentStep(4);
    options.setIndentWithTabs(true);
    return options.writeToString(dom());
}

} // namespace korr
