/*
 * Turns a port's type, name and device into a short XML text and back. Both directions use the
 * same element and attribute names, so a change to one must be made in the other.
 */
#include "app/ports/PortMemento.h"

#include "core/foundation/archivexml/ArchiveXml.h"

namespace txcore {

korr::String portMemento(std::int32_t type, const korr::String& name, const korr::String& dev)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    archive.beginElement(L"port");
    // The parameters are const, so copies are handed to transferAttribute, which also fills
    // variables when reading.
    std::int32_t kind = type;
    korr::String shown = name;
    korr::String device = dev;
    korr::transferAttribute(archive, L"type", kind);
    korr::transferAttribute(archive, L"name", shown);
    korr::transferAttribute(archive, L"dev", device);
    archive.endElement();
    korr::String text;
    archive.writeToString(text, false);
    return text;
}

bool readPortMemento(const korr::String& text, PortMementoFields& fields)
{
    constexpr std::size_t kLongest = 64 * 1024;
    if (text.length() > kLongest)
        return false;
    try {
        korr::ArchiveXml archive(korr::ArchiveRead);
        archive.readFromString(text);
        if (!archive.beginElement(L"port"))
            return false;
        // Values are gathered in a local and moved out only after the last check, which keeps the
        // caller's fields intact on failure.
        PortMementoFields read;
        const bool typed = korr::transferAttribute(archive, L"type", read.type);
        korr::transferAttribute(archive, L"name", read.name);
        korr::transferAttribute(archive, L"dev", read.dev);
        archive.endElement();
        // Only the type is required. A memento written with type -1 is refused here.
        if (!typed || read.type == -1)
            return false;
        fields = std::move(read);
        return true;
    } catch (const korr::Exception&) {
        return false;
    }
}

} // namespace txcore
