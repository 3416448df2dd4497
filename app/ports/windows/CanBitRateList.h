#pragma once
// fillBitRateList: fills a bit-rate list with the table of a CAN adapter
// kind (core/ports/CanBitRates.h), each entry's label with its rate as the
// value, and chooses the entry nearest the wanted rate. Main thread only.
#include "gui/controls/DataBoundComboBox.h"

namespace txcore {

// Empties the list and fills it with the table of `kind`, choosing the
// entry nearest `value` (the list's current rate when 0; the lower rate on
// a tie; nothing for an empty table).
void fillBitRateList(int kind, korr::gui::wx::DataBoundComboBox<unsigned>& list, unsigned value);

} // namespace txcore
