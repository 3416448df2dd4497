// Reads untrusted bytes as a sensor calibration preset's data (the text a
// layout keeps): parsed, written back and parsed again it must give the same
// values, and loading it into a stored description through the bound keys
// (the table text included) must not fail. The same bytes are also read as
// the description's table text, which must give a sorted table of at least
// two entries when it gives one.
#include "app/dashboard/controls/SensorCalibrationPresets.h"
#include "app/dashboard/controls/SensorCalibrationSettings.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/models/properties/SettingsProperty.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const korr::String text =
        korr::String::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));

    if (const auto table = txcore::sensorTableFromText(text)) {
        if (table->size() < 2)
            std::abort();
        for (std::size_t i = 1; i < table->size(); ++i)
            if (table->entries()[i].raw.toDouble() < table->entries()[i - 1].raw.toDouble())
                std::abort();
    }

    txcore::SensorCalibrationPresetData preset;
    try {
        preset.fromJson(text);
    } catch (const korr::ArchiveException&) {
        return 0;
    }
    korr::String json;
    try {
        json = preset.toJson();
    } catch (const korr::ArchiveException&) {
        return 0;
    }
    txcore::SensorCalibrationPresetData again;
    again.fromJson(json);
    if (!(again.values() == preset.values()))
        std::abort();

    // Every key a preset may carry, under the prefix of a table named "T".
    txcore::SensorCalibrationSettings settings;
    korr::SettingsPropertyList list;
    txcore::bindSensorCalibrationSettings(txcore::sensorCalibrationPrefix(korr::String("T")), list,
                                          settings);
    txcore::loadSensorCalibrationSettings(list, preset);
    if (settings.type() < 0 || settings.type() > 3)
        std::abort();
    return 0;
}
