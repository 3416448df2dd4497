// Loads untrusted bytes as an STF log for the simulator's playback, binds the
// outputs to a small definition and reads samples at a spread of times. Each
// input is also tried with the store header's sizes and checksums made
// consistent, so mutations reach the log reader instead of stopping at a
// checksum. Bad input makes load() answer false or leaves outputs out; never
// a crash, a hang or a huge allocation.
#include "app/simulator/LogPlaybackFile.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "fuzz/Zephrin5Input.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<vellora::Vdf> fuzzDefinition()
{
    auto vdf = std::make_unique<vellora::Vdf>();
    vdf->setName("FUZZLOG");
    const char* names[] = {"RPM", "TPS", "Flag"};
    std::uint32_t address = 0x2000;
    for (const char* name : names) {
        vellora::Parameter* p = vdf->createParameter();
        p->setName(name);
        p->setAddress(address, 2);
        address += 2;
    }
    vdf->parameterAt(2)->setMask(0x0FF0);
    vdf->finishLoading();
    return vdf;
}

void play(const vellora::Vdf& vdf, const std::uint8_t* data, std::size_t size)
{
    txcore::LogPlaybackFile file;
    if (!file.loadFromMemory(data, size))
        return;
    file.bind(vdf);
    const std::uint64_t times[] = {0, 1, 999, 123456, ~std::uint64_t(0)};
    for (std::size_t i = 0; i <= file.outputCount(); ++i) {
        for (std::uint64_t t : times) {
            (void)file.rawSampleAt(i, t);
            (void)file.sampleAt(i, t);
        }
        if (i < file.outputCount()) {
            const txcore::LogDataOutput& output = *file.outputs()[i];
            if (output.period == 0 || output.samples.empty() || output.sensors.empty())
                std::abort();
            for (const auto& sensor : output.sensors)
                (void)sensor->convert(100.0);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::unique_ptr<vellora::Vdf> vdf = fuzzDefinition();
    play(*vdf, data, size);
    const std::vector<std::uint8_t> fixed = zephrin5fuzz::consistent(data, size);
    if (!fixed.empty())
        play(*vdf, fixed.data(), fixed.size());
    return 0;
}
