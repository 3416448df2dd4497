// STF files of arbitrary bytes through the file object: the input is written
// to a scratch file and opened read-only; every source's samples and every
// time source's times are read, the markers and the math information taken;
// then the setup is extracted into a second file object, saved and opened
// again.
#include "analysis/logs/StfChannels.h"
#include "analysis/logs/StfFile.h"
#include "fuzz/ScratchFolder.h"
#include "platform/zephrin5/Zephrin5.h"

#include <cstdlib>
#include <exception>
#include <fstream>
#include <vector>

namespace {

namespace stf = lumo::stf;

korr::String scratchPath(const char* name)
{
    return korr::String::fromUtf8((fuzzscratch::folder("stf_file") / name).string());
}

std::unique_ptr<stf::File> newFile()
{
    auto file = std::make_unique<stf::File>();
    file->setEcuDefinitionFinder([](const vellora::EcuIdentity&) { return nullptr; });
    return file;
}

void readAll(stf::File& file)
{
    for (const auto& source : file.channels().sources) {
        const std::int32_t width = source->description()->rawField.byteCount;
        const std::uint64_t count = source->sampleCount();
        if (count * std::uint64_t(width > 0 ? width : 0) > source->dataBytes)
            std::abort();
        std::vector<std::uint8_t> bytes(std::size_t(count * std::uint64_t(width > 0 ? width : 0)));
        stf::readRaw(*source, 0, count, bytes.data());
    }
    for (const auto& time : file.channels().timeSources) {
        if (time->sampleSize < 1 || time->sampleSize > 8)
            continue;
        std::vector<lumo::TimeValue> out;
        stf::times(*time, 0, time->sampleCount(), out);
    }
    for (std::size_t i = 0; i < file.outputCount(); ++i)
        file.channels().outputs[i]->dataSource();
    std::uint32_t previous = 0;
    for (const stf::MarkerRecord& marker : file.markers()) {
        if (marker.timeSinceStart < previous)
            std::abort(); // markers are kept in time order
        previous = marker.timeSinceStart;
    }
    file.mathInfo();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const korr::String path = scratchPath("input.stf");
    {
        std::ofstream out(path.toUtf8(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    auto file = newFile();
    file->openReadOnly(path);
    if (!file->session())
        return 0;
    readAll(*file);
    auto setup = newFile();
    try {
        if (!file->extractSetup(*setup))
            return 0;
    } catch (const korr::Exception&) {
        // A rate without a stored form, or a period beyond 32 bits of
        // milliseconds, fails writing the setup.
        return 0;
    } catch (const std::exception&) {
        return 0;
    }
    if (setup->runTime() != 0 || setup->loggerRoot().childCount(stf::TID_DATA) != 0)
        std::abort();
    readAll(*setup);
    const korr::String copy = scratchPath("setup.stf");
    try {
        if (setup->save(copy)) {
            auto again = newFile();
            again->openReadOnly(copy);
            if (again->session())
                readAll(*again);
        }
    } catch (const std::exception&) {
    }
    return 0;
}
