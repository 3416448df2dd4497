/*
 * Replaces the definition in two announced halves, old rows out and then new rows in, and turns
 * the held definition's release signal into a change to null.
 */
#include "app/calmodel/AbstractVdfObjectModel.h"

#include "ecu/definition/Vdf.h"

namespace korr {

AbstractVdfObjectModel::AbstractVdfObjectModel(vellora::Vdf* definition)
{
    // Stored directly: a virtual onDefinitionChanged called from here would not reach a derived
    // override, so no hook runs for the initial definition.
    definition_ = definition;
    watch(definition);
}

AbstractVdfObjectModel::~AbstractVdfObjectModel()
{
    releaseConnection_.disconnect();
}

void AbstractVdfObjectModel::watch(vellora::Vdf* definition)
{
    releaseConnection_.disconnect();
    releaseConnection_ = SignalConnectionTemporary();
    if (!definition)
        return;
    releaseConnection_ = definition->releaseSignal()->connect(this, [this](vellora::Vdf* dying) {
        if (definition_.equals(dying) || definition_.isNull())
            setDefinition(nullptr);
    });
}

void AbstractVdfObjectModel::setDefinition(vellora::Vdf* definition)
{
    if (definition_.get() == definition)
        return;
    // Counted while the old definition is still held: 5 rows are announced as 0 to 4, none as
    // nothing.
    const int before = rowCount();
    definition_.reset();
    invalidateRows();
    if (before > 0)
        emitRowsRemoved(ModelIndex::root(), 0, before - 1);
    definition_ = definition;
    watch(definition);
    // The rows of the old definition must not survive into the new one.
    invalidateRows();
    onDefinitionChanged(definition);
    const int after = rowCount();
    if (after > 0)
        emitRowsInserted(ModelIndex::root(), 0, after - 1);
    emitReset();
}

} // namespace korr
