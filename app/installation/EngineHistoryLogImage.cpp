#include "app/installation/EngineHistoryLogImage.h"

#include "app/installation/EngineHistoryLogProperties.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/calibration/EngineHistoryLog.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"

#include <cstring>

namespace txcore {

namespace {

constexpr char kSignature1[] = "EHL FILE V0.01";
constexpr char kSignature2[] = "EHL FILE V0.02";

[[noreturn]] void fail(const char* message)
{
    throw korr::Exception(korr::translate(message));
}

// The channel of each slot: its key among the definition's text entries and
// the name it has without one. Slot 0 counts in rpm and has none.
struct Channel
{
    const char* key;
    const char* name;
};
constexpr Channel kSlotChannels[kEhlSlotCount] = {
    {nullptr, nullptr},
    {"EHL_COOLANT", "Coolant"},
    {"EHL_OIL_TEMP", "Oil Temperature"},
    {"EHL_OIL_PRESS", "Oil Pressure"},
    {"EHL_FUEL_PRESS", "Fuel Pressure"},
};
// The four filters and extreme values of version 1, in image order.
constexpr Channel kVersion1Channels[4] = {
    {"EHL_COOLANT", "Coolant"},
    {"EHL_FUEL_PRESS", "Fuel Pressure"},
    {"EHL_OIL_PRESS", "Oil Pressure"},
    {"EHL_OIL_TEMP", "Oil Temperature"},
};

// Reads the image; load checked its size first.
class Reader
{
public:
    Reader(const std::vector<std::uint8_t>& image, std::size_t at) : image_(image), at_(at) {}

    std::size_t offset() const { return at_; }
    std::uint8_t u8() { return image_[at_++]; }
    std::uint16_t u16()
    {
        const std::uint16_t v = std::uint16_t(image_[at_] | image_[at_ + 1] << 8);
        at_ += 2;
        return v;
    }
    std::uint32_t u32()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t(image_[at_ + std::size_t(i)]) << (8 * i);
        at_ += 4;
        return v;
    }
    EHLTimestamp timestamp()
    {
        EHLTimestamp t;
        t.year = u8();
        t.month = u8();
        t.day = u8();
        t.hour = u8();
        t.minute = u8();
        t.second = u8();
        return t;
    }

private:
    const std::vector<std::uint8_t>& image_;
    std::size_t at_;
};

// Writes into a copy of the image, every write checked against the end.
class Writer
{
public:
    Writer(std::vector<std::uint8_t>& image, std::size_t at, std::size_t end)
        : image_(image), at_(at), end_(end)
    {}

    void seek(std::size_t at) { at_ = at; }
    void u8(std::uint8_t v) { put(v, 1); }
    void u16(std::uint16_t v) { put(v, 2); }
    void u32(std::uint32_t v) { put(v, 4); }
    void zeroToEnd()
    {
        while (at_ < end_)
            image_[at_++] = 0;
    }

private:
    void put(std::uint32_t v, std::size_t size)
    {
        if (at_ > end_ || end_ - at_ < size)
            fail("Buffer overrun");
        for (std::size_t i = 0; i < size; ++i)
            image_[at_++] = std::uint8_t(v >> (8 * i));
    }

    std::vector<std::uint8_t>& image_;
    std::size_t at_;
    std::size_t end_;
};

// A header text of any 14 bytes: printable ASCII kept, the rest "?".
korr::String headerText(const std::vector<std::uint8_t>& image)
{
    korr::String text;
    for (std::size_t i = 0; i < EngineHistoryLogImage::kSignatureSize && i < image.size(); ++i) {
        const std::uint8_t c = image[i];
        text += (c < 32 || c > 127) ? L'?' : wchar_t(c);
    }
    return text;
}

bool hasSignature(const std::vector<std::uint8_t>& image, const char* signature)
{
    return image.size() >= EngineHistoryLogImage::kSignatureSize &&
           std::memcmp(image.data(), signature, EngineHistoryLogImage::kSignatureSize) == 0;
}

void resetValues(const EHLHistogramSettings& settings, EHLHistogram& histogram)
{
    histogram.start = settings.binStart;
    histogram.width = settings.binWidth;
    histogram.bins.assign(settings.binCount, 0);
}

} // namespace

EngineHistoryLogImage::EngineHistoryLogImage(vellora::EcuServicesPtr services)
    : services_(std::move(services)), properties_(new korr::PropertyModel())
{}

EngineHistoryLogImage::~EngineHistoryLogImage()
{
    expireEngineHistoryLogProperties(*properties_);
}

void EngineHistoryLogImage::reset()
{
    record_.reset();
    version_ = EHLVersionId::None;
    settings_ = EHLSettingsBlock();
    snapshot_ = EHLSettingsBlock();
    data_ = EHLDataBlock();
    valuesStart_ = firstBin_ = expectedSize_ = 0;
    roadSpeedScalar_ = 0.0;
}

void EngineHistoryLogImage::load(std::shared_ptr<vellora::EngineHistoryLog> record)
{
    reset();
    try {
        if (!record)
            fail("Invalid engine history log file.  The file is smaller than expected.");
        const std::vector<std::uint8_t>& image = record->data();
        EHLVersionId version = EHLVersionId::None;
        if (hasSignature(image, kSignature1))
            version = EHLVersionId::V1;
        else if (hasSignature(image, kSignature2))
            version = EHLVersionId::V2;
        else
            throw korr::Exception(
                korr::String(korr::translate(
                                 "Engine history log file header invalid or unsupported: \"%0\""))
                    .arg(headerText(image)));
        expectedSize_ = version == EHLVersionId::V1 ? kVersion1Size : kVersion2Size;
        if (image.size() < expectedSize_)
            fail("Invalid engine history log file.  The file is smaller than expected.");
        record_ = std::move(record);
        version_ = version;
        if (version == EHLVersionId::V1)
            decodeVersion1(record_->data());
        else
            decodeVersion2(record_->data());
        snapshot_ = settings_;
        readRoadSpeedScalar();
    } catch (...) {
        reset();
        rebuildProperties();
        throw;
    }
    rebuildProperties();
}

void EngineHistoryLogImage::decodeVersion1(const std::vector<std::uint8_t>& image)
{
    Reader in(image, kSignatureSize);
    data_.logStart = in.timestamp();
    EHLHistogramSettings& rpm = settings_.histograms[0];
    rpm.pedalFilter.setRaw8(in.u8());
    for (int i = 0; i < 4; ++i)
        settings_.filters[std::size_t(i)].setRaw8(in.u8());
    rpm.binStart.setRaw16(in.u16());
    rpm.binWidth.setRaw16(kVersion1BinWidth);
    rpm.binCount = kVersion1BinCount;
    for (int i = 0; i < 4; ++i)
        link(settings_.filters[std::size_t(i)], kVersion1Channels[i].key,
             kVersion1Channels[i].name);

    valuesStart_ = in.offset();
    data_.runDistance = in.u32();
    firstBin_ = in.offset();
    EHLHistogram& values = data_.histograms[0];
    values.start = rpm.binStart;
    values.width = rpm.binWidth;
    values.bins.resize(kVersion1BinCount);
    for (std::uint32_t& bin : values.bins)
        bin = in.u32();
    values.valid = 1;
    for (int i = 0; i < 4; ++i) {
        EHLExtremeValue& extreme = data_.extremes[std::size_t(i)];
        extreme.value.setRaw8(in.u8());
        extreme.time = in.timestamp();
        link(extreme.value, kVersion1Channels[i].key, kVersion1Channels[i].name);
    }
}

void EngineHistoryLogImage::decodeVersion2(const std::vector<std::uint8_t>& image)
{
    Reader in(image, kSignatureSize);
    data_.logStart = in.timestamp();
    for (std::uint8_t& byte : settings_.control)
        byte = in.u8();
    for (int slot : kEhlFileOrder) {
        EHLHistogramSettings& s = settings_.histograms[std::size_t(slot)];
        s.rpmFilter.setRaw16(in.u16());
        s.pedalFilter.setRaw8(in.u8());
        s.valueFilter.setRaw16(in.u16());
        s.binStart.setRaw16(in.u16());
        s.binWidth.setRaw16(in.u16());
        s.binCount = in.u8();
        if (const Channel& channel = kSlotChannels[slot]; channel.key) {
            link(s.valueFilter, channel.key, channel.name);
            link(s.binStart, channel.key, channel.name);
            link(s.binWidth, channel.key, channel.name);
        }
    }
    valuesStart_ = in.offset();
    data_.runDistance = in.u32();
    firstBin_ = in.offset();
    for (int slot : kEhlFileOrder) {
        const EHLHistogramSettings& s = settings_.histograms[std::size_t(slot)];
        EHLHistogram& values = data_.histograms[std::size_t(slot)];
        values.start = s.binStart;
        values.width = s.binWidth;
        if (in.offset() + std::size_t(s.binCount) * 4 > expectedSize_)
            throw korr::Exception(
                korr::String(korr::translate("Corrupted engine history log: bin count would lead "
                                             "to buffer overrun [%0]=%1."))
                    .arg(histogramName(slot))
                    .arg(unsigned(s.binCount)));
        values.bins.resize(s.binCount);
        for (std::uint32_t& bin : values.bins)
            bin = in.u32();
        values.valid = 1;
    }
}

void EngineHistoryLogImage::link(EHLScaledValue& value, const char* key,
                                 const char* defaultName) const
{
    const korr::String fallback(defaultName);
    vellora::Vdf* vdf = definition();
    if (!vdf) {
        value.name = fallback;
        value.bindTo(nullptr);
        return;
    }
    korr::String objectName = fallback;
    if (const std::vector<korr::String>* entry = vdf->findSystemConstant(korr::String(key));
        entry && entry->size() >= 2) {
        objectName = (*entry)[1];
        if (objectName.length() >= 2 && objectName[0] == L'\'' &&
            objectName[objectName.length() - 1] == L'\'')
            objectName = objectName.mid(1, std::ptrdiff_t(objectName.length()) - 2);
    }
    vellora::MetaObject* object = vdf->findParameter(objectName);
    if (!object)
        object = vdf->findOption(objectName);
    value.bindTo(object);
    value.name = objectName.empty() ? fallback : objectName;
}

void EngineHistoryLogImage::readRoadSpeedScalar()
{
    roadSpeedScalar_ = 0.0;
    vellora::ICalibration* calibration = record_ ? record_->calibration() : nullptr;
    vellora::Vdf* vdf = definition();
    if (!calibration || !vdf)
        return;
    vellora::Option* option = vdf->findOption(korr::String("Road Speed Scalar"));
    if (!option)
        return;
    roadSpeedScalar_ = option->getReal(0, calibration).toDouble();
}

void EngineHistoryLogImage::rebuildProperties()
{
    buildEngineHistoryLogProperties(*this, *properties_);
}

void EngineHistoryLogImage::loadFile(const korr::String& path)
{
    auto record = std::make_shared<vellora::EngineHistoryLog>(services_);
    try {
        record->load(path);
    } catch (...) {
        reset();
        rebuildProperties();
        throw;
    }
    const std::size_t size = record->data().size();
    if (size > kLargestFileImage || size < kSmallestFileImage) {
        reset();
        rebuildProperties();
        fail(size > kLargestFileImage ? "Invalid engine history log file.  The file is too big."
                                      : "Invalid engine history log file.  The file is too small.");
    }
    load(std::move(record));
}

void EngineHistoryLogImage::saveFile(const korr::String& path) const
{
    if (!hasData())
        fail("Can't save - No data is loaded.");
    record_->save(path);
}

void EngineHistoryLogImage::createBlank(EHLVersionId version,
                                        korr::GuardedPtr<vellora::ICalibration> calibration)
{
    std::vector<std::uint8_t> image;
    if (version == EHLVersionId::V1) {
        image.assign(kVersion1Size, 0);
        std::memcpy(image.data(), kSignature1, kSignatureSize);
    } else if (version == EHLVersionId::V2) {
        image.assign(kVersion2Size, 0);
        std::memcpy(image.data(), kSignature2, kSignatureSize);
    } else {
        fail("Unexpected EHL version.");
    }
    auto record = std::make_shared<vellora::EngineHistoryLog>(services_);
    record->setData(image.data(), int(image.size()));
    record->setCalibration(std::move(calibration));
    load(std::move(record));
}

bool EngineHistoryLogImage::histogramChanged(int slot) const
{
    if (slot < 0 || slot >= kEhlSlotCount)
        return false;
    return !settings_.histograms[std::size_t(slot)].sameAs(snapshot_.histograms[std::size_t(slot)]);
}

bool EngineHistoryLogImage::anyHistogramChanged() const
{
    for (int slot = 0; slot < kEhlSlotCount; ++slot)
        if (histogramChanged(slot))
            return true;
    return false;
}

void EngineHistoryLogImage::clearAll()
{
    if (valuesStart_ == 0)
        fail("Unexpected values_start_ value.");
    if (version_ != EHLVersionId::V1 && version_ != EHLVersionId::V2)
        fail("Unexpected EHL version.");
    std::vector<std::uint8_t> image = record_->data();
    std::fill(image.begin() + 14, image.begin() + 20, std::uint8_t(0));
    std::fill(image.begin() + std::ptrdiff_t(valuesStart_), image.end(), std::uint8_t(0));
    record_->setData(image.data(), int(image.size()));
    // The recorded data follows the image, so a later rewrite of the bins
    // does not put the old ones back.
    data_.logStart = EHLTimestamp();
    data_.runDistance = 0;
    for (EHLExtremeValue& extreme : data_.extremes) {
        if (extreme.value.width() == 1)
            extreme.value.setRaw8(0);
        extreme.time = EHLTimestamp();
    }
    for (EHLHistogram& histogram : data_.histograms)
        std::fill(histogram.bins.begin(), histogram.bins.end(), 0u);
}

void EngineHistoryLogImage::writeSettings()
{
    if (!hasData())
        return;
    std::vector<std::uint8_t> image = record_->data();
    EHLDataBlock data = data_;
    Writer out(image, 20, expectedSize_);
    bool rewrite = false;
    if (version_ == EHLVersionId::V1) {
        const EHLHistogramSettings& rpm = settings_.histograms[0];
        out.u8(rpm.pedalFilter.raw8());
        for (int i = 0; i < 4; ++i)
            out.u8(settings_.filters[std::size_t(i)].raw8());
        out.u16(rpm.binStart.raw16());
        if (histogramChanged(0)) {
            resetValues(rpm, data.histograms[0]);
            rewrite = true;
        }
    } else {
        for (std::uint8_t byte : settings_.control)
            out.u8(byte);
        for (int slot : kEhlFileOrder) {
            const EHLHistogramSettings& s = settings_.histograms[std::size_t(slot)];
            out.u16(s.rpmFilter.raw16());
            out.u8(s.pedalFilter.raw8());
            out.u16(s.valueFilter.raw16());
            out.u16(s.binStart.raw16());
            out.u16(s.binWidth.raw16());
            // A count beyond one byte never fits the bins below.
            out.u8(std::uint8_t(s.binCount & 0xFFu));
            if (histogramChanged(slot)) {
                resetValues(s, data.histograms[std::size_t(slot)]);
                rewrite = true;
            }
        }
    }
    if (rewrite) {
        out.seek(firstBin_);
        if (version_ == EHLVersionId::V1) {
            for (std::uint32_t bin : data.histograms[0].bins)
                out.u32(bin);
        } else {
            for (int slot : kEhlFileOrder)
                for (std::uint32_t bin : data.histograms[std::size_t(slot)].bins)
                    out.u32(bin);
            out.zeroToEnd();
        }
    }
    // Everything fitted: the image, the data and the snapshot change together.
    record_->setData(image.data(), int(image.size()));
    data_ = std::move(data);
    snapshot_ = settings_;
}

bool EngineHistoryLogImage::hasData() const
{
    return record_ && !record_->data().empty();
}

korr::String EngineHistoryLogImage::slotName(int slot)
{
    switch (slot) {
    case 0:
        return korr::String("Engine RPM");
    case 1:
        return korr::String("Coolant Temperature");
    case 2:
        return korr::String("Oil Temperature");
    case 3:
        return korr::String("Oil Pressure");
    case 4:
        return korr::String("Fuel Pressure");
    default:
        return korr::String();
    }
}

korr::String EngineHistoryLogImage::histogramName(int slot) const
{
    if (slot < 0 || slot >= kEhlSlotCount)
        return korr::String();
    const korr::String& name = settings_.histograms[std::size_t(slot)].valueFilter.name;
    return name.empty() || name == korr::String("Coolant") ? slotName(slot) : name;
}

void EngineHistoryLogImage::setLogbookEnabled(bool enabled)
{
    settings_.control[0] = std::uint8_t((settings_.control[0] & ~1u) | (enabled ? 1u : 0u));
}

vellora::Vdf* EngineHistoryLogImage::definition() const
{
    vellora::ICalibration* calibration = record_ ? record_->calibration() : nullptr;
    return calibration ? calibration->vdf() : nullptr;
}

korr::String EngineHistoryLogImage::ecuVersionText() const
{
    vellora::Vdf* vdf = definition();
    if (!vdf)
        return korr::String();
    return vdf->name() + korr::String(" ") + vdf->version();
}

} // namespace txcore
