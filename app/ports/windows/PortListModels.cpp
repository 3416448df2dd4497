#include "app/ports/windows/PortListModels.h"

namespace korr {

CanPortIDTraits::CanPortIDTraits()
{
    addField(translate(L"CAN Port")).displayTextFunction = [](const CanPortID& entry) {
        return entry.name;
    };
}

int CanPortIDModel::find(const CanPortID& entry) const
{
    for (int row = 0; row < count(); ++row)
        if (at(row) == entry)
            return row;
    return -1;
}

} // namespace korr
