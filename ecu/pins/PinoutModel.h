#pragma once
// vellora::PinoutModel: every connector pin of a calibration's definition
// extension in one read-only table, and the band table its wire drawings use.
//
// Columns (kind = column): 0 "Pin" (the pin's id), 1 "Wire" (the wire's text;
// the grid draws the wire), 2 "Function", 3 "Used By" (the usage's users), 4
// "Internal Pin(s)" (the pin's short function text; role 6 the long one), 5
// "PU / PD" (the usage's pull-up text), 6 "Comment" (the usage's errors when
// there are any, else the pin's comment). Role 5 is the display text and
// role 6 the second text; other roles give the empty text. Header data:
// role 12 gives a column's kind, role 6 of column 5 "Pull-Up / Pull-Down
// Resistor". A pin whose usage has a colour answers it for role 16 (the
// 32-bit word) and role 15 (as a Colour) of the data query, and as the
// background of the colour query.
//
// A row holds its pin weakly and the pin's usage, computed when one of the
// row's texts is first read. The model follows its calibration: a change of
// its values resets every usage and announces one reset through the main
// thread's call queue, however many changes come before that call runs; a
// change of its definition rebuilds the rows. The calibration is watched
// through its value-change signal: once it is destroyed the model computes
// no more usages. The model creates no cell editors. Main thread only.
//
// Wire bands: a wire with several colours is drawn as repeating stripes. One
// period of the pattern has 256 steps; colour i starts at step
//   (sum of the widths of colours 0 to i - 1) * 256 / (sum of all widths),
// a colour beyond the end of the widths taking the last width given (1 when
// none is given). When the widths sum to 0 or less, colour i starts at
// i * 256 / (number of colours). Step s shows the colour with the largest
// start below s (the later colour when two start alike); step 0 shows the
// first colour. Widths come from extension files: sums are exact for any
// 64-bit widths.
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/GridCellPainter.h"
#include "core/models/model/Model.h"
#include "core/models/model/ModelEditorFactory.h"
#include "ecu/memory/ChangeDetail.h"
#include "ecu/objects/extensions/EcuDefExtension.h"
#include "ecu/pins/PinUsage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vellora {

// The start step of every colour (may lie outside 0 to 255 where widths are
// negative). Empty for no colours.
std::vector<std::int64_t> wireBandStarts(std::size_t colourCount,
                                         const std::vector<std::int64_t>& widths);

// The colour index each of the 256 steps shows; all 0 for no colours.
std::array<std::uint16_t, 256> wireBandTable(std::size_t colourCount,
                                             const std::vector<std::int64_t>& widths);
// The table of a wire's colours and widths.
std::array<std::uint16_t, 256> wireBandTable(const EcuDefExtension::Wire& wire);

class ICalibration;

class PinoutModel : public korr::Model, public korr::ui::ModelEditorFactory
{
public:
    enum ColumnKind : std::int32_t
    {
        PinColumn = 0,
        WireColumn = 1,
        FunctionColumn = 2,
        UsedByColumn = 3,
        InternalPinsColumn = 4,
        PullupColumn = 5,
        CommentColumn = 6,
    };
    struct Column
    {
        std::int32_t kind = 0;
        korr::String title;
    };
    struct Row
    {
        std::weak_ptr<EcuDefExtension::Pin> pin;
        PinUsage usage;
    };

    // The GUI layer's maker of the grid renderer (see renderer()).
    using RendererFactory = korr::ui::IGridCellRenderer* (*)(PinoutModel& model);

    // Empty, with the seven columns.
    PinoutModel();
    PinoutModel(const PinoutModel&) = delete;
    PinoutModel& operator=(const PinoutModel&) = delete;
    ~PinoutModel() override;

    // The calibration, or null when none is set or it was destroyed.
    ICalibration* calibration() const;
    // Shows the pins of another calibration (null: none); nothing happens
    // for the current one. The rows are built anew and the model reset.
    void setCalibration(ICalibration* calibration);

    int rowCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    int columnCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::String
    columnTitle(int column,
                const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::String text(const korr::ModelIndex& index, int role) const override;
    korr::Variant columnHeaderData(const korr::ModelIndex& index, int role) const override;
    korr::Variant data(const korr::ModelIndex& index, int role) const override;
    bool colour(const korr::ModelIndex& index, int role, korr::RgbaColour& colour) const override;
    // Read-only: the default flags without Editable.
    korr::ModelFlags flags(const korr::ModelIndex& index) const override;

    const Column& column(int column) const { return columns_.at(column); }
    // The row's pin, null when the index is outside the rows or the pin is gone.
    std::shared_ptr<const EcuDefExtension::Pin> pinAt(int row) const;
    // The row's usage, computed when it was not; null outside the rows.
    const PinUsage* usageAt(int row) const;
    // The pin whose wire a cell draws: set for the wire column of a row whose
    // pin is alive.
    std::shared_ptr<const EcuDefExtension::Pin> wirePinAt(const korr::ModelIndex& index) const;

    // The grid renderer, made on the first call by the factory a guard of
    // RendererFactoryHook installs (null while none is installed) and kept.
    korr::RCPtr<korr::ui::IGridCellRenderer> renderer();
    struct RendererFactoryTag;
    using RendererFactoryHook = korr::GlobalHook<RendererFactoryTag, RendererFactory>;

    // Every usage reset (computed again when read), then notifyLater.
    void onValuesChanged();
    // Posts one reset to the main thread's call queue unless one is pending.
    void notifyLater();
    bool isNotifyPending() const { return notifyPending_; }

    // No editors: the table is read-only.
    wxWindow* createEditor(wxWindow*, korr::Model&, const korr::ModelIndex&,
                           const korr::ui::ModelEditorStyle&, korr::ModelEditorHost*) override
    {
        return nullptr;
    }

private:
    // Drops the rows, listens to `calibration` and builds its rows.
    void attach(ICalibration* calibration);
    void onDefinitionChanged();
    void onNotify();
    const Row* rowAt(int row) const;
    // The row's usage computed when it is not and the calibration is alive.
    void ensureUsage(const Row& row, const EcuDefExtension::Pin& pin) const;

    ICalibration* calibration_ = nullptr;
    // Expires with the calibration (its value-change signal).
    std::weak_ptr<void> calibrationAlive_;
    korr::SignalConnectionTemporary valuesConnection_;
    korr::SignalConnectionTemporary definitionConnection_;
    std::vector<Column> columns_;
    mutable std::vector<Row> rows_;
    korr::RCPtr<korr::ui::IGridCellRenderer> renderer_;
    bool notifyPending_ = false;
    korr::Signal0 notifyRequest_;
};

} // namespace vellora
