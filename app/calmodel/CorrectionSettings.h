#pragma once
// korr::CorrectionSettings: the options of applying a log map's corrections
// to its base map, one set per calibration object model, created on first
// use. Least form: the fields with their defaults, the defaults for an
// object and the archive; the corrections dialog and the corrector that use
// them come with the log-map tools. Main thread only.
#include "core/foundation/signals/Signal.h"

#include <cstdint>

namespace vellora {
class MetaObject;
} // namespace vellora

namespace korr {

class Archive;

class CorrectionSettings
{
public:
    CorrectionSettings() = default;

    bool preview = true;
    bool selectedOnly = true;
    bool interpolateMissing = true;
    bool resetAppliedSites = true;
    bool errorAsPercent = true;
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

    // Emitted with the change counter after a change.
    Signal<std::uint32_t> changed;

private:
    std::uint32_t changes_ = 0;
};

} // namespace korr
