#include "app/value_editors/EditorTarget.h"

#include "ecu/objects/Axis.h"

namespace korr {

namespace {

// The state the calibration stores with an editor's write: changed by the user.
constexpr std::uint8_t kEditorTargetWrite = 2;

} // namespace

void EditorTarget::setRawValue(const vellora::Var& value) const
{
    vellora::MetaObject* target = object.get();
    if (!target || value.isUndefined())
        return;
    const vellora::Var current = target->readRaw(element, calibration);
    if (current == value)
        return;
    target->writeRaw(value, element, kEditorTargetWrite, calibration);
}

void EditorTarget::setText(const String& text) const
{
    vellora::MetaObject* target = object.get();
    if (!target)
        return;
    bool ok = false;
    // Parsed as the object's own text write parses it: an axis reads the text
    // for the scaling of the element's site.
    vellora::Var raw;
    if (vellora::Axis* axis = target->asAxis()) {
        vellora::ICalibration* holder = calibration ? calibration : target->calibration();
        raw = axis->textToRawAt(text, ok, target->siteElement(element, holder), holder);
    } else
        raw = target->textToRaw(text, ok, calibration);
    if (ok)
        setRawValue(raw);
}

void EditorTarget::setCanId(std::uint32_t id) const
{
    vellora::MetaObject* target = object.get();
    if (!target)
        return;
    // The identifier as an unsigned 32-bit value, carried over numerically
    // into the object's own raw type (a floating one too).
    setRawValue(vellora::Var::ofUInt32(id).convertedTo(target->rawType(calibration)));
}

} // namespace korr
