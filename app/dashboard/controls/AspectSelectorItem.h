#pragma once
// The data of the aspect selector view: its entries (AspectSelectorItem: a
// name and a calibration aspect), its requirements (AspectRequirement: ECU
// objects every aspect must set, and may only set), their list models, and
// the validation of the entries against the requirements and the current
// definition (AspectValidator).
//
// Archive form: an entry is "name" then "aspect" (in text archives the
// aspect's own XML content, in binary ones its XML text); an entry without
// "aspect" has no aspect. An aspect is read through the aspect's XML reader,
// whose problems it passes over. A requirement is "type" (the object kind's
// name), "name" and "alternative_names" (a list of texts). The lists are
// framed as sequences ("length" and one "item" each in text archives, a
// count in binary ones, bounded by the input). Main thread only.
#include "core/foundation/base/String.h"
#include "core/models/model/RandomAccessModel.h"
#include "ecu/calibration/DataMatcher.h"
#include "ecu/memory/EcuDataRef.h"

#include <memory>
#include <string>
#include <vector>

namespace korr {
class Archive;
}

namespace vellora {
class CalibrationAspect;
class ICalibration;
class MetaObject;
class Vdf;
class VdfItem;
} // namespace vellora

namespace txcore {

struct AspectSelectorItem
{
    korr::String name;
    // The UTF-8 name while the entry's pattern is registered; empty before.
    std::string patternKey;
    std::shared_ptr<vellora::CalibrationAspect> aspect;

    AspectSelectorItem();
    void serialize(korr::Archive& archive);
};

struct AspectRequirement
{
    std::int32_t type = 0;
    korr::String name;
    std::vector<korr::String> alternativeNames;

    const korr::String& label() const { return label_; }
    void setType(std::int32_t code);
    void setName(const korr::String& text);
    // The kind's name, ": " and the name.
    void updateLabel();
    void serialize(korr::Archive& archive);

private:
    korr::String label_;
};

struct AspectSelectorItemTraits : korr::FieldTraits<AspectSelectorItem>
{
    AspectSelectorItemTraits();
};
struct AspectRequirementTraits : korr::FieldTraits<AspectRequirement>
{
    AspectRequirementTraits();
};

using AspectSelectorItemModel = korr::VectorModel<AspectSelectorItem, AspectSelectorItemTraits>;
using AspectRequirementModel = korr::VectorModel<AspectRequirement, AspectRequirementTraits>;

// The object of a kind by name, then by each alternative name in turn
// (old names count); null without a definition or when none is found.
vellora::VdfItem* findAspectObject(vellora::Vdf* vdf, std::int32_t kind, const korr::String& name,
                                   const std::vector<korr::String>& alternatives);

// The entries of an aspect with their objects in the definition, by kind
// and name; entries whose object is not found are left out.
struct AspectObject
{
    std::int32_t kind = 0;
    korr::String name;
    vellora::VdfItem* object = nullptr;
};
std::vector<AspectObject> aspectObjects(const vellora::CalibrationAspect& aspect,
                                        vellora::Vdf* vdf);

// A requirement resolved against the current definition.
struct RequirementInstance
{
    korr::String label;
    vellora::Bitmask bitmask;
    vellora::EcuDataRef range;
};

class AspectValidator
{
public:
    // Resolves the requirements in order; without a definition nothing is
    // resolved and nothing recorded.
    AspectValidator(const std::vector<AspectRequirement>& requirements, vellora::Vdf* vdf,
                    vellora::ICalibration* calibration);

    // Checks one entry's aspect; false when a required object is missing.
    bool validateItem(const vellora::CalibrationAspect& aspect, const AspectSelectorItem& item);

    const std::vector<RequirementInstance>& instances() const { return instances_; }
    const std::vector<korr::String>& definitionErrors() const { return definitionErrors_; }
    const std::vector<korr::String>& itemErrors() const { return itemErrors_; }
    // The definition errors, then the item errors.
    std::vector<korr::String> errors() const;

private:
    vellora::Vdf* vdf_;
    vellora::ICalibration* calibration_;
    std::vector<RequirementInstance> instances_;
    std::vector<const RequirementInstance*> found_;
    std::vector<korr::String> definitionErrors_;
    std::vector<korr::String> itemErrors_;
};

// "x.aspect.xml" and "x.aspectx" both give "x": the file name without its
// folder and extension, and one more extension after an "xml" one.
korr::String aspectEntryName(const korr::String& path);

} // namespace txcore
