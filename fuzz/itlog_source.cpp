// An ITLog file read through its data source: any bytes open or are refused
// with a reason (the open never throws); every channel of an opened file is
// read whole from record 0 on both value paths, with times, the reads
// ending exactly at the record count, and then all channels in one pass a
// request; times and indices are converted both ways, and a range is
// exported into a scratch file, which opens again.
#include "analysis/logdata/LogDataSourceITLog.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/math/testsupport/AnalysisServicesForTests.h"
#include "fuzz/ScratchFolder.h"

#include <atomic>
#include <fstream>
#include <limits>
#include <vector>

namespace {

// The returned reference points to one static path that the next call overwrites, so a caller must
// use or convert the result before asking for another name. The folder is obtained once per
// process, and later inputs reuse the same file names in it.
const std::filesystem::path& scratch(const char* name)
{
    static const std::filesystem::path folder = fuzzscratch::folder("fuzz_itlog_source_");
    static std::filesystem::path path;
    path = folder / name;
    return path;
}

// Sizes the times along with the values, so each read has to fill both for up to count records
// beginning at index first.
lumo::SampleBlock request(std::uint32_t valueType, std::int64_t first, std::size_t count)
{
    lumo::FieldLayout layout;
    layout.valueType = valueType;
    layout.recordSize = 4;
    lumo::SampleBlock block;
    block.setLayout(layout);
    block.resize(count);
    block.times.assign(count, 0);
    block.firstIndex = first;
    return block;
}

void readSource(lumo::LogDataSourceITLog& source)
{
    lumo::LogInfo info;
    source.logInfo(info);
    const auto records = static_cast<std::int64_t>(source.reader().recordCount());
    for (std::int32_t channel = 0; channel < info.channelCount; ++channel) {
        std::int64_t next = 0;
        std::int64_t total = 0;
        for (;;) {
            // Even channels ask for value type 4 and odd ones for 0. The joint pass further down
            // swaps the two, so each channel is read both ways.
            lumo::SampleBlock block = request(channel % 2 ? 0 : 4, next, 256);
            const std::int64_t first = next;
            const std::int64_t read = source.readSamples(channel, block, next);
            // readSamples moves next itself, and by exactly the count it returns. With 600 records
            // the reads give 256, 256, 88 and then 0, which ends the loop with total at 600.
            if (next != first + read)
                __builtin_trap();
            total += read;
            if (read == 0)
                break;
        }
        if (total != records)
            __builtin_trap();
        lumo::LogChannelInfoPtr description;
        source.channelInfo(description, channel);
        if (!description)
            __builtin_trap();
    }
    // Every channel again, all in one pass a request.
    std::vector<lumo::SampleBlock> blocks;
    for (std::int32_t channel = 0; channel < info.channelCount; ++channel)
        blocks.push_back(request(channel % 2 ? 4 : 0, 0, 256));
    std::vector<lumo::LogDataSource::ChannelRead> reads;
    // Each entry keeps a pointer into blocks, so blocks must be complete before this loop and must
    // not grow afterwards.
    for (std::int32_t channel = 0; channel < info.channelCount; ++channel)
        reads.push_back({channel, &blocks[static_cast<std::size_t>(channel)], 0, 0});
    for (std::int64_t next = 0;;) {
        for (lumo::SampleBlock& block : blocks)
            block.firstIndex = next;
        source.readChannels(reads.data(), reads.size());
        // The empty test comes first because a source with no channels has no reads[0].
        if (reads.empty() || reads[0].read == 0)
            break;
        // Channels share one record index, so all must advance by the same count; otherwise the
        // single next could not serve them all.
        for (const lumo::LogDataSource::ChannelRead& read : reads)
            if (read.read != reads[0].read || read.nextIndex != next + read.read)
                __builtin_trap();
        next += reads[0].read;
        if (next > records)
            __builtin_trap();
        if (next == records)
            break;
    }
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
    // The list reaches past both ends on purpose: the time found for -1, records or the largest
    // value must still map back to an index from 0 to records - 1.
    for (std::int64_t at :
         {std::int64_t(-1), std::int64_t(0), records / 2, records - 1, records, kLargest}) {
        lumo::TimeValue time = 0;
        source.timeAtIndex(time, 0, at);
        std::int64_t index = -1;
        if (!source.indexAtTime(0, time, index) || index < 0 || index >= records)
            __builtin_trap();
        // Here the same number serves as a time instead of an index. The result is ignored, since
        // index already holds a valid record from the check above and must stay in range either
        // way.
        source.indexAtTime(0, at, index);
        if (index < 0 || index >= records)
            __builtin_trap();
    }
    korr::String extension;
    source.defaultExtension(extension);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        // The inner scope closes the stream, so the bytes are flushed to disk before openFile
        // reads them.
        std::ofstream out(scratch("input.itlog"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    korr::RCPtr<lumo::LogDataSourceITLog> source(
        new lumo::LogDataSourceITLog(nullptr, lumo::test::analysisServices()));
    korr::String error;
    if (!source->openFile(korr::String::fromUtf8(scratch("input.itlog").native()), &error)) {
        if (error.empty())
            __builtin_trap(); // a refusal gives its reason
        return 0;
    }
    readSource(*source);

    lumo::LogExportRequest request;
    for (const lumo::LogChannelInfoPtr& channel : source->reader().channels())
        request.channelNames.push_back(channel->name);
    lumo::TimeValue end = 0;
    source->channelEndTime(end, nullptr);
    // An end time of 900 gives the range 300 to 900, so the export has to start partway into the
    // file.
    request.start = end / 3;
    request.end = end;
    request.path = korr::String::fromUtf8(scratch("output.itlog").native());
    std::atomic<std::uint8_t> running{1};
    source->exportRange(request, nullptr, &running);
    source->closeFile();
    // The same source object is opened a second time, which also exercises reuse after closeFile.
    // A refusal of the extract is accepted.
    if (source->openFile(request.path, &error))
        readSource(*source);
    return 0;
}
