/*
 * Turns a sensor description into the JSON text that a preset carries and back, and keeps the
 * preset list in order. SensorCalibrationPresetData acts as a settings store: the bound keys are
 * written into its map, toJson makes the text, and fromJson refills the map from such a text. That
 * text is also what matchSensorPreset compares, so two descriptions are the same when their texts
 * are. This relies on the ordered map, which yields its keys in one order however they were set.
 */
#include "app/dashboard/controls/SensorCalibrationPresets.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/ArchiveException.h"

#include <algorithm>

namespace txcore {

using korr::String;
using korr::Variant;

void SensorCalibrationPreset::serialize(korr::Archive& archive)
{
    korr::transferElement(archive, L"name", name);
    korr::transferElement(archive, L"data", data);
}

bool SensorCalibrationPresetData::setValue(const String& key, const Variant& value)
{
    const auto found = values_.find(key);
    // An empty value and an absent key mean the same here, so no empty value enters the map; the
    // result tells whether a key really went away.
    if (value.isEmpty() || value.isNull()) {
        if (found == values_.end())
            return false;
        values_.erase(found);
        return true;
    }
    if (found != values_.end() && found->second == value)
        return false;
    values_[key] = value;
    return true;
}

Variant SensorCalibrationPresetData::value(const String& key, const Variant& defaultValue) const
{
    const auto found = values_.find(key);
    return found == values_.end() ? defaultValue : found->second;
}

void SensorCalibrationPresetData::remove(const String& key)
{
    values_.erase(key);
}

String SensorCalibrationPresetData::toJson() const
{
    bool ok = true;
    String text = Variant(Variant::Map(values_.begin(), values_.end())).toJson(&ok);
    if (!ok)
        throw korr::ArchiveException(
            String("SensorCalibrationPresetData: Failed to serialize to JSON"));
    return text;
}

void SensorCalibrationPresetData::fromJson(const String& text)
{
    if (text.empty())
        return;
    bool ok = false;
    // Parsed into a local map first, so that the throw below comes before values_ is cleared.
    Variant::Map parsed = Variant::fromJsonObject(text, &ok);
    if (!ok)
        throw korr::ArchiveException(String("SensorCalibrationPresetData: Failed to parse JSON"));
    values_.clear();
    for (auto& [key, value] : parsed)
        if (!value.isEmpty() && !value.isNull())
            values_.emplace(key, std::move(value));
}

std::vector<SensorCalibrationPresetPtr>
rebuildSensorPresetList(const SensorCalibrationPresetPtr& blank,
                        const std::vector<SensorCalibrationPresetPtr>& presets)
{
    std::vector<SensorCalibrationPresetPtr> named;
    for (const SensorCalibrationPresetPtr& preset : presets) {
        // The blank preset is recognised by pointer, not by its empty name, and goes back in front
        // below.
        if (!preset || preset == blank)
            continue;
        const auto same = std::find_if(named.begin(), named.end(), [&](const auto& other) {
            return other->name == preset->name;
        });
        // The later preset takes over the slot of the earlier one, so names stay unique: A1, B,
        // A2, where both As share a name, leaves A2, B.
        if (same != named.end())
            *same = preset;
        else
            named.push_back(preset);
    }
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a->name < b->name; });
    std::vector<SensorCalibrationPresetPtr> list;
    list.reserve(named.size() + 1);
    if (blank)
        list.push_back(blank);
    list.insert(list.end(), named.begin(), named.end());
    return list;
}

SensorCalibrationPresetPtr matchSensorPreset(const std::vector<SensorCalibrationPresetPtr>& presets,
                                             const String& data)
{
    // Presets without data are passed over, so an empty text cannot match one here and falls
    // through to the nameless preset.
    for (const SensorCalibrationPresetPtr& preset : presets)
        if (preset && !preset->data.empty() && preset->data == data)
            return preset;
    for (const SensorCalibrationPresetPtr& preset : presets)
        if (preset && preset->name.empty())
            return preset;
    return nullptr;
}

} // namespace txcore
