#pragma once
// The properties that several objects share, edited at once: a property
// model whose rows are the multi-properties (Property::makeMulti) of the
// properties every model holds at the same place, under copies of their
// categories. A property is matched by its id and name within the category
// of the same id and name; one that any model lacks, or that makes no
// multi-property (a view's title, say), is left out, and so is a category
// left empty. The order is the first model's. The multi-properties refer to
// the models' own properties: those models must outlive the result for its
// rows to stay editable (an expired member is skipped by the
// multi-property). Main thread only.
#include "core/models/properties/PropertyModel.h"

#include <memory>
#include <vector>

namespace korr {

// Null without models; the model itself for one.
std::shared_ptr<PropertyModel>
combineProperties(const std::vector<std::shared_ptr<PropertyModel>>& models);

} // namespace korr
