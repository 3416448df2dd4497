#include "core/foundation/archivexml/KeptElement.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/xml/Dom.h"
#include "core/foundation/xml/XmlText.h"

#include <vector>

namespace korr {

namespace {

const wchar_t* const kRoot = L"kept";

// What the writer does to texts that share their element with other nodes:
// it puts each on a line of its own, and the reader takes the indentation
// into the text as spaces, one more at each end with every save. Such texts
// are therefore kept without their leading and trailing spaces (the form a
// save and a read give back), and dropped when nothing else is left;
// neighbouring texts become one, as the reader would join them, and
// comments, which the writer leaves out, are left out here. A text that is
// its element's only child is written inline and kept as it is.
String trimmedSpaces(const String& text)
{
    std::size_t first = 0;
    std::size_t last = text.length();
    while (first < last && text[first] == L' ')
        ++first;
    while (last > first && text[last - 1] == L' ')
        --last;
    return text.Mid(first, last - first);
}

void copyCleaned(const DomComposite& from, DomBuilder& to)
{
    struct Child
    {
        const DomNode* node = nullptr; // null: a text, in `text`
        String text;
    };
    std::vector<Child> children;
    for (const DomNode* child = from.firstChild(); child; child = child->nextSibling()) {
        if (const DomText* text = child->asText()) {
            if (children.empty() || children.back().node)
                children.push_back(Child{});
            children.back().text += text->text();
        } else if (child->asElement() || child->asCDATA()) {
            children.push_back(Child{child, String()});
        }
    }
    const bool ownLines = children.size() != 1;
    for (Child& child : children) {
        if (!child.node) {
            String text = ownLines ? trimmedSpaces(child.text) : child.text;
            if (!text.empty() || !ownLines)
                to.addText(std::move(text));
        } else if (const DomElement* element = child.node->asElement()) {
            to.startElement(element->name());
            for (const DomAttribute& attribute : element->attributes())
                to.setAttribute(attribute.name, attribute.value);
            copyCleaned(*element, to);
            to.endElement();
        } else if (const DomCDATA* cdata = child.node->asCDATA()) {
            to.addCData(cdata->text());
        }
    }
}

} // namespace

void KeptElement::read(Archive& archive)
{
    xml_.clear();
    if (!archive.isText())
        return;
    RCPtr<ArchiveMemento> memento = archive.createMemento();
    if (!memento)
        return;
    ArchiveXml copy(ArchiveWrite);
    {
        ArchiveElement root(kRoot, copy);
        if (auto* source = dynamic_cast<ArchiveXmlMemento*>(memento.get())) {
            if (withAttributes_)
                source->copyAttributesTo(copy);
            source->copyTo(copy);
        } else {
            // The document archive (the large files') copies the element's
            // attributes with its children; those not kept go below.
            memento->copyTo(copy);
        }
    }
    const DomElement* root = copy.dom().rootElement();
    // An element without content keeps nothing, as an absent one.
    if (!root || (!root->hasChildren() && (!withAttributes_ || root->attributes().empty())))
        return;
    ArchiveXml cleaned(ArchiveWrite);
    DomBuilder builder(cleaned.dom());
    builder.startElement(root->name());
    if (withAttributes_)
        for (const DomAttribute& attribute : root->attributes())
            builder.setAttribute(attribute.name, attribute.value);
    copyCleaned(*root, builder);
    builder.endElement();
    cleaned.writeToString(xml_, false);
}

void KeptElement::write(Archive& archive) const
{
    if (xml_.empty())
        return;
    ArchiveXml source(ArchiveRead);
    source.readFromString(xml_);
    ArchiveElement root(kRoot, source);
    if (!root)
        return;
    RCPtr<ArchiveMemento> memento = source.createMemento();
    auto* kept = dynamic_cast<ArchiveXmlMemento*>(memento.get());
    if (!kept)
        return;
    if (withAttributes_)
        kept->copyAttributesTo(archive);
    kept->copyTo(archive);
}

} // namespace korr
