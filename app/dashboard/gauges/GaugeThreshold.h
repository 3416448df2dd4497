#pragma once
// A gauge threshold: one coloured band of a gauge's scale, from a minimum to
// a maximum value, filled with a solid colour or a gradient. The tachometer
// draws its list of thresholds as arcs around the dial; the user edits the
// list in the thresholds editor. Minimum and maximum are kept as entered:
// nothing orders them or checks one against the other.
//
// A new threshold's colour follows "Named/Red" and its gradient
// "Predefined/GreenOrangeRed", so both follow the theme.
//
// Stored form of one threshold: the attributes "minimum", "maximum" and
// "shading_type" (the name in text archives, the number in binary ones), then
// the element "colour" (Solid) or "gradient" (Gradient). Reading applies only
// what is present; an unknown shading name reads as Solid, a number that is
// not finite leaves the field as it was. A list is one "item" element per
// threshold in text archives, its count and the thresholds in binary ones;
// lists longer than kMaxThresholds are refused (layouts are outside input).
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/ui/SmartColour.h"
#include "gui/graphics/SmartGradient.h"

#include <cstdint>
#include <list>

namespace korr {
class Archive;
}

namespace txcore {

enum ShadingType : std::int32_t
{
    ShadingSolid = 0,
    ShadingGradient = 1,
};

// "Solid", "Gradient"; empty for any other value.
korr::String shadingTypeName(std::int32_t value);
// The value of a name, ignoring case; an unknown name gives Solid and false.
bool shadingTypeFromName(const korr::String& name, ShadingType& out);

class GaugeThreshold : public korr::GuardedObject
{
public:
    GaugeThreshold();
    GaugeThreshold(const GaugeThreshold& other);
    GaugeThreshold& operator=(const GaugeThreshold& other);
    ~GaugeThreshold() override;

    void serialize(korr::Archive& archive);

    bool operator==(const GaugeThreshold& other) const;
    bool operator!=(const GaugeThreshold& other) const { return !(*this == other); }

    double minimum = 0.0;
    double maximum = 0.0;
    korr::gui::wx::SmartColour colour;
    korr::gui::wx::SmartGradient gradient;
    ShadingType shadingType = ShadingSolid;
};

using GaugeThresholdList = std::list<GaugeThreshold>;

// The most thresholds a stored list may hold.
constexpr std::uint32_t kMaxThresholds = 256;

// Reads or writes a list in the form above (reading replaces the list).
// Throws korr::ArchiveReadFailException for a list that is too long.
void serializeThresholds(korr::Archive& archive, GaugeThresholdList& list);

} // namespace txcore
