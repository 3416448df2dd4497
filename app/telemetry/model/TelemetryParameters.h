#pragma once
// How the values a telemetry stream carries are decoded.
//
// korr::sdlm::ParamSetup: one value of a stream: name and units, which bits
// of which stream bytes hold it, byte order and sign, the scaling to
// engineering units, display and range. Setup files store it as an item 107
// (read here, written by TeleDetails.h); the run-time fields are only set
// when the description is built from an ECU definition.
//
// korr::TeleSlotExtractor: where the bytes of one ECU object sit in a run of
// stream bytes that a comms code names: the bit shift, the position and the
// memory of the transmitted object bytes.
//
// korr::TelemetryParameterBuilder: the slot groups of a stream (one-slot
// groups normalised to the bytes they send, then neighbouring groups merged
// into the multi-byte values they carry) and one description per typed
// object of each group, plus the per-slot table: the one-slot groups as first
// collected, each with exactly one description.
//
// Units: the extractor counts the position in stream bytes and the shift in
// bits. A description places the transmitted bits at 8 x position - shift
// bits: its bit mask is the object's mask shifted right by the shift and left
// by 8 x position bits, its scaling takes the raw value times
// 2^(shift - 8 x position) before the object's own scaling, and its bit
// offset is 8 x position - shift.
//
// A group's swap flag says that it sends its least significant byte first.
// Whether a neighbour continues a group's run upwards or downwards in memory
// follows from that flag and the definition's byte order together: a
// swapped group of a little-endian definition, like an unswapped one of a
// big-endian definition, runs upwards.
//
// Building throws std::domain_error "Invalid comcode size: " + the width for
// a width no comms code holds, and "TeleSlotExtractor: Invalid cc size" for
// a code of more than 8 bytes. Main thread only; a builder keeps plain
// pointers to objects of the stream's definition.
#include "app/telemetry/model/TelemetryStream.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/memory/EcuDataRef.h"
#include "ecu/values/FunctionTable.h"
#include "ecu/values/RationalFunction.h"
#include "ecu/values/Var.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zephrin5 {
class Item;
}

namespace vellora {
class EcuObject;
class Enumeration;
} // namespace vellora

namespace korr {

namespace sdlm {

struct ParamSetup
{
    String name;
    String units;
    String rawUnits;
    String furtherText;
    vellora::EcuComCode comCode;
    vellora::EcuComCode objectComCode;
    bool placeholder = false;
    bool bigEndian = false;
    bool isSigned = false;
    bool realValued = true;
    bool floatingPoint = false;
    bool reciprocal = false;
    std::uint64_t bitmask = 0;
    vellora::RationalFunction scaling;
    vellora::RationalFunction referenceConversion;
    std::string format;
    std::int32_t bitOffset = 0;
    vellora::Var minimum = vellora::Var::ofDouble(0.0);
    vellora::Var maximum = vellora::Var::ofDouble(0.0);
    vellora::FunctionTablePtr functionTable;
    vellora::Enumeration* enumeration = nullptr;
    int decimalPlaces = -1;
    vellora::EcuObject* object = nullptr;

    // A fresh description: no name, no object, not a placeholder.
    bool isEmpty() const { return name.empty() && !object && !placeholder; }

    // A function table of more entries is not read (the description has
    // none).
    static constexpr std::uint32_t kMaxTableEntries = 1024;

    // Fills a fresh description from a parameter item of a setup file; a
    // value of another size than the field's counts as absent.
    static ParamSetup read(const Zephrin5::Item& item);
};

} // namespace sdlm

struct TeleSlotExtraction
{
    unsigned shift = 0;
    bool swap = false;
    unsigned position = 0;
    unsigned count = 0;
    vellora::EcuDataRef transmitted{vellora::EcuDataRef::kNoAddress, 0, 0};
};

class TeleSlotExtractor
{
public:
    // width: stream bytes of the group; codeSize: bytes of its comms code;
    // objectSize: bytes of the object; offset: object address - code
    // address.
    TeleSlotExtractor(unsigned width, unsigned codeSize, std::uint64_t objectSize,
                      std::int64_t offset, bool swap, bool littleEndian,
                      const vellora::EcuDataRef& objectMemory);

    TeleSlotExtraction extract() const;
    // Object byte index (0 = least significant) of each code position; 255
    // for none. Valid after extract.
    const std::uint8_t* positions() const { return map_; }

private:
    unsigned width_;
    unsigned codeSize_;
    std::uint64_t objectSize_;
    std::int64_t offset_;
    bool swap_;
    bool littleEndian_;
    vellora::EcuDataRef memory_;
    mutable std::uint8_t map_[8] = {};
};

struct TelemetrySlotGroup
{
    unsigned firstSlot = 0;
    bool lsbFirst = false;
    bool swap = false;
    bool fixed = false;
    std::uint64_t fixedValue = 0;
    unsigned width = 0;
    vellora::Var rawValue = vellora::Var::ofUInt32(0);
    vellora::EcuComCode code;
    vellora::EcuComCode firstCode;
    vellora::EcuObject* referenced = nullptr;
    std::vector<vellora::EcuObject*> objects;
    std::vector<sdlm::ParamSetup> descriptions;

    bool rawIsZero() const { return rawValue.payload() == 0 || rawValue.toDouble() == 0.0; }
};

class TelemetryParameterBuilder
{
public:
    TelemetryParameterBuilder(const TelemetryStream& stream, bool littleEndian, unsigned byteCount);

    // Builds the groups, the per-slot table and their descriptions anew.
    void build();

    const std::vector<TelemetrySlotGroup>& groups() const { return groups_; }
    const std::vector<TelemetrySlotGroup>& perSlot() const { return perSlot_; }
    bool littleEndian() const { return littleEndian_; }

    // The description of one object carried by a group (step of build).
    sdlm::ParamSetup describe(const TelemetrySlotGroup& group, vellora::EcuObject& object) const;
    // The description of a slot nothing typed fills.
    static sdlm::ParamSetup placeholder(const TelemetrySlotGroup& group);

private:
    bool contiguous(std::size_t i) const;
    bool spansEight(std::size_t i) const;
    bool canMerge(std::size_t i) const;
    bool merge(std::size_t i);
    void absorb(std::size_t i);

    const TelemetryStream& stream_;
    bool littleEndian_;
    unsigned byteCount_;
    std::vector<TelemetrySlotGroup> groups_;
    std::vector<TelemetrySlotGroup> perSlot_;
};

// Sets the code's size to the width; std::domain_error "Invalid comcode
// size: " + width when no code holds it.
void setComCodeSize(vellora::EcuComCode& code, unsigned width);

} // namespace korr
