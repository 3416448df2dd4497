#pragma once
// The words the external controllers share: the kinds of device and of
// control with their names in the link files, the names of devices and of
// their controls, the record a device hands over for one control change, the
// link from a control to an ECU object with its scale, and the interfaces of
// a device and of its listeners.
//
// A device kind or control kind whose name matches none reads as "Unknown"
// (0); such a device is never made. A device is known by its kind and unique
// id; its display name takes no part in that.
//
// Every value a link writes is raw: a controller step moves the raw value of
// the object, not its engineering value. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "ecu/memory/ChangeDetail.h"
#include "ecu/values/Var.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vellora {
class EcuObject;
class ICalibration;
class Vdf;
} // namespace vellora

namespace txcore {

enum class ControllerDeviceType : std::int32_t
{
    Unknown = 0,
    KorrPotBox = 1,
    Midi = 2,
    HID = 3,
    ShuttleXpress = 4,
};

enum class ControllerSignalType : std::uint8_t
{
    Unknown = 0,
    Encoder = 1,
    EncoderButton = 2,
    Button = 3,
    CC = 4,
    JogWheel = 5,
};

// The names of the link files and combo boxes; an unknown name gives Unknown.
korr::String controllerDeviceTypeName(ControllerDeviceType type);
ControllerDeviceType controllerDeviceTypeFromName(const korr::String& name);
korr::String controllerSignalTypeName(ControllerSignalType type);
ControllerSignalType controllerSignalTypeFromName(const korr::String& name);

// A button control (its link presses the target) against a value control.
bool isButtonSignal(ControllerSignalType type);
bool isValueSignal(ControllerSignalType type);

// One physical device; equal and ordered by (type, uniqueId) only.
struct ControllerDeviceName
{
    korr::String name;
    ControllerDeviceType type = ControllerDeviceType::Unknown;
    // The serial number the device layer gives, or the port path of a USB
    // device without one.
    korr::String uniqueId;

    bool operator==(const ControllerDeviceName& other) const
    {
        return type == other.type && uniqueId == other.uniqueId;
    }
    bool operator<(const ControllerDeviceName& other) const
    {
        return type != other.type ? type < other.type : uniqueId < other.uniqueId;
    }
};

// What a device publishes about itself.
struct ControllerDeviceInfo
{
    ControllerDeviceName name;
    std::uint8_t channels = 1;
    std::uint16_t encoders = 0;
    std::uint16_t jogWheels = 0;
    // Encoders 0 to encoderButtons - 1 have a push button of their own.
    std::uint16_t encoderButtons = 0;
    std::uint16_t buttons = 0;
    // Controller numbers of "CC" signals.
    std::uint16_t controls = 0;
};

// One control of a device: 32 bits.
struct ControllerSignalID
{
    ControllerSignalType type = ControllerSignalType::Unknown;
    // The MIDI channel; 0 where the device has none.
    std::uint8_t channel = 0;
    // Encoder, button, note or controller number.
    std::uint16_t index = 0;

    bool operator==(const ControllerSignalID&) const = default;
    std::uint32_t packed() const
    {
        return std::uint32_t(type) | std::uint32_t(channel) << 8 | std::uint32_t(index) << 16;
    }
};
static_assert(sizeof(ControllerSignalID) == 4);

struct ControllerSignalIDHash
{
    std::size_t operator()(const ControllerSignalID& id) const { return id.packed(); }
};

// One control change; a device fills the members that fit its control.
struct ControllerEvent
{
    ControllerSignalID id;
    // The absolute position (MIDI control change: the 7-bit value); no type
    // when the event carries none.
    vellora::Var value;
    // The position that counts as zero with a link's zero centre.
    vellora::Var reference;
    // Steps of a relative control (clicks, jog ticks, shuttle position).
    std::int32_t delta = 0;
    bool pressed = false;
    // Microseconds; only the pot box fills it.
    std::int64_t time = 0;
};

struct ControllerScale
{
    double multiplier = 1.0;
    bool zeroCenter = false;
    bool operator==(const ControllerScale&) const = default;
};

// A double as a 32-bit integer truncated toward zero, held to the type's
// range; NaN gives 0.
std::int32_t truncateToInt32(double value);

// The ECU object a control drives: by name and kind, resolved against one
// definition; valid while that definition lives.
struct ControllerTarget
{
    // The kind the object-kind names give a name they do not know.
    static constexpr std::int32_t kUndefinedKind = 23;

    korr::String name;
    std::int32_t kind = kUndefinedKind;
    korr::GuardedPtr<vellora::Vdf> definition;
    korr::GuardedPtr<vellora::EcuObject> object;

    ControllerTarget() = default;
    ControllerTarget(const korr::String& targetName, std::int32_t targetKind)
        : name(targetName), kind(targetKind)
    {}

    bool operator==(const ControllerTarget& other) const
    {
        return name == other.name && kind == other.kind;
    }
    bool operator<(const ControllerTarget& other) const
    {
        return name != other.name ? name < other.name : kind < other.kind;
    }

    bool isValid() const { return definition.get() != nullptr && object.get() != nullptr; }
    vellora::EcuObject* resolvedObject() const { return isValid() ? object.get() : nullptr; }

    // The object (null or read-only: the target becomes empty).
    void assign(vellora::EcuObject* target);
    // Finds the object of this kind and name in the definition; unresolved
    // when there is none, it is read-only or the kind has no lookup.
    void resolve(vellora::Vdf* vdf);

    // Writes x to the object's first element as its raw type holds it: a
    // floating type as it is, an integer one truncated toward zero.
    void setAbsolute(double x, vellora::ICalibration* calibration = nullptr) const;
    // Moves the first element's raw value: a floating type by x, an integer
    // one by x truncated toward zero whole steps, held to its range.
    void stepBy(double x, vellora::ICalibration* calibration = nullptr) const;
    // A press on a modifier folds it into its map; releases and other
    // objects do nothing.
    void press(bool pressed) const;
};

// A link from a control of a device to a target; the manager's device entry
// owns it, the target table refers to it weakly.
struct ControllerLink
{
    std::int64_t lastEventTime = 0;
    ControllerTarget target;
    ControllerScale scale;
    // The memory of the resolved object with its axes.
    std::vector<vellora::ChangeDetail> ranges;
    ControllerSignalID id;
    ControllerDeviceType deviceType = ControllerDeviceType::Unknown;
    korr::String deviceId;
};

// The position a control shows: the fraction of the object's display range,
// over the multiplier (0 counts as 1), less 0.5 first with zero centre.
struct ControllerFeedback
{
    double value = 0.0;
    bool zeroCenter = false;
};
ControllerFeedback controllerFeedback(double value, double minimum, double maximum,
                                      const ControllerScale& scale);

class ControllerDevice;

class ControllerDeviceListener
{
public:
    virtual ~ControllerDeviceListener() = default;
    virtual void onDeviceOpened(ControllerDevice& device) = 0;
    // One control changed; devices call it on the main thread only.
    virtual void onControllerEvent(ControllerDevice& device, const ControllerEvent& event) = 0;
};

// A device, made and held through shared pointers.
class ControllerDevice : public std::enable_shared_from_this<ControllerDevice>
{
public:
    virtual ~ControllerDevice() = default;
    virtual bool isOpen() const = 0;
    // False when the hardware could not be opened.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual ControllerDeviceInfo name() const = 0;
    // Adds the listener unless it is there.
    void addListener(ControllerDeviceListener* listener);
    // Removes it; during a walk of the list its entry is blanked.
    void removeListener(ControllerDeviceListener* listener);
    // Shows a value on the control (rings, faders, lights); nothing by default.
    virtual void sendFeedback(const ControllerSignalID& id, const ControllerFeedback& feedback);

protected:
    void notifyOpened();
    void notifyEvent(const ControllerEvent& event);

private:
    std::vector<ControllerDeviceListener*> listeners_;
    int walking_ = 0;
};

// The columns of the list of linked targets: "Name" and "Type".
struct LinkedControllersModelTraits
{
    using Getter = std::function<korr::String(const ControllerTarget&)>;
    struct Column
    {
        korr::String title;
        Getter text;
    };
    static const std::vector<Column>& columns();
};

} // namespace txcore
