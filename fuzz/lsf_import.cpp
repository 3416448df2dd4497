// Logging setup files (".lsf"): any bytes (given a consistent store header,
// so that they reach the tree) are either refused with an exception of the
// program's family or imported into a small definition's calibration, the
// rejected slots listed. An import never writes outside the setup's options.
#include "Zephrin5Input.h"

#include "app/logging/InternalLoggingSetupFile.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/InternalLoggingSetup.h"
#include "ecu/objects/testsupport/LogCodeDefinition.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace {

vellora::test::LogCodeDefinition& definition()
{
    static auto* d = [] {
        auto* def = new vellora::test::LogCodeDefinition;
        def->vdf.setIdentity(
            vellora::EcuIdentity::legacy(korr::String("ECU"), korr::String("1.00")));
        def->option("log always", 11, 1, 0);
        def->option("log speed", 7, 2, 0);
        def->option("log code 1", 7, 2, 0);
        def->option("log code 2", 7, 3, 0);
        def->option("log code 3", 3, 4, 0);
        def->option("lograte2", 11, 1, 0);
        def->parameter("rpm", 0x200, 2);
        def->parameter("tps", 0x210, 4);
        def->parameter("gear", 0x220, 1);
        return def;
    }();
    return *d;
}

void import(const std::vector<std::uint8_t>& image)
{
    vellora::test::LogCodeDefinition& d = definition();
    const vellora::InternalLoggingSetup log = vellora::internalLoggingSetups(d.vdf).front();
    txcore::LogSetupChannelErrorModel errors;
    try {
        txcore::importInternalLoggingSetupImage(log, image, errors, d.vdf);
    } catch (const korr::Exception&) {
        return;
    } catch (const Zephrin5::Exception&) {
        return;
    }
    for (int i = 0; i < errors.count(); ++i)
        if (errors.at(i).row < 0 || errors.at(i).row >= log.slotCount())
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    import(std::vector<std::uint8_t>(data, data + size));
    const std::vector<std::uint8_t> fixed = zephrin5fuzz::consistent(data, size);
    if (!fixed.empty())
        import(fixed);
    return 0;
}
