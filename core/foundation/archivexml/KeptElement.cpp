#include "core/foundation/archivexml/KeptElement.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"

namespace korr {

namespace {

const wchar_t* const kRoot = L"kept";

} // namespace

void KeptElement::read(Archive& archive)
{
    xml_.clear();
    RCPtr<ArchiveMemento> memento = archive.createMemento();
    auto* source = dynamic_cast<ArchiveXmlMemento*>(memento.get());
    if (!source)
        return;
    ArchiveXml copy(ArchiveWrite);
    {
        ArchiveElement root(kRoot, copy);
        if (withAttributes_)
            source->copyAttributesTo(copy);
        source->copyTo(copy);
    }
    copy.writeToString(xml_, false);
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
