/*
 * Moves a CAN channel entry through an archive in either direction: locals are filled from the
 * entry, transferred, and copied back only when loading. Binary archives depend on the order of
 * the transfers.
 */
#include "app/ports/CanPortIDArchive.h"

#include <cstdint>

namespace txcore {

void serializeCanPortID(korr::Archive& archive, korr::CanPortID& entry)
{
    std::int64_t id = entry.id;
    if (archive.binary()) {
        // Binary archives carry no element names: the three values in order.
        std::int32_t type = entry.type;
        // The fixed-width locals keep the binary layout independent of the entry's own field
        // types.
        korr::transferContent(archive, entry.name);
        korr::transferContent(archive, type);
        korr::transferContent(archive, id);
        if (archive.loading()) {
            entry.type = type;
            entry.id = id;
        }
        return;
    }
    korr::transferElement(archive, L"name", entry.name);
    korr::String text;
    if (!archive.loading())
        text = korr::portTypeName(entry.type);
    korr::transferElement(archive, L"type", text);
    korr::transferElement(archive, L"dev", id);
    if (archive.loading()) {
        int type = korr::PortNone;
        // The lookup's result decides, whatever it left in the number.
        entry.type = korr::portTypeFromName(text, type) ? type : korr::PortNone;
        entry.id = id;
    }
}

} // namespace txcore
