#include "app/calmodel/CorrectionSettings.h"

#include "core/foundation/archive/Archive.h"
#include "ecu/objects/MetaObject.h"

namespace korr {

namespace {

bool readBool(const String& text, bool& value)
{
    const String t = text.trimmed().lower();
    if (t == "1" || t == "true" || t == "yes") {
        value = true;
        return true;
    }
    if (t == "0" || t == "false" || t == "no") {
        value = false;
        return true;
    }
    return false;
}

} // namespace

void CorrectionSettings::setDefaults(vellora::MetaObject* object)
{
    preview = true;
    selectedOnly = true;
    interpolateMissing = true;
    resetAppliedSites = true;
    errorAsPercent = true;
    errorAsPercentEnabled = true;
    multiplier = -1.0;
    adjustByPercent = true;
    weightLimit = 0.0;
    if (object) {
        if (object->asLogMap() && object->name() == String("Oxygen Feedback")) {
            multiplier = -0.01;
            errorAsPercent = false;
            errorAsPercentEnabled = false;
        }
        if (object->hasAttribute(String("correction_mul"))) {
            bool ok = false;
            const double value = object->attribute(String("correction_mul")).toDouble(&ok);
            if (ok)
                multiplier = value;
        }
        bool flag = false;
        if (object->hasAttribute(String("error_as_percentage")) &&
            readBool(object->attribute(String("error_as_percentage")), flag))
            errorAsPercent = flag;
        if (object->hasAttribute(String("enable_error_as_percentage")) &&
            readBool(object->attribute(String("enable_error_as_percentage")), flag))
            errorAsPercentEnabled = flag;
        if (object->hasAttribute(String("adjust_by_percentage")) &&
            readBool(object->attribute(String("adjust_by_percentage")), flag))
            adjustByPercent = flag;
    }
    changed(++changes_);
}

void CorrectionSettings::serialize(Archive& archive)
{
    transferAttribute(archive, L"preview", preview);
    transferAttribute(archive, L"selected_only", selectedOnly);
    transferAttribute(archive, L"interpolate_missing", interpolateMissing);
    transferAttribute(archive, L"reset_applied_sites", resetAppliedSites);
    transferAttribute(archive, L"weight_limit", weightLimit);
    transferAttribute(archive, L"error_as_percent", errorAsPercent);
    transferAttribute(archive, L"multiplier", multiplier);
    transferAttribute(archive, L"adjust_by_percent", adjustByPercent);
    if (archive.loading())
        changed(++changes_);
}

} // namespace korr
