/*
 * Turns a view's property model into one JSON object. The walk over the model is separate from the
 * formatting, so other callers can visit the same properties in the same order, and each value's
 * kind decides whether it is written bare or as an escaped string.
 */
#include "app/automation/server/ViewPropertiesJson.h"

#include "app/frame/UiDescriptionWriter.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace korr::automation {

std::string propertyNumberText(double value)
{
    // JSON has no infinity and no NaN: such a value is written as null.
    if (!std::isfinite(value))
        return "null";
    // The largest double needs 309 digits before the point; with sign, point, 16 decimals and
    // terminator that is 328 characters, so nothing is cut off.
    char text[512];
    std::snprintf(text, sizeof text, "%.16f", value);
    std::string out(text);
    const std::size_t point = out.find('.');
    if (point == std::string::npos)
        return out;
    std::size_t end = out.size();
    // The bound keeps one digit after the point: "3.0000000000000000" shrinks to "3.0", and 0.125
    // stops at its 5.
    while (end > point + 2 && out[end - 1] == '0')
        --end;
    out.resize(end);
    return out;
}

std::string propertyValueJson(const korr::Variant& value)
{
    using Kind = korr::Variant::Kind;
    switch (value.kind()) {
    case Kind::Bool:
        return value.toBool() ? "1" : "0";
    case Kind::Int32:
    case Kind::UInt32:
    case Kind::Int64:
        return std::to_string(value.toInt64());
    // Kept apart from the other integers because values above 9223372036854775807 do not fit a
    // signed 64-bit number.
    case Kind::UInt64:
        return std::to_string(value.toUInt64());
    case Kind::Double:
    case Kind::Float:
        return propertyNumberText(value.toDouble());
    default:
        return '"' + txcore::UiDescriptionWriter::escape(value.toString().utf8_string()) + '"';
    }
}

void forEachViewProperty(const PropertyModel& model, const std::function<void(Property&)>& visit)
{
    const PropertyNode* root = model.root();
    if (!root)
        return;
    for (const auto& node : root->children) {
        Property* property = node ? node->property.get() : nullptr;
        if (!property)
            continue;
        if (!property->isCategory()) {
            visit(*property);
            continue;
        }
        // The category itself is not visited, and a category nested in it is passed over with
        // everything below it.
        for (const auto& child : node->children)
            if (Property* inner = child ? child->property.get() : nullptr;
                inner && !inner->isCategory())
                visit(*inner);
    }
}

std::string viewPropertiesJson(const PropertyModel& model)
{
    std::string out = "{";
    // Commas go before every member but the first, so a model without a root gives "{}".
    bool first = true;
    forEachViewProperty(model, [&](Property& property) {
        if (!first)
            out += ',';
        first = false;
        out += '"' + txcore::UiDescriptionWriter::escape(property.id().utf8_string()) + "\":";
        out += propertyValueJson(property.value());
    });
    out += '}';
    return out;
}

} // namespace korr::automation
