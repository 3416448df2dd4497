#pragma once
// txcore::EngineHistoryLogImage: the model of an engine history log image
// (the block of bytes the ECU fills while the engine runs). It decodes the
// image into settings and recorded data, encodes edited settings back, and
// builds the property model the log's window edits. It is named apart from
// vellora::EngineHistoryLog, the record (image bytes and calibration) and
// its ".qehl" file, which it holds.
//
// Image version 1 ("EHL FILE V0.01", 227 bytes): the log start, five
// filters, the RPM histogram's bin start, the run distance, 42 RPM bins of
// 250 rpm and four extreme values with their times. Version 2 ("EHL FILE
// V0.02", 1098 bytes): the log start, four control bytes (bit 0 of the first
// enables the log book; the rest is carried through), five settings records
// of 10 bytes, the run distance and the bins of the five histograms, all in
// the file order 0, 1, 3, 4, 2, zero bytes after them. Integers are
// little-endian. Longer images load; their extra bytes are kept, unread.
//
// Every failure is a korr::Exception with the log's message. A failed load
// leaves the model empty. writeSettings encodes into a copy of the image and
// takes it over only whole: a setting that does not fit ("Buffer overrun")
// changes nothing, neither the image nor the recorded data nor the
// snapshot. The bins of version 2 never exceed the image: 255 in all.
//
// Main thread only.
#include "app/installation/EngineHistoryLogRecords.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "ecu/services/EcuServices.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace korr {
class PropertyModel;
}

namespace vellora {
class EngineHistoryLog;
class ICalibration;
class Vdf;
} // namespace vellora

namespace txcore {

class EngineHistoryLogImage : public korr::GuardedObject
{
public:
    static constexpr std::size_t kSignatureSize = 14;
    static constexpr std::size_t kVersion1Size = 227;
    static constexpr std::size_t kVersion2Size = 1098;
    // What a ".qehl" file's image may be.
    static constexpr std::size_t kLargestFileImage = 0x20000;
    static constexpr std::size_t kSmallestFileImage = 20;
    static constexpr int kVersion1BinCount = 42;
    static constexpr std::uint16_t kVersion1BinWidth = 250;

    // `services`: the cipher key and definition lookup of the files it
    // reads and writes (null: the defaults).
    explicit EngineHistoryLogImage(vellora::EcuServicesPtr services = nullptr);
    ~EngineHistoryLogImage() override;
    EngineHistoryLogImage(const EngineHistoryLogImage&) = delete;
    EngineHistoryLogImage& operator=(const EngineHistoryLogImage&) = delete;

    // Decodes the record's image and takes the record over.
    void load(std::shared_ptr<vellora::EngineHistoryLog> record);
    // Reads a ".qehl" file and loads it.
    void loadFile(const korr::String& path);
    // Writes the record, image and calibration, to a ".qehl" file.
    void saveFile(const korr::String& path) const;
    // A zero image of the version with its signature, bound to the
    // calibration, loaded.
    void createBlank(EHLVersionId version, korr::GuardedPtr<vellora::ICalibration> calibration);

    bool histogramChanged(int slot) const;
    bool anyHistogramChanged() const;
    // Zeroes the log start and everything from the values start on; the
    // settings stay.
    void clearAll();
    // Encodes the settings into the image; changed histograms lose their
    // bins (bin count zeros of their new layout).
    void writeSettings();
    bool hasData() const;

    // The histogram's name: its value filter's name, or the slot's own name
    // when that is empty or "Coolant".
    korr::String histogramName(int slot) const;
    static korr::String slotName(int slot);
    double roadSpeedScalar() const { return roadSpeedScalar_; }
    EHLVersionId version() const { return version_; }
    bool logbookEnabled() const { return settings_.control[0] & 1u; }
    void setLogbookEnabled(bool enabled);
    // The definition's name and version; empty when the calibration is gone.
    korr::String ecuVersionText() const;

    EHLSettingsBlock& settings() { return settings_; }
    const EHLSettingsBlock& settings() const { return settings_; }
    const EHLSettingsBlock& snapshot() const { return snapshot_; }
    const EHLDataBlock& data() const { return data_; }
    // The record; null when nothing is loaded.
    vellora::EngineHistoryLog* record() const { return record_.get(); }
    const std::shared_ptr<vellora::EngineHistoryLog>& recordPtr() const { return record_; }
    // The definition of the record's calibration, or null.
    vellora::Vdf* definition() const;

    std::size_t valuesStart() const { return valuesStart_; }
    std::size_t firstBinOffset() const { return firstBin_; }
    std::size_t expectedSize() const { return expectedSize_; }

    // The editor's rows; rebuilt at every load.
    korr::PropertyModel& properties() const { return *properties_; }

private:
    void reset();
    void decodeVersion1(const std::vector<std::uint8_t>& image);
    void decodeVersion2(const std::vector<std::uint8_t>& image);
    void link(EHLScaledValue& value, const char* key, const char* defaultName) const;
    void readRoadSpeedScalar();
    void rebuildProperties();

    vellora::EcuServicesPtr services_;
    std::shared_ptr<vellora::EngineHistoryLog> record_;
    EHLVersionId version_ = EHLVersionId::None;
    EHLSettingsBlock settings_;
    EHLSettingsBlock snapshot_;
    EHLDataBlock data_;
    std::size_t valuesStart_ = 0;
    std::size_t firstBin_ = 0;
    std::size_t expectedSize_ = 0;
    double roadSpeedScalar_ = 0.0;
    korr::RCPtr<korr::PropertyModel> properties_;
};

} // namespace txcore
