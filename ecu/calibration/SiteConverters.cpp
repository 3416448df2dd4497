#include "ecu/calibration/SiteConverters.h"

#include "ecu/calibration/VdfItemMatchers.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/VdfItem.h"
#include "ecu/objects/VdfObjectId.h"
#include "ecu/values/RationalFunction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <type_traits>
#include <typeinfo>

namespace vellora {

namespace {

constexpr int kMaxAxes = 3;

SiteIndex toSites(const std::vector<std::uint32_t>& index)
{
    SiteIndex sites;
    sites.count = std::int32_t(std::min<std::size_t>(index.size(), kMaxAxes));
    for (int i = 0; i < sites.count; ++i)
        sites.index[std::size_t(i)] = index[std::size_t(i)];
    return sites;
}

int axesOf(MetaObject& object, ICalibration& calibration)
{
    return std::clamp(object.axisCount(&calibration), 0, kMaxAxes);
}

int axisSites(MetaObject& object, int axis, ICalibration& calibration)
{
    MetaObject* a = object.axis(axis, &calibration);
    return a ? std::max(a->siteCount(&calibration), 0) : 0;
}

korr::String kindNameOf(MetaObject& object)
{
    const VdfItem* item = object.asVdfItem();
    return objectKindName(item ? std::int32_t(item->objectId())
                               : std::int32_t(VdfObjectId::Undefined));
}

void send(CompareContext& context, const korr::String& text)
{
    if (context.processor)
        context.processor->message.emit(text);
}

// The channels of a definition in index order.
std::vector<MetaObject*> channelsOf(const Vdf& vdf)
{
    std::vector<MetaObject*> out;
    for (int i = 0, n = vdf.parameterCount(); i < n; ++i)
        if (MetaObject* p = vdf.parameterAt(i))
            out.push_back(p);
    return out;
}

// The channel whose comms code is the raw value, or null.
MetaObject* channelWithCode(const Vdf* vdf, const Var& raw)
{
    if (!vdf || raw.size() == 0 || raw.isFloating())
        return nullptr;
    const EcuComCode code = raw.toComCode();
    if (!code.isValid() || code.isEmpty())
        return nullptr;
    return vdf->objectWithComCode(code);
}

// The comms code of a data reference in a value of `size` bytes.
Var codeForRef(const EcuDataRef& ref, unsigned size, std::uint32_t type)
{
    EcuComCode code;
    try {
        code = EcuComCode::fromDataRef(ref);
    } catch (const std::exception&) {
        return Var();
    }
    std::optional<std::uint32_t> encoded;
    if (size == 2)
        encoded = code.encode16();
    else if (size == 3)
        encoded = code.encode24();
    else
        encoded = code.encode32();
    if (!encoded)
        return Var();
    return Var(*encoded, type);
}

korr::String valueText(const Var& value)
{
    if (value.isFloating()) {
        char text[64];
        std::snprintf(text, sizeof text, "%f", value.toDouble());
        return korr::String(text);
    }
    return value.toString();
}

} // namespace

korr::String describeObject(MetaObject& object)
{
    return kindNameOf(object) + " \"" + object.name() + "\"";
}

korr::String describeSite(const std::vector<std::uint32_t>& site)
{
    korr::String out("[");
    for (std::size_t i = 0; i < site.size(); ++i) {
        if (i)
            out += ", ";
        out += korr::String(std::to_string(site[i]));
    }
    return out + "]";
}

// ---- The common run ----

BasicSiteConverter::BasicSiteConverter(CompareContext& context)
    : context_(context), destinationObject_(*context.currentPrimary),
      sourceObject_(*context.currentReference), destinationCalibration_(*context.primary),
      sourceCalibration_(*context.reference)
{
    axes_ = axesOf(destinationObject_, destinationCalibration_);
}

int BasicSiteConverter::sourceAxisSites(int axis) const
{
    return axisSites(sourceObject_, axis, sourceCalibration_);
}

int BasicSiteConverter::destinationAxisSites(int axis) const
{
    return axisSites(destinationObject_, axis, destinationCalibration_);
}

void BasicSiteConverter::send(const korr::String& text) const
{
    vellora::send(context_, text);
}

std::vector<std::uint32_t>
BasicSiteConverter::sourceIndex(const std::vector<std::uint32_t>& destinationSpace,
                                const AxisMap& map) const
{
    std::vector<std::uint32_t> source(std::size_t(map.sourceAxes), 0u);
    for (int k = int(map.feeds.size()) - 1; k >= 0; --k) {
        const int s = map.feeds[std::size_t(k)];
        if (s >= 0 && s < map.sourceAxes && std::size_t(k) < destinationSpace.size())
            source[std::size_t(s)] = destinationSpace[std::size_t(k)];
    }
    return source;
}

bool BasicSiteConverter::sourceSiteExists(const std::vector<std::uint32_t>& source) const
{
    for (std::size_t j = 0; j < source.size(); ++j)
        if (source[j] >= std::uint32_t(sourceAxisSites(int(j))))
            return false;
    return true;
}

void BasicSiteConverter::convert()
{
    const int m = axesOf(sourceObject_, sourceCalibration_);
    const int n = axes_;
    if (n == 0) {
        destination_.clear();
        reading_.clear();
        convertSite({}, std::vector<std::uint32_t>(std::size_t(m), 0u));
        return;
    }
    AxisMap map;
    map.sourceAxes = m;
    map.feeds.resize(std::size_t(n));
    for (int k = 0; k < n; ++k)
        map.feeds[std::size_t(k)] = k < m ? k : -1;

    // Axes fed by the same input channel are paired, whatever their order.
    for (int i = 0; i < n; ++i) {
        MetaObject* destinationAxis = destinationObject_.axis(i, &destinationCalibration_);
        if (!destinationAxis)
            break;
        const bool hasChannel = destinationObject_.axisChannel(i, &destinationCalibration_);
        if (!hasChannel)
            continue;
        MetaObject* channel = destinationObject_.axisChannel(i, &destinationCalibration_);
        for (int j = 0; j < m; ++j) {
            MetaObject* sourceChannel = sourceObject_.axisChannel(j, &sourceCalibration_);
            if (!sourceChannel)
                break;
            if (!context_.matcher || !context_.matcher->matches(channel, sourceChannel))
                continue;
            const auto at = std::find(map.feeds.begin(), map.feeds.end(), j);
            if (at != map.feeds.end() && at != map.feeds.begin() + i)
                std::iter_swap(at, map.feeds.begin() + i);
            else
                map.feeds[std::size_t(i)] = j;
        }
    }
    destination_.assign(std::size_t(n), 0u);
    reading_.assign(std::size_t(n), 0u);
    visitSites(map);
}

// ---- Site by site ----

void NonInterpolatedSiteConverter::visitSites(const AxisMap& map)
{
    visitAxis(0, map);
}

void NonInterpolatedSiteConverter::visitAxis(int axis, const AxisMap& map)
{
    if (axis == axes_) {
        convertSite(destination_, sourceIndex(destination_, map));
        return;
    }
    const int sites = destinationAxisSites(axis);
    for (int i = 0; i < sites; ++i) {
        destination_[std::size_t(axis)] = std::uint32_t(i);
        visitAxis(axis + 1, map);
    }
    destination_[std::size_t(axis)] = 0;
}

void RawSiteConverter::convertSite(const std::vector<std::uint32_t>& destination,
                                   const std::vector<std::uint32_t>& source)
{
    if (!sourceSiteExists(source)) {
        send(korr::String(korr::translate("No matching site in %1 at offset %2 when converting "
                                          "to %3 at offset %4. Setting value to 0"))
                 .arg(describeObject(sourceObject_))
                 .arg(describeSite(source))
                 .arg(describeObject(destinationObject_))
                 .arg(describeSite(destination))
                 .str());
        destinationObject_.writeRaw(Var(0, destinationObject_.rawType(&destinationCalibration_)),
                                    toSites(destination), context_.firstByte,
                                    &destinationCalibration_);
        return;
    }
    const Var raw = sourceObject_.readRaw(toSites(source), &sourceCalibration_);
    destinationObject_.writeRaw(raw, toSites(destination), context_.firstByte,
                                &destinationCalibration_);
}

namespace {

void sendMissingNumeric(CompareContext& context, MetaObject& source, MetaObject& destination,
                        const std::vector<std::uint32_t>& sourceSite,
                        const std::vector<std::uint32_t>& destinationSite)
{
    send(context, korr::String(korr::translate("No matching site in %1 at offset %2 when "
                                               "converting to %3 at offset %4. Setting value "
                                               "to 0 (raw)"))
                      .arg(describeObject(source))
                      .arg(describeSite(sourceSite))
                      .arg(describeObject(destination))
                      .arg(describeSite(destinationSite))
                      .str());
    destination.writeRaw(Var(0, VarType::UInt8), toSites(destinationSite), context.firstByte,
                         context.primary);
}

} // namespace

void StaticRealSiteConverter::convertSite(const std::vector<std::uint32_t>& destination,
                                          const std::vector<std::uint32_t>& source)
{
    if (!sourceSiteExists(source)) {
        sendMissingNumeric(context_, sourceObject_, destinationObject_, source, destination);
        return;
    }
    const SiteIndex s = toSites(source);
    const SiteIndex d = toSites(destination);
    const Var raw = sourceObject_.readRaw(s, &sourceCalibration_);
    const Var real = sourceObject_.rawToScaled(raw, s, &sourceCalibration_);
    const Var out = destinationObject_.scaledToRaw(real, d, &destinationCalibration_);
    destinationObject_.writeRaw(out, d, context_.firstByte, &destinationCalibration_);
}

void EnumerationSiteConverter::convertSite(const std::vector<std::uint32_t>& destination,
                                           const std::vector<std::uint32_t>& source)
{
    const SiteIndex d = toSites(destination);
    Enumeration* target = destinationObject_.enumeration(&destinationCalibration_);
    auto writeFirstEntry = [&] {
        const Var first = target && target->count() > 0 ? target->valueAt(0) : Var::ofInt32(0);
        const Var raw = destinationObject_.scaledToRaw(first, d, &destinationCalibration_);
        destinationObject_.writeRaw(raw.isDefined() ? raw : Var(0, VarType::UInt8), d,
                                    context_.firstByte, &destinationCalibration_);
    };
    if (!sourceSiteExists(source)) {
        send(korr::String(korr::translate("No matching site in source %1  when converting to %2 "
                                          "at offset %3. Setting value to default enumeration "
                                          "item"))
                 .arg(describeObject(sourceObject_))
                 .arg(describeObject(destinationObject_))
                 .arg(describeSite(destination))
                 .str());
        writeFirstEntry();
        return;
    }
    const SiteIndex s = toSites(source);
    const Var raw = sourceObject_.readRaw(s, &sourceCalibration_);
    if (!target) {
        destinationObject_.writeRaw(raw, d, context_.firstByte, &destinationCalibration_);
        return;
    }
    if (!sourceObject_.enumeration(&sourceCalibration_)) {
        const Var real = sourceObject_.rawToScaled(raw, s, &sourceCalibration_);
        if (target->indexOf(real) >= 0) {
            destinationObject_.writeRaw(
                destinationObject_.scaledToRaw(real, d, &destinationCalibration_), d,
                context_.firstByte, &destinationCalibration_);
            return;
        }
        send(korr::String(korr::translate("No matching enumeration value \"%1\" when converting "
                                          "non-Enumeration %2 to %3 at offset %4. Setting value "
                                          "to default enumeration item"))
                 .arg(valueText(real))
                 .arg(describeObject(sourceObject_))
                 .arg(describeObject(destinationObject_))
                 .arg(describeSite(destination))
                 .str());
        writeFirstEntry();
        return;
    }
    const korr::String name = sourceObject_.valueText(s, &sourceCalibration_);
    if (target->indexOfText(name) >= 0 &&
        destinationObject_.writeText(name, d, context_.firstByte, &destinationCalibration_))
        return;
    send(korr::String(korr::translate("No matching enumeration name \"%1\" when converting %2 to "
                                      "%3 at offset %4. Setting value to default enumeration "
                                      "item"))
             .arg(name)
             .arg(describeObject(sourceObject_))
             .arg(describeObject(destinationObject_))
             .arg(describeSite(destination))
             .str());
    writeFirstEntry();
}

void CommCodeSiteConverter::convertSite(const std::vector<std::uint32_t>& destination,
                                        const std::vector<std::uint32_t>& source)
{
    const SiteIndex d = toSites(destination);
    const std::uint32_t destinationType = destinationObject_.rawType(&destinationCalibration_);
    if (!sourceSiteExists(source)) {
        destinationObject_.writeRaw(Var(0, destinationType), d, context_.firstByte,
                                    &destinationCalibration_);
        return;
    }
    const Var raw = sourceObject_.readRaw(toSites(source), &sourceCalibration_);
    if (raw.size() == 0 || raw.isFloating()) {
        destinationObject_.writeRaw(raw, d, context_.firstByte, &destinationCalibration_);
        return;
    }
    MetaObject* channel = channelWithCode(context_.referenceVdf, raw);
    if (!channel) {
        const EcuDataRef ref = sourceObject_.address(-1, &sourceCalibration_);
        const int width = int(std::clamp<std::uint32_t>(ref.size, 1, 8)) * 2;
        const std::uint64_t mask =
            width >= 16 ? ~std::uint64_t(0) : ((std::uint64_t(1) << (width * 4)) - 1);
        char hex[32];
        std::snprintf(hex, sizeof hex, "%0*llX", width,
                      static_cast<unsigned long long>(raw.payload() & mask));
        send(korr::String(korr::translate("Cannot find channel with address 0x%1 from %2 to "
                                          "convert to %3. Setting to raw value"))
                 .arg(korr::String(hex))
                 .arg(describeObject(sourceObject_))
                 .arg(describeObject(destinationObject_))
                 .str());
        destinationObject_.writeRaw(raw, d, context_.firstByte, &destinationCalibration_);
        return;
    }
    MetaObject* partner = nullptr;
    if (context_.primaryVdf) {
        VdfNameMatcher names;
        partner = names.firstMatch(channel, channelsOf(*context_.primaryVdf));
    }
    if (!partner) {
        send(korr::String(korr::translate("Cannot find match for channel \"%1\" in destination "
                                          "when converting comcode %2 to %3. Setting to raw "
                                          "value"))
                 .arg(channel->name())
                 .arg(describeObject(sourceObject_))
                 .arg(describeObject(destinationObject_))
                 .str());
        destinationObject_.writeRaw(raw, d, context_.firstByte, &destinationCalibration_);
        return;
    }
    const unsigned size = destinationType & VarType::SizeMask;
    const Var code = codeForRef(partner->wholeDataRef(), size, destinationType);
    destinationObject_.writeRaw(code.isDefined() ? code : raw, d, context_.firstByte,
                                &destinationCalibration_);
}

// ---- Resampling ----

void InterpolatedSiteConverter::visitSites(const AxisMap& map)
{
    const std::size_t n = std::size_t(axes_);
    positions_.assign(n, 0.0);
    lower_.assign(n, 0u);
    upper_.assign(n, 0u);
    fractions_.assign(n, 0.0);
    sourceSizes_.assign(n, 0);
    for (std::size_t k = 0; k < n; ++k) {
        const int s = map.feeds[k];
        sourceSizes_[k] = s >= 0 ? sourceAxisSites(s) : -1;
    }
    map_ = &map;
    visitAxis(0, map);
    map_ = nullptr;
}

void InterpolatedSiteConverter::visitAxis(int axis, const AxisMap& map)
{
    if (axis == axes_) {
        convertSite(destination_, sourceIndex(destination_, map));
        return;
    }
    const std::size_t k = std::size_t(axis);
    const int c = destinationAxisSites(axis);
    const int s = sourceSizes_[k];
    // An axis nothing feeds repeats the values along it; a source axis
    // without sites has none to sample (the site is missing).
    const double step = (s > 1 && c > 1) ? double(s - 1) / double(c - 1) : 0.0;
    for (int i = 0; i < c; ++i) {
        destination_[k] = std::uint32_t(i);
        const double position = std::min(double(i) * step, s > 0 ? double(s - 1) : 0.0);
        positions_[k] = position;
        const double floor = std::floor(position);
        lower_[k] = std::uint32_t(floor);
        upper_[k] = (s > 0 && lower_[k] + 1 < std::uint32_t(s)) ? lower_[k] + 1 : lower_[k];
        fractions_[k] = position - floor;
        visitAxis(axis + 1, map);
    }
    destination_[k] = 0;
}

bool InterpolatedSiteConverter::interpolate(int axis, const AxisMap& map, double& value)
{
    if (axis == axes_) {
        const std::vector<std::uint32_t> source = sourceIndex(reading_, map);
        if (!sourceSiteExists(source))
            return false;
        const SiteIndex s = toSites(source);
        const Var raw = sourceObject_.readRaw(s, &sourceCalibration_);
        value = sourceObject_.rawToScaled(raw, s, &sourceCalibration_).toDouble();
        return true;
    }
    const std::size_t k = std::size_t(axis);
    reading_[k] = lower_[k];
    double low = 0;
    if (!interpolate(axis + 1, map, low))
        return false;
    if (fractions_[k] == 0.0 || upper_[k] == lower_[k]) {
        value = low;
        return true;
    }
    reading_[k] = upper_[k];
    double high = 0;
    if (!interpolate(axis + 1, map, high))
        return false;
    value = low + (high - low) * fractions_[k];
    return true;
}

void InterpolatedSiteConverter::convertSite(const std::vector<std::uint32_t>& destination,
                                            const std::vector<std::uint32_t>& source)
{
    const SiteIndex d = toSites(destination);
    if (axes_ == 0) {
        // An object without axes takes the first source site.
        if (!sourceSiteExists(source)) {
            sendMissingNumeric(context_, sourceObject_, destinationObject_, source, destination);
            return;
        }
        const SiteIndex s = toSites(source);
        const Var real = sourceObject_.rawToScaled(sourceObject_.readRaw(s, &sourceCalibration_), s,
                                                   &sourceCalibration_);
        destinationObject_.writeRaw(
            destinationObject_.scaledToRaw(real, d, &destinationCalibration_), d,
            context_.firstByte, &destinationCalibration_);
        return;
    }
    reading_ = destination;
    double value = 0;
    if (!map_ || !interpolate(0, *map_, value)) {
        std::vector<std::uint32_t> missing = sourceIndex(destination, map_ ? *map_ : AxisMap{});
        for (std::size_t k = 0; k < reading_.size() && map_; ++k) {
            const int j = map_->feeds[k];
            if (j >= 0 && std::size_t(j) < missing.size())
                missing[std::size_t(j)] = lower_[k];
        }
        sendMissingNumeric(context_, sourceObject_, destinationObject_, missing, destination);
        return;
    }
    const Var raw =
        destinationObject_.scaledToRaw(Var::ofDouble(value), d, &destinationCalibration_);
    destinationObject_.writeRaw(raw, d, context_.firstByte, &destinationCalibration_);
}

// ---- Pair conversion ----

namespace {

bool isNamedToothControl(MetaObject& object)
{
    return foldedName(object.name()) == L"tooth control";
}

bool hasAttribute(MetaObject& a, MetaObject& b, const char* key)
{
    return a.hasAttribute(korr::String(key)) || b.hasAttribute(korr::String(key));
}

std::int32_t enumerationIndexOf(MetaObject& object, ICalibration& calibration)
{
    if (const EcuObject* e = object.asEcuObject()) {
        if (e->enumerationIndex() >= 0)
            return e->enumerationIndex();
    }
    return object.enumeration(&calibration) ? 0 : -1;
}

// An object's axes as one pair's checks read them, asked of the object
// once per pair.
struct PairShape
{
    int axisCount = 0;                 // as the object answers
    int axes = 0;                      // clamped to what the checks walk
    std::array<int, kMaxAxes> sites{}; // sites of each walked axis
};

PairShape shapeOf(MetaObject& object, ICalibration& calibration)
{
    PairShape shape;
    shape.axisCount = object.axisCount(&calibration);
    shape.axes = std::clamp(shape.axisCount, 0, kMaxAxes);
    for (int k = 0; k < shape.axes; ++k)
        shape.sites[std::size_t(k)] = axisSites(object, k, calibration);
    return shape;
}

void checkDimensions(CompareContext& context, MetaObject& destination, MetaObject& source,
                     const PairShape& d, const PairShape& s)
{
    const int n = d.axisCount;
    const int m = s.axisCount;
    const char* text = nullptr;
    if (n != m) {
        text = "Axis count changed when converting %1 to %2";
    } else {
        for (int k = std::min(n, kMaxAxes) - 1; k >= 0; --k)
            if (d.sites[std::size_t(k)] != s.sites[std::size_t(k)]) {
                text = "Dimensions changed when converting %1 to %2";
                break;
            }
    }
    if (text)
        send(context, korr::String(korr::translate(text))
                          .arg(describeObject(source))
                          .arg(describeObject(destination))
                          .str());
}

} // namespace

namespace {

// The classes whose element references and site counts are EcuObject's
// own: element k (0 for a negative one) at the base plus k times the
// element size and gap, wrapping at 32 bits, of the element size; as many
// sites as the product of the axes' sites, at most 0x7FFFFFFF.
template <class T>
constexpr bool kObjectRules = std::is_same_v<decltype(&T::address),
                                             EcuDataRef (EcuObject::*)(int, ICalibration*) const>&&
    std::is_same_v<decltype(&T::siteCount), int (EcuObject::*)(ICalibration*) const>&&
        std::is_same_v<decltype(&T::axis), MetaObject* (EcuObject::*)(int, ICalibration*) const>;
static_assert(kObjectRules<Option> && kObjectRules<Table> && kObjectRules<Map>);

bool hasObjectRules(const EcuObject& object)
{
    const std::type_info& type = typeid(object);
    return type == typeid(Option) || type == typeid(Table) || type == typeid(Map);
}

// Element `element` of an object without gaps, from its element 0.
EcuDataRef elementOf(EcuDataRef first, int element)
{
    if (first.hasAddress())
        first.address =
            static_cast<std::uint32_t>(first.address + std::uint64_t(element) * first.size);
    return first;
}

} // namespace

namespace {

// The site count EcuObject::siteCount gives from the sites of every axis
// (the shape walked all of them).
int sitesOf(const PairShape& shape)
{
    std::int64_t count = 1;
    for (int k = 0; k < shape.axes; ++k) {
        count *= shape.sites[std::size_t(k)];
        if (count > 0x7FFFFFFF)
            return 0x7FFFFFFF;
    }
    return static_cast<int>(count);
}

} // namespace

// A raw copy of two objects that lay their elements out alike, with every
// bit their own, is the copy of their bytes: done as one write. False, with
// nothing written, when the layouts differ or the bytes cannot be read.
bool copyWholeBytes(CompareContext& context, MetaObject& destination, MetaObject& source,
                    const PairShape& dshape, const PairShape& sshape)
{
    ICalibration& dcal = *context.primary;
    ICalibration& scal = *context.reference;
    EcuObject* d = destination.asEcuObject();
    EcuObject* s = source.asEcuObject();
    if (!d || !s || typeid(*d) != typeid(*s) || d->rawType(&dcal) != s->rawType(&scal) ||
        d->elementSize() != s->elementSize() || d->elementGap() != 0 || s->elementGap() != 0 ||
        d->endianMode() != s->endianMode() || d->mask() != 0 || s->mask() != 0 || d->isBit(&dcal) ||
        s->isBit(&scal))
        return false;
    const RawField& fd = d->rawField();
    const RawField& fs = s->rawField();
    if (!(fd.extractShuffle == fs.extractShuffle && fd.valueMask == fs.valueMask &&
          fd.signMask == fs.signMask && fd.leftShift == fs.leftShift &&
          fd.rightShift == fs.rightShift))
        return false;
    const int axes = dshape.axes;
    if (axes != dshape.axisCount || axes != sshape.axisCount)
        return false;
    for (int k = 0; k < axes; ++k)
        if (dshape.sites[std::size_t(k)] != sshape.sites[std::size_t(k)])
            return false;
    // Both of one class (checked above).
    const bool ownRules = hasObjectRules(*d);
    const int sites = ownRules ? sitesOf(dshape) : d->siteCount(&dcal);
    if (sites < 1 || sites != (ownRules ? sitesOf(sshape) : s->siteCount(&scal)))
        return false;
    // The whole data reference, from the first element's reference and the
    // site count asked above (without gaps, sites x element size).
    auto whole = [sites](EcuDataRef ref) {
        if (!ref.hasAddress())
            return ref;
        const std::uint64_t size = std::uint64_t(sites) * ref.size;
        ref.size = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : std::uint32_t(size);
        return ref;
    };
    const EcuDataRef rd = d->address(-1, &dcal);
    const EcuDataRef rs = s->address(-1, &scal);
    const EcuDataRef wd = whole(rd);
    const EcuDataRef ws = whole(rs);
    if (!wd.hasAddress() || !ws.hasAddress() || wd.size == 0 || wd.size != ws.size ||
        wd.size > (1u << 24))
        return false;
    EcuDataRef fdr, fsr, ld, ls;
    if (ownRules) {
        // The class places its elements by the object's rule: the first at
        // the start, each one element on.
        fdr = rd;
        fsr = rs;
        ld = elementOf(rd, sites - 1);
        ls = elementOf(rs, sites - 1);
    } else {
        fdr = d->address(0, &dcal);
        fsr = s->address(0, &scal);
        ld = d->address(sites - 1, &dcal);
        ls = s->address(sites - 1, &scal);
    }
    if (fdr.address != wd.address || fsr.address != ws.address || ld.size != ls.size ||
        ld.address - wd.address != ls.address - ws.address ||
        std::uint64_t(ld.address) + ld.size != std::uint64_t(wd.address) + wd.size)
        return false;
    // A buffer reused from pair to pair, taken out while in use (a change
    // announcement may start another conversion).
    thread_local std::vector<std::uint8_t> spare;
    std::vector<std::uint8_t> bytes = std::move(spare);
    bytes.resize(wd.size);
    const bool read = scal.readBytes(ws, bytes.data());
    if (read)
        dcal.writeBytes(wd, bytes.data(), context.firstByte, context.secondByte);
    spare = std::move(bytes);
    return read;
}

bool convertPair(const ConversionRequest& request)
{
    CompareContext& context = *request.context;
    MetaObject& destination = *context.currentPrimary;
    MetaObject& source = *context.currentReference;
    ICalibration& dcal = *context.primary;
    ICalibration& scal = *context.reference;
    const PairShape dshape = shapeOf(destination, dcal);
    const PairShape sshape = shapeOf(source, scal);
    checkDimensions(context, destination, source, dshape, sshape);

    auto raw = [&context] { RawSiteConverter(context).convert(); };
    if (request.rawOnly) {
        if (!copyWholeBytes(context, destination, source, dshape, sshape))
            raw();
        return true;
    }
    if (destination.isCommCode(&dcal)) {
        if (context.identitiesMatch) {
            raw();
            return true;
        }
        if (!source.isCommCode(&scal))
            send(context,
                 korr::String(
                     korr::translate("Converting non-commcode %1 to a commcode in %2, assuming the "
                                     "original is a channel address"))
                     .arg(describeObject(source))
                     .arg(describeObject(destination))
                     .str());
        CommCodeSiteConverter(context).convert();
        return true;
    }
    if (enumerationIndexOf(destination, dcal) >= 0) {
        if (enumerationIndexOf(source, scal) < 0)
            send(context,
                 korr::String(
                     korr::translate("Converting non-enumeration item %1 to enumeration item %2"))
                     .arg(describeObject(source))
                     .arg(describeObject(destination))
                     .str());
        EnumerationSiteConverter(context).convert();
        return true;
    }
    if (destination.isConvertibleToReal(&dcal) && source.isConvertibleToReal(&scal)) {
        if (hasAttribute(source, destination, "convert_lerp"))
            InterpolatedSiteConverter(context, request.expression).convert();
        else if (hasAttribute(source, destination, "convert_static"))
            StaticRealSiteConverter(context, request.expression).convert();
        else if (hasAttribute(source, destination, "convert_raw"))
            raw();
        else if (!isNamedToothControl(destination))
            InterpolatedSiteConverter(context, request.expression).convert();
        else
            StaticRealSiteConverter(context, request.expression).convert();
        return true;
    }
    send(context, korr::String(korr::translate("Using raw value conversion from %1 to %2"))
                      .arg(describeObject(source))
                      .arg(describeObject(destination))
                      .str());
    raw();
    return true;
}

// ---- Pair comparison ----

namespace {

enum class Flavour
{
    Raw,
    CommCode,
    Enumeration,
    Scaled
};

bool sameScaled(CompareContext& context, MetaObject& first, const SiteIndex& p, MetaObject& second,
                const SiteIndex& q)
{
    const Var a = first.rawToScaled(first.readRaw(p, context.primary), p, context.primary);
    Var b = second.rawToScaled(second.readRaw(q, context.reference), q, context.reference);
    if (context.actionOption)
        b = first.rawToScaled(first.scaledToRaw(b, p, context.primary), p, context.primary);
    return a == b;
}

bool sameCommCode(CompareContext& context, MetaObject& first, const SiteIndex& p,
                  MetaObject& second, const SiteIndex& q)
{
    const Var a = first.readRaw(p, context.primary);
    const Var b = second.readRaw(q, context.reference);
    const bool zeroA = a.payload() == 0;
    const bool zeroB = b.payload() == 0;
    if (zeroA && zeroB)
        return true;
    auto channel = [](MetaObject& object, ICalibration* calibration, const Var& raw,
                      const Vdf* vdf) -> MetaObject* {
        if (object.address(-1, calibration).size <= 1)
            return nullptr;
        return channelWithCode(vdf, raw);
    };
    MetaObject* ca = channel(first, context.primary, a, context.primaryVdf);
    MetaObject* cb = channel(second, context.reference, b, context.referenceVdf);
    if (ca && cb)
        return context.matcher && context.matcher->matches(ca, cb);
    if (!ca && !cb)
        return a == b && (a.type() & 0x0F) == (b.type() & 0x0F);
    return false;
}

bool sameEnumeration(CompareContext& context, MetaObject& first, const SiteIndex& p,
                     MetaObject& second, const SiteIndex& q)
{
    const Var a = first.readRaw(p, context.primary);
    const Var b = second.readRaw(q, context.reference);
    if (first.enumeration(context.primary) && second.enumeration(context.reference))
        return first.rawToText(a, context.primary) == second.rawToText(b, context.reference);
    return a == b;
}

// Whether both objects turn raw values into physical ones by the same
// linear scaling of their own, in the same units of the same unit system.
bool sameScaling(MetaObject& a, ICalibration& ca, MetaObject& b, ICalibration& cb)
{
    const ComType* x = a.asComType();
    const ComType* y = b.asComType();
    if (!x || !y || typeid(*x) != typeid(*y) || x->functionTable(&ca) || y->functionTable(&cb) ||
        x->scalingSource(&ca) || y->scalingSource(&cb) || x->userScalar() || y->userScalar() ||
        x->isReciprocal(&ca) != y->isReciprocal(&cb))
        return false;
    const Vdf* va = x->vdf();
    const Vdf* vb = y->vdf();
    if (!va || !vb || va->unitSystem() != vb->unitSystem() ||
        !(x->unitsRecord(&ca) == y->unitsRecord(&cb)))
        return false;
    const RationalFunction f = x->scalingFunction(&ca);
    const RationalFunction g = y->scalingFunction(&cb);
    return f.a().isIdentical(g.a()) && f.b().isIdentical(g.b()) && f.c().isIdentical(g.c()) &&
           f.d().isIdentical(g.d());
}

bool sameSites(CompareContext& context, Flavour flavour, MetaObject& first, MetaObject& second)
{
    ICalibration& ca = *context.primary;
    ICalibration& cb = *context.reference;
    const int axes = first.axisCount(&ca);
    if (axes != second.axisCount(&cb))
        return false;
    const int n = std::clamp(axes, 0, kMaxAxes);
    std::array<std::uint32_t, kMaxAxes> sizes{};
    for (int k = 0; k < n; ++k) {
        const int a = axisSites(first, k, ca);
        if (a != axisSites(second, k, cb))
            return false;
        sizes[std::size_t(k)] = std::uint32_t(a);
    }
    for (int k = 0; k < n; ++k)
        if (sizes[std::size_t(k)] == 0)
            return true;
    if (flavour == Flavour::Raw)
        return CalibrationComparer::sameValues(first, ca, second, cb);
    // Equal bytes under the same scaling are equal physical values.
    if (flavour == Flavour::Scaled && !context.actionOption && sameScaling(first, ca, second, cb) &&
        CalibrationComparer::sameBytes(first, ca, second, cb))
        return true;

    SiteIndex at;
    at.count = n;
    for (;;) {
        bool same = true;
        switch (flavour) {
        case Flavour::Scaled:
            same = sameScaled(context, first, at, second, at);
            break;
        case Flavour::CommCode:
            same = sameCommCode(context, first, at, second, at);
            break;
        case Flavour::Enumeration:
            same = sameEnumeration(context, first, at, second, at);
            break;
        case Flavour::Raw:
            break;
        }
        if (!same)
            return false;
        int k = n - 1;
        for (; k >= 0; --k) {
            if (++at.index[std::size_t(k)] < sizes[std::size_t(k)])
                break;
            at.index[std::size_t(k)] = 0;
        }
        if (k < 0)
            return true;
    }
}

void sendCompareNote(CompareContext& context, const char* text, MetaObject& d, MetaObject& s)
{
    send(context, korr::String(korr::translate(text))
                      .arg(kindNameOf(d))
                      .arg(d.name())
                      .arg(kindNameOf(s))
                      .arg(s.name())
                      .str());
}

} // namespace

namespace {

// The flavour comparePair compares the context's current pair by; false
// when the pair cannot be equal (a real-valued object against one that has
// no real values). With `notes` the compromises are sent.
bool chooseFlavour(CompareContext& context, bool notes, Flavour& flavour)
{
    MetaObject& s = *context.currentPrimary;
    MetaObject& d = *context.currentReference;
    ICalibration& ca = *context.primary;
    ICalibration& cb = *context.reference;
    flavour = Flavour::Raw;
    if (s.isCommCode(&ca)) {
        if (context.identitiesMatch) {
            flavour = Flavour::Raw;
        } else {
            if (notes && !d.isCommCode(&cb))
                sendCompareNote(context,
                                "Comparing non-commcode %1, \"%2\" with a commcode %3 \"%4\", "
                                "assuming the original is a channel address",
                                d, s);
            flavour = Flavour::CommCode;
        }
    } else if (enumerationIndexOf(s, ca) >= 0) {
        if (notes && enumerationIndexOf(d, cb) < 0)
            sendCompareNote(context,
                            "Comparing non-enumeration %1, \"%2\" with an enumeration %3 \"%4\", "
                            "assuming the original has the same raw value as the enumeration",
                            d, s);
        flavour = Flavour::Enumeration;
    } else if (s.isConvertibleToReal(&ca)) {
        if (!d.isConvertibleToReal(&cb))
            return false;
        flavour = Flavour::Scaled;
    } else if (notes) {
        sendCompareNote(context, "Using raw value comparison from %1, \"%2\" to %3 \"%4\"", d, s);
    }
    return true;
}

} // namespace

bool comparePair(CompareContext& context)
{
    Flavour flavour = Flavour::Raw;
    if (!chooseFlavour(context, true, flavour))
        return false;
    return sameSites(context, flavour, *context.currentPrimary, *context.currentReference);
}

bool compareSite(CompareContext& context, const SiteIndex& site)
{
    Flavour flavour = Flavour::Raw;
    if (!chooseFlavour(context, false, flavour))
        return false;
    MetaObject& first = *context.currentPrimary;
    MetaObject& second = *context.currentReference;
    switch (flavour) {
    case Flavour::Scaled:
        return sameScaled(context, first, site, second, site);
    case Flavour::CommCode:
        return sameCommCode(context, first, site, second, site);
    case Flavour::Enumeration:
        return sameEnumeration(context, first, site, second, site);
    case Flavour::Raw:
        break;
    }
    return first.readRaw(site, context.primary) == second.readRaw(site, context.reference);
}

} // namespace vellora
