#pragma once
// The built-in colour tables of the analysis views, one for dark themes and
// one for light ones (30 opaque colours each), the names and defaults of the
// palette entries in the colour settings, and the palette's reload from
// them.
//
// Threads: the tables may be asked for on any thread (built once, on first
// use); the reload runs on the main thread.
#include "analysis/logdata/Palette.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <functional>
#include <optional>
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

// The colour of a settings entry, nothing when the entry is missing.
using PaletteEntryLookup = std::function<std::optional<ColourWord>(const korr::String& key)>;

// Reads the entries from number 1 up to 99, stopping at the first missing
// one (none found: the theme's table), and builds 10 channels of 3 colours:
// channel k gets colours k, k + 10 and k + 20 modulo the count gathered.
// The layer count then becomes the length of the first channel's list.
void reloadPalette(Palette& palette, const PaletteEntryLookup& lookup, bool darkTheme);

} // namespace lumo
