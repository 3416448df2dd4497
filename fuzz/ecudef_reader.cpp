// Reads untrusted bytes as an ECU definition archive: the header, the
// identities and the item table, then every item. Damage must be refused
// with an archive failure, never a crash, a hang or an allocation beyond the
// input's size.
#include "core/foundation/archive/ArchiveException.h"
#include "ecu/install/EcuDefArchive.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        vellora::EcuDefArchive archive(data, size, "fuzz");
        for (const vellora::EcuIdentity& identity : archive.identities())
            (void)identity.name();
        for (std::size_t i = 0; i < archive.items().size(); ++i) {
            const vellora::EcuDefItem& item = archive.items()[i];
            if (item.offset + item.storedSize > size)
                std::abort(); // the table must have been checked against the input
            try {
                const vellora::ArchiveBytes plain = archive.readItem(i);
                if (plain.size() != item.plainSize)
                    std::abort();
            } catch (const korr::ArchiveException&) {
            }
        }
    } catch (const korr::ArchiveException&) {
    }
    return 0;
}
