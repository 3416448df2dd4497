/*
 * Connects controls to ECU objects: it writes control input to them as raw values, turns object
 * values into control positions and passes device events to listeners. A target is first bound by
 * assign or resolve; setAbsolute, stepBy and press then act on the bound object and do nothing
 * while there is none. Values for integer objects are cut to whole numbers before they are
 * written. Listeners may be added or removed while a device walks its list, which walking_ and
 * blanked entries make possible.
 */
#include "app/controllers/ControllerModel.h"

#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/VdfItem.h"
#include "ecu/objects/VdfObjectId.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace txcore {

namespace {

// Two maps over the same entries, one for each direction. The table needs an entry for E(0), as
// both lookups fall back to it.
template <class E>
struct NameTable
{
    std::map<E, korr::String> names;
    std::map<korr::String, E> values;

    NameTable(std::initializer_list<std::pair<E, const char*>> entries)
    {
        for (const auto& [value, text] : entries) {
            names.emplace(value, korr::String(text));
            values.emplace(korr::String(text), value);
        }
    }
    korr::String name(E value) const
    {
        const auto found = names.find(value);
        // With no entry for 0, at() would throw here instead of giving a fallback name.
        return found == names.end() ? names.at(E(0)) : found->second;
    }
    E value(const korr::String& text) const
    {
        const auto found = values.find(text);
        return found == values.end() ? E(0) : found->second;
    }
};

const NameTable<ControllerDeviceType>& deviceTypes()
{
    static const NameTable<ControllerDeviceType> table{
        {ControllerDeviceType::Unknown, "Unknown"},
        {ControllerDeviceType::KorrPotBox, "KorrPotBox"},
        {ControllerDeviceType::Midi, "Midi"},
        {ControllerDeviceType::HID, "HID"},
        {ControllerDeviceType::ShuttleXpress, "ShuttleXpress"},
    };
    return table;
}

const NameTable<ControllerSignalType>& signalTypes()
{
    static const NameTable<ControllerSignalType> table{
        {ControllerSignalType::Unknown, "Unknown"},
        {ControllerSignalType::Encoder, "Encoder"},
        {ControllerSignalType::EncoderButton, "EncoderButton"},
        {ControllerSignalType::Button, "Button"},
        {ControllerSignalType::CC, "CC"},
        {ControllerSignalType::JogWheel, "JogWheel"},
    };
    return table;
}

// Write mode 2: the raw write of the object model; the site becomes "changed".
constexpr std::uint8_t kRawWrite = 2;

// The kinds the definition's lookup by kind and name serves.
bool hasLookup(std::int32_t kind)
{
    // 12 lies in the gap between the two ranges and gets no lookup, nor does kUndefinedKind (23).
    return (kind >= 7 && kind <= 11) || (kind >= 13 && kind <= 19);
}

// The raw type of the object: that of scaled 0.0 in raw, else that of its
// raw minimum.
std::uint32_t rawTypeOf(vellora::EcuObject& object, vellora::ICalibration* calibration)
{
    // Only the type of the result matters here, not its value. Scaling may give no raw value for
    // 0.0, hence the second way through the range.
    const vellora::Var zero =
        object.scaledToRaw(vellora::Var::ofDouble(0.0), vellora::SiteIndex(), calibration);
    if (zero.isDefined())
        return zero.type();
    vellora::Var minimum, maximum;
    object.rawRange(minimum, maximum, calibration);
    return minimum.type();
}

bool isFloatingType(std::uint32_t type)
{
    return (type & vellora::VarType::FloatingBit) != 0;
}

} // namespace

korr::String controllerDeviceTypeName(ControllerDeviceType type)
{
    return deviceTypes().name(type);
}

ControllerDeviceType controllerDeviceTypeFromName(const korr::String& name)
{
    return deviceTypes().value(name);
}

korr::String controllerSignalTypeName(ControllerSignalType type)
{
    return signalTypes().name(type);
}

ControllerSignalType controllerSignalTypeFromName(const korr::String& name)
{
    return signalTypes().value(name);
}

bool isButtonSignal(ControllerSignalType type)
{
    return type == ControllerSignalType::Button || type == ControllerSignalType::EncoderButton;
}

bool isValueSignal(ControllerSignalType type)
{
    return type == ControllerSignalType::Encoder || type == ControllerSignalType::CC ||
           type == ControllerSignalType::JogWheel;
}

std::int32_t truncateToInt32(double value)
{
    // NaN has to go first: clamp would pass it through, and converting it to an integer is
    // undefined.
    if (std::isnan(value))
        return 0;
    // Both limits are exact as doubles, so the cast below stays in range: 3e9 gives 2147483647 and
    // -2.7 gives -2.
    constexpr double low = double(std::numeric_limits<std::int32_t>::min());
    constexpr double high = double(std::numeric_limits<std::int32_t>::max());
    return std::int32_t(std::trunc(std::clamp(value, low, high)));
}

void ControllerTarget::assign(vellora::EcuObject* target)
{
    if (!target || target->isReadOnly()) {
        // Only the pointers are dropped. Name and kind keep their former values, so comparisons of
        // this target give the same result as before.
        object = nullptr;
        definition = nullptr;
        return;
    }
    object = target;
    definition = target->vdf();
    name = target->name();
    // An object that is no VdfItem gets the undefined kind, which resolve refuses, so such a
    // target cannot be found again by name.
    kind = target->asVdfItem() ? std::int32_t(target->asVdfItem()->objectId()) : kUndefinedKind;
}

void ControllerTarget::resolve(vellora::Vdf* vdf)
{
    // Cleared before the checks, so that every early return leaves the target unresolved rather
    // than bound to an earlier definition.
    object = nullptr;
    definition = nullptr;
    if (!vdf || name.empty() || !hasLookup(kind))
        return;
    // The match ignores case and accepts old names, so the object found may be spelled
    // differently. The stored name is left as it is.
    vellora::VdfItem* item = vdf->find(vellora::VdfObjectId(kind), name,
                                       vellora::Vdf::kIgnoreCase | vellora::Vdf::kOldNames);
    vellora::EcuObject* found = item ? item->asEcuObject() : nullptr;
    if (!found || found->isReadOnly())
        return;
    object = found;
    definition = vdf;
}

void ControllerTarget::setAbsolute(double x, vellora::ICalibration* calibration) const
{
    vellora::EcuObject* target = resolvedObject();
    if (!target)
        return;
    const std::uint32_t type = rawTypeOf(*target, calibration);
    vellora::Var raw = vellora::Var::ofDouble(x);
    if (!isFloatingType(type)) {
        // Held to the raw type, so that a large multiplier cannot wrap the
        // value around.
        double whole = double(truncateToInt32(x));
        // Applies to types with a size below 4: for an unsigned byte, 300.7 is first cut to 300
        // and then held to 255. Other integer types have just the 32-bit limits of
        // truncateToInt32.
        if ((type & vellora::VarType::SizeMask) != 0 && (type & vellora::VarType::SizeMask) < 4)
            whole = std::clamp(whole, vellora::Var::typeMinimum(type).toDouble(),
                               vellora::Var::typeMaximum(type).toDouble());
        raw = vellora::Var::ofInt32(std::int32_t(whole));
    }
    target->writeRaw(raw, vellora::SiteIndex(), kRawWrite, calibration);
}

void ControllerTarget::stepBy(double x, vellora::ICalibration* calibration) const
{
    vellora::EcuObject* target = resolvedObject();
    // Leaving before the write matters, since even a write of an unchanged value would mark the
    // site as changed.
    if (!target || x == 0.0 || std::isnan(x))
        return;
    const vellora::Var current = target->readRaw(vellora::SiteIndex(), calibration);
    if (current.isUndefined())
        return;
    vellora::Var next;
    if (current.isFloating() || isFloatingType(rawTypeOf(*target, calibration))) {
        next = current + vellora::Var::ofDouble(x);
    } else {
        // The fraction is not carried over to the next call: two calls with 0.5 move nothing, and
        // 2.9 moves two steps.
        const std::int32_t steps = truncateToInt32(x);
        if (steps == 0)
            return;
        next = target->adjustRaw(current, double(steps));
    }
    target->writeRaw(next, vellora::SiteIndex(), kRawWrite, calibration);
}

void ControllerTarget::press(bool pressed) const
{
    vellora::EcuObject* target = resolvedObject();
    if (!target || !pressed)
        return;
    // programMap runs on the press alone, so holding and releasing a button folds the modifier in
    // once.
    vellora::Parameter* parameter = target->asParameter();
    if (parameter && parameter->isModifier())
        parameter->programMap();
}

ControllerFeedback controllerFeedback(double value, double minimum, double maximum,
                                      const ControllerScale& scale)
{
    const double span = maximum - minimum;
    // An empty or infinite range gives 0 instead of a division by zero. A value outside the range
    // gives a fraction below 0 or above 1, so senders have to clamp the result themselves.
    double fraction = span != 0.0 && std::isfinite(span) ? (value - minimum) / span : 0.0;
    if (!std::isfinite(fraction))
        fraction = 0.0;
    const double multiplier = scale.multiplier == 0.0 ? 1.0 : scale.multiplier;
    ControllerFeedback feedback;
    feedback.zeroCenter = scale.zeroCenter;
    // With 75 in a range of 0 to 100, zero centre and multiplier 2, this is (0.75 - 0.5) / 2 =
    // 0.125.
    feedback.value = (scale.zeroCenter ? fraction - 0.5 : fraction) / multiplier;
    return feedback;
}

void ControllerDevice::addListener(ControllerDeviceListener* listener)
{
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void ControllerDevice::removeListener(ControllerDeviceListener* listener)
{
    const auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found == listeners_.end())
        return;
    // Erasing during a walk would shift later entries down and make the loop skip one. The blank
    // is swept out when the walk ends.
    if (walking_ > 0)
        *found = nullptr;
    else
        listeners_.erase(found);
}

void ControllerDevice::sendFeedback(const ControllerSignalID&, const ControllerFeedback&) {}

void ControllerDevice::notifyOpened()
{
    // A counter and not a flag, because a listener may set off another walk of the same list. The
    // loop goes by index and reads the size anew, so a listener added meanwhile is still called
    // and a reallocation does no harm.
    ++walking_;
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        if (ControllerDeviceListener* listener = listeners_[i])
            listener->onDeviceOpened(*this);
    if (--walking_ == 0)
        std::erase(listeners_, nullptr);
}

void ControllerDevice::notifyEvent(const ControllerEvent& event)
{
    // The device may go with the last link a listener removes.
    const auto keep = weak_from_this().lock();
    ++walking_;
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        if (ControllerDeviceListener* listener = listeners_[i])
            listener->onControllerEvent(*this, event);
    // Only the outermost walk sweeps out the blanks; an inner one would move entries under the
    // loop that called it.
    if (--walking_ == 0)
        std::erase(listeners_, nullptr);
}

const std::vector<LinkedControllersModelTraits::Column>& LinkedControllersModelTraits::columns()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<Column> columns{
        {korr::String("Name"), [](const ControllerTarget& target) { return target.name; }},
        {korr::String("Type"),
         [](const ControllerTarget& target) { return vellora::objectKindName(target.kind); }},
    };
    return columns;
}

} // namespace txcore
