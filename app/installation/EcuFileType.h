#pragma once
// The kinds of ECU definition files as the installation offers them: a bit
// set (1 definition archive, 2 binary interface definition, 4 A2L
// description), each with its filter name and wildcard pattern, and the file
// dialog filter of a set of kinds. The archive extension is a process-wide
// text ("ecudef" unless the application sets another); its pattern is "*."
// followed by it. Start-up sets it to the ECU services' archive extension,
// before other threads read it.
#include "core/foundation/base/String.h"

namespace txcore {

enum EcuFileType : unsigned
{
    EcuFileArchive = 1,
    EcuFileVdf = 2,
    EcuFileA2l = 4,
    EcuFileAll = EcuFileArchive | EcuFileVdf | EcuFileA2l,
};

const korr::String& archiveExtension();
void setArchiveExtension(const korr::String& extension);

// "Ecudef Files", "VDF Files", "A2L Files"; empty for anything but one bit.
korr::String ecuFileTypeName(unsigned kind);
// "*." + archive extension, "*.vdf", "*.a2l"; empty for anything but one bit.
korr::String ecuFileTypePattern(unsigned kind);

// "ECU Definition Files (%0)|%0" with the patterns of the set joined by ";"
// in bit order; then, only for a set of more than one kind, "|<name>
// (<pattern>)|<pattern>" for each kind in bit order.
korr::String EcuDefinitionFileFilter(unsigned kinds = EcuFileAll);

} // namespace txcore
