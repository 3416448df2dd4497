/*
 * Builds STF logs in memory item by item, and whole sample logs together with a record of what
 * they should read as. StfItemBuilder sets values on one library item and returns itself for
 * chaining; StfBuilder owns the session and hangs sources, outputs, data, markers and notes under
 * the root or the logger's item. For a sample log, SampleWriter sends each source and output both
 * to the builder and to the StfSample record. Items are tied together by name or by reference, so
 * a target has to be written before the item that refers to it.
 */
#include "analysis/logs/testsupport/StfBuilder.h"

#include "analysis/logs/LogNotes.h"
#include "core/foundation/compression/Compression.h"
#include "core/runtime/crypto/Blowfish.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/values/RationalFunction.h"
#include "ecu/values/StoreItems.h"

#include <algorithm>
#include <stdexcept>

namespace lumo::test {

// ---- StfItemBuilder ---------------------------------------------------------------

StfItemBuilder& StfItemBuilder::bytes(std::uint16_t vid, const void* data, std::size_t size)
{
    if (size == 0)
        ZP5_deleteValue(handle(), vid); // the library takes size 0 for a text
    else
        ZP5_setValue(handle(), vid, data, size);
    return *this;
}

StfItemBuilder& StfItemBuilder::text(std::uint16_t vid, const korr::String& text)
{
    // The library gets a pointer without a length, so the text ends at its first NUL.
    ZP5_setUtf16(handle(), vid, text.toUtf16().c_str());
    return *this;
}

StfItemBuilder& StfItemBuilder::utf8(std::uint16_t vid, const std::string& text)
{
    ZP5_setUtf8(handle(), vid, text.c_str());
    return *this;
}

// Stores the characters as plain bytes without a terminator. An empty text therefore removes the
// value, as bytes does for size 0.
StfItemBuilder& StfItemBuilder::narrow(std::uint16_t vid, const std::string& text)
{
    return bytes(vid, text.data(), text.size());
}

StfItemBuilder& StfItemBuilder::remove(std::uint16_t vid)
{
    ZP5_deleteValue(handle(), vid);
    return *this;
}

// The block's length goes into a value of its own beside the bytes, so the two have to be set
// together; it is held in 32 bits.
StfItemBuilder& StfItemBuilder::data(const std::vector<std::uint8_t>& block)
{
    bytes(stf::VID_DATA, block);
    return set<std::uint32_t>(stf::VID_DATA_SIZE, std::uint32_t(block.size()));
}

// Writes just the forms of the rate that are given. A form left out is not touched, so a value set
// earlier stays on the item.
StfItemBuilder& StfItemBuilder::rate(const StfRate& rate)
{
    if (rate.ticks)
        set<std::uint64_t>(kVidRateTicks, *rate.ticks);
    if (rate.microseconds)
        set<std::int32_t>(kVidRateMicroseconds, *rate.microseconds);
    if (rate.tableCode)
        set<std::uint8_t>(kVidRateTable, *rate.tableCode);
    return *this;
}

// The code is stored shifted up, and the long flag picks the value it goes to. A short code keeps
// its low 11 bits: 0x0123 is stored as 0x2460. A long one keeps its low 29 bits.
StfItemBuilder& StfItemBuilder::rateCode(std::uint32_t code, bool displayLogger)
{
    if (code & kLongRateCode)
        return set<std::uint32_t>(displayLogger ? kVidDisplayRateCodeLong : kVidRateCodeLong,
                                  code << 3);
    return set<std::uint16_t>(displayLogger ? kVidDisplayRateCodeShort : kVidRateCodeShort,
                              std::uint16_t(code << 5));
}

// Appends a new item on each call, so asking twice for the same tid gives two siblings, not the
// same item again.
StfItemBuilder StfItemBuilder::child(std::uint16_t tid) const
{
    return StfItemBuilder(item_.appendChild(tid));
}

StfItemBuilder& StfItemBuilder::reference(std::uint16_t id, const StfItemBuilder& target,
                                          std::uint16_t keyVid)
{
    ZP5_createReference(handle(), id, keyVid, target.handle());
    return *this;
}

std::vector<std::pair<std::uint16_t, std::uint32_t>> StfItemBuilder::path() const
{
    std::vector<std::pair<std::uint16_t, std::uint32_t>> steps;
    // The walk stops at the item that has no parent, so the root is not part of the path and the
    // root's own path is empty. The steps are gathered from the item upwards, hence the reversal
    // below.
    for (ZP5_Item* item = handle(); item && ZP5_getParent(item); item = ZP5_getParent(item)) {
        std::uint32_t index = 0;
        const std::uint16_t tid = ZP5_getTid(item, &index);
        steps.emplace_back(tid, index);
    }
    std::reverse(steps.begin(), steps.end());
    return steps;
}

// ---- Packed definitions ---------------------------------------------------------

std::vector<std::uint8_t> packEmbeddedDefinition(const std::vector<std::uint8_t>& image)
{
    std::vector<std::uint8_t> packed;
    // Compression has to come before encryption, since encrypted bytes hardly shrink.
    if (!korr::zlibCompress(image.data(), image.size(), packed))
        throw std::runtime_error("the definition image does not deflate");
    // Blowfish works on whole 8-byte blocks, so the length is rounded up and filled with zeros: 21
    // bytes become 24. A zlib stream marks its own end, so the filler does not disturb inflating.
    packed.resize((packed.size() + korr::Blowfish::kBlockSize - 1) / korr::Blowfish::kBlockSize *
                  korr::Blowfish::kBlockSize);
    korr::Blowfish cipher;
    cipher.setKey(stf::stfDefinitionKey().data(), stf::stfDefinitionKey().size());
    cipher.encryptInPlace(packed.data(), packed.size());
    return packed;
}

// ---- StfBuilder ---------------------------------------------------------------------

StfBuilder::StfBuilder(std::uint16_t loggerType)
    : session_(std::make_unique<Zephrin5::Session>()), loggerType_(loggerType)
{
    // The logger type is itself the tid of the logger's item, under which most of the later calls
    // append.
    loggerRoot_ = root().child(loggerType);
}

StfItemBuilder StfBuilder::root() const
{
    return StfItemBuilder(Zephrin5::Item(ZP5_getRoot(session_->handle())));
}

// The group is made on the first call and kept, so all callers share one item and a log that does
// not ask for it has none.
StfItemBuilder StfBuilder::inputGroup()
{
    if (!inputGroup_)
        inputGroup_ = root().child(stf::TID_INPUT_GROUP);
    return inputGroup_;
}

StfBuilder& StfBuilder::runTime(std::uint32_t milliseconds)
{
    loggerRoot_.set<std::uint32_t>(stf::VID_RUN_TIME, milliseconds);
    return *this;
}

// The unit is a fraction of a second in the sample logs: 1 over 10000 makes a tick 0.1 ms.
StfBuilder& StfBuilder::timeUnit(std::uint64_t numerator, std::uint64_t denominator)
{
    loggerRoot_.set<std::uint64_t>(stf::VID_TIME_UNIT_NUMERATOR, numerator);
    loggerRoot_.set<std::uint64_t>(stf::VID_TIME_UNIT_DENOMINATOR, denominator);
    return *this;
}

StfItemBuilder StfBuilder::ecuInfo(const std::string& identityText)
{
    return loggerRoot_.child(stf::TID_ECU_INFO).utf8(stf::VID_TEXT, identityText);
}

StfItemBuilder StfBuilder::ecuInfo(const korr::String& name, const std::string& version)
{
    // The version field is exactly five bytes: "1.02" gets one NUL at its end, and a longer text
    // is cut.
    std::string bytes = version.substr(0, 5);
    bytes.resize(5, '\0');
    return loggerRoot_.child(stf::TID_ECU_INFO)
        .text(stf::VID_NAME, name)
        .narrow(stf::VID_VERSION, bytes);
}

// The document's notes item sits inside the user's. Both items are made even for empty texts; just
// the text value is then left out.
StfBuilder& StfBuilder::notes(const korr::String& user, const korr::String& document)
{
    StfItemBuilder userItem = root().child(stf::TID_NOTES);
    StfItemBuilder documentItem = userItem.child(stf::TID_NOTES);
    if (!user.empty())
        userItem.text(stf::VID_TEXT, user);
    if (!document.empty())
        documentItem.text(stf::VID_TEXT, document);
    return *this;
}

StfBuilder& StfBuilder::header(const std::string& identity)
{
    root().child(stf::TID_HEADER).narrow(stf::VID_IDENTITY, identity);
    return *this;
}

StfItemBuilder StfBuilder::embeddedDefinition(const std::vector<std::uint8_t>& packed)
{
    return root().child(stf::TID_ECU_DEFINITION).data(packed);
}

StfItemBuilder StfBuilder::source(const korr::String& name, std::uint16_t tid)
{
    // A display logger keeps its plain sources in the shared input group. Its sources with another
    // tid, and those of other loggers, go straight under the logger's item.
    StfItemBuilder parent =
        isDisplayLogger() && tid == stf::TID_SOURCE ? inputGroup() : loggerRoot_;
    return parent.child(tid).text(stf::VID_NAME, name);
}

StfItemBuilder StfBuilder::multiplexed(const StfItemBuilder& parent, const korr::String& name)
{
    return parent.child(stf::TID_MULTIPLEX).text(stf::VID_NAME, name);
}

StfItemBuilder StfBuilder::channelProperties(const korr::String& name)
{
    return loggerRoot_.child(stf::TID_CHANNEL_PROPERTIES).text(stf::VID_NAME, name);
}

StfItemBuilder StfBuilder::output(const korr::String& name)
{
    return loggerRoot_.child(stf::TID_OUTPUT).text(stf::VID_NAME, name);
}

StfItemBuilder StfBuilder::mathChannel(const korr::String& name, const korr::String& expression)
{
    return loggerRoot_.child(stf::TID_MATH_CHANNEL)
        .text(stf::VID_NAME, name)
        .text(stf::VID_TEXT, expression);
}

// Uses the same tid as mathChannel but writes no name: an output reaches the formula by reference.
StfItemBuilder StfBuilder::formula(const korr::String& formulaText)
{
    return loggerRoot_.child(stf::TID_MATH_CHANNEL).text(kVidFormula, formulaText);
}

StfItemBuilder StfBuilder::variable(const StfItemBuilder& output, std::uint16_t number,
                                    const korr::String& channel)
{
    return output.child(stf::TID_MATH_VARIABLE)
        .set<std::uint16_t>(kVidVariableNumber, number)
        .text(stf::VID_NAME, channel);
}

StfItemBuilder StfBuilder::scalingSensor(const korr::String& name, double gain, double offset)
{
    // The four coefficients are those of a linear fraction with the denominator fixed at one,
    // which leaves gain times the raw value plus offset: with gain 0.25 and offset 0, raw 400
    // gives 100.
    const vellora::RationalFunction scaling(vellora::Var::ofDouble(gain),
                                            vellora::Var::ofDouble(offset), vellora::Var::zero(),
                                            vellora::Var::one());
    return StfItemBuilder(vellora::writeScalingItem(loggerRoot_.item(), name, scaling));
}

// The data item stands beside the source and carries the source's name, so the two names must
// match. Without start ticks the start value is left out, not written as 0.
StfItemBuilder StfBuilder::data(const korr::String& sourceName,
                                const std::vector<std::uint8_t>& samples,
                                std::optional<std::uint64_t> startTicks)
{
    StfItemBuilder item = loggerRoot_.child(stf::TID_DATA).text(stf::VID_NAME, sourceName);
    item.data(samples);
    if (startTicks)
        item.set<std::uint64_t>(kVidDataStart, *startTicks);
    return item;
}

// The scale and offset go as fractions into a child of their own, and the counter's samples into
// another child, unlike a source's samples, which get an item under the logger.
StfItemBuilder StfBuilder::timeSource(const korr::String& name, std::uint8_t sampleSize,
                                      korr::RationalU64 scale, korr::RationalU64 offset,
                                      const std::vector<std::uint8_t>& counterSamples,
                                      std::uint16_t tid)
{
    StfItemBuilder item = loggerRoot_.child(tid).text(stf::VID_NAME, name);
    item.set<std::uint8_t>(stf::VID_BYTE_LENGTH, sampleSize);
    item.child(stf::TID_TIME_BASE)
        .set<std::uint64_t>(kVidTimeScaleNumerator, scale.numerator)
        .set<std::uint64_t>(kVidTimeScaleDenominator, scale.denominator)
        .set<std::uint64_t>(kVidTimeOffsetNumerator, offset.numerator)
        .set<std::uint64_t>(kVidTimeOffsetDenominator, offset.denominator);
    item.child(stf::TID_DATA).data(counterSamples);
    return item;
}

StfItemBuilder StfBuilder::marker(const StfMarkerValues& v)
{
    StfItemBuilder item = loggerRoot_.child(stf::TID_MARKER);
    item.set<std::uint16_t>(stf::VID_MARKER_MILLISECONDS, v.milliseconds)
        .set<std::uint8_t>(stf::VID_MARKER_SECOND, v.second)
        .set<std::uint8_t>(stf::VID_MARKER_MINUTE, v.minute)
        .set<std::uint8_t>(stf::VID_MARKER_HOUR, v.hour)
        .set<std::uint8_t>(stf::VID_MARKER_DAY, v.day)
        .set<std::uint8_t>(stf::VID_MARKER_MONTH, v.month)
        .set<std::uint16_t>(stf::VID_MARKER_YEAR, v.year)
        .set<std::uint8_t>(stf::VID_MARKER_KIND, v.kind)
        .set<std::uint32_t>(stf::VID_RUN_TIME, v.timeSinceStart);
    // The optional values are written just when given, so a stored 0 differs from a missing value:
    // the sample's "Pit" marker stores flag 1 as 0, while "Lap 1" has no such value.
    if (v.kindOverride)
        item.set<std::uint8_t>(stf::VID_MARKER_KIND_OVERRIDE, *v.kindOverride);
    if (v.flag1)
        item.set<std::uint8_t>(stf::VID_MARKER_FLAG_1, *v.flag1);
    if (v.flag2)
        item.set<std::uint8_t>(stf::VID_MARKER_FLAG_2, *v.flag2);
    if (v.flag3)
        item.set<std::uint8_t>(stf::VID_MARKER_FLAG_3, *v.flag3);
    if (!v.name.empty())
        item.text(stf::VID_NAME, v.name);
    if (!v.description.empty())
        item.text(stf::VID_TEXT, v.description);
    return item;
}

// Gives the log as it stands at the call; items added later are not in it. A failed save gives an
// empty vector.
std::vector<std::uint8_t> StfBuilder::image()
{
    std::vector<std::uint8_t> bytes;
    if (!session_->saveToMemory(bytes))
        bytes.clear();
    return bytes;
}

bool StfBuilder::save(const korr::String& path)
{
    return session_->save(Zephrin5::Location::path(path.toUtf16())) == ZP5_OK;
}

// ---- Whole sample logs ----------------------------------------------------------------

namespace {

// Samples of `width` bytes each, the same for the same seed.
std::vector<std::uint8_t> sampleBytes(std::size_t count, std::size_t width, std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(count * width);
    // The arithmetic wraps at 32 bits on purpose, and adding 1 keeps seed 0 from starting at state
    // 0.
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::uint8_t& byte : bytes) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a short cycle, so the byte comes from bits
        // 16 to 23.
        byte = std::uint8_t(state >> 16);
    }
    return bytes;
}

// A rising little-endian counter of `width` bytes from `first` by `step`.
std::vector<std::uint8_t> counterBytes(std::size_t count, std::size_t width, std::uint64_t first,
                                       std::uint64_t step)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < count; ++i) {
        // Bits above the width fall away, so the counter wraps. With two bytes, first 0x1234 and
        // step 37 the output starts 34 12 59 12.
        const std::uint64_t value = first + i * step;
        for (std::size_t b = 0; b < width; ++b)
            bytes.push_back(std::uint8_t(value >> (8 * b)));
    }
    return bytes;
}

// The samples of a source at its period over the run time (period 0: the
// count given).
std::size_t runSamples(std::uint32_t runTime, double periodMs, std::size_t extra)
{
    // The fraction is dropped before the extra is added: 2000 ms at 10 ms plus 50 gives 250
    // samples.
    return std::size_t(runTime / periodMs) + extra;
}

// Writes an item and records what was written in one step, so the file and the expected values
// cannot drift apart. It holds references to the sample and the builder, which must outlive it.
// Sample bytes and identities come from running counters, so a changed order of calls changes the
// content that follows.
class SampleWriter
{
public:
    SampleWriter(StfSample& sample, StfBuilder& builder) : sample_(sample), b_(builder) {}

    // The spec is taken by value, because it is completed here with its samples and path before it
    // goes into the record. With a count of 0 no data item is written and the seed does not
    // advance.
    StfItemBuilder source(StfSampleSource spec, std::size_t samples)
    {
        StfItemBuilder item = b_.source(spec.name, spec.tid);
        if (spec.typeCode)
            item.set<std::uint8_t>(kVidTypeCode, *spec.typeCode);
        if (spec.byteLength)
            item.set<std::uint8_t>(stf::VID_BYTE_LENGTH, *spec.byteLength);
        if (spec.kind)
            item.set<std::uint16_t>(kVidSourceKind, *spec.kind);
        item.narrow(stf::VID_IDENTITY, identity());
        if (spec.rateCode)
            item.rateCode(*spec.rateCode, b_.isDisplayLogger());
        // The rate goes to one of three places: a child item, which also gets a byte length, the
        // channel properties item of the same name, or the source itself.
        if (spec.rateItem)
            item.child(spec.rateItem).rate(spec.rate).set<std::uint8_t>(stf::VID_BYTE_LENGTH, 2);
        else if (spec.channelProperties)
            b_.channelProperties(spec.name).rate(spec.rate);
        else
            item.rate(spec.rate);
        if (samples) {
            // A source without a byte length gets samples of one byte.
            spec.samples = sampleBytes(samples, spec.byteLength.value_or(1), ++seed_);
            // A start of 0 means none was asked for, so the value is left out of the file.
            b_.data(spec.name, spec.samples,
                    spec.dataStart ? std::optional<std::uint64_t>(spec.dataStart) : std::nullopt);
        }
        spec.path = item.path();
        sample_.sources.push_back(std::move(spec));
        // The spec has been moved from by now, so the name is read from the stored copy.
        sourceItems_.emplace_back(sample_.sources.back().name, item);
        return item;
    }

    // The first item of that name wins. When there is none, the result is an empty builder, which
    // tests false.
    StfItemBuilder find(const korr::String& name) const
    {
        for (const auto& [itemName, item] : sourceItems_)
            if (itemName == name)
                return item;
        return StfItemBuilder();
    }

    // Links the output to a source or an earlier output by name. The name is recorded even when
    // nothing is found, but then no reference is written. A gain of 0 means no scaling item.
    StfItemBuilder output(const korr::String& name, const korr::String& linked, double gain,
                          std::optional<std::uint8_t> tableCode)
    {
        StfItemBuilder item = b_.output(name).narrow(stf::VID_IDENTITY, identity());
        StfSampleOutput spec;
        spec.name = name;
        spec.linked = linked;
        spec.rate.tableCode = tableCode;
        item.rate(spec.rate);
        if (StfItemBuilder target = find(linked))
            item.reference(kRefSource, target);
        if (gain != 0) {
            item.reference(kRefMath, b_.scalingSensor(name, gain, 0.0));
            spec.mathKind = vellora::kScalingItem;
        }
        sample_.outputs.push_back(spec);
        // Entered after the lookup, so a later output can link to this one but it cannot find
        // itself.
        sourceItems_.emplace_back(name, item);
        return item;
    }

    // The formula is an item under the logger, and the variables are children of the output. The
    // output is not entered for find, so no other output can link to it by name.
    StfItemBuilder formulaOutput(const korr::String& name, const korr::String& text,
                                 std::vector<std::pair<std::uint16_t, korr::String>> variables)
    {
        StfItemBuilder item = b_.output(name);
        StfItemBuilder math = b_.formula(text);
        math.set<std::uint8_t>(kVidAutoRange, 0)
            .set<double>(kVidFormulaMaximum, 100.0)
            .set<double>(kVidFormulaMinimum, -100.0);
        // The formula item has no name, and key 0 is passed here in place of the default key.
        item.reference(kRefMath, math, 0);
        for (const auto& [number, channel] : variables)
            b_.variable(item, number, channel);
        StfSampleOutput spec;
        spec.name = name;
        spec.mathKind = stf::TID_MATH_CHANNEL;
        spec.formula = text;
        spec.variables = std::move(variables);
        sample_.outputs.push_back(spec);
        return item;
    }

    // Makes 32 hex digits from the logger type and a running count, so the same calls in the same
    // order give the same texts, and an added call shifts all later ones.
    std::string identity()
    {
        static const char kDigits[] = "0123456789ABCDEF";
        std::string text(32, '0');
        std::uint32_t state = 0x5A17u + 977u * ++identities_ + sample_.loggerType;
        for (char& c : text) {
            state = state * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, one for each digit.
            c = kDigits[state >> 28];
        }
        return text;
    }

private:
    StfSample& sample_;
    StfBuilder& b_;
    // Holds outputs as well as sources, in the order written.
    std::vector<std::pair<korr::String, StfItemBuilder>> sourceItems_;
    std::uint32_t seed_ = 0;
    std::uint32_t identities_ = 0;
};

StfSampleSource spec(const char* name, std::optional<std::uint8_t> typeCode,
                     std::optional<std::uint8_t> byteLength, StfRate rate)
{
    StfSampleSource source;
    source.name = name;
    source.typeCode = typeCode;
    source.byteLength = byteLength;
    source.rate = rate;
    return source;
}

void writeSources(StfSample& sample, StfBuilder& b, SampleWriter& w)
{
    const std::uint16_t type = sample.loggerType;
    // The sample's time unit must be set before this. With 1 over 10000 it comes to 10 ticks per
    // ms, so 50 ms is 500 ticks. The division is whole, so the unit has to divide a millisecond
    // evenly.
    const std::uint64_t ticksPerMs = sample.timeUnit.denominator / 1000 / sample.timeUnit.numerator;

    // 10 ms from the rate table; more samples than the run time holds.
    StfSampleSource engine = spec("Engine Spd", 7, 2, StfRate{std::nullopt, std::nullopt, 3});
    if (type == 25)
        engine.rateCode = 0x0123;
    // 250 samples are written where 2000 ms hold 200. The item is kept because the multiplexed
    // channel goes inside it.
    StfItemBuilder engineItem = w.source(engine, runSamples(sample.runTime, 10, 50));

    // 2.5 ms in microseconds.
    StfSampleSource throttle = spec("Throttle", 11, 1, StfRate{std::nullopt, 2500, std::nullopt});
    if (type == 28)
        throttle.kind = 2;
    w.source(throttle, runSamples(sample.runTime, 2.5, 0));

    // 50 ms in ticks, most significant byte first (no type code), late start.
    StfSampleSource lambda =
        spec("Lambda", std::nullopt, 2, StfRate{50 * ticksPerMs, std::nullopt, std::nullopt});
    // Half a period late: 25 ms against a period of 50 ms.
    lambda.dataStart = 25 * ticksPerMs;
    if (type == 28)
        lambda.kind = 3;
    w.source(lambda, runSamples(sample.runTime, 50, 0));

    // A rate item with a long packed code.
    StfSampleSource wheel = spec("Wheel Spd", 3, 4, StfRate{std::nullopt, std::nullopt, 4});
    wheel.rateItem = stf::TID_SOURCE_RATE;
    wheel.rateCode = kLongRateCode | 5;
    w.source(wheel, runSamples(sample.runTime, 20, 0));

    if (!b.isDisplayLogger()) {
        // Rate only from its channel properties item.
        StfSampleSource oil = spec("Oil Temp", 9, 2, StfRate{std::nullopt, std::nullopt, 6});
        // The rate is not on the source here, so a reader has to find it through the properties
        // item of the same name.
        oil.tid = stf::TID_SOURCE_NO_RATE;
        oil.channelProperties = true;
        w.source(oil, runSamples(sample.runTime, 100, 0));
    } else {
        // The display sources beside the input group.
        for (std::size_t i = 0; i < stf::kDisplaySourceKinds.size(); ++i) {
            StfSampleSource display = spec("", 7, 2, StfRate{std::nullopt, std::nullopt, 5});
            display.name = korr::String("Display ") + korr::String(std::to_string(i + 1));
            display.tid = stf::kDisplaySourceKinds[i];
            StfItemBuilder item = w.source(display, runSamples(sample.runTime, 50, 0));
            // Set on the file's item after source has recorded the spec, so the record does not
            // show it.
            if (display.tid == stf::TID_DISPLAY_SOURCE_3)
                item.set<std::uint8_t>(kVidDisplayKind, 1);
        }
    }

    // Times from a two-byte counter at 1/1000 s a count.
    StfSampleTimeSource counter;
    counter.name = "Counter";
    counter.sampleSize = 2;
    counter.scale = {1, 1000};
    // Twelve counts from 4660 to 5067, that is 4.660 s to 5.067 s, which stay within two bytes.
    counter.samples = counterBytes(12, 2, 0x1234, 37);
    const StfItemBuilder counterItem = b.timeSource(counter.name, counter.sampleSize, counter.scale,
                                                    counter.offset, counter.samples);
    sample.timeSources.push_back(counter);
    StfSampleSource variable = spec("VarRate", 7, 2, StfRate{std::nullopt, -1, std::nullopt});
    variable.timeSource = counter.name;
    // The count of 0 keeps source from writing data, because this data item needs a reference to
    // the time source and is written by hand below.
    w.source(variable, 0);
    // This points into the vector, so it must not be used after the next push_back, which may move
    // the elements.
    StfSampleSource& stored = sample.sources.back();
    // Twelve samples, one for each count of the time source; both numbers have to change together.
    stored.samples = sampleBytes(12, 2, 99);
    // The reference to the counter belongs to the data item, not to the source.
    b.data(stored.name, stored.samples).reference(kRefTimeSource, counterItem);

    // A channel multiplexed into the engine speed, without data.
    StfSampleSource mux;
    mux.name = "Engine Spd Mux";
    mux.tid = stf::TID_MULTIPLEX;
    // Written through the builder directly, so its path and record are filled in by hand and find
    // does not know it.
    const StfItemBuilder muxItem = b.multiplexed(engineItem, mux.name);
    mux.path = muxItem.path();
    sample.sources.push_back(mux);
}

// Has to run after writeSources, because the outputs look up their sources by name.
void writeOutputs(StfSample& sample, SampleWriter& w)
{
    w.output("Engine Speed", "Engine Spd", 0.25, 3);
    // Maps the full range of a byte to percent: 255 gives 100.
    w.output("Throttle %", "Throttle", 100.0 / 255.0, 1);
    // Linked to the output above, not to a source, which gives a chain of two; the order of these
    // lines matters.
    w.output("Engine Speed x2", "Engine Speed", 2.0, 3);
    // Neither a scaling item nor a rate table code.
    w.output("Lambda Raw", "Lambda", 0.0, std::nullopt);
    w.formulaOutput("Power", "$0 * $2 / 100 + $8", {{1, "Engine Spd"}, {3, "Throttle"}});
    if (sample.loggerType == 6) {
        // Two outputs derived from each other.
        StfItemBuilder a = w.output("Loop A", "", 0.0, std::nullopt);
        StfItemBuilder b = w.output("Loop B", "Loop A", 0.0, std::nullopt);
        a.reference(kRefSource, b);
        // Loop B was recorded last, so Loop A is the second from the end.
        sample.outputs[sample.outputs.size() - 2].linked = "Loop B";
    }
}

} // namespace

// The order of the steps is part of the result. The time unit comes before the sources that count
// in ticks, sources before outputs, and the identities are drawn in call order. Other logger types
// than 6 keep the default time unit and have none written.
StfSample buildSampleStf(std::uint16_t loggerType)
{
    StfSample sample;
    sample.loggerType = loggerType;
    StfBuilder b(loggerType);
    SampleWriter w(sample, b);

    sample.runTime = 2000;
    b.runTime(sample.runTime);
    if (loggerType == 6) {
        sample.timeUnit = {1, 10000};
        b.timeUnit(sample.timeUnit.numerator, sample.timeUnit.denominator);
        b.loggerRoot().set<std::uint8_t>(stf::VID_ECU_LOG, 1);
    }

    writeSources(sample, b, w);
    writeOutputs(sample, w);

    StfSampleMathChannel ratio;
    ratio.name = "Speed Ratio";
    ratio.expression = "'Engine Speed' / 'Wheel Spd'";
    ratio.units = "unitless:";
    ratio.minimum = 0;
    ratio.maximum = 10;
    b.mathChannel(ratio.name, ratio.expression)
        .text(kVidUnits, ratio.units)
        .narrow(stf::VID_IDENTITY, w.identity())
        .set<std::uint8_t>(kVidAutoRange, 0)
        .set<double>(kVidMathMinimum, ratio.maximum) // stored in either order
        .set<double>(kVidMathMaximum, ratio.minimum);
    sample.mathChannels.push_back(ratio);

    StfMarkerValues lap;
    lap.year = 79;
    lap.month = 6;
    lap.day = 14;
    lap.hour = 13;
    lap.minute = 5;
    lap.second = 9;
    lap.milliseconds = 250;
    lap.kind = 20;
    lap.timeSinceStart = 500;
    lap.name = "Lap 1";
    // Starts as a copy, so the month, day and time of day are the same as in "Lap 1".
    StfMarkerValues pit = lap;
    pit.year = 2015;
    pit.kind = 44;
    pit.kindOverride = 7;
    pit.timeSinceStart = 1500;
    pit.flag1 = 0;
    pit.flag2 = 0;
    pit.flag3 = 1;
    pit.name = "Pit";
    pit.description = "Pit lane entry";
    StfMarkerValues undated;
    undated.month = 0;
    undated.year = 85;
    undated.kind = 1;
    undated.timeSinceStart = 1000;
    // Out of time order on purpose: readers sort by time since the start.
    for (const StfMarkerValues& marker : {lap, pit, undated}) {
        b.marker(marker);
        // The record keeps the written order, 500, 1500 and 1000 ms, so it has to be sorted before
        // it is compared with sorted markers.
        sample.markers.push_back(marker);
    }

    // Covers both forms of the ECU item: name and five-byte version for type 23, identity text for
    // the rest.
    if (loggerType == 23) {
        sample.ecuName = "RQ1DISP";
        sample.ecuVersion = "1.02";
        b.ecuInfo(sample.ecuName, sample.ecuVersion);
    } else {
        sample.ecuIdentityText = R"([{"Name":"SAMPLE ECU","Version":"1.00"}])";
        b.ecuInfo(sample.ecuIdentityText);
    }

    LogNotes document;
    document.setLoggerSerial("4711");
    sample.notes.user = "Sample run on the dyno";
    sample.notes.document = document.toText();
    b.notes(sample.notes.user, sample.notes.document);

    sample.header = w.identity();
    b.header(sample.header);

    // An otherwise untouched definition with just a name is enough to tell whether the right one
    // was unpacked.
    vellora::Vdf definition;
    sample.definitionName = korr::String("STF ") + korr::String(std::to_string(loggerType));
    definition.setName(sample.definitionName);
    b.embeddedDefinition(packEmbeddedDefinition(
        vellora::vdfFileBytes(definition, definition.fileVersion(), nullptr, false)));

    // Taken last, so that the image holds all the items above. It is empty if saving failed, which
    // callers have to check for.
    sample.image = b.image();
    return sample;
}

} // namespace lumo::test
