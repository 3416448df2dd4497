// The import of a CAN telemetry setup file (".cts") from any store: the
// input, given a store header that agrees with it, is imported into a CAN
// channel with word, byte and fixed-byte slots, byte-order flags, standard
// and extended identifiers, message settings and a speed choice. A file the
// import refuses raises korr::Exception and changes no option; anything
// else that escapes is a fault, and so is a refused file that changed an
// option or more missing names than parameter items a store can hold.
#include "app/telemetry/model/CanTeleChannel.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/testsupport/LogCodeDefinition.h"
#include "fuzz/Zephrin5Input.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cstdlib>
#include <vector>

namespace {

struct Definition : vellora::test::LogCodeDefinition
{
    Definition()
    {
        vellora::Enumeration* speeds = vdf.createEnumeration();
        speeds->setName(korr::String("speeds"));
        speeds->addEntry(korr::String("500 kHz"), vellora::Var::ofUInt32(0));
        speeds->addEntry(korr::String("1 MHz"), vellora::Var::ofUInt32(1));
        option("ctele1 speed", 11, 1, 0)->setEnumeration(speeds->vdfIndex());
        option("ctele1 rate", 7, 2, 50);
        option("ctele1 bit rate", 3, 4, 500000);
        option("ctele1 enable", 11, 1, 1);
        parameter("Engine Speed", 0x100, 2);
        parameter("Gear", 0x102, 1);
        option("ctele1 m01w1", 28, 3, 0x020100);
        option("ctele1 m01b3", 28, 3, 0x010102);
        option("ctele1 m01b4", 27, 2, 0x7F41);
        option("ctele1 m01.1 lsb", 11, 1, 1);
        option("ctele1 id01", 7, 2, 0x123 << 5);
        option("ctele1 m01 bytes", 11, 1, 4);
        option("ctele1 m01 rate", 7, 2, 20);
        option("ctele1 m01 disable", 11, 1, 0);
        option("ctele1 m03w2", 28, 3, 0x020100);
        option("ctele1 id03x b28-16", 3, 4, 0x1ABC);
        option("ctele1 id03x b15-0", 3, 4, 0xDEF1);
        option("ctele1 id03 ext", 11, 1, 1);
    }
};

std::vector<std::uint64_t> snapshot(const vellora::Vdf& vdf)
{
    std::vector<std::uint64_t> raws;
    for (int i = 0; i < vdf.optionCount(); ++i)
        raws.push_back(vdf.optionAt(i)->readRaw({}).payload());
    return raws;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> image = zephrin5fuzz::consistent(data, size);
    if (image.empty())
        return 0;
    Definition d;
    korr::CanTeleChannel channel(1, d.vdf);
    const std::vector<std::uint64_t> before = snapshot(d.vdf);
    std::vector<korr::String> missing;
    try {
        channel.importSetup(Zephrin5::Location::memory(image.data(), image.size()), missing);
    } catch (const korr::Exception&) {
        if (snapshot(d.vdf) != before)
            std::abort();
    }
    if (missing.size() > 8192)
        std::abort();
    return 0;
}
