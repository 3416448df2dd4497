#pragma once
// The demo unit: a small engine-management unit that the built-in simulator
// runs out of the box. It is kept as a readable source
// (resources/demo/demo-unit.json) that `readDemoUnitSource` turns into plain
// records; `buildDemoDefinition` makes the ECU definition from them and
// `writeDemoBaseValues` puts the base calibration into any calibration of
// that definition. The build's generator (demo_unit_gen) writes the
// definition file and the base calibration file from the source.
//
// The source's values are physical; the generator scales them to raw with
// each item's scale and offset and refuses a value its raw type cannot hold.
// Every problem is a korr::Exception whose text starts "Demo unit: " and
// names the item. The source is bounded: at most 64 axis points, 64 items of
// each kind and 256 channels; regions end at or below 0x10000 (the program's
// extended protocol carries 16-bit addresses) and keep clear of the identity
// header at 0x1F00.
//
// The engine model (`DemoEngineModel`) runs inside the simulator's memory:
// engine speed sweeps between idle and the top of the sweep and back, the
// throttle leads it, manifold pressure follows the throttle, the coolant
// warms up, and lambda answers the fuel map's active cell (richer when the
// cell holds more fuel than the base calibration did there). Its step writes
// raw bytes by address through the calibration interface, so it may run on
// the simulator's host-read path without touching the definition's objects.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vellora {
class ICalibration;
class Vdf;
} // namespace vellora

namespace txcore {

// A raw type of the source: "u8", "i8", "u16", "i16", "u32", "i32".
struct DemoRawType
{
    std::uint32_t size = 1;
    bool isSigned = false;
    // The definition's data-type number (little-endian forms).
    std::uint32_t dataType = 11;

    static DemoRawType fromText(std::string_view text);
    double minimum() const;
    double maximum() const;
};

// A scaled value in memory: physical = scale x raw + offset.
struct DemoValueSpec
{
    std::string name;
    std::string category;
    std::string description;
    std::uint32_t address = 0;
    DemoRawType type;
    double scale = 1.0;
    double offset = 0.0;
    std::string units;
    std::string format;
    // The interval graphs and grid colours scale to, when the source gives
    // one ("range": [minimum, maximum]); otherwise the raw type's full span.
    bool hasViewRange = false;
    double viewMinimum = 0.0;
    double viewMaximum = 0.0;
    // A channel's "modifies": the map it is a live trim of (empty: none).
    std::string modifies;

    // The raw value of a physical one, rounded; throws when it does not fit.
    std::int64_t rawOf(double physical) const;
    // The element's little-endian bytes.
    std::vector<std::uint8_t> bytesOf(double physical) const;
};

struct DemoAxisSpec
{
    std::string channel;
    std::string units;
    std::vector<double> values;
};

struct DemoMapSpec : DemoValueSpec
{
    // Axis names: maps two (x, y: the source's "x" and "y"), tables one.
    std::vector<std::string> axes;
    // In memory order: a map's site (x, y) is element x * (y points) + y.
    // The source writes a map as rows over y, each across x.
    std::vector<double> values;
    // The default value of every site ("default": a physical value), which
    // the definition carries as the item's default data; none when absent.
    bool hasDefault = false;
    double defaultValue = 0.0;
};

struct DemoSwitchSpec
{
    std::string name;
    std::string category;
    std::uint32_t address = 0;
    int bit = 0;
    bool value = false;
};

struct DemoEnumerationSpec : DemoValueSpec
{
    std::vector<std::string> items;
    int value = 0;
};

struct DemoScalarSpec : DemoValueSpec
{
    double value = 0.0;
    // A pin-coded scalar (the source's "pin": "output", "a2d", "pwm" or
    // "switch") carries the definition attribute of that input kind
    // ("out_pin", "a2d_in", "pwm_sel", "swt_in"), so the editors choose its
    // value from the calibration's pins; empty for a plain scalar.
    std::string pinAttribute;
};

// Serial telemetry channel N: its setting options ("tele<N> count", ...,
// one byte each, the baud rate four) and its data slots ("tele<N> dataNN"),
// laid out one after another from the source's address in the order given.
// A slot is a comms-code option. The source names what it sends: a byte of a
// live channel ({"channel": name, "byte": k}, k counted from the channel's
// first byte in memory), which becomes a 24-bit code option of 3 bytes (the
// RAM's addresses lie past the 13 bits of the 16-bit form), or a fixed byte
// ({"fixed": "0xA5"}), a 16-bit code option of 2 bytes (only that form marks
// a fixed byte). At most 99 slots, as two-digit names allow.
struct DemoTelemetrySlotSpec
{
    std::string channel;
    std::uint32_t byte = 0;
    bool fixed = false;
    std::uint8_t fixedByte = 0;
    // Where the option lies, and the code it holds.
    std::uint32_t address = 0;
    std::uint32_t code = 0;
    std::uint32_t size() const { return fixed ? 2 : 3; }
};

struct DemoTelemetrySettingSpec
{
    // The option name's suffix without its leading blank ("count", "baud").
    std::string suffix;
    std::uint32_t value = 0;
    std::uint32_t address = 0;
    std::uint32_t size() const { return suffix == "baud" ? 4 : 1; }
};

struct DemoSerialTelemetrySpec
{
    unsigned channel = 1;
    std::vector<DemoTelemetrySettingSpec> settings;
    std::vector<DemoTelemetrySlotSpec> slots;
};

// An option of the unit's CAN telemetry and CAN receive setup (the source's
// "can" object, its "options"): of type "u8", "u16", "u32" or a comms code
// "cc16", "cc24", "cc32"; its raw value is "value" (a number), the comms
// code of a named channel, scalar, switch or enumeration ("sends", the
// code's form that of the type) or a fixed byte ("fixed", a "cc16" only).
// "items" make it a choice of texts, "value" the index of one.
struct DemoCanOptionSpec : DemoValueSpec
{
    std::uint64_t raw = 0;
    std::vector<std::string> items;
};

struct DemoRegionSpec
{
    std::string name;
    std::uint32_t start = 0;
    std::uint32_t size = 0;
    bool isVolatile = false;
};

// The names of the items the engine model drives and reads.
struct DemoModelSpec
{
    double idle = 900.0;
    double top = 6500.0;
    double periodSeconds = 40.0;
    std::string speed, load, throttle, coolant, air, lambda, battery, duty;
    std::string fuelMap, warmup;
};

struct DemoUnitSource
{
    std::string name;
    std::string version;
    std::string description;
    std::vector<DemoRegionSpec> regions;
    std::vector<DemoValueSpec> channels;
    std::map<std::string, DemoAxisSpec> axes;
    std::vector<DemoMapSpec> maps;
    std::vector<DemoMapSpec> tables;
    std::vector<DemoScalarSpec> scalars;
    std::vector<DemoSwitchSpec> switches;
    std::vector<DemoEnumerationSpec> enumerations;
    std::vector<DemoSerialTelemetrySpec> serialTelemetry;
    // The CAN telemetry and receive options, and the receive words ("can":
    // "receive_words", 16-bit parameters the unit fills, in RAM).
    std::vector<DemoCanOptionSpec> canOptions;
    std::vector<DemoValueSpec> canWords;
    DemoModelSpec model;

    const DemoValueSpec* channel(std::string_view name) const;
    const DemoMapSpec* map(std::string_view name) const;
    const DemoMapSpec* table(std::string_view name) const;
};

// The system bytes every unit of this program's protocol answers with (the
// security state, the comms check, the acknowledge and the programming
// enable byte) sit at these addresses in the demo's RAM region.
struct DemoSystemAddresses
{
    static constexpr std::uint32_t kSecstat = 0x60F0;
    static constexpr std::uint32_t kComok = 0x60F1;
    static constexpr std::uint32_t kFtrAck = 0x60F2;
    static constexpr std::uint32_t kIspEnable = 0x60F3;
    static constexpr std::uint32_t kRunTime = 0x60F4;
};

// Reads the source; throws korr::Exception ("Demo unit: ...") for a text
// that is not JSON, a missing or mistyped member, axis points that do not
// rise evenly (the definition keeps an axis as start and step), an unknown
// axis or item
// name, a value count that does not match the axes, a value out of its raw
// range, or an item outside every region.
DemoUnitSource readDemoUnitSource(std::string_view text);

// The definition of the unit (little-endian, not securable, the program's
// extended protocol on the "COM" port). Its calibration regions are the
// source's regions that are not volatile.
std::shared_ptr<vellora::Vdf> buildDemoDefinition(const DemoUnitSource& source);

// Writes the base values of every map, table, scalar, switch and enumeration
// and the channels' resting values into `calibration` (raw bytes by address;
// state 0).
void writeDemoBaseValues(const DemoUnitSource& source, vellora::ICalibration& calibration);

// The engine model. Construct with the source; `step` at a time in seconds
// since the engine started writes every driven channel. Not thread-safe
// (the simulator calls it under its lock).
class DemoEngineModel
{
public:
    explicit DemoEngineModel(const DemoUnitSource& source);

    struct State
    {
        double speed = 0.0;
        double throttle = 0.0;
        double load = 0.0;
        double coolant = 0.0;
        double air = 0.0;
        double lambda = 1.0;
        double battery = 0.0;
        double duty = 0.0;
        // The fuel map's value at the operating point now and in the base
        // calibration.
        double fuel = 0.0;
        double baseFuel = 0.0;
    };

    // The operating point at a time (speed, throttle, load, temperatures,
    // battery), without the memory.
    State operatingPoint(double seconds) const;
    // Reads the fuel map's cell at the operating point from `memory`,
    // completes lambda and duty, writes every channel; returns the state.
    State step(vellora::ICalibration& memory, double seconds) const;
    // The fuel map's value at a load (its y) and engine speed (its x),
    // bilinear between its sites, read from memory (or from the base values
    // without one).
    double fuelAt(double load, double speed, vellora::ICalibration* memory) const;

private:
    DemoUnitSource source_;
};

} // namespace txcore
