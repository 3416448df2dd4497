// An STF store of arbitrary bytes opened read-only through the STF data
// source (as it is, and with its store header made consistent), read into
// memory and streamed from a temporary file, the streamed one both from the
// file and from resident copies: every
// channel is read from the start, at a few indices and at every record
// size, converted between times and indices, and described; the markers,
// texts and information are taken, and the logger setup with the logger
// setup content installed, which for an ECU logger log loads the
// calibration the log carries. Every ECU identity finds a small definition
// of that identity, so a carried calibration reaches the calibration loader
// and the ECU logger setup builder. Nothing may crash, hang or allocate
// without bound; a refused file or a read that throws korr::Exception is a
// clear error. The source has the program's math channels and language.
#include "analysis/logdata/LogDataSourceStf.h"
#include "analysis/logger/setup/LoggerSetupContentBuilder.h"
#include "analysis/logs/LoggerSetupStu.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/math/testsupport/AnalysisServicesForTests.h"
#include "core/foundation/base/Exception.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "fuzz/ScratchFolder.h"
#include "fuzz/Zephrin5Input.h"

#include <fstream>
#include <limits>
#include <vector>

namespace {

const std::filesystem::path& scratchFile()
{
    static const std::filesystem::path file = fuzzscratch::folder("fuzz_stf_source_") / "input.stf";
    return file;
}

// A definition of the identity: one region with a "log code 1" item
// and a value it can name.
std::shared_ptr<vellora::Vdf> definitionFor(const vellora::EcuIdentity& identity)
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("FUZZLOG");
    vdf->setIdentity(identity);
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setRange(0x4000, 0x100);
    vellora::Option* code = vdf->createOption();
    code->setName("log code 1");
    code->setDataType(7);
    code->setAddress(0x4000, 2);
    vellora::Option* value = vdf->createOption();
    value->setName("value");
    value->setDataType(11);
    value->setAddress(0x4010, 1);
    vdf->finishLoading();
    return vdf;
}

void takeSetup(lumo::LogDataSourceStf& source)
{
    source.carriedCalibration();
    try {
        korr::RCPtr<lumo::LoggerSetup> setup;
        source.loggerSetup(setup);
    } catch (const korr::Exception&) {
        // A log code of the carried calibration that is no communication
        // code, or a setup the store cannot hold.
    }
}

lumo::SampleBlock request(std::uint32_t width, std::int64_t first, std::size_t count)
{
    lumo::SampleBlock block;
    lumo::FieldLayout layout;
    layout.valueType = 0x8000 + width;
    layout.recordSize = width;
    block.setLayout(layout);
    block.resize(count);
    block.raw.assign(count * width, 0);
    block.firstIndex = first;
    block.times.assign(count, 0);
    return block;
}

void readChannel(lumo::LogDataSourceStf& source, std::int32_t channel)
{
    lumo::LogChannelInfoPtr description;
    source.channelInfo(description, channel);
    std::int64_t next = 0;
    for (std::uint32_t width = 1; width <= 9; ++width) {
        try {
            for (int i = 0; i < 8; ++i) {
                lumo::SampleBlock block = request(width, next, 256);
                if (source.readSamples(channel, block, next) < 256)
                    break;
            }
        } catch (const korr::Exception&) {
            // A record size the channel's samples do not fit, or a raw size
            // without samples.
        }
        next = 0;
    }
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
    for (std::int64_t at : {std::int64_t(-1), std::int64_t(0), std::int64_t(1), kLargest}) {
        try {
            lumo::TimeValue time = 0;
            source.timeAtIndex(time, channel, at);
            std::int64_t index = 0;
            source.indexAtTime(channel, time, index);
            source.indexAtTime(channel, at, index);
            lumo::SampleBlock block = request(8, at, 4);
            source.readSamples(channel, block, next);
        } catch (const korr::Exception&) {
        }
    }
    // The bulk read of doubles (a channel of another type answers -1).
    lumo::FieldLayout doubles;
    doubles.valueType = 72;
    doubles.recordSize = 8;
    std::vector<double> values(300);
    std::vector<lumo::TimeValue> times(300);
    for (std::int64_t at : {std::int64_t(0), std::int64_t(100), kLargest}) {
        try {
            source.readDoubles(channel, doubles, at, values.size(), values.data(), times.data());
            source.readDoubles(channel, doubles, at, 5, values.data(), nullptr);
        } catch (const korr::Exception&) {
            // "Invalid sample size".
        }
    }
}

// How the source holds the store.
enum class Store
{
    InMemory,
    Streamed,
    StreamedResident
};

void readFile(Store store)
{
    korr::RCPtr<lumo::LogDataSourceStf> source(
        new lumo::LogDataSourceStf(nullptr, lumo::test::analysisServices()));
    source->file().setEcuDefinitionFinder(&definitionFor);
    source->setStreamedReads(store != Store::InMemory);
    source->setActive(store != Store::Streamed);
    try {
        if (!source->openFile(korr::String(scratchFile().wstring()), nullptr))
            return;
    } catch (const korr::Exception&) {
        return; // a rate of no known kind, or another refused value
    }
    lumo::LogInfo info;
    source->logInfo(info);
    for (std::int32_t channel = 0; channel < info.channelCount && channel < 64; ++channel)
        readChannel(*source, channel);
    for (const lumo::LogChannelPtr& channel : source->channelsState()->all) {
        lumo::TimeValue time = 0;
        source->channelEndTime(time, channel.get());
    }
    source->markers();
    korr::String text;
    source->comment(text);
    source->notes(text);
    if (store == Store::InMemory)
        takeSetup(*source);
    source->setActive(store == Store::Streamed);
    // Streams let go of and the store moved to memory, the reads go on.
    source->setRetainStreams(false);
    if (info.channelCount > 0)
        readChannel(*source, 0);
    source->closeFile();
}

void readFile(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (Store store : {Store::InMemory, Store::Streamed, Store::StreamedResident})
        readFile(store);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const lumo::LoggerSetupStu::DefaultContentScope content(lumo::loggerSetupContent());
    readFile(data, size);
    const std::vector<std::uint8_t> consistent = zephrin5fuzz::consistent(data, size);
    if (!consistent.empty())
        readFile(consistent.data(), consistent.size());
    return 0;
}
