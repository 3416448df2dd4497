#include "app/calmodel/FxObject.h"

#include "ecu/objects/ICalibration.h"

namespace korr {

FxObject::FxObject(const FxObject& other)
    : vellora::MetaObject(other), name_(other.name_), uuid_(other.uuid_)
{}

String FxObject::text(TextKind kind) const
{
    switch (kind) {
    case TextKind::DisplayName:
    case TextKind::Name:
        return name_;
    case TextKind::ClassText:
        return uuid_;
    default:
        return String();
    }
}

vellora::Var FxObject::getRaw(int, std::uint8_t* status, vellora::ICalibration*)
{
    if (status)
        *status = vellora::ICalibration::kNoDataState;
    return vellora::Var();
}

String FxObject::rawToText(const vellora::Var& raw, vellora::ICalibration*)
{
    return raw.isUndefined() ? String() : raw.toString();
}

vellora::Var FxObject::textToRaw(const String& text, bool& ok, vellora::ICalibration*)
{
    const double value = text.trimmed().toDouble(&ok);
    return ok ? vellora::Var::ofDouble(value) : vellora::Var();
}

void FxObject::rawRange(vellora::Var& minimum, vellora::Var& maximum, vellora::ICalibration*)
{
    minimum = vellora::Var();
    maximum = vellora::Var();
}

void FxObject::realRange(vellora::Var& minimum, vellora::Var& maximum, int, vellora::ICalibration*)
{
    minimum = vellora::Var();
    maximum = vellora::Var();
}

} // namespace korr
