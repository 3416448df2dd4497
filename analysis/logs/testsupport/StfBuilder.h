#pragma once
// Writes STF stores for tests, fuzz seeds and benchmarks, straight through
// the storage library's calls: a store is built item by item, every value at
// the width the caller gives, so that tests can also write what a reader
// must refuse (a value of the wrong width, a reference to nowhere).
//
// StfItemBuilder sets values, children and references of one item;
// StfBuilder holds the session and places the items of an STF tree (the
// logger root and what sits under it, the root's notes, header and embedded
// definition). buildSampleStf writes a whole log of one logger type (6, 25,
// 28, 3 or 23): sources with type codes, byte lengths and rates, outputs
// linked to sources, to outputs and to sensors, formula outputs with their
// variables, math channels, data with start ticks, counter time sources,
// dated markers, notes, the header, the ECU information and an embedded ECU
// definition, and tells what it wrote.
#include "analysis/logs/StfFormat.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Rational.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace lumo::test {

// The three rate values an item may carry.
struct StfRate
{
    std::optional<std::uint64_t> ticks;       // 13513: period in ticks of the time unit
    std::optional<std::int32_t> microseconds; // 10015: -1 automatic, -2 none, -3 variable
    std::optional<std::uint8_t> tableCode;    // 1050: 0 to 16
};

// Value ids the builder writes beyond those of StfFormat.h.
inline constexpr std::uint16_t kVidUnits = 1004;
inline constexpr std::uint16_t kVidCommsCode = 1015;
inline constexpr std::uint16_t kVidFormat = 1016;
inline constexpr std::uint16_t kVidWord = 1029;
inline constexpr std::uint16_t kVidRateTable = 1050;
inline constexpr std::uint16_t kVidSourceKind = 1051;
inline constexpr std::uint16_t kVidVariableNumber = 1052;
inline constexpr std::uint16_t kVidRateCodeShort = 1059;
inline constexpr std::uint16_t kVidAutoRange = 1082;
inline constexpr std::uint16_t kVidMathMinimum = 1087;
inline constexpr std::uint16_t kVidMathMaximum = 1088;
inline constexpr std::uint16_t kVidFormulaMaximum = 1006;
inline constexpr std::uint16_t kVidFormulaMinimum = 1005;
inline constexpr std::uint16_t kVidShown = 1104;
inline constexpr std::uint16_t kVidDisplayRateCodeShort = 1124;
inline constexpr std::uint16_t kVidDisplayKind = 1125;
inline constexpr std::uint16_t kVidRateCodeLong = 1143;
inline constexpr std::uint16_t kVidDisplayRateCodeLong = 1144;
inline constexpr std::uint16_t kVidFormula = 4007;
inline constexpr std::uint16_t kVidTypeCode = 6050;
inline constexpr std::uint16_t kVidRateMicroseconds = 10015;
inline constexpr std::uint16_t kVidTimeIndexType = 10048;
inline constexpr std::uint16_t kVidTimeScaleNumerator = 13508;
inline constexpr std::uint16_t kVidTimeScaleDenominator = 13509;
inline constexpr std::uint16_t kVidTimeOffsetNumerator = 13510;
inline constexpr std::uint16_t kVidTimeOffsetDenominator = 13511;
inline constexpr std::uint16_t kVidRateTicks = 13513;
inline constexpr std::uint16_t kVidDataStart = 13522;

// Reference ids.
inline constexpr std::uint16_t kRefSource = 1;
inline constexpr std::uint16_t kRefMath = 65;
inline constexpr std::uint16_t kRefThird = 70;
inline constexpr std::uint16_t kRefTimeSource = 96;

// Bit 29 of a packed rate code selects its long form.
inline constexpr std::uint32_t kLongRateCode = 1u << 29;

class StfItemBuilder
{
public:
    StfItemBuilder() = default;
    explicit StfItemBuilder(Zephrin5::Item item) : item_(item) {}

    const Zephrin5::Item& item() const { return item_; }
    ZP5_Item* handle() const { return item_.handle(); }
    explicit operator bool() const { return item_.handle() != nullptr; }

    // A value of the type's width (uint8_t to uint64_t, int32_t, double).
    template <class T>
    StfItemBuilder& set(std::uint16_t vid, T value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        return bytes(vid, &value, sizeof value);
    }
    StfItemBuilder& bytes(std::uint16_t vid, const void* data, std::size_t size);
    StfItemBuilder& bytes(std::uint16_t vid, const std::vector<std::uint8_t>& data)
    {
        return bytes(vid, data.data(), data.size());
    }
    // UTF-16 text.
    StfItemBuilder& text(std::uint16_t vid, const korr::String& text);
    // UTF-8 text.
    StfItemBuilder& utf8(std::uint16_t vid, const std::string& text);
    // Narrow text as its bytes, no terminator.
    StfItemBuilder& narrow(std::uint16_t vid, const std::string& text);
    StfItemBuilder& remove(std::uint16_t vid);
    // A data block: 1063 and its length in 1066 (uint32).
    StfItemBuilder& data(const std::vector<std::uint8_t>& block);
    // The rate values that are given.
    StfItemBuilder& rate(const StfRate& rate);
    // A packed rate code: the long form (code x 8 in 1143, or 1144 for the
    // display loggers) when bit 29 is set, else the short one (code x 32 in
    // 1059 or 1124).
    StfItemBuilder& rateCode(std::uint32_t code, bool displayLogger = false);

    // A new child of the type id, at the end.
    StfItemBuilder child(std::uint16_t tid) const;
    // A reference to the target, found again by its key value when the
    // target moves to another session.
    StfItemBuilder& reference(std::uint16_t id, const StfItemBuilder& target,
                              std::uint16_t keyVid = stf::VID_NAME);

    // The item's path from the root: (type id, index) pairs.
    std::vector<std::pair<std::uint16_t, std::uint32_t>> path() const;

private:
    Zephrin5::Item item_;
};

// The values a marker item takes; the year as stored (0 to 99 are two-digit
// years).
struct StfMarkerValues
{
    std::uint16_t milliseconds = 0;
    std::uint8_t second = 0;
    std::uint8_t minute = 0;
    std::uint8_t hour = 0;
    std::uint8_t day = 1;
    std::uint8_t month = 1;
    std::uint16_t year = 2000;
    std::uint8_t kind = 0;
    std::optional<std::uint8_t> kindOverride;
    std::uint32_t timeSinceStart = 0;
    std::optional<std::uint8_t> flag1;
    std::optional<std::uint8_t> flag2;
    std::optional<std::uint8_t> flag3;
    korr::String name;
    korr::String description;
};

// A packed ECU definition as an STF store embeds it: the image deflated,
// padded with zeros to whole Blowfish blocks and enciphered.
std::vector<std::uint8_t> packEmbeddedDefinition(const std::vector<std::uint8_t>& image);

class StfBuilder
{
public:
    // An empty store with a logger root of the type.
    explicit StfBuilder(std::uint16_t loggerType);

    Zephrin5::Session& session() { return *session_; }
    std::uint16_t loggerType() const { return loggerType_; }
    bool isDisplayLogger() const { return loggerType_ == 23 || loggerType_ == 26; }
    StfItemBuilder root() const;
    StfItemBuilder loggerRoot() const { return loggerRoot_; }
    // The input group of the display loggers, made on first use.
    StfItemBuilder inputGroup();

    StfBuilder& runTime(std::uint32_t milliseconds);
    StfBuilder& timeUnit(std::uint64_t numerator, std::uint64_t denominator);
    // Item 176: the identity text (UTF-8 in 1135).
    StfItemBuilder ecuInfo(const std::string& identityText);
    // Item 176 without an identity text: the name and the five version bytes.
    StfItemBuilder ecuInfo(const korr::String& name, const std::string& version);
    // Root item 138 and its child 138; an empty text writes no value.
    StfBuilder& notes(const korr::String& user, const korr::String& document);
    StfBuilder& header(const std::string& identity);
    // Item 146 holding the packed image and its length.
    StfItemBuilder embeddedDefinition(const std::vector<std::uint8_t>& packed);

    // A source item of the type id with its name; tid 100 of a display
    // logger goes into the input group.
    StfItemBuilder source(const korr::String& name, std::uint16_t tid = stf::TID_SOURCE);
    // A source multiplexed into its parent (type 233).
    StfItemBuilder multiplexed(const StfItemBuilder& parent, const korr::String& name);
    StfItemBuilder channelProperties(const korr::String& name);
    StfItemBuilder output(const korr::String& name);
    // A math channel item with its expression text (1135).
    StfItemBuilder mathChannel(const korr::String& name, const korr::String& expression);
    // A math channel item holding a formula (4007) for an output to refer to.
    StfItemBuilder formula(const korr::String& formulaText);
    // Math variable `number` of an output, standing for the channel name.
    StfItemBuilder variable(const StfItemBuilder& output, std::uint16_t number,
                            const korr::String& channel);
    // A linear sensor item (101) named name + "_SC".
    StfItemBuilder scalingSensor(const korr::String& name, double gain, double offset);
    // A data item under the logger root with the source's name, its samples
    // and, when given, its start in ticks.
    StfItemBuilder data(const korr::String& sourceName, const std::vector<std::uint8_t>& samples,
                        std::optional<std::uint64_t> startTicks = std::nullopt);
    // A time source item: name, sample size, time base (child 250) and the
    // counter samples (child 135).
    StfItemBuilder timeSource(const korr::String& name, std::uint8_t sampleSize,
                              korr::RationalU64 scale, korr::RationalU64 offset,
                              const std::vector<std::uint8_t>& counterSamples,
                              std::uint16_t tid = stf::TID_SOURCE);
    StfItemBuilder marker(const StfMarkerValues& values);

    // The store as an image in memory; empty when the library refuses.
    std::vector<std::uint8_t> image();
    // Saves the store to the path; false when the library refuses.
    bool save(const korr::String& path);

private:
    std::unique_ptr<Zephrin5::Session> session_;
    std::uint16_t loggerType_;
    StfItemBuilder loggerRoot_;
    StfItemBuilder inputGroup_;
};

// ---- Whole sample logs ----------------------------------------------------------------

// The logger types buildSampleStf writes.
inline constexpr std::array<std::uint16_t, 5> kStfSampleLoggerTypes = {6, 25, 28, 3, 23};

struct StfSampleSource
{
    korr::String name;
    std::uint16_t tid = stf::TID_SOURCE;
    std::vector<std::pair<std::uint16_t, std::uint32_t>> path;
    std::optional<std::uint8_t> typeCode;   // 6050
    std::optional<std::uint8_t> byteLength; // 6105
    std::optional<std::uint16_t> kind;      // 1051
    StfRate rate;
    std::optional<std::uint32_t> rateCode;
    std::uint16_t rateItem = 0;        // 240 or 259 when the rate sits on a rate item
    bool channelProperties = false;    // its rate sits on a channel properties item
    std::vector<std::uint8_t> samples; // empty: no data item
    std::uint64_t dataStart = 0;       // ticks
    korr::String timeSource;           // the data's time source (reference 96)
};

struct StfSampleOutput
{
    korr::String name;
    korr::String linked;        // the name behind reference 1 (a source or output)
    std::uint16_t mathKind = 0; // the kind behind reference 65 (130: a formula)
    korr::String formula;       // as stored, with "$n" variables
    std::vector<std::pair<std::uint16_t, korr::String>> variables;
    StfRate rate;
};

struct StfSampleMathChannel
{
    korr::String name;
    korr::String expression;
    korr::String units;
    double minimum = 0;
    double maximum = 0;
};

struct StfSampleTimeSource
{
    korr::String name;
    std::uint8_t sampleSize = 0;
    korr::RationalU64 scale{1, 1};
    korr::RationalU64 offset{0, 1};
    std::vector<std::uint8_t> samples;
};

struct StfSample
{
    std::uint16_t loggerType = 0;
    std::uint32_t runTime = 0;
    korr::RationalU64 timeUnit{1, 1000};
    std::vector<StfSampleSource> sources;
    std::vector<StfSampleOutput> outputs;
    std::vector<StfSampleMathChannel> mathChannels;
    std::vector<StfSampleTimeSource> timeSources;
    std::vector<StfMarkerValues> markers;
    std::string ecuIdentityText; // empty: the name and version form
    korr::String ecuName;
    std::string ecuVersion;
    stf::NotesTexts notes;
    std::string header;
    korr::String definitionName; // of the embedded definition (definition files keep 8 characters)
    std::vector<std::uint8_t> image;
};

// A whole log of the logger type, as an image.
StfSample buildSampleStf(std::uint16_t loggerType);

} // namespace lumo::test
