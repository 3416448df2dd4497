#include "app/dashboard/controls/AspectSelectorItem.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "ecu/calibration/CalibrationAspect.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/VdfItem.h"
#include "ecu/objects/VdfObjectId.h"

#include <algorithm>

namespace txcore {

using korr::String;

namespace {

// Text archives: the aspect's XML content replayed into the element;
// binary ones: its XML text.
void transferAspect(korr::Archive& archive, std::shared_ptr<vellora::CalibrationAspect>& aspect)
{
    if (archive.binary()) {
        if (archive.loading()) {
            String text;
            korr::transfer(archive, text);
            aspect = std::make_shared<vellora::CalibrationAspect>();
            aspect->readXmlText(text);
        } else {
            String text = aspect ? aspect->xmlText() : String();
            korr::transfer(archive, text);
        }
        return;
    }
    if (archive.loading()) {
        if (!archive.hasElement(L"aspect")) {
            aspect.reset();
            return;
        }
        korr::ArchiveElement element(L"aspect", archive);
        korr::ArchiveXml copy(korr::ArchiveWrite);
        copy.beginElement(L"aspect");
        if (korr::RCPtr<korr::ArchiveMemento> memento = archive.createMemento())
            memento->copyTo(copy);
        copy.endElement();
        String text;
        copy.writeToString(text, false);
        aspect = std::make_shared<vellora::CalibrationAspect>();
        aspect->readXmlText(text);
        return;
    }
    if (!aspect)
        return;
    korr::ArchiveXml source(korr::ArchiveRead);
    source.readFromString(aspect->xmlText());
    korr::ArchiveElement element(L"aspect", archive);
    if (element && source.beginElement(L"aspect")) {
        if (korr::RCPtr<korr::ArchiveMemento> memento = source.createMemento())
            memento->copyTo(archive);
        source.endElement();
    }
}

} // namespace

// ---- entries and requirements ----

AspectSelectorItem::AspectSelectorItem() : aspect(std::make_shared<vellora::CalibrationAspect>()) {}

void AspectSelectorItem::serialize(korr::Archive& archive)
{
    korr::transferElement(archive, L"name", name);
    transferAspect(archive, aspect);
}

void AspectRequirement::setType(std::int32_t code)
{
    type = code;
    updateLabel();
}

void AspectRequirement::setName(const String& text)
{
    name = text;
    updateLabel();
}

void AspectRequirement::updateLabel()
{
    label_ = vellora::objectKindName(type) + String(": ") + name;
}

void AspectRequirement::serialize(korr::Archive& archive)
{
    String typeName = archive.loading() ? String() : vellora::objectKindName(type);
    korr::transferElement(archive, L"type", typeName);
    korr::transferElement(archive, L"name", name);
    korr::transferElement(archive, L"alternative_names", alternativeNames);
    if (archive.loading()) {
        type = vellora::objectKindFromName(typeName);
        updateLabel();
    }
}

AspectSelectorItemTraits::AspectSelectorItemTraits()
{
    addField(String(korr::translate("Name"))).displayTextFunction =
        [](const AspectSelectorItem& item) { return item.name; };
}

AspectRequirementTraits::AspectRequirementTraits()
{
    addField(String(korr::translate("Requirement"))).displayTextFunction =
        [](const AspectRequirement& requirement) { return requirement.label(); };
}

// ---- lookups ----

vellora::VdfItem* findAspectObject(vellora::Vdf* vdf, std::int32_t kind, const String& name,
                                   const std::vector<String>& alternatives)
{
    if (!vdf)
        return nullptr;
    const auto id = vellora::VdfObjectId(kind);
    vellora::VdfItem* found = vdf->find(id, name, vellora::Vdf::kOldNames);
    for (std::size_t i = 0; !found && i < alternatives.size(); ++i)
        found = vdf->find(id, alternatives[i], vellora::Vdf::kOldNames);
    return found;
}

std::vector<AspectObject> aspectObjects(const vellora::CalibrationAspect& aspect, vellora::Vdf* vdf)
{
    std::vector<AspectObject> out;
    for (const auto& [kind, entry] : aspect.objects())
        for (const auto& [name, item] : entry.names)
            if (vellora::VdfItem* object =
                    item ? findAspectObject(vdf, kind, item->name, item->alternatives) : nullptr)
                out.push_back(AspectObject{kind, item->name, object});
    return out;
}

// ---- validation ----

AspectValidator::AspectValidator(const std::vector<AspectRequirement>& requirements,
                                 vellora::Vdf* vdf, vellora::ICalibration* calibration)
    : vdf_(vdf), calibration_(calibration)
{
    if (!vdf_)
        return;
    for (const AspectRequirement& requirement : requirements) {
        vellora::VdfItem* object = findAspectObject(vdf_, requirement.type, requirement.name,
                                                    requirement.alternativeNames);
        if (!object) {
            definitionErrors_.push_back(
                String(korr::translate("ECU Definition File is missing required item: ")) +
                requirement.label());
            continue;
        }
        const vellora::EcuDataRef range = object->wholeDataRef(calibration_);
        if (!range.hasAddress())
            continue;
        instances_.push_back(
            RequirementInstance{requirement.label(), vellora::bitmaskOf(*object), range});
    }
}

bool AspectValidator::validateItem(const vellora::CalibrationAspect& aspect,
                                   const AspectSelectorItem& item)
{
    found_.clear();
    for (const AspectObject& entry : aspectObjects(aspect, vdf_)) {
        const vellora::EcuDataRef range = entry.object->wholeDataRef(calibration_);
        if (!range.hasAddress())
            continue;
        const vellora::Bitmask bitmask = vellora::bitmaskOf(*entry.object);
        auto match = std::find_if(instances_.begin(), instances_.end(),
                                  [&](const RequirementInstance& instance) {
                                      return instance.bitmask == bitmask && instance.range == range;
                                  });
        if (match == instances_.end()) {
            itemErrors_.push_back(
                String(
                    korr::translate("Aspect '%1' contains item '%2' which is not in the specified "
                                    "requirements"))
                    .arg(item.name)
                    .arg(entry.object->name()));
            continue;
        }
        if (std::find(found_.begin(), found_.end(), &*match) == found_.end())
            found_.push_back(&*match);
    }
    bool complete = true;
    for (const RequirementInstance& instance : instances_) {
        if (std::find(found_.begin(), found_.end(), &instance) != found_.end())
            continue;
        itemErrors_.push_back(String(korr::translate("Aspect '%1' is missing required item '%2'"))
                                  .arg(item.name)
                                  .arg(instance.label));
        complete = false;
    }
    return complete;
}

std::vector<String> AspectValidator::errors() const
{
    std::vector<String> all = definitionErrors_;
    all.insert(all.end(), itemErrors_.begin(), itemErrors_.end());
    return all;
}

String aspectEntryName(const String& path)
{
    std::wstring name(path.wc_str(), path.length());
    const std::size_t slash = name.find_last_of(L"/\\");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    const auto dropExtension = [&name]() -> std::wstring {
        const std::size_t dot = name.rfind(L'.');
        if (dot == std::wstring::npos || dot == 0)
            return std::wstring();
        std::wstring extension = name.substr(dot + 1);
        name.erase(dot);
        return extension;
    };
    std::wstring extension = dropExtension();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::towlower);
    if (extension == L"xml")
        dropExtension();
    return String(name);
}

} // namespace txcore
