/*
 * Stores gauge thresholds in an archive and restores them, in a text form and a binary form. The
 * list function frames the items and hands each one to the threshold's own serialize, which
 * branches on the archive's direction and form. The shading type has to be settled before the last
 * step, because it decides whether the colour or the gradient is stored. The source that is not
 * selected is left out, so after a load it still holds what the object had before.
 */
#include "app/dashboard/gauges/GaugeThreshold.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/ArchiveException.h"

#include <cmath>

namespace txcore {

namespace {

struct ShadingName
{
    ShadingType value;
    const wchar_t* name;
};

const ShadingName kShadingNames[] = {{ShadingSolid, L"Solid"}, {ShadingGradient, L"Gradient"}};

// Reads into a copy, so a failed read or an infinite or NaN value leaves the field with its
// earlier value.
void readFinite(korr::Archive& archive, const wchar_t* key, double& field)
{
    double value = field;
    if (korr::transferAttribute(archive, key, value) && std::isfinite(value))
        field = value;
}

} // namespace

// Takes a plain integer, so a number outside the enum can be passed too and gives the empty
// string.
korr::String shadingTypeName(std::int32_t value)
{
    for (const ShadingName& entry : kShadingNames)
        if (entry.value == value)
            return korr::String(entry.name);
    return {};
}

bool shadingTypeFromName(const korr::String& name, ShadingType& out)
{
    for (const ShadingName& entry : kShadingNames) {
        // Both sides are lowered, so "GRADIENT" matches the entry "Gradient".
        if (name.lower() == korr::String(entry.name).lower()) {
            out = entry.value;
            return true;
        }
    }
    // The output is written on failure as well; serialize relies on this when it ignores the
    // result.
    out = ShadingSolid;
    return false;
}

GaugeThreshold::GaugeThreshold()
{
    // Both sources are filled whatever the shading, so switching the shading later finds a usable
    // one.
    colour.parse(korr::String("Named/Red"));
    gradient.parse(korr::String("Predefined/GreenOrangeRed"));
}

// The base is started fresh instead of copied, and the assignment leaves it alone too. A new field
// has to be added here, in the assignment and in the comparison.
GaugeThreshold::GaugeThreshold(const GaugeThreshold& other)
    : korr::GuardedObject(), minimum(other.minimum), maximum(other.maximum), colour(other.colour),
      gradient(other.gradient), shadingType(other.shadingType)
{}

GaugeThreshold& GaugeThreshold::operator=(const GaugeThreshold& other)
{
    if (this == &other)
        return *this;
    minimum = other.minimum;
    maximum = other.maximum;
    colour = other.colour;
    gradient = other.gradient;
    shadingType = other.shadingType;
    return *this;
}

GaugeThreshold::~GaugeThreshold() = default;

// Numbers are compared exactly, and the source not in use counts as well: two Solid thresholds
// with different gradients are unequal.
bool GaugeThreshold::operator==(const GaugeThreshold& other) const
{
    return minimum == other.minimum && maximum == other.maximum && colour == other.colour &&
           gradient == other.gradient && shadingType == other.shadingType;
}

void GaugeThreshold::serialize(korr::Archive& archive)
{
    if (archive.loading()) {
        if (archive.binary()) {
            // The order minimum, maximum, shading, name has to match the writing branch, as binary
            // values carry no keys. Each number is consumed even when it is then discarded, which
            // keeps the following reads in step.
            for (double* field : {&minimum, &maximum}) {
                double value = 0;
                korr::transfer(archive, value);
                if (std::isfinite(value))
                    *field = value;
            }
            std::int32_t shading = 0;
            korr::transfer(archive, shading);
            // Any number other than 1 becomes Solid, so a stored 7 never reaches the field as an
            // invalid enum value.
            shadingType = shading == ShadingGradient ? ShadingGradient : ShadingSolid;
        } else {
            readFinite(archive, L"minimum", minimum);
            readFinite(archive, L"maximum", maximum);
            korr::String name;
            if (korr::transferAttribute(archive, L"shading_type", name))
                shadingTypeFromName(name, shadingType);
        }
    } else if (archive.binary()) {
        korr::transfer(archive, minimum);
        korr::transfer(archive, maximum);
        std::int32_t shading = shadingType;
        korr::transfer(archive, shading);
    } else {
        korr::transferAttribute(archive, L"minimum", minimum);
        korr::transferAttribute(archive, L"maximum", maximum);
        korr::String name = shadingTypeName(shadingType);
        korr::transferAttribute(archive, L"shading_type", name);
    }
    // Loading and saving share this step. On loading, the shading type was read just above, so the
    // name goes to the matching source.
    if (archive.binary()) {
        // Binary archives carry no attributes: the source's name itself.
        korr::String name =
            shadingType == ShadingSolid ? colour.qualifiedName() : gradient.qualifiedName();
        korr::transfer(archive, name);
        if (archive.loading()) {
            if (shadingType == ShadingSolid)
                colour.parse(name);
            else
                gradient.parse(name);
        }
        return;
    }
    if (shadingType == ShadingSolid)
        korr::transferElement(archive, L"colour", colour);
    else
        korr::transferElement(archive, L"gradient", gradient);
}

void serializeThresholds(korr::Archive& archive, GaugeThresholdList& list)
{
    if (archive.binary()) {
        std::uint32_t count = std::uint32_t(list.size());
        korr::transfer(archive, count);
        if (archive.loading()) {
            // Checked before the list is touched: a count of 256 passes, while 257 throws with the
            // old contents still in place and nothing allocated.
            if (count > kMaxThresholds)
                throw korr::ArchiveReadFailException();
            // Clearing first makes resize build every element anew; otherwise a value that is not
            // finite would leave an old threshold's number in its field.
            list.clear();
            list.resize(count);
        }
        for (GaugeThreshold& threshold : list)
            threshold.serialize(archive);
        return;
    }
    if (archive.loading()) {
        list.clear();
        for (korr::ArchiveElementIterator it(L"item", archive); it.next();) {
            // Checked before appending, so the 257th item throws. Unlike in the binary form, the
            // old contents are gone by then and the list holds the 256 items already read.
            if (list.size() >= kMaxThresholds)
                throw korr::ArchiveReadFailException();
            list.emplace_back();
            list.back().serialize(archive);
        }
        return;
    }
    for (GaugeThreshold& threshold : list) {
        // The element lives for one pass of the loop, so each threshold's attributes land in their
        // own item.
        korr::ArchiveElement item(L"item", archive);
        if (item)
            threshold.serialize(archive);
    }
}

} // namespace txcore
