// Reads untrusted bytes as an ECU definition's output pin configuration
// against a small definition and calibration, then works out the pin usage
// and the summary of what was read. Bad input is reported as an error text,
// never a crash, a hang or a huge allocation.
#include "app/mediator/windows/OutputPinConfig.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <cstdint>
#include <string>

namespace {

// Options by the names fuzzed texts are likely to use, one of them in an
// enumeration and one holding a negative raw value.
struct FuzzUnit
{
    FuzzUnit()
    {
        vdf.attachCalibration(&cal);
        vellora::Enumeration* outputs = vdf.createEnumeration();
        outputs->setName("Outputs");
        std::uint32_t address = 0;
        for (const char* name : {"Idle", "Out1 Alt", "Out1 AltSwt", "Out1 Switch",
                                 "Out1 Func Status", "Out1 RPM", "Out1 RPM Hi", "Out1 Launch"}) {
            vellora::Option* o = vdf.createOption();
            o->setName(name);
            o->setDataType(10);
            o->setAddress(address, 1);
            cal.poke(address, {std::uint8_t(address == 0 ? 0xFD : 1)});
            if (address == 0)
                o->setEnumerationIndex(0);
            ++address;
        }
    }
    ~FuzzUnit() { vdf.attachCalibration(nullptr); }
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x100, &vdf};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzUnit unit;
    txcore::OutputPinConfig config;
    (void)config.parse(
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size)), unit.vdf);
    (void)config.usage(&unit.cal);
    (void)config.summaryHtml(unit.vdf, &unit.cal);
    return 0;
}
