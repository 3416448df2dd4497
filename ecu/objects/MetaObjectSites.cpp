// The site-list value operations of MetaObject: reads and writes by axis
// positions, writes that carry write flags, and the position of an axis's
// input channel with the interpolation built on it.
#include "ecu/objects/MetaObject.h"

#include "ecu/objects/Axis.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Parameter.h"
#include "ecu/values/Dimensions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vellora {

namespace {

int clampedSites(const MetaObject* object, ICalibration* calibration)
{
    return object ? std::max(object->siteCount(calibration), 0) : 0;
}

} // namespace

bool ICalibration::writeElement(MetaObject& object, const Var& raw, int element,
                                const AxisPositions&, std::uint8_t writeFlags)
{
    const EncodedWrite encoded = object.encodeElement(raw, element, this);
    switch (encoded.kind) {
    case EncodedWrite::Kind::Refused:
        return false;
    case EncodedWrite::Kind::ThroughObject:
        // Log-map cells keep their own states.
        return object.setRaw(raw, element, this);
    case EncodedWrite::Kind::Ranges:
        break;
    }
    for (const EncodedWrite::Range& range : encoded.ranges)
        if (!writeBytes(range.range, range.bytes.data(), writeFlags, 0))
            return false;
    return true;
}

int MetaObject::siteElement(const SiteIndex& sites, ICalibration* calibration) const
{
    const int axes = axisCount(calibration);
    if (axes <= 0 || sites.count <= 0)
        return 0;
    const std::size_t count = std::size_t(std::min(sites.count, 3));
    if (int(count) != axes) {
        const std::vector<std::uint32_t> positions(sites.index.begin(),
                                                   sites.index.begin() + count);
        Dimensions(std::vector<std::uint32_t>(std::size_t(std::min(axes, 3)), 1u))
            .toOffset(positions, 1); // throws the axis count mismatch
        // More than three axes: the definition's own offset rule.
        if (const EcuObject* object = asEcuObject())
            return object->siteOffset(positions, calibration);
    }
    // One position per axis, at most three: the sizes stay on the stack
    // (reads and writes by site list are on the live paths).
    const EcuObject* object = asEcuObject();
    std::array<std::uint32_t, 3> sizes{};
    for (std::size_t i = 0; i < count; ++i) {
        MetaObject* a = object ? object->axisAt(int(i), calibration) : axis(int(i), calibration);
        sizes[i] = std::uint32_t(clampedSites(a, calibration));
    }
    for (std::size_t i = 0; i < count; ++i)
        if (sites.index[i] >= sizes[i])
            return std::max(siteCount(calibration) - 1, 0);
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < count; ++i)
        offset = offset * sizes[i] + sites.index[i];
    return int(std::min<std::uint64_t>(offset, 0x7FFFFFFF));
}

Var MetaObject::readRaw(const SiteIndex& sites, ICalibration* calibration, std::uint8_t* status)
{
    ICalibration* cal = resolve(calibration);
    const int element = siteElement(sites, cal);
    if (!cal) {
        if (status)
            *status = ICalibration::kNoDataState;
        return Var();
    }
    return getRaw(element, status, cal);
}

Var MetaObject::readScaled(const SiteIndex& sites, ICalibration* calibration)
{
    ICalibration* cal = resolve(calibration);
    const int element = siteElement(sites, cal);
    return cal ? getReal(element, cal) : Var();
}

korr::String MetaObject::valueText(const SiteIndex& sites, ICalibration* calibration)
{
    ICalibration* cal = resolve(calibration);
    const int element = siteElement(sites, cal);
    return cal ? getText(element, cal) : korr::String();
}

bool MetaObject::writeRaw(const Var& raw, const SiteIndex& sites, std::uint8_t writeFlags,
                          ICalibration* calibration)
{
    ICalibration* cal = resolve(calibration);
    const int element = siteElement(sites, cal);
    if (!cal || raw.isUndefined())
        return false;
    return cal->writeElement(*this, raw, element, sites, writeFlags);
}

bool MetaObject::writeScaled(const Var& real, const SiteIndex& sites, std::uint8_t writeFlags,
                             ICalibration* calibration)
{
    ICalibration* cal = resolve(calibration);
    const int element = siteElement(sites, cal);
    if (!cal || real.isUndefined())
        return false;
    // Converted with the holder itself (its pin names and other
    // attachments); the bytes go through the holder's element write.
    const Var raw = scaledToRaw(real, sites, cal);
    if (raw.isUndefined())
        return false;
    return cal->writeElement(*this, raw, element, sites, writeFlags);
}

bool MetaObject::writeText(const korr::String& text, const SiteIndex& sites,
                           std::uint8_t writeFlags, ICalibration* calibration)
{
    ICalibration* cal = resolve(calibration);
    const int element = siteElement(sites, cal);
    if (!cal)
        return false;
    // The text is parsed with the holder itself (its pin names and other
    // attachments); an axis reads it as a real value for the site's own
    // scaling. The bytes go through the holder's element write.
    bool ok = false;
    Axis* axis = asAxis();
    const Var raw = axis ? axis->textToRawAt(text, ok, element, cal) : textToRaw(text, ok, cal);
    return ok && raw.isDefined() && cal->writeElement(*this, raw, element, sites, writeFlags);
}

Var MetaObject::rawToScaled(const Var& raw, const SiteIndex& sites, ICalibration* calibration)
{
    if (Axis* a = asAxis())
        return a->realFromRawAt(raw, siteElement(sites, calibration), calibration);
    return realFromRaw(raw, calibration);
}

Var MetaObject::scaledToRaw(const Var& real, const SiteIndex& sites, ICalibration* calibration)
{
    if (Axis* a = asAxis())
        return a->rawFromRealAt(real, siteElement(sites, calibration), calibration);
    return rawFromReal(real, calibration);
}

Parameter* MetaObject::axisChannel(int index, ICalibration* calibration) const
{
    if (index < 0 || index >= axisCount(calibration))
        return nullptr;
    MetaObject* a = axis(index, calibration);
    if (!a)
        return nullptr;
    if (Axis* plain = a->asAxis())
        return plain->channel(calibration);
    return nullptr;
}

double MetaObject::axisPosition(int index, ICalibration* calibration)
{
    MetaObject* a =
        index >= 0 && index < axisCount(calibration) ? axis(index, calibration) : nullptr;
    Parameter* channel = axisChannel(index, calibration);
    if (!a || !channel)
        return 0.0;
    const double v = channel->getReal(0, calibration).toDouble();
    const int n = a->siteCount(calibration);
    if (n <= 1)
        return 0.0;
    std::vector<double> b(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        b[std::size_t(i)] = a->getReal(i, calibration).toDouble();
    if (b[1] == b[0])
        return 0.0;
    const bool ascending = b[1] > b[0];
    if (ascending ? v < b[0] : v > b[0])
        return 0.0;
    for (int i = 0; i + 1 < n; ++i) {
        const double lo = b[std::size_t(i)];
        const double hi = b[std::size_t(i) + 1];
        if (ascending ? v < hi : v > hi) {
            const double width = ascending ? hi - lo : lo - hi;
            return width == 0.0 ? double(i) : i + (ascending ? v - lo : lo - v) / width;
        }
    }
    return double(n - 1);
}

Var MetaObject::interpolate1(double position, ICalibration* calibration)
{
    const int n = std::max(siteCount(calibration), 1);
    const double p = std::isfinite(position) ? std::clamp(position, 0.0, double(n - 1)) : 0.0;
    const int k = int(p);
    const double f = p - k;
    const double low = getReal(k, calibration).toDouble();
    const double high = getReal(std::min(k + 1, n - 1), calibration).toDouble();
    return Var::ofDouble(low + (high - low) * f);
}

Var MetaObject::interpolate2(double position0, double position1, ICalibration* calibration)
{
    const auto sizeOf = [&](int i) {
        return std::max(clampedSites(axis(i, calibration), calibration), 1);
    };
    const int n0 = sizeOf(0);
    const int n1 = sizeOf(1);
    const auto clampPosition = [](double p, int n) {
        return std::isfinite(p) ? std::clamp(p, 0.0, double(n - 1)) : 0.0;
    };
    const double p0 = clampPosition(position0, n0);
    const double p1 = clampPosition(position1, n1);
    const int k0 = int(p0);
    const int k1 = int(p1);
    const double f0 = p0 - k0;
    const double f1 = p1 - k1;
    const auto r = [&](int i0, int i1) {
        SiteIndex sites;
        sites.count = 2;
        sites.index = {std::uint32_t(std::min(i0, n0 - 1)), std::uint32_t(std::min(i1, n1 - 1)), 0};
        return getReal(siteElement(sites, calibration), calibration).toDouble();
    };
    const double low = r(k0, k1) + (r(k0 + 1, k1) - r(k0, k1)) * f0;
    const double high = r(k0, k1 + 1) + (r(k0 + 1, k1 + 1) - r(k0, k1 + 1)) * f0;
    return Var::ofDouble(low + (high - low) * f1);
}

} // namespace vellora
