/*
 * Turns a JSON text into a simulated unit: checked specifications, a definition for the editors,
 * base bytes in a calibration, and live values that change with time. readDemoUnitSource comes
 * first and throws on the first entry it rejects, so the later steps can look up names and
 * addresses without checking them again. buildDemoDefinition and writeDemoBaseValues both work
 * from that result, one describing the addresses and the other filling them. DemoEngineModel::step
 * then reads the fuel map back from the same memory, so an edited map changes the computed lambda
 * and duty. Multi-byte values are kept low byte first throughout.
 */
#include "app/simulator/DemoUnit.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/json/JsonValue.h"
#include "core/units/UnitRef.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/ProtocolSpec.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/memory/EcuDataRef.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/values/Var.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

namespace txcore {
namespace {

using korr::JsonValue;
using Members = JsonValue::Members;

// Besides the points of an axis, this bounds the rows of a map, the values of a table and the item
// texts of enumerations and CAN options.
constexpr std::size_t kMaxAxisPoints = 64;
constexpr std::size_t kMaxItems = 64;
constexpr std::size_t kMaxChannels = 256;
// One past the last address, so a region may end exactly here: start 0xFF00 with size 0x100 is
// accepted.
constexpr std::uint64_t kAddressLimit = 0x10000;
// A half-open range: a region may end at 0x1F00 or start at 0x1F15, but may not hold a byte
// between them.
constexpr std::uint32_t kHeaderStart = 0x1F00;
constexpr std::uint32_t kHeaderEnd = 0x1F15;

// Every rejection in this code ends here. As it does not return, the checks below use their value
// right after the test without an else branch.
[[noreturn]] void fail(const std::string& what)
{
    throw korr::Exception(korr::String::fromUtf8("Demo unit: " + what));
}

// Gives null for a missing key and also when `object` is no object at all, so a list entry of the
// wrong kind is reported as lacking its first required key. The pointer leads into `object` and
// lives as long as that does.
const JsonValue* find(const JsonValue& object, std::string_view key)
{
    if (!object.isObject())
        return nullptr;
    auto it = object.find(key);
    return it == object.members().end() ? nullptr : &it->value;
}

const JsonValue& need(const JsonValue& object, std::string_view key, const std::string& where)
{
    const JsonValue* value = find(object, key);
    if (!value)
        fail(where + ": \"" + std::string(key) + "\" is missing");
    return *value;
}

// An optional text may be absent and then reads as empty, but if the key is there its value must
// be a text; a JSON null is refused. Empty texts pass even when required, so callers that need a
// name test for that themselves.
std::string text(const JsonValue& object, std::string_view key, const std::string& where,
                 bool required = true)
{
    const JsonValue* value = required ? &need(object, key, where) : find(object, key);
    if (!value)
        return {};
    if (!value->isString())
        fail(where + ": \"" + std::string(key) + "\" is not a text");
    return value->string();
}

double numberOf(const JsonValue& value, const std::string& where)
{
    if (!value.isNumber())
        fail(where + " is not a number");
    double d = 0.0;
    // The conversion may throw for a number a double cannot hold. It is turned into the same kind
    // of error as the others, with the place in the text named.
    try {
        d = value.number().asDouble();
    } catch (const std::exception&) {
        fail(where + " is not a number a double holds");
    }
    if (!std::isfinite(d))
        fail(where + " is not finite");
    return d;
}

double number(const JsonValue& object, std::string_view key, const std::string& where,
              std::optional<double> fallback = std::nullopt)
{
    // The fallback stands in for a missing key and nothing else; a present value of the wrong kind
    // still fails.
    const JsonValue* value = find(object, key);
    if (!value) {
        if (fallback)
            return *fallback;
        fail(where + ": \"" + std::string(key) + "\" is missing");
    }
    return numberOf(*value, where + ": \"" + std::string(key) + "\"");
}

bool flag(const JsonValue& object, std::string_view key, const std::string& where)
{
    const JsonValue* value = find(object, key);
    if (!value)
        return false;
    if (!value->isBool())
        fail(where + ": \"" + std::string(key) + "\" is not true or false");
    return value->boolValue();
}

// "0x..." or a decimal text, or a number; below 2^32.
std::uint32_t address(const JsonValue& object, std::string_view key, const std::string& where)
{
    const JsonValue& value = need(object, key, where);
    std::uint64_t result = 0;
    if (value.isString()) {
        std::string_view t = value.string();
        int base = 10;
        // The length test leaves a bare "0x" in base 10, where parsing stops at the x and the text
        // is refused.
        if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
            t.remove_prefix(2);
            base = 16;
        }
        // The whole text has to be used up, so "12 " and "12h" fail. An empty text and a leading
        // minus fail as well, since from_chars finds no digits for an unsigned number.
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), result, base);
        if (ec != std::errc() || end != t.data() + t.size())
            fail(where + ": \"" + std::string(key) + "\" is not an address");
    } else {
        const double d = numberOf(value, where + ": \"" + std::string(key) + "\"");
        // The range is tested before the cast, because converting a double that the integer cannot
        // hold is undefined. Fractions are refused instead of being cut off.
        if (d < 0 || d != std::floor(d) || d >= 4294967296.0)
            fail(where + ": \"" + std::string(key) + "\" is not an address");
        result = std::uint64_t(d);
    }
    // A text is parsed into 64 bits, so "0x100000000" gets this far and is refused here instead of
    // losing its top bit in the cast.
    if (result > 0xFFFFFFFFull)
        fail(where + ": \"" + std::string(key) + "\" is not an address");
    return std::uint32_t(result);
}

const JsonValue::Elements& array(const JsonValue& object, std::string_view key,
                                 const std::string& where, std::size_t limit, bool required = true)
{
    // The function returns a reference, so the empty list for an absent optional key has to
    // outlive the call.
    static const JsonValue::Elements none;
    const JsonValue* value = required ? &need(object, key, where) : find(object, key);
    if (!value)
        return none;
    if (!value->isArray())
        fail(where + ": \"" + std::string(key) + "\" is not a list");
    if (value->elements().size() > limit)
        fail(where + ": \"" + std::string(key) + "\" has more than " + std::to_string(limit) +
             " entries");
    return value->elements();
}

std::vector<double> numbers(const JsonValue::Elements& elements, const std::string& where)
{
    std::vector<double> result;
    result.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i)
        result.push_back(numberOf(elements[i], where + " value " + std::to_string(i + 1)));
    return result;
}

// Reads the fields that channels, maps, tables, scalars and enumerations have in common. The name
// comes first because the messages for all later fields quote it. The values themselves are read
// by the caller, which needs type, scale and offset in place to test whether they fit.
void readValueSpec(const JsonValue& object, DemoValueSpec& spec, const std::string& kind)
{
    spec.name = text(object, "name", kind);
    const std::string where = kind + " \"" + spec.name + "\"";
    if (spec.name.empty())
        fail(kind + ": a name is empty");
    spec.category = text(object, "category", where, false);
    spec.description = text(object, "description", where, false);
    spec.address = address(object, "address", where);
    spec.type = DemoRawType::fromText(find(object, "type") ? text(object, "type", where) : "u8");
    spec.scale = number(object, "scale", where, 1.0);
    // rawOf divides by the scale, so 0 has to be stopped before any value is converted.
    if (spec.scale == 0.0)
        fail(where + ": \"scale\" is 0");
    spec.offset = number(object, "offset", where, 0.0);
    spec.units = text(object, "units", where, false);
    spec.format = text(object, "format", where, false);
    // The definition's display formats: '#' optional and '9' shown digits,
    // '0', '5', '.', a leading '-', or 'x' / 'b' alone.
    if (spec.format.find_first_not_of("#905.-xb") != std::string::npos)
        fail(where + ": \"format\" \"" + spec.format +
             "\" is no display format (such as \"#.##\")");
    if (find(object, "range")) {
        // The range is passed on as the limits of the display and does not restrict the stored
        // values, which rawOf tests against the raw type. A list of three or more is already
        // refused by the limit of 2; equal ends are refused below.
        const std::vector<double> range = numbers(array(object, "range", where, 2), where + " range");
        if (range.size() != 2 || !(range[0] < range[1]))
            fail(where + ": \"range\" is not [minimum, maximum] with minimum below maximum");
        spec.hasViewRange = true;
        spec.viewMinimum = range[0];
        spec.viewMaximum = range[1];
    }
}

vellora::EcuDataRef refOf(std::uint32_t address, std::uint32_t size)
{
    vellora::EcuDataRef ref;
    ref.address = address;
    ref.size = size;
    return ref;
}

void writeBytes(vellora::ICalibration& calibration, std::uint32_t address,
                const std::vector<std::uint8_t>& bytes)
{
    calibration.writeBytes(refOf(address, std::uint32_t(bytes.size())), bytes.data(), 0, 0);
}

// Reads one element back as a physical value, the inverse of bytesOf. Four bytes are enough, as
// the types of fromText hold at most four. A failed read gives NaN, which passes through the
// interpolation in fuelAt and is caught by the isfinite tests in step.
double readPhysical(vellora::ICalibration& calibration, const DemoValueSpec& spec, int element)
{
    std::uint8_t data[4] = {};
    std::uint8_t states[4] = {};
    const std::uint32_t size = spec.type.size;
    if (!calibration.readBytes(refOf(spec.address + size * std::uint32_t(element), size), data,
                               states))
        return std::nan("");
    std::uint64_t raw = 0;
    for (std::uint32_t i = 0; i < size; ++i)
        raw |= std::uint64_t(data[i]) << (8 * i);
    std::int64_t value = std::int64_t(raw);
    // Carries the sign of a short type into 64 bits. For an i8 byte 0xFE, raw is 254 and bit 7 is
    // set, so 256 is taken off and the value is -2.
    if (spec.type.isSigned && size < 8 && (raw >> (8 * size - 1)) & 1)
        value -= std::int64_t(1) << (8 * size);
    return spec.scale * double(value) + spec.offset;
}

// Linear position of `value` among ascending breakpoints: index and weight
// of the next point, held to the ends.
std::pair<std::size_t, double> position(const std::vector<double>& points, double value)
{
    // At or below the first point the weight is 0. The caller still reads the site at index + 1,
    // which exists because the reader demands two points per axis.
    if (points.size() < 2 || value <= points.front())
        return {0, 0.0};
    // The index is that of the last but one point with full weight on the next, so index + 1 stays
    // inside the axis.
    if (value >= points.back())
        return {points.size() - 2, 1.0};
    // upper_bound finds the first point above the value, and the one before it starts the cell.
    // For the points 0, 10, 20 and the value 12 it finds index 2, which gives index 1 and weight
    // 0.2.
    std::size_t i =
        std::size_t(std::upper_bound(points.begin(), points.end(), value) - points.begin()) - 1;
    const double span = points[i + 1] - points[i];
    return {i, span > 0 ? (value - points[i]) / span : 0.0};
}

void writeIfNamed(const DemoUnitSource& source, vellora::ICalibration& memory,
                  const std::string& name, double physical)
{
    // A model output that names no channel has an empty name. As channels cannot have one, the
    // lookup gives null and the value is dropped.
    if (const DemoValueSpec* spec = source.channel(name)) {
        // The raw value is held to its type first, because rawOf throws on a value that does not
        // fit and a running model may pass the end of a channel. For a u8 with scale 0.5 and
        // offset -40, the physical value 88 is raw 256; it is held to 255 and written as 87.5.
        const double raw = std::clamp((physical - spec->offset) / spec->scale, spec->type.minimum(),
                                      spec->type.maximum());
        writeBytes(memory, spec->address,
                   spec->bytesOf(spec->scale * std::round(raw) + spec->offset));
    }
}

// Creates a category when its name first turns up and returns the same one afterwards, with `made`
// as the memory for one definition. An empty name gives null, which callers take as no category.
vellora::Category* categoryNamed(vellora::Vdf& vdf, std::map<std::string, vellora::Category*>& made,
                                 const std::string& name)
{
    if (name.empty())
        return nullptr;
    auto it = made.find(name);
    if (it != made.end())
        return it->second;
    vellora::Category* category = vdf.createCategory();
    category->setName(korr::String::fromUtf8(name));
    made[name] = category;
    return category;
}

// The unit's scalings: one user scalar per quantity its values carry
// ("Temperature" for every value in °C), shared by every object and axis of
// that quantity. It passes the object's own scaling on unchanged and adds
// only the display unit the user chooses for the quantity (Units /
// Scaling...); the object keeps its own format. Values without a quantity
// (lambda) have none.
class DemoScalings
{
public:
    explicit DemoScalings(vellora::Vdf& vdf) : vdf_(vdf) {}

    vellora::UserScalar* forUnits(const std::string& units)
    {
        // Units are written as quantity and unit around a colon, such as "engine_speed:rpm".
        // Without a colon the quantity is the whole text, and the test below turns it away.
        const std::size_t colon = units.find(':');
        const std::string quantity = units.substr(0, colon);
        if (colon == std::string::npos || quantity.empty() || quantity == "unitless" ||
            colon + 1 >= units.size())
            return nullptr;
        // One scalar serves the whole quantity, so the units of the first value that asks become
        // its units. Later values with another unit of the same quantity get this same scalar.
        if (auto it = made_.find(quantity); it != made_.end())
            return it->second;
        vellora::UserScalar* scalar = vdf_.createUserScalar();
        scalar->setName(korr::String::fromUtf8(titleOf(quantity)));
        scalar->setUnits(korr::units::UnitRef::fromScriptId(korr::String::fromUtf8(units)));
        scalar->setScaled(true);
        scalar->setFloatingPoint(true);
        made_[quantity] = scalar;
        return scalar;
    }

private:
    // "engine_speed" -> "Engine Speed".
    static std::string titleOf(const std::string& quantity)
    {
        std::string title;
        bool start = true;
        for (char c : quantity) {
            if (c == '_') {
                title += ' ';
                start = true;
            } else {
                // Letters outside a to z are copied as they are, so the bytes of a UTF-8 character
                // are not broken.
                title += start && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
                start = false;
            }
        }
        return title;
    }

    vellora::Vdf& vdf_;
    // Plain pointers to objects created through vdf_, keyed by quantity. Nothing here deletes
    // them, and the definition has to outlive this object.
    std::map<std::string, vellora::UserScalar*> made_;
};

// Gives any kind of definition object the fields of its specification. One template serves
// parameters, maps, tables and options because they share these setters. Without `scalings` the
// object gets no user scalar, which is how switches, enumerations, telemetry and CAN items are
// described.
template <class Item>
void describe(Item& item, const DemoValueSpec& spec, vellora::Vdf& vdf,
              std::map<std::string, vellora::Category*>& categories,
              DemoScalings* scalings = nullptr)
{
    item.setName(korr::String::fromUtf8(spec.name));
    item.setDataType(spec.type.dataType);
    item.setAddress(spec.address, spec.type.size);
    if (spec.type.isSigned)
        item.setFlag(vellora::EcuObject::kSigned, true);
    // A scale of 1 with offset 0 is not set at all, and the floating-point mark goes with the
    // scaling, so plain raw values stay marked as they were created.
    if (spec.scale != 1.0 || spec.offset != 0.0) {
        item.setScale(vellora::Var::ofDouble(spec.scale));
        item.setOffset(vellora::Var::ofDouble(spec.offset));
        item.setFloatingPoint(true);
    }
    if (!spec.units.empty())
        item.setUnits(korr::units::UnitRef::fromScriptId(korr::String::fromUtf8(spec.units)));
    // Objects refer to one another by their index in the definition, so the scalar, like the
    // category below, must have been created there before it can be assigned.
    if (vellora::UserScalar* scalar = scalings ? scalings->forUnits(spec.units) : nullptr)
        item.setUserScalarIndex(scalar->vdfIndex());
    if (!spec.format.empty())
        item.setFormatText(korr::String::fromUtf8(spec.format));
    if (!spec.description.empty())
        item.setDescription(korr::String::fromUtf8(spec.description));
    if (spec.hasViewRange) {
        item.setPhysicalMin(spec.viewMinimum);
        item.setPhysicalMax(spec.viewMaximum);
    }
    if (vellora::Category* category = categoryNamed(vdf, categories, spec.category))
        item.addCategory(category->vdfIndex());
}

void describeAxis(vellora::Axis& axis, const DemoAxisSpec& spec,
                  const std::map<std::string, vellora::Parameter*>& channels,
                  DemoScalings& scalings)
{
    // The definition file keeps an axis as its start and step (explicit
    // breakpoints live in memory only): the reader made sure they are even.
    axis.setCount(std::int32_t(spec.values.size()));
    // The points 500, 1000, 1500 are kept as count 3, start 500 and step 500. Reading values[1]
    // relies on the reader having refused axes with fewer than two points.
    axis.setStartAndStep(spec.values[0], spec.values[1] - spec.values[0]);
    axis.setName(korr::String::fromUtf8(spec.channel));
    // The link is made only if the channel's parameter already exists; otherwise the axis would
    // quietly remain without one. This is why the channels are built before maps and tables.
    if (auto it = channels.find(spec.channel); it != channels.end())
        axis.setChannelIndex(it->second->vdfIndex());
    if (!spec.units.empty())
        axis.setUnits(korr::units::UnitRef::fromScriptId(korr::String::fromUtf8(spec.units)));
    if (vellora::UserScalar* scalar = scalings.forUnits(spec.units))
        axis.setUserScalarIndex(scalar->vdfIndex());
}

// The sums are made in 64 bits, so an address near the top of 32 bits cannot wrap round and appear
// to lie inside. In a region of 16 bytes at 0x100, one byte at 0x10F fits and two do not.
bool inside(const DemoRegionSpec& region, std::uint32_t address, std::uint64_t size)
{
    return address >= region.start &&
           std::uint64_t(address) + size <= std::uint64_t(region.start) + region.size;
}

// The memory of a named item the CAN options may send: address and size.
std::optional<std::pair<std::uint32_t, std::uint32_t>> itemMemory(const DemoUnitSource& source,
                                                                  const std::string& name)
{
    // The kinds are searched in a fixed order and the first match wins, so a channel hides a
    // scalar of the same name. A switch counts as the whole byte that holds its bit. Maps and
    // tables are not searched.
    for (const DemoValueSpec& c : source.channels)
        if (c.name == name)
            return std::pair{c.address, c.type.size};
    for (const DemoScalarSpec& s : source.scalars)
        if (s.name == name)
            return std::pair{s.address, s.type.size};
    for (const DemoSwitchSpec& s : source.switches)
        if (s.name == name)
            return std::pair{s.address, std::uint32_t(1)};
    for (const DemoEnumerationSpec& e : source.enumerations)
        if (e.name == name)
            return std::pair{e.address, e.type.size};
    return std::nullopt;
}

// The "can" object: the CAN telemetry and receive options, and the words the
// receive fills. Comms codes name items read before it.
void readCanSetup(const JsonValue& can, DemoUnitSource& source)
{
    if (!can.isObject())
        fail("unit: \"can\" is not an object");
    for (const JsonValue& o : array(can, "options", "can", kMaxChannels, false)) {
        DemoCanOptionSpec spec;
        spec.name = text(o, "name", "CAN option");
        const std::string where = "CAN option \"" + spec.name + "\"";
        if (spec.name.empty())
            fail("CAN option: a name is empty");
        spec.category = text(o, "category", where, false);
        spec.address = address(o, "address", where);
        const std::string type = text(o, "type", where);
        // fromText does not know the comms-code types, so they are matched here first. Their last
        // numbers, 27 to 29, are the data types by which buildDemoDefinition later recognises an
        // option that holds a comms code.
        const bool code = type.rfind("cc", 0) == 0;
        if (type == "cc16")
            spec.type = {2, false, 27};
        else if (type == "cc24")
            spec.type = {3, false, 28};
        else if (type == "cc32")
            spec.type = {4, false, 29};
        else
            spec.type = DemoRawType::fromText(type);
        // At most one source may be given. With none of them the option takes the value 0 through
        // the fallback further down.
        const int sources = int(find(o, "value") != nullptr) + int(find(o, "sends") != nullptr) +
                            int(find(o, "fixed") != nullptr);
        if (sources > 1)
            fail(where + ": give one of \"value\", \"sends\" and \"fixed\"");
        if (find(o, "sends")) {
            const std::string item = text(o, "sends", where);
            const auto memory = itemMemory(source, item);
            if (!code)
                fail(where + ": \"sends\" needs a comms-code type (cc16, cc24 or cc32)");
            if (!memory)
                fail(where + ": no channel, scalar, switch or enumeration \"" + item + "\"");
            // The code is built from the item's address and its size in bytes; a size the code
            // cannot express is refused at once.
            vellora::EcuComCode cc(memory->first, 0);
            if (!cc.setSize(memory->second))
                fail(where + ": \"" + item + "\" has a size no comms code holds");
            // encode24 and encode32 can report that they found no encoding, while the 16-bit form
            // returns a plain number. Its limits are therefore tested below: addresses up to
            // 0x1FFF and sizes of 1 or 2.
            const std::optional<std::uint32_t> encoded =
                type == "cc16"   ? std::optional<std::uint32_t>(cc.encode16())
                : type == "cc24" ? cc.encode24()
                                 : cc.encode32();
            if (!encoded || (type == "cc16" && (memory->first > 0x1FFF || memory->second > 2)))
                fail(where + ": \"" + item + "\" does not fit a " + type + " comms code");
            spec.raw = *encoded;
        } else if (find(o, "fixed")) {
            const double byte = number(o, "fixed", where);
            if (type != "cc16" || byte < 0 || byte > 255 || byte != std::floor(byte))
                fail(where + ": \"fixed\" is a byte 0 to 255 of a cc16 option");
            // The byte sits in the low half of the word: 0x41 becomes 0x7F41. Serial telemetry
            // slots use the same form for their fixed bytes.
            spec.raw = 0x7F00u + std::uint32_t(byte);
        } else {
            const double value = number(o, "value", where, 0.0);
            // Negative values are refused for signed types too. The upper limit comes from the
            // type, so a cc24 option takes up to 16777215.
            if (value < 0 || value > spec.type.maximum() || value != std::floor(value))
                fail(where + ": \"value\" does not fit its raw type");
            spec.raw = std::uint64_t(value);
        }
        if (find(o, "items")) {
            for (const JsonValue& item : array(o, "items", where, kMaxAxisPoints)) {
                if (!item.isString())
                    fail(where + ": an item is not a text");
                spec.items.push_back(item.string());
            }
            // With items, the raw value is the number of the chosen one counted from 0, so three
            // items allow 0 to 2.
            if (spec.items.empty() || spec.raw >= spec.items.size())
                fail(where + ": \"value\" names no item");
        }
        source.canOptions.push_back(spec);
    }
    for (const JsonValue& w : array(can, "receive_words", "can", kMaxChannels, false)) {
        DemoValueSpec spec;
        spec.name = text(w, "name", "CAN receive word");
        const std::string where = "CAN receive word \"" + spec.name + "\"";
        spec.category = text(w, "category", where, false);
        spec.address = address(w, "address", where);
        // Receive words are 16 bits unsigned; a "type" in the text is not looked at.
        spec.type = DemoRawType::fromText("u16");
        source.canWords.push_back(spec);
    }
}

} // namespace

// ---------------------------------------------------------------------------

DemoRawType DemoRawType::fromText(std::string_view text)
{
    struct Row
    {
        std::string_view name;
        DemoRawType type;
    };
    // Each row holds the size in bytes, whether the type is signed, and the definition's number
    // for the data type. The sizes stay at four bytes or fewer, which readPhysical relies on for
    // its buffers.
    static const Row rows[] = {
        {"u8", {1, false, 11}}, {"i8", {1, true, 10}},  {"u16", {2, false, 7}},
        {"i16", {2, true, 9}},  {"u32", {4, false, 3}}, {"i32", {4, true, 5}},
    };
    for (const Row& row : rows)
        if (row.name == text)
            return row.type;
    fail("unknown type \"" + std::string(text) + "\" (u8, i8, u16, i16, u32 or i32)");
}

double DemoRawType::minimum() const
{
    return isSigned ? -std::ldexp(1.0, int(8 * size) - 1) : 0.0;
}

// Both limits are whole numbers that a double holds exactly, so comparing against them loses
// nothing: i8 runs from -128 to 127, and u32 ends at 4294967295.
double DemoRawType::maximum() const
{
    return isSigned ? std::ldexp(1.0, int(8 * size) - 1) - 1.0
                    : std::ldexp(1.0, int(8 * size)) - 1.0;
}

// Takes the offset off, divides by the scale and rounds to the nearest whole number: with scale
// 0.5 and offset -40, the value 20 becomes raw 120. The limits are tested before the cast, which
// would be undefined for a value out of range. The reader also calls this for the exception alone.
std::int64_t DemoValueSpec::rawOf(double physical) const
{
    const double raw = std::round((physical - offset) / scale);
    if (!std::isfinite(raw) || raw < type.minimum() || raw > type.maximum()) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g", physical);
        fail("\"" + name + "\": the value " + buffer + " does not fit its raw type");
    }
    return std::int64_t(raw);
}

// A negative raw value becomes its two's complement, and the type's size decides how many bytes
// are kept. As an i16, -2 is stored as FE FF.
std::vector<std::uint8_t> DemoValueSpec::bytesOf(double physical) const
{
    const std::uint64_t raw = std::uint64_t(rawOf(physical));
    std::vector<std::uint8_t> bytes(type.size);
    for (std::uint32_t i = 0; i < type.size; ++i)
        bytes[i] = std::uint8_t(raw >> (8 * i));
    return bytes;
}

// Null means no such channel. The pointer leads into the vector, so it must not be kept while
// channels are still being added.
const DemoValueSpec* DemoUnitSource::channel(std::string_view name) const
{
    for (const DemoValueSpec& c : channels)
        if (c.name == name)
            return &c;
    return nullptr;
}

const DemoMapSpec* DemoUnitSource::map(std::string_view name) const
{
    for (const DemoMapSpec& m : maps)
        if (m.name == name)
            return &m;
    return nullptr;
}

const DemoMapSpec* DemoUnitSource::table(std::string_view name) const
{
    for (const DemoMapSpec& t : tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

// The order of reading follows the references: axes name channels, maps and tables name axes, a
// channel's "modifies" names a map, and CAN options name items of several kinds. The region test
// and the model come after all of these. The result is returned only once everything has passed,
// so a caller does not see a half-read unit.
DemoUnitSource readDemoUnitSource(std::string_view text)
{
    JsonValue root;
    const korr::parsers::ParseError error = root.parse(text);
    if (error.code != korr::parsers::ErrorCode::None)
        fail("not a JSON text (" + error.message + ")");
    if (!root.isObject())
        fail("the text is not a JSON object");

    DemoUnitSource source;
    // The parameter `text` hides the function of the same name here, so calls to the function need
    // the full qualification.
    source.name = ::txcore::text(root, "name", "unit");
    source.version = ::txcore::text(root, "version", "unit");
    source.description = ::txcore::text(root, "description", "unit", false);
    if (source.name.empty() || source.version.empty())
        fail("unit: the name and version must not be empty");

    for (const JsonValue& r : array(root, "regions", "unit", kMaxItems)) {
        DemoRegionSpec region;
        region.name = ::txcore::text(r, "name", "region");
        const std::string where = "region \"" + region.name + "\"";
        region.start = address(r, "start", where);
        const double size = number(r, "size", where);
        if (size <= 0 || size > 1048576 || size != std::floor(size))
            fail(where + ": \"size\" must be a whole number from 1 to 1048576");
        region.size = std::uint32_t(size);
        // The unit speaks the program's extended protocol, whose frames
        // carry 16-bit addresses; the identity header sits at 0x1F00.
        if (std::uint64_t(region.start) + region.size > kAddressLimit)
            fail(where + " ends beyond address 0xFFFF, the protocol's last");
        // The sum cannot wrap in 32 bits, because the test before it has already held the end of
        // the region to 0x10000.
        if (region.start < kHeaderEnd && region.start + region.size > kHeaderStart)
            fail(where + " covers the identity header at 0x1F00");
        // A volatile region counts as a valid place for items in the test further down, but
        // buildDemoDefinition does not make a region of it.
        region.isVolatile = flag(r, "volatile", where);
        source.regions.push_back(region);
    }
    if (source.regions.empty())
        fail("unit: no region");

    for (const JsonValue& c : array(root, "channels", "unit", kMaxChannels)) {
        DemoValueSpec spec;
        readValueSpec(c, spec, "channel");
        // The name is only stored for now, as the maps are not read yet; it is looked up after
        // them.
        spec.modifies = ::txcore::text(c, "modifies", "channel \"" + spec.name + "\"", false);
        // Axes, the model and the builder's own table find channels by name, so a second channel
        // with the same name could not be reached.
        if (source.channel(spec.name))
            fail("channel \"" + spec.name + "\" is named twice");
        source.channels.push_back(spec);
    }

    if (const JsonValue* axes = find(root, "axes")) {
        if (!axes->isObject())
            fail("unit: \"axes\" is not an object");
        if (axes->members().size() > kMaxItems)
            fail("unit: more than 64 axes");
        for (const auto& member : axes->members()) {
            const std::string where = "axis \"" + member.key + "\"";
            DemoAxisSpec axis;
            axis.channel = ::txcore::text(member.value, "channel", where);
            if (!source.channel(axis.channel))
                fail(where + ": no channel \"" + axis.channel + "\"");
            axis.units = ::txcore::text(member.value, "units", where, false);
            axis.values = numbers(array(member.value, "values", where, kMaxAxisPoints), where);
            if (axis.values.size() < 2)
                fail(where + ": fewer than two points");
            // Being sorted still allows equal neighbours; the second test refuses those, so the
            // points strictly rise and the first step cannot be 0.
            if (!std::is_sorted(axis.values.begin(), axis.values.end()) ||
                std::adjacent_find(axis.values.begin(), axis.values.end()) != axis.values.end())
                fail(where + ": the points do not rise");
            // Every point is compared with the start plus a multiple of the first step, so small
            // errors do not add up along the axis. The tolerance allows for decimal steps such as
            // 0.1. The points 0, 500, 1100 fail at the last one, where 1000 is due.
            const double step = axis.values[1] - axis.values[0];
            for (std::size_t i = 1; i < axis.values.size(); ++i)
                if (std::abs(axis.values[i] - (axis.values[0] + step * double(i))) >
                    1e-9 * std::max(1.0, std::abs(axis.values[i])))
                    fail(where + ": the points are not evenly spaced");
            source.axes[member.key] = axis;
        }
    }

    // Reads a map with two axes or a table with one. It fills the fields in common first, then
    // resolves the axes, and converts the values last, when the type and scaling to test them
    // against are known.
    auto readGrid = [&](const JsonValue& m, std::size_t axisCount, const std::string& kind) {
        DemoMapSpec spec;
        readValueSpec(m, spec, kind);
        const std::string where = kind + " \"" + spec.name + "\"";
        std::size_t expected = 1;
        if (axisCount == 2) {
            // Axis 0 is the map's x (its columns), axis 1 its y (its rows).
            spec.axes.push_back(::txcore::text(m, "x", where));
            spec.axes.push_back(::txcore::text(m, "y", where));
        } else {
            spec.axes.push_back(::txcore::text(m, "axis", where));
        }
        for (const std::string& axis : spec.axes) {
            auto it = source.axes.find(axis);
            if (it == source.axes.end())
                fail(where + ": no axis \"" + axis + "\"");
            expected *= it->second.values.size();
        }
        const JsonValue::Elements& values = array(m, "values", where, kMaxAxisPoints);
        if (axisCount == 2) {
            // Written as rows over y, each across x; kept in memory order,
            // where site (x, y) is element x * (y points) + y.
            const std::size_t columns = source.axes[spec.axes[0]].values.size();
            const std::size_t rows = source.axes[spec.axes[1]].values.size();
            if (values.size() != rows)
                fail(where + ": " + std::to_string(values.size()) +
                     " rows where the y axis holds " + std::to_string(rows));
            // With three columns and two rows, the text [[1, 2, 3], [4, 5, 6]] is kept as 1, 4, 2,
            // 5, 3, 6: each column in one piece. fuelAt and the base writer use the same order, so
            // a change here has to be made in fuelAt too.
            spec.values.assign(rows * columns, 0.0);
            for (std::size_t row = 0; row < rows; ++row) {
                if (!values[row].isArray() || values[row].elements().size() != columns)
                    fail(where + ": row " + std::to_string(row + 1) + " does not hold " +
                         std::to_string(columns) + " values");
                const std::vector<double> line =
                    numbers(values[row].elements(), where + " row " + std::to_string(row + 1));
                for (std::size_t column = 0; column < columns; ++column)
                    spec.values[column * rows + row] = line[column];
            }
        } else {
            spec.values = numbers(values, where);
        }
        // Maps have had their rows and columns counted above, so this test is what catches a table
        // whose list does not match its axis.
        if (spec.values.size() != expected)
            fail(where + ": " + std::to_string(spec.values.size()) +
                 " values where the axes hold " + std::to_string(expected));
        // The results are dropped; the call is made for its exception, so that a value that does
        // not fit is reported while reading and not when the base bytes are written.
        for (double v : spec.values)
            spec.rawOf(v);
        if (find(m, "default")) {
            spec.hasDefault = true;
            spec.defaultValue = number(m, "default", where, 0.0);
            spec.rawOf(spec.defaultValue);
        }
        return spec;
    };
    for (const JsonValue& m : array(root, "maps", "unit", kMaxItems, false))
        source.maps.push_back(readGrid(m, 2, "map"));
    for (const JsonValue& t : array(root, "tables", "unit", kMaxItems, false))
        source.tables.push_back(readGrid(t, 1, "table"));
    // Done here because both sides are known only now: the channels were read before the maps.
    for (const DemoValueSpec& c : source.channels)
        if (!c.modifies.empty() &&
            std::none_of(source.maps.begin(), source.maps.end(),
                         [&](const DemoMapSpec& m) { return m.name == c.modifies; }))
            fail("channel \"" + c.name + "\": no map \"" + c.modifies + "\" to modify");

    for (const JsonValue& s : array(root, "scalars", "unit", kMaxItems, false)) {
        DemoScalarSpec spec;
        readValueSpec(s, spec, "scalar");
        const std::string where = "scalar \"" + spec.name + "\"";
        spec.value = number(s, "value", where);
        spec.rawOf(spec.value);
        if (find(s, "pin")) {
            static const std::pair<const char*, const char*> kinds[] = {
                {"output", "out_pin"}, {"a2d", "a2d_in"}, {"pwm", "pwm_sel"}, {"switch", "swt_in"}};
            const std::string kind = ::txcore::text(s, "pin", where);
            // An unknown kind matches no entry and leaves the attribute empty, which the test
            // after the loop reports.
            for (const auto& [name, attribute] : kinds)
                if (kind == name)
                    spec.pinAttribute = attribute;
            if (spec.pinAttribute.empty())
                fail(where + ": \"pin\" \"" + kind + "\" is not output, a2d, pwm or switch");
        }
        source.scalars.push_back(spec);
    }
    for (const JsonValue& s : array(root, "switches", "unit", kMaxItems, false)) {
        DemoSwitchSpec spec;
        spec.name = ::txcore::text(s, "name", "switch");
        const std::string where = "switch \"" + spec.name + "\"";
        spec.category = ::txcore::text(s, "category", where, false);
        spec.address = address(s, "address", where);
        const double bit = number(s, "bit", where, 0.0);
        if (bit < 0 || bit > 7 || bit != std::floor(bit))
            fail(where + ": \"bit\" must be 0 to 7");
        spec.bit = int(bit);
        spec.value = flag(s, "value", where);
        source.switches.push_back(spec);
    }
    for (const JsonValue& e : array(root, "enumerations", "unit", kMaxItems, false)) {
        DemoEnumerationSpec spec;
        readValueSpec(e, spec, "enumeration");
        const std::string where = "enumeration \"" + spec.name + "\"";
        for (const JsonValue& item : array(e, "items", where, kMaxAxisPoints)) {
            if (!item.isString())
                fail(where + ": an item is not a text");
            spec.items.push_back(item.string());
        }
        if (spec.items.empty())
            fail(where + ": no items");
        const double value = number(e, "value", where, 0.0);
        if (value < 0 || value >= double(spec.items.size()) || value != std::floor(value))
            fail(where + ": \"value\" names no item");
        spec.value = int(value);
        // The highest item number has to fit the raw type as well as the chosen one, since the
        // user may select any item later.
        spec.rawOf(double(spec.items.size() - 1));
        source.enumerations.push_back(spec);
    }

    for (const JsonValue& t : array(root, "serial_telemetry", "unit", kMaxItems, false)) {
        DemoSerialTelemetrySpec spec;
        const double channel = number(t, "channel", "serial telemetry");
        if (channel < 1 || channel > 99 || channel != std::floor(channel))
            fail("serial telemetry: \"channel\" must be 1 to 99");
        spec.channel = unsigned(channel);
        const std::string where = "serial telemetry " + std::to_string(spec.channel);
        // A running address. The settings are laid out without gaps in the order they are written
        // in the text, and the slots follow directly: a four-byte setting at 0x100 puts the next
        // entry at 0x104. Reordering the settings in the text therefore moves them in memory.
        std::uint32_t at = address(t, "address", where);
        static const char* const kSuffixes[] = {
            "count",   "baud",        "chan 0", "channel",   "checksum all", "checksum inv",
            "disable", "uart enable", "header", "mode 9bit", "mode odd",     "mode parity"};
        if (const JsonValue* settings = find(t, "settings")) {
            if (!settings->isObject())
                fail(where + ": \"settings\" is not an object");
            for (const auto& member : settings->members()) {
                DemoTelemetrySettingSpec setting;
                setting.suffix = std::string(member.key);
                if (std::find(std::begin(kSuffixes), std::end(kSuffixes), setting.suffix) ==
                    std::end(kSuffixes))
                    fail(where + ": no setting \"" + setting.suffix + "\"");
                const double value = numberOf(member.value, where + ": \"" + setting.suffix + "\"");
                // The size is asked after the suffix has been set and checked. A four-byte setting
                // takes a full 32-bit value, the others one byte.
                const double limit = setting.size() == 4 ? 4294967295.0 : 255.0;
                if (value < 0 || value > limit || value != std::floor(value))
                    fail(where + ": \"" + setting.suffix + "\" does not fit its option");
                setting.value = std::uint32_t(value);
                setting.address = at;
                at += setting.size();
                spec.settings.push_back(setting);
            }
        }
        for (const JsonValue& slot : array(t, "slots", where, 99)) {
            DemoTelemetrySlotSpec s;
            const std::string what = where + " slot " + std::to_string(spec.slots.size() + 1);
            if (find(slot, "fixed")) {
                s.fixed = true;
                // Read as an address so that the byte may be written as a number or as a text such
                // as "0x41"; the limit of one byte is tested separately.
                const std::uint32_t byte = address(slot, "fixed", what);
                if (byte > 0xFF)
                    fail(what + ": a fixed byte is 0 to 0xFF");
                s.fixedByte = std::uint8_t(byte);
                s.code = 0x7F00u | byte;
            } else {
                s.channel = ::txcore::text(slot, "channel", what);
                const DemoValueSpec* live = source.channel(s.channel);
                if (!live)
                    fail(what + ": no channel \"" + s.channel + "\"");
                const double byte = number(slot, "byte", what, 0.0);
                // Counts bytes inside the channel from the lowest: a u16 channel offers 0 and 1.
                if (byte < 0 || byte >= live->type.size || byte != std::floor(byte))
                    fail(what + ": \"byte\" lies outside the channel");
                // For a channel at 0x0102, byte 1 gives the address 0x0103 and the code 0x10103.
                // The size code stays clear of the address because the region test below refuses
                // channels beyond 0xFFFF.
                s.byte = std::uint32_t(byte);
                // The 24-bit form: the address, then the size code of 1 byte.
                s.code = (live->address + s.byte) | (1u << 16);
            }
            s.address = at;
            at += s.size();
            spec.slots.push_back(s);
        }
        source.serialTelemetry.push_back(spec);
    }
    if (const JsonValue* can = find(root, "can")) {
        readCanSetup(*can, source);
    }

    // Every item lies inside a region.
    auto check = [&](const std::string& name, std::uint32_t at, std::uint64_t size) {
        // An item has to lie in one region as a whole; running over from one into the next is
        // refused even if the two adjoin.
        for (const DemoRegionSpec& region : source.regions)
            if (inside(region, at, size))
                return;
        fail("\"" + name + "\" lies outside every region");
    };
    for (const DemoValueSpec& c : source.channels)
        check(c.name, c.address, c.type.size);
    // The list holds pointers so that maps and tables go through the same loop without being
    // copied. The element count times the size is the whole extent of the grid.
    for (const auto* list : {&source.maps, &source.tables})
        for (const DemoMapSpec& m : *list)
            check(m.name, m.address, std::uint64_t(m.type.size) * m.values.size());
    for (const DemoScalarSpec& s : source.scalars)
        check(s.name, s.address, s.type.size);
    for (const DemoSwitchSpec& s : source.switches)
        check(s.name, s.address, 1);
    for (const DemoEnumerationSpec& e : source.enumerations)
        check(e.name, e.address, e.type.size);
    for (const DemoSerialTelemetrySpec& t : source.serialTelemetry) {
        for (const DemoTelemetrySettingSpec& setting : t.settings)
            check("tele" + std::to_string(t.channel) + " " + setting.suffix, setting.address,
                  setting.size());
        for (const DemoTelemetrySlotSpec& slot : t.slots)
            check("tele" + std::to_string(t.channel) + " data", slot.address, slot.size());
    }
    for (const DemoCanOptionSpec& o : source.canOptions)
        check(o.name, o.address, o.type.size);
    for (const DemoValueSpec& w : source.canWords)
        check(w.name, w.address, w.type.size);

    // The model is optional. Each number falls back to the value the specification already holds,
    // so a text can change one of them and leave the rest.
    if (const JsonValue* model = find(root, "model")) {
        const std::string where = "model";
        DemoModelSpec& spec = source.model;
        spec.idle = number(*model, "idle", where, spec.idle);
        spec.top = number(*model, "top", where, spec.top);
        spec.periodSeconds = number(*model, "period_s", where, spec.periodSeconds);
        if (spec.idle <= 0 || spec.top <= spec.idle || spec.periodSeconds <= 0)
            fail("model: idle, top and period_s must be positive, top above idle");
        // Ties each key to the field it fills, so that one loop can read them and check their
        // channels. A missing key leaves the name empty, and the model then does not write that
        // output.
        const std::pair<const char*, std::string*> channels[] = {
            {"speed", &spec.speed},     {"load", &spec.load}, {"throttle", &spec.throttle},
            {"coolant", &spec.coolant}, {"air", &spec.air},   {"lambda", &spec.lambda},
            {"battery", &spec.battery}, {"duty", &spec.duty}};
        for (const auto& [key, target] : channels) {
            *target = ::txcore::text(*model, key, where, false);
            if (!target->empty() && !source.channel(*target))
                fail("model: no channel \"" + *target + "\"");
        }
        // Without a fuel map fuelAt gives NaN, and step falls back to the lean end for lambda and
        // to duty 0.
        spec.fuelMap = ::txcore::text(*model, "fuel_map", where, false);
        if (!spec.fuelMap.empty() && !source.map(spec.fuelMap))
            fail("model: no map \"" + spec.fuelMap + "\"");
        spec.warmup = ::txcore::text(*model, "warmup", where, false);
        if (!spec.warmup.empty() && !source.table(spec.warmup))
            fail("model: no table \"" + spec.warmup + "\"");
    }
    return source;
}

// Builds the objects in the order their links need, since a link is an index into the definition.
// It writes no bytes; writeDemoBaseValues fills the same addresses from the same source.
std::shared_ptr<vellora::Vdf> buildDemoDefinition(const DemoUnitSource& source)
{
    using namespace vellora;
    auto vdf = std::make_shared<Vdf>();
    const std::string identity = "{\"Name\":\"" + source.name + "\",\"Version\":\"" +
                                 source.version + "\",\"DefinitionType\":\"vdf\"}";
    vdf->setIdentity(EcuIdentity::fromJson(identity));
    vdf->setName(korr::String::fromUtf8(source.name));
    vdf->setVersion(korr::String::fromUtf8(source.version));
    // Has to agree with bytesOf and readPhysical, which put the low byte first.
    vdf->setEndianMode(EndianMode::LittleEndian);
    vdf->setProtocolForPort(korr::String("COM"), protocolSpecForKind(ProtocolKind::KorrExtended));
    vdf->setDefaultProtocol(protocolSpecForKind(ProtocolKind::KorrExtended));

    // Calibration regions only: the live values' RAM is memory the unit
    // computes, which reads, writes and verifies of the calibration leave out.
    for (const DemoRegionSpec& spec : source.regions) {
        if (spec.isVolatile)
            continue;
        Region* region = vdf->createRegion();
        region->setName(korr::String::fromUtf8(spec.name));
        region->setRange(spec.start, spec.size);
        region->setPresent(true);
    }

    // The system bytes the program's protocol reads on connecting.
    auto system = [&](const char* name, std::uint32_t at, std::uint32_t size) {
        Parameter* p = vdf->createParameter();
        p->setName(korr::String(name));
        p->setAddress(at, size);
        // The numbers are those of u8 and u16 in DemoRawType::fromText; the hidden parameters here
        // are one or two bytes long.
        p->setDataType(size == 1 ? 11 : 7);
        p->setFlag(EcuObject::kHidden, true);
    };
    system("secstat", DemoSystemAddresses::kSecstat, 1);
    system("comok", DemoSystemAddresses::kComok, 1);
    system("FTR_ACK", DemoSystemAddresses::kFtrAck, 1);
    system("ISP Enable Code", DemoSystemAddresses::kIspEnable, 1);
    system("Run Time", DemoSystemAddresses::kRunTime, 2);

    // These three are shared by all the loops below: categories and scalars are created once and
    // reused, and `channels` leads from a name to its parameter for the axes and the map trims.
    std::map<std::string, Category*> categories;
    std::map<std::string, Parameter*> channels;
    DemoScalings scalings(*vdf);
    for (const DemoValueSpec& spec : source.channels) {
        Parameter* p = vdf->createParameter();
        describe(*p, spec, *vdf, categories, &scalings);
        channels[spec.name] = p;
    }
    for (const DemoMapSpec& spec : source.maps) {
        // The trims can be set only after the map exists, as its index is needed. The first map,
        // index 0, is stored in its channels as 1.
        Map* map = vdf->createMap();
        describe(*map, spec, *vdf, categories, &scalings);
        describeAxis(map->axisObject(0), source.axes.at(spec.axes[0]), channels, scalings);
        describeAxis(map->axisObject(1), source.axes.at(spec.axes[1]), channels, scalings);
        if (spec.hasDefault)
            map->setDefault(Var::ofDouble(spec.defaultValue));
        // A live trim of the map: the map's number, counted from 1.
        for (const DemoValueSpec& channel : source.channels)
            if (channel.modifies == spec.name)
                channels.at(channel.name)->setModifierMap(std::uint16_t(map->vdfIndex() + 1));
    }
    for (const DemoMapSpec& spec : source.tables) {
        Table* table = vdf->createTable();
        describe(*table, spec, *vdf, categories, &scalings);
        describeAxis(table->xAxis(), source.axes.at(spec.axes[0]), channels, scalings);
        if (spec.hasDefault)
            table->setDefault(Var::ofDouble(spec.defaultValue));
    }
    for (const DemoScalarSpec& spec : source.scalars) {
        Option* option = vdf->createOption();
        describe(*option, spec, *vdf, categories, &scalings);
        if (!spec.pinAttribute.empty())
            option->setAttribute(korr::String::fromUtf8(spec.pinAttribute), korr::String("1"));
    }
    for (const DemoSwitchSpec& spec : source.switches) {
        Option* option = vdf->createOption();
        // A switch has no type or scaling of its own, so a bare specification carries its name,
        // category and address through describe. The mask then narrows the option to one bit: bit
        // 3 gives 0x08.
        DemoValueSpec plain;
        plain.name = spec.name;
        plain.category = spec.category;
        plain.address = spec.address;
        describe(*option, plain, *vdf, categories);
        option->setMask(std::uint64_t(1) << spec.bit);
    }
    for (const DemoEnumerationSpec& spec : source.enumerations) {
        // The enumeration is created before its option, which stores the index. Each entry's value
        // is its position in the list, the same number the base bytes hold.
        Enumeration* names = vdf->createEnumeration();
        names->setName(korr::String::fromUtf8(spec.name + " names"));
        for (std::size_t i = 0; i < spec.items.size(); ++i)
            names->addEntry(korr::String::fromUtf8(spec.items[i]), Var::ofUInt32(std::uint32_t(i)));
        Option* option = vdf->createOption();
        describe(*option, spec, *vdf, categories);
        option->setEnumeration(names->vdfIndex());
    }
    for (const DemoSerialTelemetrySpec& spec : source.serialTelemetry) {
        const std::string head = "tele" + std::to_string(spec.channel);
        for (const DemoTelemetrySettingSpec& setting : spec.settings) {
            Option* option = vdf->createOption();
            DemoValueSpec plain;
            plain.name = head + " " + setting.suffix;
            plain.category = "Telemetry";
            plain.address = setting.address;
            plain.type = DemoRawType::fromText(setting.size() == 4 ? "u32" : "u8");
            describe(*option, plain, *vdf, categories);
        }
        for (std::size_t i = 0; i < spec.slots.size(); ++i) {
            const DemoTelemetrySlotSpec& slot = spec.slots[i];
            Option* option = vdf->createOption();
            // Two digits and the terminating zero. The reader allows at most 99 slots, so the
            // number fits; the first slot of channel 1 is named "tele1 data01".
            char number[3];
            std::snprintf(number, sizeof number, "%02u", unsigned(i + 1));
            option->setName(korr::String::fromUtf8(head + " data" + number));
            // The little-endian comms-code data types: 16-bit 27, 24-bit 28.
            option->setDataType(slot.fixed ? 27 : 28);
            option->setAddress(slot.address, slot.size());
            option->setCommCode(true);
            if (Category* category = categoryNamed(*vdf, categories, "Telemetry"))
                option->addCategory(category->vdfIndex());
        }
    }
    for (const DemoCanOptionSpec& spec : source.canOptions) {
        Option* option = vdf->createOption();
        describe(*option, spec, *vdf, categories);
        // A data slot holds a comms code: the editors show the value it names.
        const std::uint32_t type = spec.type.dataType;
        if (type == 27 || type == 28 || type == 29)
            option->setCommCode(true);
        // Options without items are complete at this point. The comms-code mark has to be set
        // before this line, as such options usually leave the loop here.
        if (spec.items.empty())
            continue;
        Enumeration* names = vdf->createEnumeration();
        names->setName(korr::String::fromUtf8(spec.name + " names"));
        for (std::size_t i = 0; i < spec.items.size(); ++i)
            names->addEntry(korr::String::fromUtf8(spec.items[i]), Var::ofUInt32(std::uint32_t(i)));
        option->setEnumeration(names->vdfIndex());
    }
    for (const DemoValueSpec& spec : source.canWords) {
        // Receive words are not entered in `channels`, so axes and trims cannot refer to them.
        Parameter* word = vdf->createParameter();
        describe(*word, spec, *vdf, categories);
    }
    return vdf;
}

// Fills the memory with the starting bytes of everything except the channels and CAN receive
// words, which have no base value in the source. The physical values have passed rawOf while being
// read, so bytesOf finds room for them here.
void writeDemoBaseValues(const DemoUnitSource& source, vellora::ICalibration& calibration)
{
    // Elements follow one another from the item's address: in an i16 map at 0x200, element 3 lies
    // at 0x206.
    for (const auto* list : {&source.maps, &source.tables})
        for (const DemoMapSpec& spec : *list)
            for (std::size_t i = 0; i < spec.values.size(); ++i)
                writeBytes(calibration, spec.address + spec.type.size * std::uint32_t(i),
                           spec.bytesOf(spec.values[i]));
    for (const DemoScalarSpec& spec : source.scalars)
        writeBytes(calibration, spec.address, spec.bytesOf(spec.value));
    // The byte is read, changed in one bit and written back, so that switches sharing a byte keep
    // each other's setting: bits 0 and 3 set one after the other leave 0x09 in a byte that was 0.
    for (const DemoSwitchSpec& spec : source.switches) {
        std::uint8_t byte = 0;
        std::uint8_t state = 0;
        calibration.readBytes(refOf(spec.address, 1), &byte, &state);
        byte = spec.value ? std::uint8_t(byte | (1u << spec.bit))
                          : std::uint8_t(byte & ~(1u << spec.bit));
        writeBytes(calibration, spec.address, {byte});
    }
    for (const DemoEnumerationSpec& spec : source.enumerations)
        writeBytes(calibration, spec.address, spec.bytesOf(double(spec.value)));
    for (const DemoSerialTelemetrySpec& spec : source.serialTelemetry) {
        for (const DemoTelemetrySettingSpec& setting : spec.settings) {
            std::vector<std::uint8_t> bytes;
            for (std::uint32_t i = 0; i < setting.size(); ++i)
                bytes.push_back(std::uint8_t(setting.value >> (8 * i)));
            writeBytes(calibration, setting.address, bytes);
        }
        for (const DemoTelemetrySlotSpec& slot : spec.slots) {
            // The code is cut to the bytes the slot takes, low byte first: 0x10103 in three bytes
            // is stored as 03 01 01.
            std::vector<std::uint8_t> bytes;
            for (std::uint32_t i = 0; i < slot.size(); ++i)
                bytes.push_back(std::uint8_t(slot.code >> (8 * i)));
            writeBytes(calibration, slot.address, bytes);
        }
    }
    for (const DemoCanOptionSpec& spec : source.canOptions) {
        // The raw number was settled by the reader and is stored as it is, without scale or
        // offset, whether it is a value, an item number or a comms code.
        std::vector<std::uint8_t> bytes(spec.type.size);
        for (std::uint32_t i = 0; i < spec.type.size; ++i)
            bytes[i] = std::uint8_t(spec.raw >> (8 * i));
        writeBytes(calibration, spec.address, bytes);
    }
    // The comms check byte answers "ok" and the unit is not secured.
    writeBytes(calibration, DemoSystemAddresses::kComok, {1});
    writeBytes(calibration, DemoSystemAddresses::kSecstat, {0});
}

// ---------------------------------------------------------------------------

DemoEngineModel::DemoEngineModel(const DemoUnitSource& source) : source_(source) {}

// Depends on nothing but the time and the model's numbers, so any moment can be asked for in any
// order with the same result. Fuel, lambda and duty are left for step, which needs the maps.
DemoEngineModel::State DemoEngineModel::operatingPoint(double seconds) const
{
    const DemoModelSpec& m = source_.model;
    State s;
    // One sweep up and down per period; the throttle leads the speed by a
    // tenth of the period.
    const double phase = 2.0 * std::numbers::pi * seconds / m.periodSeconds;
    // Runs from 0 at the start to 1 at half a period and back, so the speed begins at idle and
    // turns at top without a kink.
    const double sweep = 0.5 - 0.5 * std::cos(phase);
    // The lead of 0.6 radians out of a full turn of about 6.28 is 0.095 of the period. The clamp
    // keeps rounding from pushing the throttle outside 4 to 95.
    const double lead = std::clamp(0.5 - 0.5 * std::cos(phase + 0.6), 0.0, 1.0);
    s.speed = m.idle + (m.top - m.idle) * sweep;
    s.throttle = 4.0 + 91.0 * lead;
    // Follows the throttle from 32.6 at 4 up to 137.25 at 95, with a ripple of 3 either way that
    // repeats seven times per period.
    s.load = 28.0 + 1.15 * s.throttle + 3.0 * std::sin(phase * 7.0);
    // Warms up from 20 towards 88 regardless of the sweep: after 180 seconds about 63 % of the way
    // is done, which is roughly 63 degrees.
    s.coolant = 20.0 + 68.0 * (1.0 - std::exp(-seconds / 180.0));
    s.air = 24.0 + 4.0 * std::sin(phase * 0.5);
    s.battery = 13.9 + 0.15 * std::sin(phase * 3.0);
    return s;
}

// Interpolates the fuel map between the four sites around the operating point. With `memory` the
// sites are read from the unit's present bytes; with null they come from the source, giving the
// fuel of the unedited map.
double DemoEngineModel::fuelAt(double load, double speed, vellora::ICalibration* memory) const
{
    const DemoMapSpec* map = source_.map(source_.model.fuelMap);
    if (!map)
        return std::nan("");
    // The fuel map's x is engine speed, its y load.
    const std::vector<double>& xs = source_.axes.at(map->axes[0]).values;
    const std::vector<double>& ys = source_.axes.at(map->axes[1]).values;
    const auto [x, xw] = position(xs, speed);
    const auto [y, yw] = position(ys, load);
    // The same element order as in readGrid: a column's rows lie next to each other, so the column
    // is multiplied by the number of y points.
    auto site = [&](std::size_t column, std::size_t row) {
        const std::size_t index = column * ys.size() + row;
        return memory ? readPhysical(*memory, *map, int(index)) : map->values[index];
    };
    // First along x in the two neighbouring rows, then along y between the results. With weights
    // 0.25 and 0.5, the sites 2 and 4 give 2.5, 6 and 8 give 6.5, and the result is 4.5. One site
    // that cannot be read makes the result NaN even at weight 0, since 0 times NaN is NaN.
    const double low = site(x, y) * (1 - xw) + site(x + 1, y) * xw;
    const double high = site(x, y + 1) * (1 - xw) + site(x + 1, y + 1) * xw;
    return low * (1 - yw) + high * yw;
}

// Computes one moment and writes it to the channels the model names. It keeps nothing between
// calls, so the caller is free to choose the times. Fuel and base fuel are returned but have no
// channel of their own.
DemoEngineModel::State DemoEngineModel::step(vellora::ICalibration& memory, double seconds) const
{
    const DemoModelSpec& m = source_.model;
    State s = operatingPoint(seconds);
    // Both values are taken at the same load and speed, so they differ by what has been changed in
    // the map, apart from the rounding to raw steps in memory.
    s.fuel = fuelAt(s.load, s.speed, &memory);
    s.baseFuel = fuelAt(s.load, s.speed, nullptr);
    // Lambda: the air the base calibration was made for over the fuel the
    // map gives now; more fuel is richer (lambda below 1).
    s.lambda = s.fuel > 0 && std::isfinite(s.fuel) && std::isfinite(s.baseFuel)
                   ? std::clamp(s.baseFuel / s.fuel, 0.6, 1.6)
                   : 1.6;
    // Four-stroke: one injection per two turns.
    const double periodMs = 120000.0 / std::max(s.speed, 1.0);
    s.duty = std::isfinite(s.fuel) ? std::clamp(100.0 * s.fuel / periodMs, 0.0, 100.0) : 0.0;

    // Written after the fuel map has been read. A channel left without a name is skipped, and each
    // value is held to the range of its raw type, so memory may show a limit where the returned
    // state has the full value.
    writeIfNamed(source_, memory, m.speed, s.speed);
    writeIfNamed(source_, memory, m.throttle, s.throttle);
    writeIfNamed(source_, memory, m.load, s.load);
    writeIfNamed(source_, memory, m.coolant, s.coolant);
    writeIfNamed(source_, memory, m.air, s.air);
    writeIfNamed(source_, memory, m.lambda, s.lambda);
    writeIfNamed(source_, memory, m.battery, s.battery);
    writeIfNamed(source_, memory, m.duty, s.duty);
    return s;
}

} // namespace txcore
