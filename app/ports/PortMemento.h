#pragma once
// A port's memento, as the automation port list hands it out and takes it
// back: the XML of one element "port" with the attributes "type" (the port
// type's number), "name" (the shown name) and "dev" (the device identifier).
// Reading is bounded (a memento is one short element): text beyond 64 KiB,
// text that is not XML, another element or a "type" that does not read as a
// number give false and leave the fields as they were.
#include "core/foundation/base/String.h"

#include <cstdint>

namespace txcore {

struct PortMementoFields
{
    std::int32_t type = -1;
    korr::String name;
    korr::String dev;
};

korr::String portMemento(std::int32_t type, const korr::String& name, const korr::String& dev);
bool readPortMemento(const korr::String& text, PortMementoFields& fields);

} // namespace txcore
