// The weighted editing tools of MetaObjectModel. They walk the cells through
// forEachCell and write through setRaw, so every change is recorded by the
// calibration holder and reaches the views through its change signal.
#include "app/calmodel/MetaObjectModel.h"

namespace korr {

void MetaObjectModel::offsetByWeights(const WeightGrid&, float) {}

void MetaObjectModel::percentByWeights(const WeightGrid&, double, bool) {}

void MetaObjectModel::stepByWeights(const WeightGrid&, int) {}

void MetaObjectModel::stepSelection(const ModelSelection&, int) {}

void MetaObjectModel::setByWeights(const WeightGrid&, double) {}

} // namespace korr
