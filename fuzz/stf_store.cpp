// STF trees of arbitrary store bytes: the store is read from the input as an
// image (also with its header made consistent) and built item by item from
// the input read as commands; then the tree readers take it whole: the
// logger root and its values, the ECU information, notes, header, embedded
// definition and every marker, which is written back and read again.
// Commands:
//   0 tid          append a child and enter it
//   1 vid len data set a value (len up to 24 bytes)
//   2              leave to the parent
//   3              delete the current item and leave it
//   4 vid text     set a UTF-16 text of up to 8 units
// A tid or vid byte below the length of the tables below picks one of the
// ids the readers know; others are taken as the low byte of an id.
#include "analysis/logs/StfFormat.h"
#include "analysis/logs/StfStoreItems.h"
#include "ecu/definition/Vdf.h"
#include "fuzz/Zephrin5Input.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cstdlib>
#include <vector>

namespace {

namespace stf = lumo::stf;

const std::uint16_t kTids[] = {1,   2,   6,   9,   23,  25,  28,  32,  33, 137,
                               138, 146, 176, 227, 100, 107, 130, 135, 254};
const std::uint16_t kVids[] = {1002, 1003, 1018, 1063, 1064, 1066, 1067,  1068, 1069,
                               1070, 1071, 1072, 1073, 1074, 1097, 1104,  1117, 1135,
                               2005, 2020, 6017, 6047, 6048, 6068, 13513, 13514};

void readTree(ZP5_Session* session)
{
    const Zephrin5::Item root(ZP5_getRoot(session));
    const Zephrin5::Item logger = stf::findLoggerRoot(root);
    const stf::LoggerRootValues values = stf::readLoggerRoot(logger);
    if (values.timeUnit.numerator == 0 || values.timeUnit.denominator == 0)
        std::abort(); // a unit with a zero term reads as the default
    if (logger.handle() && (values.loggerType < 1 || values.loggerType > 32 ||
                            values.loggerType == stf::TID_INPUT_GROUP))
        std::abort();
    vellora::EcuIdentityList identities;
    stf::readEcuInfo(logger, identities);
    stf::readNotes(root);
    stf::readHeaderText(root);
    stf::loadEmbeddedDefinition(root);
    korr::Uuid identifier;
    stf::readIdentifier(stf::attachedChild(root, stf::TID_HEADER), identifier);
    // Every item's children equal themselves.
    if (!stf::childrenEqual(root, root) || !stf::childrenEqual(logger, logger))
        std::abort();
    const std::uint32_t markers = std::min<std::uint32_t>(logger.childCount(stf::TID_MARKER), 64);
    for (std::uint32_t i = 0; i < markers; ++i) {
        const Zephrin5::Item item = stf::attachedChild(logger, stf::TID_MARKER, i);
        const stf::MarkerRecord record = stf::readMarker(item);
        if (record.kindOverride < -1 || record.kindOverride > 255)
            std::abort();
        if (!item.handle())
            continue;
        // What is written reads back (the year is stored in full).
        stf::MarkerRecord full = record;
        if (full.year < 100)
            continue;
        stf::writeMarker(item, full);
        const stf::MarkerRecord again = stf::readMarker(item);
        if (again.year != full.year || again.kind != full.kind ||
            again.timeSinceStart != full.timeSinceStart)
            std::abort();
    }
}

void fromImage(const std::uint8_t* data, std::size_t size)
{
    Zephrin5::Session session;
    if (session.open(Zephrin5::Location::memory(data, size)) == ZP5_OK)
        readTree(session.handle());
}

void fromCommands(const std::uint8_t* data, std::size_t size)
{
    Zephrin5::Session session;
    zephrin5fuzz::CommandInput in(data, size);
    zephrin5fuzz::buildFromCommands(session.handle(), in, kTids, kVids,
                                    [](zephrin5fuzz::CommandInput&, ZP5_Item* current, ZP5_Item*) {
                                        ZP5_Item* parent = ZP5_getParent(current);
                                        if (!parent)
                                            return current;
                                        ZP5_deleteItem(current);
                                        return parent;
                                    });
    readTree(session.handle());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fromImage(data, size);
    const std::vector<std::uint8_t> fixed = zephrin5fuzz::consistent(data, size);
    if (!fixed.empty())
        fromImage(fixed.data(), fixed.size());
    fromCommands(data, size);
    return 0;
}
