#include "app/telemetry/StreamModels.h"

#include "app/telemetry/ComcodeSelector.h"
#include "app/telemetry/model/TelemetryStream.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Option.h"

#include <cstdio>

namespace korr {

namespace {

constexpr unsigned kPlainFlags = 5;
constexpr unsigned kEditableFlags = 7;
constexpr unsigned kCheckableFlags = 37;
// How far a tinted row moves from the default background to its colour.
constexpr double kTint = 0.05;

const char* const kTitles[] = {"N", "Channel", "Details", "LSB"};

} // namespace

StreamModelBase::StreamModelBase() = default;

StreamModelBase::~StreamModelBase()
{
    changes_.disconnect();
    gone_.disconnect();
}

void StreamModelBase::setStream(vellora::ICalibration* calibration, IVdfItemStream* stream)
{
    changes_.disconnect();
    gone_.disconnect();
    calibration_ = calibration;
    stream_ = stream;
    if (calibration) {
        changes_ = calibration->calChanged.connect(
            this, [this](const std::vector<vellora::ChangeDetail>&) { emitReset(); });
        // A calibration that goes first takes the stream's options with it.
        gone_ = calibration->destroyed.connect(this, [this](vellora::ICalibration*) {
            changes_.disconnect();
            calibration_ = nullptr;
            stream_ = nullptr;
            emitReset();
        });
    }
    if (stream)
        columns_ = columnsFor(*stream);
    emitReset();
}

int StreamModelBase::columnsFor(const IVdfItemStream& stream) const
{
    return stream.hasLsbFlags() ? 4 : 3;
}

vellora::Option* StreamModelBase::slotOption(int row) const
{
    if (!stream_ || row < 0 || unsigned(row) >= stream_->slotCount())
        return nullptr;
    return stream_->slotObject(unsigned(row));
}

vellora::EcuDataRef StreamModelBase::dataRef(int row) const
{
    vellora::EcuDataRef none;
    vellora::Option* option = slotOption(row);
    if (!option)
        return none;
    const vellora::Var raw = option->readRaw({}, calibration_);
    if (raw.isUndefined() || raw.payload() == 0)
        return none;
    const vellora::EcuComCode code = raw.toComCode();
    if (code.isEmpty() || !code.isValid())
        return none;
    vellora::EcuDataRef ref = code.toDataRef();
    if (ref.size == 0)
        ref.size = 1;
    return ref;
}

vellora::EcuObject* StreamModelBase::referencedObject(int row) const
{
    vellora::Option* option = slotOption(row);
    const vellora::EcuDataRef ref = dataRef(row);
    if (!option || !option->vdf() || !ref.hasAddress())
        return nullptr;
    uint8_t fixed = 0;
    if (stream_->fixedByte(unsigned(row), fixed))
        return nullptr;
    return option->vdf()->objectAtAddress(ref.address, ref.page);
}

bool StreamModelBase::isFree(int row) const
{
    if (!stream_ || row < 0 || unsigned(row) >= stream_->slotCount())
        return true;
    if (dataRef(row).hasAddress())
        return false;
    for (int j = row - 1; j >= 0; --j) {
        vellora::Option* option = stream_->slotObject(unsigned(j));
        if (!option)
            continue;
        const vellora::Var raw = option->readRaw({}, calibration_);
        if (raw.isUndefined() || raw.payload() == 0)
            continue;
        return std::uint64_t(j) + stream_->slotWidth(unsigned(j)) <= std::uint64_t(row);
    }
    return true;
}

String StreamModelBase::detailsText(int row) const
{
    if (!stream_ || row < 0 || unsigned(row) >= stream_->slotCount())
        return String();
    const unsigned i = unsigned(row);
    const unsigned count = stream_->byteCount();
    if (i >= count)
        return translate("Byte count exceeded");
    std::uint8_t fixed = 0;
    if (stream_->fixedByte(i, fixed)) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", unsigned(fixed));
        return String(translate("Fixed Byte, 0x%0 (%1)")).arg(String(hex)).arg(unsigned(fixed));
    }
    const vellora::EcuDataRef ref = dataRef(row);
    if (!ref.hasAddress())
        return isFree(row) ? translate("Empty") : translate("Used by previous item");
    std::uint64_t n = ref.size;
    const bool flag = stream_->lsbFlag(i);
    String note;
    if (n >= 2) {
        const unsigned width = stream_->slotWidth(i);
        const bool fits = width >= n && std::uint64_t(i) + n <= count;
        if (!fits) {
            if (width == 1) {
                note = flag ? translate("LSB only") : translate("MSB only");
                n = 1;
            } else {
                note = String(translate("Truncated to %1 byte(s)")).arg(width);
            }
        }
    }
    const auto bytes = static_cast<unsigned long long>(n);
    if (!note.empty())
        return String(translate("%1 Byte (%2)")).arg(bytes).arg(note);
    if (n <= 1)
        return String(translate("%1 Byte")).arg(bytes);
    if (flag)
        return String(translate("%1 Bytes Little Endian")).arg(bytes);
    return String(translate("%1 Byte Big Endian")).arg(bytes);
}

int StreamModelBase::rowCount(const ModelIndex& parent) const
{
    if (!parent.isRoot() || !stream_)
        return 0;
    return int(stream_->slotCount());
}

int StreamModelBase::columnCount(const ModelIndex& parent) const
{
    return parent.isRoot() ? columns_ : 0;
}

String StreamModelBase::columnTitle(int column, const ModelIndex&) const
{
    if (column < 0 || column >= columns_)
        return String();
    return translate(kTitles[column]);
}

String StreamModelBase::text(const ModelIndex& index, int role) const
{
    if (!isValidIndex(index))
        return String();
    const int row = index.row();
    if (role == DisplayRole) {
        switch (index.column()) {
        case NumberColumn:
            return String("%1").arg(row + 1);
        case ChannelColumn:
            if (vellora::Option* option = slotOption(row))
                return option->valueText({}, calibration_);
            return String();
        case DetailsColumn:
            return detailsText(row);
        default:
            return String();
        }
    }
    if (role == SecondTextRole && index.column() == ChannelColumn) {
        vellora::Option* option = slotOption(row);
        if (!option)
            return String();
        String longText = option->valueText({}, calibration_);
        const String description =
            ComcodeSelector::objectDescription(referencedObject(row), calibration_);
        if (!description.empty())
            longText += "\n\n" + description;
        return longText;
    }
    return String();
}

Variant StreamModelBase::data(const ModelIndex& index, int role) const
{
    if (!isValidIndex(index))
        return Variant();
    if (role == CheckStateRole && index.column() == LsbColumn)
        return Variant(stream_->lsbFlag(unsigned(index.row())));
    if (role == DisplayRole || role == SecondTextRole)
        return Variant(text(index, role));
    return Variant();
}

bool StreamModelBase::setData(const ModelIndex& index, const Variant& value, int role)
{
    if (!isValidIndex(index) || index.column() != LsbColumn || role != CheckStateRole)
        return false;
    stream_->setLsbFlag(unsigned(index.row()), value.toBool());
    emitReset();
    return true;
}

ModelFlags StreamModelBase::flags(const ModelIndex& index) const
{
    if (!isValidIndex(index))
        return ModelFlags();
    switch (index.column()) {
    case ChannelColumn:
        return ModelFlags::fromBits(kEditableFlags);
    case LsbColumn:
        return ModelFlags::fromBits(kCheckableFlags);
    default:
        return ModelFlags::fromBits(kPlainFlags);
    }
}

bool StreamModelBase::colour(const ModelIndex& index, int role, RgbaColour& colour) const
{
    if (role != BackgroundColourRole || !isValidIndex(index))
        return false;
    const int row = index.row();
    RgbaColour tint;
    if (!isFree(row))
        tint = RgbaColour{0, 255, 0, 255};
    else if (unsigned(row) >= stream_->byteCount())
        tint = RgbaColour{255, 0, 0, 255};
    else
        return false;
    colour = RgbaColour::mix(defaultBackground_, tint, kTint);
    return true;
}

} // namespace korr
