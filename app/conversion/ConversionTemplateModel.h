#pragma once
// txcore::ConversionTemplateModel: the item model of the template picker's
// grid: one column, one row per candidate in the candidate list's order, the
// row's text its entry's display text ("A to B (ab.cvt)") for the display
// and second-text roles and empty for any other. Finding a text compares
// exactly or ignoring case; sorting orders by the display text ignoring
// case (ascending or descending; equal texts keep no particular order).
// The model has no prototype row, so nothing writes new rows into it. Rows
// are drawn by the model's own renderer. Main thread.
#include "app/conversion/ConversionTemplateEntry.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"

namespace txcore {

struct ConversionTemplateTraits : korr::FieldTraits<ConversionTemplateEntry>
{
    ConversionTemplateTraits();
};

class ConversionTemplateModel
    : public korr::DequeModel<ConversionTemplateEntry, ConversionTemplateTraits>
{
public:
    // Replaces the rows by the list and announces a reset.
    void setEntries(const ConversionTemplateList& list);
};

} // namespace txcore
