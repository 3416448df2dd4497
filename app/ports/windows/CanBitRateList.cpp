#include "app/ports/windows/CanBitRateList.h"

#include "core/ports/CanBitRates.h"

namespace txcore {

void fillBitRateList(int kind, korr::gui::wx::DataBoundComboBox<unsigned>& list, unsigned value)
{
    const std::vector<CanBitRate> table = canBitRateTable(kind);
    unsigned wanted = value;
    if (wanted == 0)
        wanted = list.currentValue().value_or(0);
    list.clear();
    for (const CanBitRate& entry : table)
        list.append(entry.label, static_cast<unsigned>(entry.rate));
    const int chosen = nearestCanBitRate(table, wanted);
    if (chosen >= 0)
        list.setSelection(chosen);
}

} // namespace txcore
