// Serial telemetry setup files (".sts") from other users, read as the
// import reads them: the input builds a store tree through the commands of
// Zephrin5Input.h (items and values of the setup layout, with a reference
// command that jumps back to the details item), the tree is saved to memory
// and imported into serial channel 1 of a small definition; each description
// item is also read on its own. Whole inputs are tried as store images too.
// An import may refuse a file with korr::Exception; anything else that
// escapes is a fault, and so is a slot table, a missing list or a slot code
// beyond the reader's bounds.
#include "app/telemetry/model/SerialTeleChannel.h"
#include "app/telemetry/model/TeleDetails.h"
#include "app/telemetry/model/TelemetryParameters.h"
#include "ecu/objects/testsupport/LogCodeDefinition.h"
#include "fuzz/Zephrin5Input.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::uint16_t kTids[] = {198, 100, 107, 108, 120, 101, 288};
constexpr std::uint16_t kVids[] = {6018, 6095, 6019,  10011, 6020, 6021,  6022,  6023, 6024, 6025,
                                   6026, 8000, 10030, 10031, 1044, 1002,  13502, 1040, 1004, 6055,
                                   1009, 1008, 1016,  1010,  1048, 13500, 6100,  1005, 1006, 1011,
                                   1012, 1143, 1144,  12011, 1025, 6056,  1031,  1007};

struct Unit
{
    Unit()
    {
        d.parameter("RPM", 0x0120, 2);
        d.parameter("Odo", 0x0200, 4);
        d.parameter("Gear", 0x0300, 1);
        for (const char* name : {"tele1 header", "tele1 checksum all", "tele1 checksum inv",
                                 "tele1 count", "tele1 mode 9bit", "tele1 mode odd",
                                 "tele1 mode parity", "tele1 uart enable", "tele1 channel"})
            d.option(name, 11, 1, 0);
        d.option("tele1 baud", 3, 4, 9600);
        d.option("tele1 data01", 7, 2, 0x0120);
        d.option("tele1 data02", 7, 2, 0x0121);
        d.option("tele1 data03", 3, 4, 0x01000300);
        d.option("tele1 data04", 7, 2, 0x7F41);
    }
    vellora::test::LogCodeDefinition d;
};

void readDescriptions(ZP5_Item* item, int depth)
{
    if (!item || depth > 3)
        return;
    const std::uint32_t n = ZP5_getItemCount(item, 107);
    for (std::uint32_t i = 0; i < n && i < 64; ++i)
        korr::sdlm::ParamSetup::read(Zephrin5::Item(ZP5_getItem(item, 107, i)));
    const std::uint32_t groups = ZP5_getItemCount(item, 100);
    for (std::uint32_t i = 0; i < groups && i < 64; ++i)
        readDescriptions(ZP5_getItem(item, 100, i), depth + 1);
}

void import(const std::uint8_t* image, std::size_t size)
{
    Unit unit;
    korr::SerialTeleChannel channel(1, unit.d.vdf);
    std::vector<korr::String> missing;
    try {
        channel.importSetup(Zephrin5::Location::memory(image, size), missing, unit.d.vdf);
    } catch (const korr::Exception&) {
        return;
    }
    if (missing.size() >
        korr::TeleDetailsReader::kMaxGroups * korr::TeleDetailsReader::kMaxDescriptions)
        std::abort();
    for (const korr::String& name : missing)
        if (name.size() > korr::TeleDetailsReader::kMaxNameLength)
            std::abort();

    korr::TeleDetailsReader reader(unit.d.vdf);
    Zephrin5::LegacySession session;
    reader.read(session, Zephrin5::Location::memory(image, size));
    if (reader.slotCount() > 255 || reader.missing() != missing)
        std::abort();
    for (unsigned i = 0; i <= reader.slotCount(); ++i) {
        const korr::TeleSlotEntry entry = reader.slot(i);
        if (entry.object && entry.code.size() != 1 &&
            entry.code.address() != entry.object->address().address)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    import(data, size);

    Zephrin5::LegacySession built;
    zephrin5fuzz::CommandInput in(data, size);
    zephrin5fuzz::buildFromCommands(
        built.handle(), in, kTids, kVids,
        [&built](zephrin5fuzz::CommandInput&, ZP5_Item* current, ZP5_Item*) {
            ZP5_Item* details = ZP5_getItem(ZP5_getRoot(built.handle()), 198, 0);
            return details ? details : current;
        });
    readDescriptions(ZP5_getItem(ZP5_getRoot(built.handle()), 198, 0), 0);
    std::vector<std::uint8_t> image;
    if (built.saveToMemory(image))
        import(image.data(), image.size());
    return 0;
}
