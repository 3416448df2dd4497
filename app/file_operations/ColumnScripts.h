#pragma once
// The script columns of the compare panel: each entry is a column title, the
// name of the ready-made formula it was made from ("{custom}" for none) and
// the script evaluated for each row (DifferencesContext.h runs them). The
// list model of the entries, the list of ready-made formulas the column
// dialog offers, and the entries' saved form: a "columns" element holding
// one "column" element per entry, in order, each with "name", "predefined"
// and "script" (the script as the element's text content).
//
// The saved form comes from layout files: reading keeps at most
// kMaxColumns entries and drops an entry whose texts are longer than
// kMaxColumnText characters, each with a report on the archive. Main thread
// only.
#include "core/foundation/base/String.h"
#include "core/models/model/RandomAccessModel.h"

#include <cstddef>
#include <deque>
#include <vector>

namespace korr {
class Archive;
}

namespace txcore {

struct ColumnScriptEntry
{
    korr::String name;
    korr::String predefined;
    korr::String script;

    bool operator==(const ColumnScriptEntry&) const = default;
};

// One column, "Name", editable in place.
struct ColumnScriptModelTraits : korr::FieldTraits<ColumnScriptEntry>
{
    ColumnScriptModelTraits();
};
using ColumnScriptModel = korr::DequeModel<ColumnScriptEntry, ColumnScriptModelTraits>;

struct PredefinedScriptEntry
{
    korr::String name;
    korr::String script;
};

// One column: the formula's name.
struct PredefinedScriptModelTraits : korr::FieldTraits<PredefinedScriptEntry>
{
    PredefinedScriptModelTraits();
};
using PredefinedScriptModel = korr::DequeModel<PredefinedScriptEntry, PredefinedScriptModelTraits>;

// "{custom}" (empty), "Difference", "Percentage Difference", "Raw Values".
std::vector<PredefinedScriptEntry> predefinedColumnScripts();
// The name of the custom entry, "{custom}" translated.
korr::String customColumnScriptName();

// Replaces the model's entries by `entries` as a whole: the removal of every
// old row and the insertion of every new one are announced, then a reset,
// even when the two lists are equal.
void assignColumnScripts(ColumnScriptModel& model, const std::deque<ColumnScriptEntry>& entries);

inline constexpr std::size_t kMaxColumns = 256;
inline constexpr std::size_t kMaxColumnText = 65536;

// The "columns" element: writing writes the entries; reading replaces them
// (the list is emptied first, then every "column" found is appended).
void transferColumnScripts(korr::Archive& archive, std::deque<ColumnScriptEntry>& entries);

} // namespace txcore
