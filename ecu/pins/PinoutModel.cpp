#include "ecu/pins/PinoutModel.h"

#include "core/runtime/threads/MainThreadQueue.h"
#include "ecu/objects/ICalibration.h"

#include <algorithm>
#include <limits>

namespace vellora {

std::vector<std::int64_t> wireBandStarts(std::size_t colourCount,
                                         const std::vector<std::int64_t>& widths)
{
    std::vector<std::int64_t> starts;
    if (colourCount == 0)
        return starts;
    starts.reserve(colourCount);
    const auto widthOf = [&](std::size_t i) -> std::int64_t {
        if (widths.empty())
            return 1;
        return i < widths.size() ? widths[i] : widths.back();
    };
    // 128-bit sums: 64-bit widths of any sign cannot overflow them.
    __int128 total = 0;
    for (std::size_t i = 0; i < colourCount; ++i)
        total += widthOf(i);
    if (total <= 0) {
        for (std::size_t i = 0; i < colourCount; ++i)
            starts.push_back(static_cast<std::int64_t>(i * 256 / colourCount));
        return starts;
    }
    __int128 sum = 0;
    for (std::size_t i = 0; i < colourCount; ++i) {
        // |sum| * 256 / total: clamp to the 64-bit range for absurd negatives.
        __int128 start = sum * 256 / total;
        const __int128 low = std::numeric_limits<std::int64_t>::min();
        const __int128 high = std::numeric_limits<std::int64_t>::max();
        starts.push_back(static_cast<std::int64_t>(start < low    ? low
                                                   : start > high ? high
                                                                  : start));
        sum += widthOf(i);
    }
    return starts;
}

std::array<std::uint16_t, 256> wireBandTable(std::size_t colourCount,
                                             const std::vector<std::int64_t>& widths)
{
    std::array<std::uint16_t, 256> table{};
    const std::vector<std::int64_t> starts = wireBandStarts(colourCount, widths);
    if (starts.empty())
        return table;
    // More colours than steps cannot show: the table holds the first 65536.
    const std::size_t usable = std::min<std::size_t>(starts.size(), 65536);
    for (int s = 1; s < 256; ++s) {
        std::size_t best = 0;
        bool found = false;
        for (std::size_t i = 0; i < usable; ++i) {
            if (starts[i] < s && (!found || starts[i] >= starts[best])) {
                best = i;
                found = true;
            }
        }
        table[s] = static_cast<std::uint16_t>(best);
    }
    return table;
}

} // namespace vellora

// ---- PinoutModel ----

namespace vellora {

namespace {

korr::RgbaColour pinoutRgbaOf(std::uint32_t word)
{
    return korr::RgbaColour{std::uint8_t(word), std::uint8_t(word >> 8), std::uint8_t(word >> 16),
                            std::uint8_t(word >> 24)};
}

korr::String pinoutText(const std::string& utf8)
{
    return korr::String::fromUtf8(utf8);
}

} // namespace

std::array<std::uint16_t, 256> wireBandTable(const EcuDefExtension::Wire& wire)
{
    const std::vector<std::int64_t> widths(wire.widths.begin(), wire.widths.end());
    return wireBandTable(wire.colours.size(), widths);
}

PinoutModel::PinoutModel()
{
    columns_ = {
        {PinColumn, "Pin"},
        {WireColumn, "Wire"},
        {FunctionColumn, "Function"},
        {UsedByColumn, "Used By"},
        {InternalPinsColumn, "Internal Pin(s)"},
        {PullupColumn, "PU / PD"},
        {CommentColumn, "Comment"},
    };
    notifyRequest_.connect(this, &PinoutModel::onNotify);
}

PinoutModel::~PinoutModel()
{
    valuesConnection_.disconnect();
    definitionConnection_.disconnect();
}

ICalibration* PinoutModel::calibration() const
{
    return calibrationAlive_.expired() ? nullptr : calibration_;
}

void PinoutModel::setCalibration(ICalibration* calibration)
{
    if (calibration == this->calibration())
        return;
    attach(calibration);
}

void PinoutModel::attach(ICalibration* calibration)
{
    emitAboutToReset();
    rows_.clear();
    valuesConnection_.disconnect();
    definitionConnection_.disconnect();
    calibration_ = calibration;
    calibrationAlive_.reset();
    if (calibration) {
        calibrationAlive_ = calibration->changed.impl();
        valuesConnection_ = calibration->changed.connect(
            this, [this](const std::vector<ChangeDetail>&) { onValuesChanged(); });
        definitionConnection_ =
            calibration->constantsChanged.connect(this, &PinoutModel::onDefinitionChanged);
        if (const std::shared_ptr<EcuDefExtension> extension = calibration->ecuDefExtension()) {
            for (const auto& connector : extension->connectors())
                for (const auto& section : connector->sections)
                    for (const auto& pin : section->pins)
                        rows_.push_back(Row{pin, PinUsage{}});
        }
    }
    emitStructureReset();
}

void PinoutModel::onDefinitionChanged()
{
    // The same calibration again: its rows are built anew.
    attach(calibration());
}

int PinoutModel::rowCount(const korr::ModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PinoutModel::columnCount(const korr::ModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

korr::String PinoutModel::columnTitle(int column, const korr::ModelIndex& parent) const
{
    if (column < 0 || column >= static_cast<int>(columns_.size()))
        return {};
    return columns_[column].title;
}

const PinoutModel::Row* PinoutModel::rowAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return nullptr;
    return &rows_[row];
}

std::shared_ptr<const EcuDefExtension::Pin> PinoutModel::pinAt(int row) const
{
    const Row* r = rowAt(row);
    return r ? r->pin.lock() : nullptr;
}

void PinoutModel::ensureUsage(const Row& row, const EcuDefExtension::Pin& pin) const
{
    if (row.usage.computed)
        return;
    if (ICalibration* cal = calibration())
        const_cast<Row&>(row).usage.compute(*cal, pin);
}

const PinUsage* PinoutModel::usageAt(int row) const
{
    const Row* r = rowAt(row);
    if (!r)
        return nullptr;
    if (const auto pin = r->pin.lock())
        ensureUsage(*r, *pin);
    return &r->usage;
}

korr::String PinoutModel::text(const korr::ModelIndex& index, int role) const
{
    if (role != korr::DisplayRole && role != korr::SecondTextRole)
        return {};
    const Row* row = rowAt(index.row());
    if (!row || index.column() < 0 || index.column() >= static_cast<int>(columns_.size()))
        return {};
    const std::shared_ptr<EcuDefExtension::Pin> pin = row->pin.lock();
    if (!pin)
        return {};
    ensureUsage(*row, *pin);
    const PinUsage& usage = row->usage;
    switch (columns_[index.column()].kind) {
    case PinColumn:
        return pinoutText(pin->id);
    case WireColumn:
        return pinoutText(pin->wire.text);
    case FunctionColumn:
        return pinoutText(pin->func);
    case UsedByColumn:
        return usage.usersText;
    case InternalPinsColumn:
        return role == korr::SecondTextRole ? pin->functionText() : pin->shortFunctionText();
    case PullupColumn:
        return usage.pullupText;
    case CommentColumn:
        return usage.errorText.empty() ? pinoutText(pin->comment) : usage.errorText;
    default:
        return {};
    }
}

korr::Variant PinoutModel::columnHeaderData(const korr::ModelIndex& index, int role) const
{
    const int column = index.column();
    if (column >= 0 && column < static_cast<int>(columns_.size())) {
        if (role == korr::ColumnIdRole)
            return korr::Variant(static_cast<int>(columns_[column].kind));
        if (role == korr::SecondTextRole && columns_[column].kind == PullupColumn)
            return korr::Variant(korr::String("Pull-Up / Pull-Down Resistor"));
    }
    return korr::Model::columnHeaderData(index, role);
}

korr::Variant PinoutModel::data(const korr::ModelIndex& index, int role) const
{
    if (role != korr::TextColourRole && role != korr::BackgroundColourRole)
        return {};
    const PinUsage* usage = usageAt(index.row());
    if (!usage || (usage->colour >> 24) == 0)
        return {};
    if (role == korr::BackgroundColourRole)
        return korr::Variant(static_cast<unsigned>(usage->colour));
    return korr::Variant::fromRgba(usage->colour);
}

bool PinoutModel::colour(const korr::ModelIndex& index, int role, korr::RgbaColour& colour) const
{
    // The usage colour highlights the row; the text keeps the grid's colour.
    if (role != korr::BackgroundColourRole)
        return false;
    const PinUsage* usage = usageAt(index.row());
    if (!usage || (usage->colour >> 24) == 0)
        return false;
    colour = pinoutRgbaOf(usage->colour);
    return true;
}

korr::ModelFlags PinoutModel::flags(const korr::ModelIndex& index) const
{
    if (!isValidIndex(index))
        return korr::ModelFlags();
    return korr::ModelFlags::fromBits(korr::kDefaultModelFlags.bits() &
                                      ~static_cast<unsigned>(korr::ModelFlag::Editable));
}

std::shared_ptr<const EcuDefExtension::Pin>
PinoutModel::wirePinAt(const korr::ModelIndex& index) const
{
    if (index.column() < 0 || index.column() >= static_cast<int>(columns_.size()) ||
        columns_[index.column()].kind != WireColumn)
        return nullptr;
    return pinAt(index.row());
}

korr::RCPtr<korr::ui::IGridCellRenderer> PinoutModel::renderer()
{
    if (!renderer_) {
        if (const RendererFactory factory = RendererFactoryHook::get())
            renderer_ = factory(*this);
    }
    return renderer_;
}

void PinoutModel::onValuesChanged()
{
    for (Row& row : rows_)
        row.usage.reset();
    notifyLater();
}

void PinoutModel::notifyLater()
{
    if (notifyPending_)
        return;
    notifyPending_ = true;
    korr::postSignalToMainThread(notifyRequest_);
}

void PinoutModel::onNotify()
{
    notifyPending_ = false;
    emitReset();
}

} // namespace vellora
