// The internal logging grid's clipboard text: any text is either not ours
// (nothing written), applied slot by slot, or refused part way with the
// narrowing or number-kind error; it never writes past the last slot. A
// list copied after the paste pastes back to the same codes.
#include "app/logging/InternalLoggingListEdit.h"

#include "core/foundation/base/Exception.h"
#include "ecu/definition/InternalLoggingSetup.h"
#include "ecu/objects/testsupport/LogCodeDefinition.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

vellora::test::LogCodeDefinition& definition()
{
    static auto* d = [] {
        auto* def = new vellora::test::LogCodeDefinition;
        def->option("log code 1", 7, 2, 0);
        def->option("log code 2", 3, 4, 0);
        def->option("log code 3", 7, 3, 0);
        def->option("lograte1", 11, 1, 0);
        def->option("lograte3", 7, 2, 0);
        def->parameter("rpm", 0x200, 2);
        def->parameter("tps", 0x210, 4);
        return def;
    }();
    return *d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const vellora::InternalLoggingSetup log =
        vellora::internalLoggingSetups(definition().vdf).front();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int start = size > 0 ? data[0] % 4 : 0;
    std::optional<int> applied;
    try {
        applied = txcore::pasteLogSlots(log, text, start);
    } catch (const korr::narrow_cast_error&) {
        return 0;
    } catch (const std::logic_error&) {
        return 0;
    }
    if (applied && (*applied < 0 || start + *applied > log.slotCount()))
        std::abort();
    std::vector<vellora::EcuComCode> before;
    for (int slot = 0; slot < log.slotCount(); ++slot)
        before.push_back(log.slotComcode(slot));
    const std::string copied = txcore::copyLogSlots(log, {0, 1, 2});
    if (txcore::pasteLogSlots(log, copied, 0) != 3)
        std::abort();
    for (int slot = 0; slot < log.slotCount(); ++slot)
        if (log.slotComcode(slot) != before[std::size_t(slot)])
            std::abort();
    return 0;
}
