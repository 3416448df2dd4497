/*
 * Holds the options for applying log map corrections and announces their changes through one
 * counter and signal. Defaults and loading write the fields directly, then refresh the property
 * set and announce once; a write through a property goes through its setter, which announces only
 * a real change. The property set is built on the first call of properties(), and its getters and
 * setters work on the fields in place. canApply() and apply() leave the computation to a
 * LogMapCorrector made for the call.
 */
#include "app/calmodel/CorrectionSettings.h"

#include "app/calmodel/LogMapCorrector.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyFactory.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/objects/MetaObject.h"

#include <functional>

namespace korr {

namespace {

// Surrounding blanks and case do not matter, so " Yes " reads as true. Other text, such as "on",
// returns false and leaves value untouched, which lets setDefaults() keep what it had.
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

// A property over a field that the settings hear of when it is written.
template <class Policy>
Property* field(PropertyModel& model, PropertyCategory* category, const char* key,
                const char* label, const char* hint, Policy policy,
                std::function<typename Policy::ValueType()> get,
                std::function<void(const typename Policy::ValueType&)> set)
{
    auto* property = new FieldProperty<Policy>(
        std::move(policy), describeProperty(String(key), translate(label), translate(hint)),
        nullptr, std::move(get), std::move(set));
    model.addProperty(property, category);
    // The pointer lets properties() keep hold of the one property whose enabled state changes
    // later; the other calls drop it.
    return property;
}

} // namespace

CorrectionSettings::CorrectionSettings() = default;

CorrectionSettings::~CorrectionSettings()
{
    // The property set is shared and may outlive the settings, while its getters and setters refer
    // to this object's fields. Clearing it removes the properties before those fields go.
    if (properties_)
        properties_->clear();
}

CorrectionSettings::CorrectionSettings(const CorrectionSettings& other)
{
    *this = other;
}

CorrectionSettings& CorrectionSettings::operator=(const CorrectionSettings& other)
{
    // The values alone: the property set and the listeners stay this one's.
    preview = other.preview;
    selectedOnly = other.selectedOnly;
    interpolateMissing = other.interpolateMissing;
    resetAppliedSites = other.resetAppliedSites;
    errorAsPercent = other.errorAsPercent;
    errorAsPercentEnabled = other.errorAsPercentEnabled;
    multiplier = other.multiplier;
    adjustByPercent = other.adjustByPercent;
    weightLimit = other.weightLimit;
    // The enabled flag may have changed with the copy, so an existing property has to follow it.
    // In the copy constructor there is no property yet and the call does nothing. Assignment does
    // not emit changed.
    syncEnabled();
    return *this;
}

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
        // Attributes are read after the rule by name and so win over it: an "Oxygen Feedback" log
        // map with a correction_mul of -0.02 ends at -0.02, not -0.01. Text that does not parse as
        // a number leaves the multiplier alone.
        if (object->hasAttribute(String("correction_mul"))) {
            bool ok = false;
            const double value = object->attribute(String("correction_mul")).toDouble(&ok);
            if (ok)
                multiplier = value;
        }
        bool flag = false;
        // Written to the field directly, since setErrorAsPercent() ignores values while
        // errorAsPercentEnabled is false. The two flags are read independently, so an object can
        // fix the percentage mode at either value.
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
    refreshProperties();
    notifyChanged();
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
    // Only loading changes the fields, so saving announces nothing. errorAsPercentEnabled is not
    // among the attributes; it keeps the value that setDefaults() or an assignment gave it.
    if (archive.loading()) {
        refreshProperties();
        notifyChanged();
    }
}

void CorrectionSettings::setErrorAsPercent(bool on)
{
    if (!errorAsPercentEnabled || on == errorAsPercent)
        return;
    errorAsPercent = on;
    notifyChanged();
}

void CorrectionSettings::notifyChanged()
{
    // The counter is raised before the signal goes out, so a listener that calls generation() sees
    // the number it was passed; the first change is 1.
    changed(++changes_);
}

void CorrectionSettings::refreshProperties()
{
    // Fields written from outside the set: its editors read them again.
    syncEnabled();
    if (properties_)
        properties_->emitReset();
}

void CorrectionSettings::syncEnabled()
{
    if (errorAsPercentProperty_ && errorAsPercentProperty_->isEnabled() != errorAsPercentEnabled)
        errorAsPercentProperty_->setEnabled(errorAsPercentEnabled);
}

std::shared_ptr<PropertyModel> CorrectionSettings::properties()
{
    if (properties_)
        return properties_;
    properties_ = std::make_shared<PropertyModel>();
    PropertyModel& model = *properties_;
    // Makes the getter and setter for one bool field. Both keep a reference to the field itself,
    // so they must be given a member, not a local copy. Writing the value already held returns
    // early and emits nothing.
    const auto flag = [this](bool& value) {
        return std::pair{std::function<bool()>([&value] { return value; }),
                         std::function<void(const bool&)>([this, &value](const bool& v) {
                             if (v == value)
                                 return;
                             value = v;
                             notifyChanged();
                         })};
    };
    const auto number = [this](double& value) {
        return std::pair{std::function<double()>([&value] { return value; }),
                         std::function<void(const double&)>([this, &value](const double& v) {
                             if (v == value)
                                 return;
                             value = v;
                             notifyChanged();
                         })};
    };
    const BoolPropertyPolicy check;
    const RealPropertyPolicy real;
    PropertyCategory* sites = model.findOrAddCategory(String("sites"), translate("Sites"));
    auto [getPreview, setPreview] = flag(preview);
    field(model, sites, "preview", "Preview", "Preview the changes", check, getPreview, setPreview);
    auto [getSelected, setSelected] = flag(selectedOnly);
    field(model, sites, "selected_only", "Selected Sites Only", "Apply to the selected sites only",
          check, getSelected, setSelected);
    auto [getInterpolate, setInterpolate] = flag(interpolateMissing);
    field(model, sites, "interpolate_missing", "Interpolate Missing Sites",
          "Interpolate missing values in the log map", check, getInterpolate, setInterpolate);
    auto [getReset, setReset] = flag(resetAppliedSites);
    field(model, sites, "reset_applied_sites", "Reset Applied Sites",
          "Reset the logged reading for sites that were applied", check, getReset, setReset);
    auto [getLimit, setLimit] = number(weightLimit);
    field(model, sites, "weight_limit", "Weight >",
          "Apply only where logged weight (fractional number of readings) is greater than this "
          "value.",
          real, getLimit, setLimit);
    PropertyCategory* correction =
        model.findOrAddCategory(String("correction"), translate("Correction"));
    // This one goes through setErrorAsPercent() instead of flag(), so that the
    // errorAsPercentEnabled check also holds for writes from the editor. The pointer is kept for
    // syncEnabled().
    errorAsPercentProperty_ =
        field(model, correction, "error_as_percent", "Error as Percentage",
              "If checked, the error is a percentage difference from the target.", check,
              std::function<bool()>([this] { return errorAsPercent; }),
              std::function<void(const bool&)>([this](const bool& v) { setErrorAsPercent(v); }));
    auto [getMultiplier, setMultiplier] = number(multiplier);
    field(model, correction, "multiplier", "Multiplier",
          "Multiplier applied to target error, used to adjust percentage of base map.\n\n"
          "Negative multipliers should be used where there is inverted feedback (e.g. for Lambda "
          "corrections).",
          real, getMultiplier, setMultiplier);
    auto [getAdjust, setAdjust] = flag(adjustByPercent);
    field(model, correction, "adjust_by_percent", "Adjust by Percentage",
          "If specified, adjusts the base map by percentage change, else absolute", check,
          getAdjust, setAdjust);
    // setDefaults() may have cleared errorAsPercentEnabled before the property existed, so the new
    // property has to take over the state here.
    syncEnabled();
    return properties_;
}

bool CorrectionSettings::canApply(IMetaObjectModel* logMapModel) const
{
    return LogMapCorrector(*this, logMapModel).isValid();
}

bool CorrectionSettings::apply(IMetaObjectModel* logMapModel, const SiteSelection& selection,
                               IMetaObjectModel* selectionModel) const
{
    LogMapCorrector corrector(*this, logMapModel);
    corrector.setSelectionModel(selectionModel);
    // isValid() is tested first, so the corrector's apply() is not reached when something it needs
    // is absent.
    return corrector.isValid() && corrector.apply(selection);
}

} // namespace korr
