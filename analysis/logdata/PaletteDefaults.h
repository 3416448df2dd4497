#pragma once
// The built-in colour tables of the analysis views, one for dark themes and
// one for light ones (30 opaque colours each), and the names and defaults of
// the palette entries in the colour settings.
//
// Threads: the tables may be asked for on any thread (built once, on first
// use).
#include "analysis/logdata/Palette.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <vector>

namespace lumo {

const std::vector<ColourWord>& defaultPaletteDark();
const std::vector<ColourWord>& defaultPaletteLight();
const std::vector<ColourWord>& defaultPalette(bool darkTheme);

// The settings key of palette entry `number` (from 1): "Palette01".
korr::String paletteEntryKey(int number);
// The default colour of entry `index` (from 0): the theme's table entry
// index modulo the table's length.
ColourWord paletteEntryDefault(int index, bool darkTheme);

} // namespace lumo
