#pragma once
// korr::CorrectionSettings: the options of applying a log map's corrections
// to its base map, one set per calibration object model, created on first
// use and set to the defaults of its object. The corrections dialog edits
// them through their property set (properties()); the computation is the
// log-map corrector's (LogMapCorrector.h). Main thread only.
#include "core/foundation/signals/Signal.h"

#include <cstdint>
#include <memory>

namespace vellora {
class MetaObject;
} // namespace vellora

namespace korr {

class Archive;
class IMetaObjectModel;
class Property;
class PropertyModel;
class SiteSelection;

class CorrectionSettings
{
public:
    CorrectionSettings();
    ~CorrectionSettings();
    CorrectionSettings(const CorrectionSettings& other);
    CorrectionSettings& operator=(const CorrectionSettings& other);

    bool preview = true;
    bool selectedOnly = true;
    bool interpolateMissing = true;
    bool resetAppliedSites = true;
    bool errorAsPercent = true;
    // Whether "Error as Percentage" may be changed (its editor greyed and
    // its setter ignoring values while false).
    bool errorAsPercentEnabled = true;
    double multiplier = -1.0;
    bool adjustByPercent = true;
    double weightLimit = 0.0;

    // Every field back to its default, then what the object asks for: a log
    // map named "Oxygen Feedback" corrects by -0.01 and not as a percentage;
    // the object's attributes "correction_mul", "error_as_percentage",
    // "enable_error_as_percentage" and "adjust_by_percentage" override when
    // present and readable. Emits changed.
    void setDefaults(vellora::MetaObject* object);
    // The fields as attributes of the current element, by their property
    // keys; a missing attribute leaves its field.
    void serialize(Archive& archive);

    // The property set of the fields, built on first use: the categories
    // "sites" and "correction". A write through a property emits changed.
    std::shared_ptr<PropertyModel> properties();
    // Ignored while errorAsPercentEnabled is false.
    void setErrorAsPercent(bool on);

    // Whether a corrector can be built for the model of a log map (the log
    // map, its target, its base map with its model and the calibration
    // holder exist).
    bool canApply(IMetaObjectModel* logMapModel) const;
    // Writes the corrections for the selection into the base map; false
    // when they cannot be applied. `selectionModel`: the model the selection
    // is given in (LogMapCorrector::setSelectionModel), null for the log
    // map model's own sites.
    bool apply(IMetaObjectModel* logMapModel, const SiteSelection& selection,
               IMetaObjectModel* selectionModel = nullptr) const;

    // Emits changed with the next change counter.
    void notifyChanged();
    // The change counter: grows with every change announced.
    std::uint32_t generation() const { return changes_; }

    // Emitted with the change counter after a change.
    Signal<std::uint32_t> changed;

private:
    void syncEnabled();
    void refreshProperties();

    std::uint32_t changes_ = 0;
    std::shared_ptr<PropertyModel> properties_;
    Property* errorAsPercentProperty_ = nullptr;
};

} // namespace korr
