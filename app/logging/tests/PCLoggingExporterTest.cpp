/*
 * Converts small logs to STF and reads the result back to check rates, tree, sample data and
 * failures. Most tests write a log with writeLog, let PCLoggingExportSettings::prepare list its
 * channels, and then run PCLoggingExporterImpl, which needs those prepared settings. With no
 * output path the result stays in memory, where Stf opens it and finds items by their numeric
 * keys. DataChannel, which holds a stream's resampled values, is also tested alone for its move
 * from memory to a temporary file.
 */
#include "app/logging/PCLoggingExporter.h"
#include "app/logging/DataChannel.h"

#include "analysis/logs/QloChannelInfo.h"
#include "analysis/logs/QloFileReader.h"
#include "analysis/logs/QloFileWriter.h"
#include "analysis/logs/QloReaderStream.h"
#include "core/foundation/base/Exception.h"
#include "ecu/values/DataTypes.h"
#include "ecu/values/StoreItems.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace txcore;

namespace {

// One stream of a log to write: its description, type, and samples every
// `stepMs` for `count` samples (value = index).
struct StreamSpec
{
    const char* name;
    // The type goes into the stream's header, the size into its description and outputs. They are
    // set apart so that a test can make them disagree, as the stream of type 4 and size 5 does.
    std::uint32_t type = 4;
    std::uint32_t size = 4;
    std::uint64_t stepMs = 10;
    std::uint64_t count = 100;
    std::vector<const char*> outputs;
    // Shifts the whole stream: with 70 and a step of 10 the samples lie at 70, 80, 90 ms and so
    // on.
    std::uint64_t firstMs = 0;
};

korr::String writeLog(const korr::testing::TempDir& dir, const char* file,
                      const std::vector<StreamSpec>& streams,
                      const std::vector<std::uint64_t>& markers = {})
{
    const korr::String path((dir / file).string());
    lumo::QloFileWriter writer;
    EXPECT_TRUE(writer.create(path));
    EXPECT_TRUE(writer.writeEcuInfo(L"SimECU", L"1.02.03"));
    for (const StreamSpec& s : streams) {
        lumo::QloChannelInfo info;
        info.sourceName = s.name;
        info.size = s.size;
        // Two different numbers, so that the tree test can tell which of the two ended in which
        // value of the source item.
        info.comcode = 0x1234;
        info.comcode32 = 0x12345678;
        for (const char* o : s.outputs) {
            lumo::QloChannelOutput out;
            out.name = o;
            out.size = s.size;
            info.outputs.push_back(out);
        }
        const std::size_t c = writer.addChannel({s.type, {1, 1000}, 255, info.toXml()});
        for (std::uint64_t i = 0; i < s.count; ++i) {
            // Values start at 1, not 0, so a 0 in the exported data can only mean a tick before
            // the first sample.
            const std::uint64_t value = i + 1;
            EXPECT_TRUE(writer.channel(c).writeSample(s.firstMs + i * s.stepMs, &value));
        }
    }
    for (std::uint64_t m : markers)
        writer.addMarker(lumo::QloMarker::at(m));
    writer.appendNote(L"own notes");
    EXPECT_TRUE(writer.close());
    return path;
}

// Holds an opened STF image with its root and log items. The session is declared first and so
// destroyed last, after the items that point into it.
struct Stf
{
    Zephrin5::Session session;
    Zephrin5::Item root;
    Zephrin5::Item log;

    explicit Stf(const std::vector<std::uint8_t>& image)
    {
        EXPECT_EQ(session.open(Zephrin5::Location::memory(image.data(), image.size())), ZP5_OK);
        root = Zephrin5::Item(ZP5_getRoot(session.handle()));
        // The first child with key 3 is the log item, under which the streams, outputs, rates and
        // markers are found; the notes hang from the root instead.
        log = root.child(3, 0);
    }
    std::vector<Zephrin5::Item> items(std::uint16_t key) const
    {
        std::vector<Zephrin5::Item> out;
        // Keeps the order of the tree, so the index of a source or data item matches that of its
        // stream in the settings.
        for (Zephrin5::Item i : Zephrin5::ItemChildren(log, key))
            out.push_back(i);
        return out;
    }
    template <class T>
    static T value(const Zephrin5::Item& item, std::uint16_t vid)
    {
        // The count returned must equal the size of T, so a value stored with another width fails
        // the test with its id instead of being read as a wrong number.
        T v{};
        EXPECT_EQ(ZP5_getValue(item.handle(), vid, &v, sizeof v), sizeof v) << vid;
        return v;
    }
    static std::vector<std::uint8_t> data(const Zephrin5::Item& item)
    {
        // Asks for the size first and reads into a buffer of just that size; an item with no data
        // gives an empty vector and no read.
        std::vector<std::uint8_t> bytes(ZP5_getValueSize(item.handle(), ZP5_VID_DATA));
        if (!bytes.empty())
            ZP5_getValue(item.handle(), ZP5_VID_DATA, bytes.data(), bytes.size());
        return bytes;
    }
};

std::vector<std::uint8_t> exportToMemory(const korr::String& source,
                                         std::vector<std::int32_t> codes = {})
{
    PCLoggingExportSettings settings;
    settings.sourcePath = source;
    EXPECT_TRUE(settings.prepare());
    // Codes go by position in the prepared channel list, which leaves out streams without samples.
    // Channels past the end of codes keep their proposed rate; there must not be more codes than
    // channels.
    for (std::size_t i = 0; i < codes.size(); ++i)
        settings.channels[i].rateCode = codes[i];
    PCLoggingExporterImpl exporter(settings);
    EXPECT_TRUE(exporter.run());
    EXPECT_EQ(exporter.progress(), 100);
    // No output path was set, so the finished file is taken from the exporter's memory.
    return exporter.image();
}

} // namespace

TEST(PCLoggingExport, RatesAreProposedFromTheSampleIntervals)
{
    korr::testing::TempDir dir;
    const korr::String path = writeLog(dir, "rates.qlo",
                                       {{"fast", 4, 4, 10, 100, {"RPM", "RPM2"}},
                                        {"slow", 4, 4, 1000, 20, {"TPS"}},
                                        {"bare", 4, 4, 10, 100, {}},
                                        {"empty", 4, 4, 10, 0, {"X"}}});
    PCLoggingExportSettings settings;
    settings.sourcePath = path;
    ASSERT_TRUE(settings.prepare());
    ASSERT_EQ(settings.channels.size(), 3u); // a channel without samples is no stream
    // The output names are joined by a line break; a stream without outputs is labelled with its
    // own name, as "bare" below.
    EXPECT_EQ(settings.channels[0].label, L"RPM\nRPM2");
    // The proposal is one step faster than the samples: 10 ms apart is 100 Hz, code 3, and 2 is
    // proposed. For 1000 ms, code 9, it is 8.
    EXPECT_EQ(settings.channels[0].rateCode, 2);
    EXPECT_EQ(settings.channels[1].rateCode, 8);
    EXPECT_EQ(settings.channels[2].label, L"bare");
    // The same 10 ms spacing as "fast", but without outputs the proposal is code 0, the fastest
    // rate.
    EXPECT_EQ(settings.channels[2].rateCode, 0);
    EXPECT_EQ(settings.channels[2].streamName, L"bare");

    PCLoggingExportSettings missing;
    missing.sourcePath = korr::String((dir / "none.qlo").string());
    // A source that cannot be opened is told by the return value, not by an exception.
    EXPECT_FALSE(missing.prepare());

    EXPECT_EQ(exportRateText(0), L"1 KHz");
    EXPECT_EQ(exportRateText(3), L"100 Hz");
    EXPECT_EQ(exportRateText(9), L"1 Hz");
}

TEST(PCLoggingExport, AnInvalidRateCodeFailsBeforeTheOutputIsTouched)
{
    korr::testing::TempDir dir;
    const korr::String path = writeLog(dir, "a.qlo", {{"s", 4, 4, 10, 10, {"A"}}});
    // The codes run from 0 to 9, so these are the nearest invalid ones on either side.
    for (int code : {-1, 10}) {
        PCLoggingExportSettings settings;
        settings.sourcePath = path;
        ASSERT_TRUE(settings.prepare());
        settings.channels[0].rateCode = code;
        settings.outputPath = korr::String((dir / "out.stf").string());
        PCLoggingExporterImpl exporter(settings);
        // The run answers false without throwing, and the code is checked early enough that no
        // output file is created.
        EXPECT_FALSE(exporter.run()) << code;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.stf"));
    }
}

TEST(PCLoggingExport, TheTreeCarriesStreamsOutputsMarkersAndNotes)
{
    korr::testing::TempDir dir;
    // 51 samples 20 ms apart span 0 to 1000 ms and carry 1 to 51. The marker at 3725042 ms is 1 h
    // 2 min 5 s and 42 ms, so each part of its time is a different number.
    const korr::String path =
        writeLog(dir, "log.qlo", {{"u16", 2, 2, 20, 51, {"Speed"}}, {"s16", 0x82, 2, 20, 51, {}}},
                 {3725042});
    // 20 ms for the 1-s log.
    const std::vector<std::uint8_t> image = exportToMemory(path, {4, 4});
    Stf stf(image);
    ASSERT_TRUE(stf.log.handle());
    EXPECT_EQ(Stf::value<std::uint8_t>(stf.log, 6048), 1);
    // The length comes from the samples; the marker more than an hour later does not stretch it.
    EXPECT_EQ(Stf::value<std::int32_t>(stf.log, 1018), 1000);
    const Zephrin5::Item ecu = stf.log.child(176, 0);
    EXPECT_EQ(ecu.utf16(1002), u"SimECU");
    // Five characters of "1.02.03" with no terminator, which is why the string below is built with
    // an explicit length.
    char version[5];
    ASSERT_EQ(ZP5_getValue(ecu.handle(), 1003, version, 5), 5u);
    EXPECT_EQ(std::string(version, 5), "1.02.");

    const auto sources = stf.items(100);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].utf16(1002), u"u16_SRC");
    EXPECT_EQ(Stf::value<std::uint16_t>(sources[0], 1015), 0x1234);
    EXPECT_EQ(Stf::value<std::uint32_t>(sources[0], 10030), 0x12345678u);
    // The second argument stands for the swapped byte order: true for the unsigned stream, false
    // for the signed one. A reader needs this code to make sense of the data bytes checked below.
    EXPECT_EQ(Stf::value<std::uint8_t>(sources[0], 6050), vellora::storageTypeCode(2, true));
    EXPECT_EQ(Stf::value<std::uint8_t>(sources[1], 6050), vellora::storageTypeCode(0x82, false));

    // 50 ticks of 20 ms; the sample at 0 counts from the second tick, and
    // the first tick, before any sample, carries 0; the unsigned 16-bit
    // stream is stored byte-swapped.
    const auto data = stf.items(135);
    ASSERT_EQ(data.size(), 2u);
    const std::vector<std::uint8_t> swapped = Stf::data(data[0]);
    const std::vector<std::uint8_t> plain = Stf::data(data[1]);
    // 50 ticks of 2 bytes. Tick n begins at byte 2n, so byte 98 belongs to tick 49 at 980 ms.
    ASSERT_EQ(swapped.size(), 100u);
    ASSERT_EQ(plain.size(), 100u);
    EXPECT_EQ(plain[0], 0); // tick 0: before any sample
    EXPECT_EQ(plain[1], 0);
    EXPECT_EQ(plain[2], 1);   // tick 20 ms: the sample at 0
    EXPECT_EQ(plain[98], 49); // tick 980 ms: the sample at 960 ms
    EXPECT_EQ(swapped[0], 0);
    EXPECT_EQ(swapped[1], 0);
    // The value 1 again, as at plain[2], but with the high byte first: 0, then 1.
    EXPECT_EQ(swapped[2], 0);
    EXPECT_EQ(swapped[3], 1);

    const auto rates = stf.items(133);
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_EQ(Stf::value<std::uint8_t>(rates[1], 1050), 4);

    const auto outputs = stf.items(107);
    ASSERT_EQ(outputs.size(), 1u); // the stream without outputs has none
    EXPECT_EQ(outputs[0].utf16(1002), u"Speed");
    // An output points back to the source item of its stream, so the handles themselves are
    // compared, and through a second reference to its conversion.
    EXPECT_EQ(ZP5_getReference(outputs[0].handle(), 1), sources[0].handle());
    ZP5_Item* conversion = ZP5_getReference(outputs[0].handle(), 65);
    ASSERT_TRUE(conversion);
    EXPECT_EQ(Zephrin5::Item(conversion).utf16(1002), u"Speed_SC");
    EXPECT_EQ(Stf::value<std::uint8_t>(Zephrin5::Item(conversion), 1010), 0);

    const auto markers = stf.items(137);
    ASSERT_EQ(markers.size(), 1u);
    // Hours, minutes, seconds and milliseconds are stored apart, and the whole time in
    // milliseconds once more at the end.
    EXPECT_EQ(Stf::value<std::uint8_t>(markers[0], 1070), 1);
    EXPECT_EQ(Stf::value<std::uint8_t>(markers[0], 1069), 2);
    EXPECT_EQ(Stf::value<std::uint8_t>(markers[0], 1068), 5);
    EXPECT_EQ(Stf::value<std::uint16_t>(markers[0], 1067), 42);
    EXPECT_EQ(Stf::value<std::uint32_t>(markers[0], 1018), 3725042u);

    const std::u16string notes = stf.root.child(138, 0).utf16(1135);
    // Searching backwards from position 0 can match only at the start. The text after this head
    // holds the time of the conversion, which changes with each run, so only the head and the
    // log's own notes at the tail are compared.
    EXPECT_EQ(
        notes.rfind(u"PC log of ECU type 'SimECU' version '1.02.03'\r\nConverted to STF format on ",
                    0),
        0u);
    EXPECT_EQ(notes.substr(notes.size() - 9), u"own notes");
}

TEST(PCLoggingExport, TicksBeforeAStreamsFirstSampleCarryZero)
{
    // A stream logged from 70 ms on, every 10 ms, beside one from 0; both at
    // 20 ms. A tick takes the last sample strictly before it.
    korr::testing::TempDir dir;
    // Both streams end at 290 ms: 30 samples from 0 on, 23 from 70 ms on. At 20 ms that makes 15
    // ticks, 0 to 280 ms, for each of them, so their data stay aligned.
    const korr::String path = writeLog(
        dir, "late.qlo", {{"early", 4, 4, 10, 30, {"A"}}, {"late", 4, 4, 10, 23, {"B"}, 70}});
    Stf stf(exportToMemory(path, {4, 4}));
    const auto data = stf.items(135);
    ASSERT_EQ(data.size(), 2u);
    // Copies the bytes into 32-bit values, since a byte buffer may not be read through a pointer
    // to a wider type. The 4-byte streams are not swapped, so no reordering is needed.
    const auto values = [](const Zephrin5::Item& item) {
        const std::vector<std::uint8_t> bytes = Stf::data(item);
        std::vector<std::uint32_t> out(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    };
    const std::vector<std::uint32_t> early = values(data[0]);
    const std::vector<std::uint32_t> late = values(data[1]);
    ASSERT_EQ(early.size(), 15u);
    ASSERT_EQ(late.size(), 15u);
    const std::vector<std::uint32_t> earlyHead = {0, 2, 4, 6, 8, 10, 12};
    // Tick 60 ms still lies before the first sample. Tick 80 takes the one at 70 ms, value 1, tick
    // 100 the one at 90 ms, value 3.
    const std::vector<std::uint32_t> lateHead = {0, 0, 0, 0, 1, 3, 5};
    EXPECT_EQ(std::vector<std::uint32_t>(early.begin(), early.begin() + 7), earlyHead);
    EXPECT_EQ(std::vector<std::uint32_t>(late.begin(), late.begin() + 7), lateHead);
}

TEST(PCLoggingExport, LongChannelsSpillToATemporaryFileDeletedAfterTheSave)
{
    // 1 kHz for 10 minutes of 4-byte values.
    DataChannel channel(4);
    for (std::uint32_t i = 0; i < 600000; ++i)
        channel.append(reinterpret_cast<const std::uint8_t*>(&i));
    // All values must be appended before finish, and the file is closed before its size is taken:
    // 600000 values of 4 bytes are 2400000.
    channel.finish();
    channel.closeFile();
    ASSERT_TRUE(channel.spilled());
    const std::filesystem::path file(channel.filePath().ToStdWstring());
    EXPECT_EQ(std::filesystem::file_size(file), 2400000u);
    {
        Zephrin5::Session session;
        Zephrin5::Item item = Zephrin5::Item(ZP5_getRoot(session.handle())).appendChild(135);
        // The channel stays alive until the image is saved, because its file goes when the channel
        // is destroyed, as the last block shows.
        ASSERT_EQ(channel.write(item), ZP5_OK);
        std::vector<std::uint8_t> image;
        ASSERT_TRUE(session.saveToMemory(image));
        Stf stf(image);
        const std::vector<std::uint8_t> bytes = Stf::data(stf.root.child(135, 0));
        ASSERT_EQ(bytes.size(), 2400000u);
        std::uint32_t last;
        std::memcpy(&last, bytes.data() + bytes.size() - 4, 4);
        // The last value shows that the tail written by finish arrived too and that nothing was
        // shifted on the way.
        EXPECT_EQ(last, 599999u);
    }
    {
        // 200 bytes stay in memory and no file is made.
        DataChannel small(4);
        for (std::uint32_t i = 0; i < 50; ++i)
            small.append(reinterpret_cast<const std::uint8_t*>(&i));
        EXPECT_FALSE(small.spilled());
    }
    auto gone = std::make_unique<DataChannel>(2);
    std::uint16_t v = 7;
    // 140000 bytes are enough to spill while still appending, without a call of finish.
    for (int i = 0; i < 70000; ++i)
        gone->append(reinterpret_cast<const std::uint8_t*>(&v));
    // The path has to be copied before the reset, after which there is no channel left to ask.
    const std::filesystem::path spilled(gone->filePath().ToStdWstring());
    EXPECT_TRUE(std::filesystem::exists(spilled));
    gone.reset();
    EXPECT_FALSE(std::filesystem::exists(spilled));
}

TEST(PCLoggingExport, FailuresEndTheConversion)
{
    korr::testing::TempDir dir;
    // A channel whose description gives an element size without a channel
    // type.
    const korr::String odd = writeLog(dir, "odd.qlo", {{"odd", 4, 5, 10, 10, {}}});
    PCLoggingExportSettings settings;
    settings.sourcePath = odd;
    // prepare accepts the odd size; it is the run that refuses it, with an exception that names
    // the channel.
    ASSERT_TRUE(settings.prepare());
    PCLoggingExporterImpl exporter(settings);
    try {
        exporter.run();
        // A fatal failure returns from the test and throws nothing, so the handler below cannot
        // swallow it.
        FAIL() << "no exception";
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), L"Unhandled element size (5) for channel \"odd\"");
    }

    // A save that fails still ends at 100 %.
    const korr::String good = writeLog(dir, "good.qlo", {{"s", 4, 4, 10, 10, {}}});
    PCLoggingExportSettings failing;
    failing.sourcePath = good;
    ASSERT_TRUE(failing.prepare());
    // The directory does not exist, so the conversion itself succeeds and only writing the file
    // fails, which run tells by returning false.
    failing.outputPath = korr::String((dir / "missing" / "x.stf").string());
    PCLoggingExporterImpl saving(failing);
    EXPECT_FALSE(saving.run());
    EXPECT_EQ(saving.progress(), 100);

    // A log too long for its rate is refused.
    PCLoggingExporterImpl limited(failing);
    // The stream has no outputs and so gets code 0, 1 kHz: its 90 ms would make 90 ticks, well
    // over the limit of 10. This is an exception, unlike the failed save.
    limited.setTickLimit(10);
    EXPECT_THROW(limited.run(), korr::Exception);
}

TEST(PCLoggingExport, AStreamWithoutADescriptionHasItsHeadersValueSize)
{
    korr::testing::TempDir dir;
    const korr::String path((dir / "bare.qlo").string());
    {
        lumo::QloFileWriter writer;
        ASSERT_TRUE(writer.create(path));
        // With an empty description only the header's type 2 is left to give the value size.
        const std::size_t c = writer.addChannel({2, {1, 1000}, 255, korr::String()});
        for (std::uint16_t i = 0; i < 10; ++i)
            ASSERT_TRUE(writer.channel(c).writeSample(i * 10u, &i));
        ASSERT_TRUE(writer.close());
    }
    const std::vector<std::uint8_t> image = exportToMemory(path, {3});
    Stf stf(image);
    const auto data = stf.items(135);
    ASSERT_EQ(data.size(), 1u);
    // 2-byte values every 10 ms over the log's 90 ms: nine ticks.
    EXPECT_EQ(Stf::data(data[0]).size(), 18u);
}

// An output's conversion item turns the raw sample into the output's
// engineering value: its own scaling, with its user scalar's adjustment
// after it when it has one (a lambda of raw 1000 at 0.001 per count reads
// 1.0, not 1000).
TEST(PCLoggingExport, AnOutputsConversionIsItsScalingWithItsAdjustment)
{
    using vellora::RationalFunction;
    using vellora::Var;
    korr::testing::TempDir dir;
    const korr::String path((dir / "scaled.qlo").string());
    {
        lumo::QloFileWriter writer;
        ASSERT_TRUE(writer.create(path));
        lumo::QloChannelInfo info;
        info.sourceName = "Lambda";
        info.size = 2;
        lumo::QloChannelOutput plain;
        plain.name = "Lambda";
        plain.size = 2;
        // The factor 0.001 over a divisor of 1: raw 1000 gives 1.0.
        plain.scaling = RationalFunction(Var::ofDouble(0.001), Var::ofDouble(0.0),
                                         Var::ofDouble(0.0), Var::ofDouble(1.0));
        plain.combinedScaling = plain.scaling;
        // Starts as a copy, so both outputs share the scaling and differ only in the adjustment.
        lumo::QloChannelOutput adjusted = plain;
        adjusted.name = "Lambda x2";
        adjusted.scalar = true;
        adjusted.adjustedScaling = RationalFunction(Var::ofDouble(2.0), Var::ofDouble(0.0),
                                                    Var::ofDouble(0.0), Var::ofDouble(1.0));
        // The scaling is applied first and the adjustment to its result: 1000 gives 1.0, then 2.0.
        adjusted.combinedScaling = adjusted.adjustedScaling.compose(adjusted.scaling);
        info.outputs = {plain, adjusted};
        const std::size_t c = writer.addChannel({2, {1, 1000}, 255, info.toXml()});
        const std::uint16_t raw = 1000;
        for (std::uint64_t t = 0; t < 100; t += 10)
            ASSERT_TRUE(writer.channel(c).writeSample(t, &raw));
        ASSERT_TRUE(writer.close());
    }
    const std::vector<std::uint8_t> image = exportToMemory(path, {3});
    Stf stf(image);
    const auto outputs = stf.items(107);
    ASSERT_EQ(outputs.size(), 2u);
    const double expected[] = {1.0, 2.0};
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        ZP5_Item* conversion = ZP5_getReference(outputs[i].handle(), 65);
        ASSERT_TRUE(conversion);
        // The function is rebuilt from the exported item and evaluated, so the test covers what
        // was stored and not the objects made above.
        const RationalFunction read = vellora::readScalingItem(Zephrin5::Item(conversion));
        EXPECT_DOUBLE_EQ(read.evaluate(Var::ofUInt32(1000)).toDouble(), expected[i])
            << "output " << i;
    }
}
