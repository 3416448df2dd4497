/*
 * Shows and edits one real parameter of a map view as a number with an offset and a scale. Text,
 * variant and knob input all end in setScaledValue(), which holds the value to its span, hands it
 * to the view and raises valueChanged() if the view reports a change. Reads go to the view's
 * parameter list, so no copy of the value is kept here.
 */
#include "app/graphs/MapParameterProperty.h"

#include "app/graphs/MapGraphState.h"
#include "app/graphs/MapGraphWin.h"
#include "gui/widgets/SpinKnobEdit.h"

#include <algorithm>
#include <cmath>

namespace korr {

namespace {

RealPropertyPolicy scaledPolicy(double defaultValue)
{
    RealPropertyPolicy policy;
    policy.setDefault(defaultValue);
    return policy;
}

} // namespace

ScaledRealProperty::ScaledRealProperty(PropertyDescriptionPtr description, double defaultValue)
    : Base(scaledPolicy(defaultValue), std::move(description))
{}

double ScaledRealProperty::normalised() const
{
    const double s = scale();
    // Offset 10, scale 20 and value 15 give 0.25.
    return s == 0.0 ? 0.0 : (scaledValue() - offset()) / s;
}

String ScaledRealProperty::valueText() const
{
    return mapParameterText(scaledValue());
}

void ScaledRealProperty::setValueText(const String& text)
{
    if (isExpired())
        return;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok && !text.trimmed().empty())
        setScaledValue(v);
}

void ScaledRealProperty::setValue(const Variant& value)
{
    if (isExpired())
        return;
    // Texts take the other path so that they are trimmed and an empty one is refused.
    if (value.isString() || value.isUtf8String()) {
        setValueText(value.toString());
        return;
    }
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (ok)
        setScaledValue(v);
}

wxWindow* ScaledRealProperty::createEditor(Model*, wxWindow* parent)
{
    auto* edit = new gui::wx::SpinKnobEdit(parent, 0x200000);
    edit->setOffset(offset());
    if (scale() != 0.0)
        edit->setScale(scale());
    // The edit value points back at this property without owning it, so the property must outlive
    // its use by the editor.
    edit->setMapper(RCPtr<gui::wx::EditValue>(new ScaledRealEditValue(*this)));
    return edit;
}

// The index must be valid, as neither this constructor nor the readers check it. The base is given
// the view's data directly because it is built before alive_ and view_.
MapParameterProperty::MapParameterProperty(MapGraphWin& view, int index)
    : ScaledRealProperty(describeProperty(view.parameters()[std::size_t(index)].name,
                                          view.parameters()[std::size_t(index)].label,
                                          view.parameters()[std::size_t(index)].description),
                         view.parameters()[std::size_t(index)].defaultValue),
      index_(index), alive_(static_cast<GuardedObject*>(&view)), view_(&view)
{}

double MapParameterProperty::offset() const
{
    return alive_ ? view_->parameters()[std::size_t(index_)].offset : 0.0;
}

double MapParameterProperty::scale() const
{
    return alive_ ? view_->parameters()[std::size_t(index_)].scale : 0.0;
}

double MapParameterProperty::scaledValue() const
{
    return alive_ ? view_->parameters()[std::size_t(index_)].value : 0.0;
}

void MapParameterProperty::setScaledValue(double value)
{
    if (!alive_ || isExpired() || !std::isfinite(value))
        return;
    const MapParameter& p = view_->parameters()[std::size_t(index_)];
    // A negative scale turns the span round, and std::clamp needs its lower bound first: offset 10
    // with scale -4 allows 6 to 10.
    value = std::clamp(value, std::min(p.offset, p.offset + p.scale),
                       std::max(p.offset, p.offset + p.scale));
    if (view_->setParameter(index_, value))
        valueChanged();
}

} // namespace korr
