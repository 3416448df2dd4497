#pragma once
// Named sensor descriptions kept with a sensor calibration view in the
// layout.
//
// A preset's data is the JSON of a SensorCalibrationPresetData: one object
// whose members are the description's bound keys ("sensor_cal/<table
// id>/method", ...) in ascending order, each with its value (texts as
// strings, numbers as numbers, bools as true or false); keys without a
// value are left out. Since the keys carry the sensor table's identifier, a
// preset made on one table neither loads into nor matches another.
//
// fromJson reads untrusted text (a layout file): anything but a JSON object
// throws korr::ArchiveException "SensorCalibrationPresetData: Failed to
// parse JSON" and leaves the data as it was. The preset list always starts
// with one blank preset (no name, no data), which stands for "no preset";
// rebuilding orders the others by name and keeps the later of two with the
// same name. Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/values/Variant.h"
#include "core/runtime/settings/Settings.h"

#include <map>
#include <memory>
#include <vector>

namespace korr {
class Archive;
}

namespace txcore {

struct SensorCalibrationPreset
{
    korr::String name;
    korr::String data;

    // The elements "name" and "data".
    void serialize(korr::Archive& archive);
};

using SensorCalibrationPresetPtr = std::shared_ptr<SensorCalibrationPreset>;

class SensorCalibrationPresetData : public korr::ISettings
{
public:
    // True when something changed; an empty or null value removes the key.
    bool setValue(const korr::String& key, const korr::Variant& value) override;
    korr::Variant value(const korr::String& key,
                        const korr::Variant& defaultValue = korr::Variant()) const override;
    void remove(const korr::String& key) override;

    korr::String toJson() const;
    // An empty text does nothing; otherwise the values are replaced.
    void fromJson(const korr::String& text);

    const std::map<korr::String, korr::Variant>& values() const { return values_; }

private:
    std::map<korr::String, korr::Variant> values_;
};

// The blank preset first (the given one, kept), then the others ordered by
// name; of presets with equal names the later one in `presets` stays.
std::vector<SensorCalibrationPresetPtr>
rebuildSensorPresetList(const SensorCalibrationPresetPtr& blank,
                        const std::vector<SensorCalibrationPresetPtr>& presets);

// The first preset whose data equals the text exactly, else the first
// preset without a name (the blank one); null when neither exists.
SensorCalibrationPresetPtr matchSensorPreset(const std::vector<SensorCalibrationPresetPtr>& presets,
                                             const korr::String& data);

} // namespace txcore
