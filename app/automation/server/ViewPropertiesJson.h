#pragma once
// The properties of a view as automation clients read and write them in
// one piece: the rows of the view's property model in model order, going
// one level into each category, each as a member of one compact JSON object
// named by the property's key (its id: the name archives and scripts use;
// the display name is translated). Booleans and integers are decimal numbers
// (unsigned 64-bit ones as such), floating values the number with 16
// decimals less its trailing zeros (at least one digit after the point
// stays: 2.5 is "2.5", 3 is "3.0"), anything else its text as a string.
//
// Main thread (the properties belong to their view).
#include "core/foundation/base/String.h"
#include "core/foundation/values/Variant.h"

#include <functional>
#include <string>

namespace korr {

class Property;
class PropertyModel;

namespace automation {

// The text of a floating property value.
std::string propertyNumberText(double value);
// The JSON text of one value.
std::string propertyValueJson(const korr::Variant& value);
// Every property the object visits, in that order.
void forEachViewProperty(const PropertyModel& model, const std::function<void(Property&)>& visit);
// The object of every property.
std::string viewPropertiesJson(const PropertyModel& model);

} // namespace automation
} // namespace korr
