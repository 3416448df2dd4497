#pragma once
// The edits the calibration views make on the selected sites of an object
// model, each one user action and so one undo step (EditGroup): a typed
// value set on every selected site, and a value step. The sites of a
// selection are its indexes, a whole-row (column -1) or whole-column (row
// -1) index standing for every site of that row or column, each site once,
// in the order met; indexes outside the model are dropped. Typed values
// are written with the state "changed". Main thread only.
#include "core/foundation/base/String.h"
#include "core/models/model/ModelIndex.h"

#include <vector>

namespace korr {

class IMetaObjectModel;
class ModelSelection;

std::vector<ModelIndex> selectedSites(const IMetaObjectModel& model,
                                      const ModelSelection& selection);

// Reads the text as a scaled value of the model's object and sets it on
// every selected site; false (nothing written) for an empty text, a text
// that does not parse or no site.
bool setSelectionValue(IMetaObjectModel& model, const ModelSelection& selection,
                       const String& text);

// Steps every selected site by `direction` x `amount`: scaled, the scaled
// value changes by the amount; else the raw value by whole counts (the
// amount rounded away from zero, at least one; a negative direction steps
// down). False when nothing was written.
bool stepSelectionValue(IMetaObjectModel& model, const ModelSelection& selection, int direction,
                        double amount, bool scaled);

} // namespace korr
