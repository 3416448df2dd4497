#pragma once
// The rescale, optimise and un-optimise commands of a fuel map view: each
// runs its fuel map tool (FuelMapTools) on the view's model and shows the
// tool's warnings and information as message boxes over the view (warning
// or information icon, an OK button). False without a model. Main thread
// only.

namespace korr {

class MetaModelView;

bool runRescaleFuelMap(MetaModelView& view);
bool runOptimiseFuelMap(MetaModelView& view);
bool runUnoptimiseFuelMap(MetaModelView& view);

} // namespace korr
