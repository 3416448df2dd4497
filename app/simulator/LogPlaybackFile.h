#pragma once
// txcore::LogPlaybackFile (also known as LogDataOutputList): reads an STF
// log (a zephrin5 store) back as raw samples so that the simulator can play
// it into its memory: every output of the log with a rate, a known sensor and
// sample data becomes a LogDataOutput; bind() ties each output to the
// definition object of the same name, and sampleAt() places the output's raw
// sample at a time into that object's bits.
//
// The store is untrusted input: load() answers false for a file that is not
// a log, skips outputs it cannot use (no rate, a rate index outside the
// 17-entry table, marked ignored, unknown sensor kind, a data source without
// a name, no format entry, no data block or no byte count), stops a chain of
// outputs that comes back to the output's own item or to one already
// visited, and copies at most the sample bytes the store holds. Nothing here
// throws for bad input.
//
// Not thread-safe: the simulator keeps it under its playback lock.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/TypedNumber.h"
#include "ecu/memory/EcuDataRef.h"
#include "ecu/values/RawField.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace vellora {
class Vdf;
}
namespace Zephrin5 {
class LegacySession;
}

namespace txcore {

class LogDataOutput;

// The ids of the log store that the reader uses.
namespace stf {
inline constexpr std::uint16_t kTopKindFirst = 1;
inline constexpr std::uint16_t kTopKindLast = 33;
inline constexpr std::uint16_t kTopKindSkipped = 9;
inline constexpr std::uint16_t kOutputKind = 107;
inline constexpr std::uint16_t kBreakpointKind = 108;
inline constexpr std::uint16_t kDataDescriptionKind = 133;
inline constexpr std::uint16_t kSampleDataKind = 135;

inline constexpr std::uint16_t kScalarSensor = 'e';
inline constexpr std::uint16_t kBitmaskSensor = '~';
inline constexpr std::uint16_t kFunctionSensor = 'f';

inline constexpr std::uint16_t kRefDataSource = 1;
inline constexpr std::uint16_t kRefSensor = 65;

inline constexpr std::uint16_t kValueName = 1002;
inline constexpr std::uint16_t kValueLowerLimit = 1005;
inline constexpr std::uint16_t kValueUpperLimit = 1006;
inline constexpr std::uint16_t kValueSensorByte = 1009;
inline constexpr std::uint16_t kValueShift = 1010; // sensor: shift; description: byte samples
inline constexpr std::uint16_t kValueGain = 1011;
inline constexpr std::uint16_t kValueOffset = 1012;
inline constexpr std::uint16_t kValueHasOutputs = 1018;
inline constexpr std::uint16_t kValueBreakpointX = 1025;
inline constexpr std::uint16_t kValueBreakpointY = 1031;
inline constexpr std::uint16_t kValueMask = 1048;
inline constexpr std::uint16_t kValueRate = 1050;
inline constexpr std::uint16_t kValueSamples = 1063;
inline constexpr std::uint16_t kValueSampleCount = 1066;
inline constexpr std::uint16_t kValueIgnored = 1086;

// Sample period in milliseconds of each rate index.
inline constexpr std::array<std::uint32_t, 17> kRatePeriods = {
    1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 30000, 60000, 120000, 300000};
} // namespace stf

// How an output's raw samples become engineering values; the simulator only
// keeps them (the limits and the extra byte have no use here).
class LogDataSensor : public korr::RCObject
{
public:
    explicit LogDataSensor(LogDataOutput* owner) : owner_(owner) {}
    ~LogDataSensor() override = default;

    // Reads the shift, the extra byte and the two limits from the session's
    // current item (the sensor item); absent values keep their defaults.
    virtual void read(Zephrin5::LegacySession& session);
    // The engineering value of a raw sample.
    virtual double convert(double raw) const = 0;

    LogDataOutput* owner() const { return owner_; }
    double lowerLimit = 0.0;
    double upperLimit = 65535.0;
    // Right shift of 16-bit samples.
    std::uint8_t shift = 0;
    std::uint8_t extra = 0;

private:
    LogDataOutput* owner_;
};

// 'e': gain × raw + offset.
class LogDataSensorScalar : public LogDataSensor
{
public:
    using LogDataSensor::LogDataSensor;
    void read(Zephrin5::LegacySession& session) override;
    double convert(double raw) const override { return gain * raw + offset; }
    double gain = 1.0;
    double offset = 0.0;
};

// '~': (mask AND raw) × gain + offset.
class LogDataSensorBitmask : public LogDataSensor
{
public:
    using LogDataSensor::LogDataSensor;
    void read(Zephrin5::LegacySession& session) override;
    double convert(double raw) const override;
    std::uint16_t mask = 0xFFFF;
    double gain = 1.0;
    double offset = 0.0;
};

// 'f': linear interpolation between breakpoints (raw x, engineering y),
// sorted by x. No breakpoints give 0; at or below the first x the first y;
// above the last x the last y.
class LogDataSensorFunction : public LogDataSensor
{
public:
    using LogDataSensor::LogDataSensor;
    // Also reads the breakpoint children (a breakpoint lacking either value
    // counts as (0, 0)) and sorts them.
    void read(Zephrin5::LegacySession& session) override;
    double convert(double raw) const override;
    std::vector<std::pair<std::uint16_t, double>> breakpoints;
};

// One logged channel and, once bound, the object it drives.
class LogDataOutput : public korr::RCObject
{
public:
    korr::String name;
    // Milliseconds per sample (0 until the data was read).
    std::uint32_t period = 0;
    bool byteSamples = true;
    // The bound object: address -1 when unbound.
    std::int64_t address = -1;
    std::uint32_t size = 1;
    std::uint32_t type = 0;
    std::uint64_t mask = 0;
    std::uint16_t page = 0;
    vellora::RawField placement;
    std::vector<korr::RCPtr<LogDataSensor>> sensors;
    std::vector<std::uint8_t> samples;

    // Handed back with each raw sample (rawSample): the bound object's
    // address (0xFFFFFFFF when unbound), its raw type code and its size in
    // bytes; bind() fills them.
    std::array<std::uint32_t, 3> valueDescriptor = {0xFFFFFFFFu, 0, 1};
    // Also handed back: the bank (page) of the bound object.
    std::uint32_t secondRawValue = 0;

    bool isBound() const { return address >= 0; }
};

// An output's sample ready to write: the value in the object's bytes (a
// number of the object's size), the object's range and the placed mask (0:
// the whole value).
struct LogPlaybackSample
{
    korr::TypedNumber value;
    vellora::EcuDataRef range;
    std::uint64_t mask = 0;
};

class LogPlaybackFile
{
public:
    LogPlaybackFile() = default;

    // Reads the log at the path; true when it opens and its top item has at
    // least one output item. Earlier outputs are dropped.
    bool load(const korr::String& path);
    // The same from a store image in memory.
    bool loadFromMemory(const void* image, std::uint64_t size);

    // Binds each output to the definition object of its name (address -1,
    // size 1 and mask 0 when there is none).
    void bind(const vellora::Vdf& definition);

    // The raw sample of output `index` at `time` milliseconds (0 past the
    // outputs or without samples); past the end the last sample repeats.
    // Byte samples give the byte of sample number time / period; two-byte
    // samples the pair at twice that number (the last whole pair past the
    // end, 0 for a single byte), most significant first, shifted right by
    // the low five bits of the last sensor's shift (16 or more: 0). When
    // given, `descriptor` and `secondRaw` receive the output's value
    // descriptor and second raw value (not written when the result is 0 for
    // want of an output or samples).
    std::uint16_t rawSample(std::size_t index, std::uint64_t time,
                            std::array<std::uint32_t, 3>* descriptor = nullptr,
                            std::uint32_t* secondRaw = nullptr) const;
    std::uint16_t rawSampleAt(std::size_t index, std::uint64_t time) const
    {
        return rawSample(index, time);
    }
    // That sample placed into the bound object's bits; a zero number past
    // the outputs.
    LogPlaybackSample sampleAt(std::size_t index, std::uint64_t time) const;

    // The steps of load() on an open session.
    //
    // Moves the session to the root, then into the first item of the
    // section's type id (no move into it when there is none).
    void enterSetupSection(Zephrin5::LegacySession& session) const;
    // Empties the list, enters the section and reads every usable output.
    void readOutputs(Zephrin5::LegacySession& session);
    // Fills the output's period, byte-samples flag and sample bytes from the
    // data its item (the session's current item, the `ownIndex`-th output of
    // its section) refers to: through a chain of outputs, each adding its
    // sensor, to a data source whose format entry (133) and data block (135)
    // are its siblings of the same name. True when the sample bytes were
    // read. A chain that comes back to an output of the own index or to one
    // already visited reads nothing. The session ends at the item it started
    // from, whatever the result.
    bool readOutputData(Zephrin5::LegacySession& session, LogDataOutput& output,
                        std::uint32_t ownIndex) const;

    // The type id of the section that holds the outputs (0 until a log was
    // read): the first of the top kinds present.
    std::uint16_t sectionTypeId() const { return topKind_; }
    std::uint16_t topKind() const { return topKind_; }
    std::uint32_t hasOutputsValue() const { return hasOutputs_; }
    const std::vector<korr::RCPtr<LogDataOutput>>& outputs() const { return outputs_; }
    std::size_t outputCount() const { return outputs_.size(); }

private:
    bool loadSession(Zephrin5::LegacySession& session);

    std::uint16_t topKind_ = 0;
    std::uint32_t hasOutputs_ = 0;
    std::vector<korr::RCPtr<LogDataOutput>> outputs_;
};

// The name the simulator's log playback goes by elsewhere.
using LogDataOutputList = LogPlaybackFile;

} // namespace txcore
