#pragma once
// The ECU filter of file lists: two combo boxes, one of the installed ECU
// names and one of the chosen name's versions, each starting with "(All)",
// and what the two choices make of a file pattern or extension. The lists
// come from the registry of installed definitions (EcuInstallHandler); the
// overloads that take the installations are the same over a given list.
// Free functions without state; the box functions belong to the main
// thread, the text forms to any.
#include "core/foundation/base/String.h"

#include <vector>

class wxComboBox;

namespace vellora {
class InstalledEcu;
}

namespace txcore {

// "(All)", translated: the first entry of both boxes.
korr::String allText();

// Empties the box, adds "(All)" and the installed ECU names sorted by text,
// and selects "(All)". Nothing for a null box; a registry that cannot be
// read lists no names.
void fillEcuNameCombo(wxComboBox* box);
void fillEcuNameCombo(wxComboBox* box, const std::vector<vellora::InstalledEcu>& installed);

// Empties the box and adds "(All)" and, for a name other than "(All)", the
// versions of its installed definitions in the registry's order. When every
// version added is empty the box offers one empty entry alone. Selects the
// first entry. Nothing for a null box.
void fillEcuVersionCombo(wxComboBox* box, const korr::String& name);
void fillEcuVersionCombo(wxComboBox* box, const korr::String& name,
                         const std::vector<vellora::InstalledEcu>& installed);

// The file patterns of the choices (vellora::wildcardFilter, ";" between
// the extension patterns): "(All)" stands for any ("*"). With `trim` the
// blanks around name and version are dropped first. A null box reads as
// empty.
korr::String ecuFilePatterns(const wxComboBox* nameBox, const wxComboBox* versionBox,
                             const korr::String& patterns, bool trim);
korr::String ecuFilePatternsFromText(korr::String name, korr::String version,
                                     const korr::String& patterns, bool trim);

// The extension of the choices: the plain `extension` when either is
// "(All)", else "." and the ECU-specific extension (vellora::ecuFileExtension).
// With `trim`, or with the program-wide trimming on, the blanks around name
// and version are dropped first. A null box reads as "(All)".
korr::String ecuFileExtension(const wxComboBox* nameBox, const wxComboBox* versionBox,
                              const korr::String& extension, bool trim);
korr::String ecuFileExtensionFromText(korr::String name, korr::String version,
                                      const korr::String& extension, bool trim);

} // namespace txcore
