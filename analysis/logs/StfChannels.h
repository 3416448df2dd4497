#pragma once
// The channels of an STF log and their sample data: sources (logged
// channels, each with a data block), outputs (derived from a source or an
// output, or computed by a formula), time sources (counters that give the
// sample times of sources logged without a fixed rate) and math channels
// (kept in the file's math library). Every channel carries a shared channel
// description.
//
// The loaders read the channels of one store into a ChannelLists, the part
// of the file object that holds them; the file object calls them in the
// order loadMathChannels, loadSources, loadSensors, loadOutputs, and for
// every data item loadData, cutToRunTime and attachTimeSource.
//
// Store contents are outside input. Missing values take their defaults,
// items without a name, detached items and references to missing items are
// skipped; a data block is never read beyond the bytes the store holds, a
// counter sample never overflows a time (raw x scale is worked out in 128
// bits and saturates), and the multiplexed sources are walked without
// recursion. What a channel cannot give is told by the error text of its
// description. A rate value of no known kind fails the load with
// korr::Exception "Unknown log rate %0".
//
// One thread at a time, like the session; sample reads of a streamed store
// from several threads each pass a stream of their own.
#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/LogSensorInfo.h"
#include "analysis/logs/MathHooks.h"
#include "analysis/logs/MathLibrary.h"
#include "analysis/logs/TimeValue.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Rational.h"
#include "core/units/UnitRef.h"
#include "ecu/definition/EcuIdentity.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vellora {
class Vdf;
}

namespace lumo::stf {

// An item's place in the store: (type id, index) from the root down.
using ItemPath = std::vector<std::pair<std::uint16_t, std::uint32_t>>;

// The items from the top level below the root down to the item itself;
// empty for the root or a detached item.
std::vector<ZP5_Item*> itemLineage(const Zephrin5::Item& item);
// The path of an attached item; empty for the root or a detached item.
ItemPath itemPath(const Zephrin5::Item& item);
// The item at the path, or no item.
Zephrin5::Item itemAtPath(ZP5_Session* session, const ItemPath& path);

// Value and reference ids of channel items beyond those of StfFormat.h.
inline constexpr std::uint16_t VID_UNITS = 1004;
inline constexpr std::uint16_t VID_ADDRESS_BYTE = 1010;
inline constexpr std::uint16_t VID_COMMS_CODE = 1015;
inline constexpr std::uint16_t VID_FORMAT = 1016;
inline constexpr std::uint16_t VID_LOGGER_WORD = 1029;
inline constexpr std::uint16_t VID_OUTPUT_WORD = 1040; // written only
inline constexpr std::uint16_t VID_SOURCE_KIND = 1051;
inline constexpr std::uint16_t VID_VARIABLE_NUMBER = 1052;
inline constexpr std::uint16_t VID_AUTO_RANGE = 1082;
inline constexpr std::uint16_t VID_FLAG_BYTE = 1083;
inline constexpr std::uint16_t VID_MATH_MINIMUM = 1087;
inline constexpr std::uint16_t VID_MATH_MAXIMUM = 1088;
inline constexpr std::uint16_t VID_DETAIL_1090 = 1090;
inline constexpr std::uint16_t VID_SHOWN = 1104;
inline constexpr std::uint16_t VID_DISPLAY_KIND = 1125;
inline constexpr std::uint16_t VID_FORMULA_MINIMUM = 1005;
inline constexpr std::uint16_t VID_FORMULA_MAXIMUM = 1006;
inline constexpr std::uint16_t VID_CAN_SPEC = 4002;
inline constexpr std::uint16_t VID_COMMENT = 4003;
inline constexpr std::uint16_t VID_FORMULA = 4007;
inline constexpr std::uint16_t VID_COMMS_WORD = 8005;
inline constexpr std::uint16_t VID_HIDDEN_RATE_CODE_SHORT = 8020;
inline constexpr std::uint16_t VID_PROXY_INDEX = 8030;
inline constexpr std::uint16_t VID_BIT_SHIFT = 8034;
inline constexpr std::uint16_t VID_TYPE_CODE = 6050;
inline constexpr std::uint16_t VID_BYTE_ORDER = 6055;
inline constexpr std::uint16_t VID_DETAIL_6065 = 6065;
inline constexpr std::uint16_t VID_BIT_START = 6073;
inline constexpr std::uint16_t VID_BIT_LENGTH = 6074;
inline constexpr std::uint16_t VID_ARITHMETIC = 6075;
inline constexpr std::uint16_t VID_HIDDEN_BIT_START = 6089;
inline constexpr std::uint16_t VID_HIDDEN_BIT_LENGTH = 6090;
inline constexpr std::uint16_t VID_HIDDEN_ARITHMETIC = 6091;
inline constexpr std::uint16_t VID_HIDDEN_BYTE_ORDER = 6093;
inline constexpr std::uint16_t VID_INTERPOLATE = 6111;
inline constexpr std::uint16_t VID_HIDDEN_RATE_CODE_LONG = 10038;
inline constexpr std::uint16_t VID_RATE_SCALE = 10043;
inline constexpr std::uint16_t VID_TIME_INDEX_TYPE = 10048;
inline constexpr std::uint16_t VID_RATE_SCALE_2 = 10053;
inline constexpr std::uint16_t VID_BIT_MASK = 13500;
inline constexpr std::uint16_t VID_TIME_SCALE_NUMERATOR = 13508;
inline constexpr std::uint16_t VID_TIME_SCALE_DENOMINATOR = 13509;
inline constexpr std::uint16_t VID_TIME_OFFSET_NUMERATOR = 13510;
inline constexpr std::uint16_t VID_TIME_OFFSET_DENOMINATOR = 13511;
inline constexpr std::uint16_t VID_BYTE_SELECTOR = 13515;
inline constexpr std::uint16_t VID_DATA_START = 13522;

inline constexpr std::uint16_t REF_SOURCE = 1;
inline constexpr std::uint16_t REF_MATH = 65;
inline constexpr std::uint16_t REF_THIRD = 70;
inline constexpr std::uint16_t REF_TIME_SOURCE = 96;

// The error texts a description takes.
inline constexpr const char* kDataMissingText = "Data is missing in file";
inline constexpr const char* kTimeIndexTypeText = "Unsupported time index type";
inline constexpr const char* kTimeSampleSizeText =
    "Raw sample size cannot exceed 64bits for time channels";
inline constexpr const char* kBitOperationsText =
    "An error was encountered building channel bit operations.";

class Source;
class Output;
class TimeSource;

class Channel : public korr::RCObject
{
public:
    explicit Channel(LogChannelInfoPtr description) : description_(std::move(description)) {}
    ~Channel() override = default;

    virtual Source* asSource() { return nullptr; }
    virtual Output* asOutput() { return nullptr; }
    virtual TimeSource* asTimeSource() { return nullptr; }
    // The source whose data block holds the samples, or none.
    virtual Source* dataSource() = 0;
    // The channel's item in the session, or no item.
    virtual Zephrin5::Item item(ZP5_Session* session) const = 0;

    const LogChannelInfoPtr& description() const { return description_; }

protected:
    void onLastRelease() override {}

private:
    LogChannelInfoPtr description_;
};

using ChannelPtr = korr::RCPtr<Channel>;

class Source : public Channel
{
public:
    // A new description with flags bits 0 and 8 set.
    Source();
    // Takes the description and sets its flag bit 0 (a stream view).
    explicit Source(LogChannelInfoPtr description);

    Source* asSource() override { return this; }
    Source* dataSource() override { return this; }
    Zephrin5::Item item(ZP5_Session* session) const override;

    ItemPath path;
    std::int32_t dataBookmark = -1;
    korr::RationalS64 dataStart{0, 1};  // seconds
    std::uint64_t dataBytes = 0;        // 0: no data
    const std::uint8_t* data = nullptr; // in-memory store
    ZP5_Value* value = nullptr;         // streamed store
    ZP5_Session* session = nullptr;     // the store of `value`
    std::vector<std::uint8_t> ownCopy;  // when made resident
    korr::RCPtr<TimeSource> timeSource; // none for fixed-rate sources

    bool hasData() const { return dataBytes != 0; }
    // The sample count of the data (0 for a raw width of 0).
    std::uint64_t sampleCount() const;
};

class Output : public Channel
{
public:
    explicit Output(LogChannelInfoPtr description) : Channel(std::move(description)) {}

    Output* asOutput() override { return this; }
    // The linked channel's data source, computed once; none when the links
    // come back to an output already passed.
    Source* dataSource() override;
    // Through the description's bookmark.
    Zephrin5::Item item(ZP5_Session* session) const override;

    const ChannelPtr& linked() const { return linked_; }
    void setLinked(const ChannelPtr& channel)
    {
        linked_ = channel;
        dataSourceKnown_ = false;
        dataSource_ = nullptr;
    }

private:
    ChannelPtr linked_;
    Source* dataSource_ = nullptr;
    bool dataSourceKnown_ = false;
};

class TimeSource : public Channel
{
public:
    // The counter source of kind 255 and its description.
    TimeSource();

    TimeSource* asTimeSource() override { return this; }
    Source* dataSource() override { return counter.get(); }
    Zephrin5::Item item(ZP5_Session* session) const override;

    std::uint64_t sampleCount() const;
    // The time of the sample in nanoseconds; the index is clamped to the
    // last sample; 0 without samples. Throws korr::Exception "TimeSource:
    // Invalid sample size" for a size outside 1 to 8. A counter in a
    // streamed store is read through the stream when one is given (another
    // thread's reads), else through its session.
    TimeValue timeAt(std::uint64_t index, ZP5_Stream* stream = nullptr) const;
    // The last sample whose time is at or before `time` (binary search over
    // rising times); -1 when there is none.
    std::int64_t indexAtOrBefore(TimeValue time, ZP5_Stream* stream = nullptr) const;
    // The sample for a time: the first index whose time is not below it,
    // one less when that sample lies after the time and is not the first,
    // the last index when every sample lies before the time; none without
    // samples. Through indexAtOrBefore, clamped to the first sample.
    std::optional<std::uint64_t> sampleAt(TimeValue time, ZP5_Stream* stream = nullptr) const;
    // The time of a raw counter value of 1 to 8 bytes: raw x scale + offset
    // in nanoseconds, rounded toward zero, saturating at the ends of 64 bits.
    TimeValue counterTime(std::uint64_t raw) const;

    ItemPath path;
    korr::RCPtr<Source> counter;
    // Seconds per count and the offset in seconds.
    korr::RationalU64 scale{1, 1};
    korr::RationalU64 offset{0, 1};
    std::uint8_t sampleSize = 0;
    std::uint32_t timeIndexType = 0;
};

// The channel part of a file object.
struct ChannelLists
{
    ZP5_Session* session = nullptr;
    Zephrin5::Item loggerRoot;
    std::uint16_t loggerType = 0;
    korr::RationalU64 timeUnit{1, 1000};
    std::uint32_t runTime = 0; // milliseconds

    std::vector<korr::RCPtr<Source>> sources;
    std::vector<korr::RCPtr<TimeSource>> timeSources;
    std::vector<korr::RCPtr<LogSensorInfo>> sensors;
    std::vector<korr::RCPtr<Output>> outputs;
    MathLibrary mathLibrary;

    vellora::EcuIdentityList identities;
    std::shared_ptr<vellora::Vdf> definition;
    // Finds the ECU definition of an identity; empty: none is looked up and
    // the embedded definition serves.
    std::function<std::shared_ptr<vellora::Vdf>(const vellora::EcuIdentity&)> definitionFinder;
    // The user's preferred unit for a unit a file names; empty: the unit as
    // stored.
    std::function<korr::units::UnitRef(const korr::units::UnitRef&)> preferredUnit;
    // The functions of the math language that formula outputs are compiled
    // and trace settings read with; none: formulas stay text and trace
    // settings are not read.
    MathHooksPtr math;

    Zephrin5::Item root() const;
    bool isDisplayLogger() const { return loggerType == 23 || loggerType == 26; }

    // The output of an output item (by index), or the source or time source
    // whose path is the item's; none otherwise.
    ChannelPtr channelForItem(const Zephrin5::Item& item) const;
};

void loadSources(ChannelLists& lists);
void loadSensors(ChannelLists& lists);
// Outputs are linked to the channel their reference 1 names and put after
// the outputs they derive from; a linked output without a packed width byte
// of its own takes that channel's raw type and raw width, so that it reads
// the samples as they are stored (a double source's outputs read doubles).
void loadOutputs(ChannelLists& lists);
void loadMathChannels(ChannelLists& lists);
// The source's data from its data item; false (the description's error text
// saying so) when the item holds no length or no block.
bool loadData(ChannelLists& lists, Source& source, const Zephrin5::Item& dataItem);
// Keeps no more samples of a fixed-rate source than the run time holds.
void cutToRunTime(const ChannelLists& lists, Source& source);
// Links the source to the time source of the data item's reference 96,
// read and appended when the lists do not hold it yet.
void attachTimeSource(ChannelLists& lists, Source& source, const Zephrin5::Item& dataItem);
// A time source from its item.
korr::RCPtr<TimeSource> readTimeSource(ChannelLists& lists, const Zephrin5::Item& item);
// For every data item under the logger root: the first source of its name
// without data loads it, is cut to the run time and gets its time source.
void loadAllData(ChannelLists& lists);

// Writing the descriptions back into their items, in this order, from the
// file object's setup writer. Every value is written at the width it is read
// with; a value a description holds at its default is written only when the
// item has it already, so that writing adds nothing a reader did not find.
// Channels without an item (made while loading) are left out. A rate of a
// kind without a stored form throws korr::Exception (writeRate).
//
// Sources: the channel properties items are deleted and made again, one for
// every source with a rate, an address byte or a type code of its own (1002,
// 1010, the type code 6050 of the item it replaces, the rate); every source
// item gets back its name, 1015, 1029, its kind (1051; 1125 for the kinds 6
// and 7 of a display source), its packed rate code and rate values in the
// place its flags say (the item for bit 9, rate item 240 for bit 10, 259 for
// bit 11, made when missing, with its code, scale words, size byte and, on
// 240, its 16-bit word), 1090, 6065 and 1083. A packed code goes into the
// hidden pair (8020, 10038) when the item holds a hidden code.
void writeSources(ChannelLists& lists);
// Outputs: name, 1040, the units script id (1004), 6111, the own rate, the
// user texts 4002, 4003 and 1016 (deleted when empty), the packed width
// byte and the byte selector, the bit length and start, 13500, 8034, the
// byte order and the arithmetic code (each into its hidden value when the
// item holds that one), and references 1 (the linked channel's item) and 65
// (the sensor's item), made again only when they point elsewhere. Display
// units and display order have no values of their own: the units are those
// of 1004 and the order is that of the items.
void writeOutputs(ChannelLists& lists);
// Math channels: 1002, 1004, 1135, 1082 and the display range in 1087 and
// 1088 (doubles).
void writeMathChannels(ChannelLists& lists);

// Replaces every "$n" of a formula text by the name of the variable
// numbered n + 1 (nothing when there is none); a "$" without digits stays.
korr::String
substituteVariables(const korr::String& text,
                    const std::vector<std::pair<std::uint16_t, korr::String>>& variables);

// `count` raw samples from `first` into `buffer` (count x raw width bytes):
// from the own copy when there is one, else from the block through the
// stream (or the session without one) or the memory; zeros where the source
// has no data.
void readRaw(const Source& source, std::uint64_t first, std::uint64_t count, std::uint8_t* buffer,
             ZP5_Stream* stream = nullptr);
// The times of `count` samples from `first`, appended to `out`.
void times(const TimeSource& source, std::uint64_t first, std::uint64_t count,
           std::vector<TimeValue>& out, ZP5_Stream* stream = nullptr);

} // namespace lumo::stf
