#include "app/conversion/ConversionTemplateModel.h"

namespace txcore {

ConversionTemplateTraits::ConversionTemplateTraits()
{
    addField(korr::String("Template")).displayTextFunction = [](const ConversionTemplateEntry& e) {
        return e.displayText();
    };
}

void ConversionTemplateModel::setEntries(const ConversionTemplateList& list)
{
    auto& rows = items();
    rows.clear();
    rows.insert(rows.end(), list.begin(), list.end());
    emitReset();
}

} // namespace txcore
