#pragma once
// The item models of a telemetry stream grid: one row per data slot of a
// serial channel or CAN message (IVdfItemStream).
//
// Columns: 0 "N" (the slot number), 1 "Channel" (the slot option's value
// text; its second text adds the description of the object the slot refers
// to), 2 "Details" (what the slot's byte carries, detailsText) and, for a
// stream with byte-order flags, 3 "LSB" (a check box writing the slot's
// flag). The column count follows the last stream set; a null stream keeps
// it. Rows tint green where the slot is in use (it refers to memory or is
// covered by the value of an earlier slot), red where a free slot lies past
// the stream's byte count: the row's default background moved 5 % of the
// way to that colour.
//
// Nothing is cached: every query reads the calibration, and every change of
// the calibration's own bytes (calChanged; the slots are options) resets the
// model. The model keeps plain pointers to the
// calibration and the stream; their owner replaces them through setStream
// before they go. Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/ui/ColourText.h"
#include "core/models/model/Model.h"
#include "ecu/memory/EcuDataRef.h"

namespace vellora {
class EcuObject;
class ICalibration;
class Option;
} // namespace vellora

namespace korr {

class IVdfItemStream;

class StreamModelBase : public Model
{
public:
    enum Column : int
    {
        NumberColumn,
        ChannelColumn,
        DetailsColumn,
        LsbColumn
    };

    StreamModelBase();
    ~StreamModelBase() override;

    // Follows the calibration's changes and shows the stream; either may be
    // null.
    void setStream(vellora::ICalibration* calibration, IVdfItemStream* stream);
    IVdfItemStream* stream() const { return stream_; }
    vellora::ICalibration* calibration() const { return calibration_; }

    // What slot `row` carries (empty without a stream or past the slots).
    String detailsText(int row) const;
    // The slot neither refers to memory nor lies under the value of an
    // earlier slot.
    bool isFree(int row) const;
    // The memory the slot's code names; address -1 (kNoAddress) and size 1
    // for an empty slot.
    vellora::EcuDataRef dataRef(int row) const;
    // The object the slot's code refers to, or null.
    vellora::EcuObject* referencedObject(int row) const;

    // The background the row tints start from (the view's own).
    void setDefaultBackground(const RgbaColour& colour) { defaultBackground_ = colour; }

    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::root()) const override;
    String columnTitle(int column, const ModelIndex& parent = ModelIndex::root()) const override;
    String text(const ModelIndex& index, int role) const override;
    Variant data(const ModelIndex& index, int role) const override;
    bool setData(const ModelIndex& index, const Variant& value, int role) override;
    ModelFlags flags(const ModelIndex& index) const override;
    bool colour(const ModelIndex& index, int role, RgbaColour& colour) const override;

protected:
    // The column count of a stream: 3, or 4 with byte-order flags.
    virtual int columnsFor(const IVdfItemStream& stream) const;

private:
    vellora::Option* slotOption(int row) const;

    vellora::ICalibration* calibration_ = nullptr;
    IVdfItemStream* stream_ = nullptr;
    int columns_ = 3;
    RgbaColour defaultBackground_{255, 255, 255, 255};
    SignalConnectionTemporary changes_;
    SignalConnectionTemporary gone_;
};

// The rows of a serial telemetry channel.
class StreamModelSerial : public StreamModelBase
{};

// The rows of a CAN telemetry message.
class StreamModelCAN : public StreamModelBase
{};

} // namespace korr
