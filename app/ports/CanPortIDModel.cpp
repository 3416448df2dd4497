/*
 * Fills and searches the channel list; a refill announces removal, insertion and reset in turn,
 * each after the rows have changed.
 */
#include "app/ports/CanPortIDModel.h"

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

void CanPortIDModel::assign(const std::vector<CanPortID>& entries)
{
    const int before = count();
    // A listener may delete the model during a signal, so members are touched afterwards only if
    // this still holds.
    GuardedPtr<Model> self(this);
    if (before > 0) {
        items_.clear();
        emitRowsRemoved(ModelIndex::root(), 0, before - 1);
        if (!self)
            return;
    }
    items_.assign(entries.begin(), entries.end());
    if (count() > 0)
        emitRowsInserted(ModelIndex::root(), 0, count() - 1);
    if (self)
        emitReset();
}

} // namespace korr
