// Untrusted text as a port memento (an automation client hands it in):
// reading never crashes, hangs or allocates without bound, and a memento it
// accepts writes and reads back to the same type, name and device.
#include "app/ports/PortMemento.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 128 * 1024)
        return 0;
    const korr::String text = korr::String::FromUTF8(reinterpret_cast<const char*>(data), size);
    txcore::PortMementoFields fields;
    if (!txcore::readPortMemento(text, fields))
        return 0;
    if (fields.type == -1)
        std::abort();
    txcore::PortMementoFields again;
    if (!txcore::readPortMemento(txcore::portMemento(fields.type, fields.name, fields.dev), again) ||
        again.type != fields.type || again.name != fields.name || again.dev != fields.dev)
        std::abort();
    return 0;
}
