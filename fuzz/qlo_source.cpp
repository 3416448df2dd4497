// A PC log read through its data source: any bytes open or are refused
// (false, or an exception that carries a message); every channel of an
// opened log is read on the double path and at every raw width (a bounded
// number of samples), with times, and converted between times and indices;
// its markers, texts, information and channel descriptions are taken. The
// source has the program's math channels.
#include "analysis/logdata/LogDataSourceQlo.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/math/testsupport/AnalysisServicesForTests.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/compression/CompoundFile.h"
#include "fuzz/ScratchFolder.h"

#include <fstream>
#include <limits>
#include <vector>

namespace {

const std::filesystem::path& scratchFile()
{
    static const std::filesystem::path file = fuzzscratch::folder("fuzz_qlo_source_") / "input.qlo";
    return file;
}

lumo::SampleBlock request(std::uint32_t valueType, std::uint32_t width, std::int64_t first,
                          std::size_t count)
{
    lumo::SampleBlock block;
    lumo::FieldLayout layout;
    layout.valueType = valueType;
    layout.recordSize = width;
    block.setLayout(layout);
    block.resize(count);
    block.firstIndex = first;
    block.times.assign(count, 0);
    return block;
}

void readChannel(lumo::LogDataSourceQlo& source, std::int32_t channel)
{
    std::int64_t next = 0;
    // From the start, at most 16 × 256 samples as doubles.
    for (int i = 0; i < 16; ++i) {
        lumo::SampleBlock block = request(72, 8, next, 256);
        if (source.readSamples(channel, block, next) < 256)
            break;
    }
    for (std::uint32_t width = 1; width <= 9; ++width) {
        lumo::SampleBlock block = request(0x8008, width, width * 3, 16);
        source.readSamples(channel, block, next);
    }
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
    for (std::int64_t at : {std::int64_t(-1), std::int64_t(0), std::int64_t(1), next, kLargest}) {
        lumo::TimeValue time = 0;
        source.timeAtIndex(time, channel, at);
        std::int64_t index = 0;
        source.indexAtTime(channel, time, index);
        source.indexAtTime(channel, at, index);
        lumo::SampleBlock block = request(72, 8, at, 4);
        source.readSamples(channel, block, next);
    }
    // The bulk read of doubles, from the start, in the middle and beyond
    // the end, with and without times.
    lumo::FieldLayout doubles;
    doubles.valueType = 72;
    doubles.recordSize = 8;
    std::vector<double> values(300);
    std::vector<lumo::TimeValue> times(300);
    for (std::int64_t at : {std::int64_t(0), next / 2, next, kLargest}) {
        source.readDoubles(channel, doubles, at, values.size(), values.data(), times.data());
        source.readDoubles(channel, doubles, at, 7, values.data(), nullptr);
    }
    lumo::LogChannelInfoPtr description;
    source.channelInfo(description, channel);
}

void readLog(lumo::LogDataSourceQlo& source)
{
    lumo::LogInfo info;
    source.logInfo(info);
    for (std::int32_t channel = 0; channel < info.channelCount; ++channel)
        readChannel(source, channel);
    for (const lumo::LogChannelPtr& channel : source.channelsState()->all) {
        lumo::TimeValue time = 0;
        source.channelEndTime(time, channel.get());
    }
    source.markers();
    korr::String text;
    source.comment(text);
    source.notes(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    korr::RCPtr<lumo::LogDataSourceQlo> source(
        new lumo::LogDataSourceQlo(nullptr, lumo::test::analysisServices()));
    try {
        if (!source->openFile(korr::String(scratchFile().wstring()), nullptr))
            return 0;
    } catch (const korr::Exception&) {
        return 0; // a refused header or description, or a read failure
    }
    try {
        readLog(*source);
    } catch (const korr::CompoundFileException&) {
        // A damaged entry chain met while reading.
    }
    source->closeFile();
    return 0;
}
