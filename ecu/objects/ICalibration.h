#pragma once
// vellora::ICalibration: what the objects of the ECU model need of a
// calibration (a calibration file image, or the connected ECU): its
// definition, a count of its changes, its bytes, the cells of its log maps,
// the data blocks of its regions and the hash of its data.
//
// The ECU model declares it; the calibrations of the layers above implement
// it. Objects read and write their elements through readBytes and
// writeBytes. Main thread only, like the objects.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/objects/ChangeDetail.h"
#include "ecu/objects/EcuDataRef.h"
#include <vector>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace vellora {

class A2DPinModel;
class EcuDefExtension;
class LogMap;
class OutPinModel;
class PinModelSet;
class PwmPinModel;
class SwitchModel;
class Vdf;

class ICalibration
{
public:
    // The state a write stores with bytes written as a transfer.
    static constexpr std::uint8_t kTransferState = 31;
    // The state answered for a read that has no calibration, or fails.
    static constexpr std::uint8_t kNoDataState = 7;

    virtual ~ICalibration() = default;

    // The definition the calibration belongs to, or null.
    virtual Vdf* vdf() const = 0;
    // The definition extension the calibration built from the sources of
    // its definition and its own, or null when it has none.
    virtual std::shared_ptr<EcuDefExtension> ecuDefExtension() const { return nullptr; }
    // Grows with every change of the calibration's data; object caches
    // compare it.
    virtual std::uint32_t changeCount() const = 0;
    // Copies the bytes of the range into `data`, and their state bytes into
    // `states` when it is not null. False, with nothing copied, when the
    // range does not lie in the calibration.
    virtual bool readBytes(const EcuDataRef& ref, std::uint8_t* data,
                           std::uint8_t* states = nullptr) const = 0;
    // Stores the bytes of the range with a state (31 for a transfer write)
    // and a write option. False when refused.
    virtual bool writeBytes(const EcuDataRef& ref, const std::uint8_t* data, std::uint8_t state,
                            std::uint8_t option) = 0;
    // The same range of the reference image, where the calibration keeps one.
    virtual bool readReferenceBytes(const EcuDataRef& ref, std::uint8_t* data) const
    {
        return false;
    }
    // A system constant's formula text by name, or none.
    virtual std::optional<korr::String> systemConstant(const korr::String& name) const
    {
        return std::nullopt;
    }

    // The cell of a log map at (row, column): its value, weight (count of
    // samples) and, when `state` is given, its state byte. False when the
    // calibration has no such cell.
    virtual bool logMapCell(const LogMap& logMap, int row, int column, float& value,
                            std::int32_t& count, std::uint8_t* state = nullptr) const
    {
        return false;
    }
    // Stores a cell's value and weight, and its state unless it is 31;
    // false when refused.
    virtual bool setLogMapCell(const LogMap& logMap, int row, int column, float value,
                               std::int32_t count, std::uint8_t state)
    {
        return false;
    }

    // The size of the data block kept for the definition's region `index`
    // (0 when none is kept).
    virtual std::size_t regionBlockSize(int index) const { return 0; }
    // Copies `size` bytes to the start of that block as loaded data; false,
    // copying nothing, when they do not fit or no block is kept.
    virtual bool writeRegionBlock(int index, const std::uint8_t* data, std::size_t size)
    {
        return false;
    }
    // The hash text of the calibration data; empty when there is none.
    virtual korr::String getCalDataHash() const { return {}; }
    // The bytes of all region blocks together.
    virtual std::uint64_t dataSize() const { return 0; }

    // Emitted after values of the calibration changed, with the changed
    // ranges (a calibration that does not know them sends an empty list).
    korr::Signal<const std::vector<ChangeDetail>&> valuesChanged;
    // Emitted after the definition or its extension was replaced.
    korr::Signal<> definitionChanged;

    // The pin models of the calibration, each made on first use and kept
    // while the calibration lives (ecu/objects/PinModel.cpp). A copy of a
    // calibration makes its own.
    A2DPinModel& a2dPinModel();
    OutPinModel& outPinModel();
    PwmPinModel& pwmPinModel();
    SwitchModel& switchModel();

private:
    // Holds the pin models; a copy starts without any.
    struct PinModelSlot
    {
        PinModelSlot() = default;
        PinModelSlot(const PinModelSlot&) {}
        PinModelSlot& operator=(const PinModelSlot&) { return *this; }
        std::shared_ptr<PinModelSet> models;
    };
    PinModelSet& pinModels();

    PinModelSlot pinModelSlot_;
};

} // namespace vellora
