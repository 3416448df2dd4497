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

class Input
{
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t id(const std::uint16_t* table, std::size_t count)
    {
        const std::uint8_t b = byte();
        return b < count ? table[b] : std::uint16_t(b | (byte() << 8));
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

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
    ZP5_Item* current = ZP5_getRoot(session.handle());
    Input in(data, size);
    for (int steps = 0; steps < 512 && !in.empty(); ++steps) {
        switch (in.byte() % 5) {
        case 0: {
            const std::uint16_t tid = in.id(kTids, sizeof kTids / sizeof *kTids);
            if (tid != 0 && ZP5_appendItems(current, tid, 1) == ZP5_OK)
                if (ZP5_Item* child = ZP5_getItem(current, tid, ZP5_INDEX_LAST))
                    current = child;
            break;
        }
        case 1: {
            const std::uint16_t vid = in.id(kVids, sizeof kVids / sizeof *kVids);
            std::uint8_t bytes[24] = {};
            const std::uint8_t length = in.byte() % 25;
            for (std::uint8_t i = 0; i < length; ++i)
                bytes[i] = in.byte();
            if (vid != 0 && length != 0)
                ZP5_setValue(current, vid, bytes, length);
            break;
        }
        case 2:
            if (ZP5_Item* parent = ZP5_getParent(current))
                current = parent;
            break;
        case 3:
            if (ZP5_Item* parent = ZP5_getParent(current)) {
                ZP5_deleteItem(current);
                current = parent;
            }
            break;
        default: {
            const std::uint16_t vid = in.id(kVids, sizeof kVids / sizeof *kVids);
            char16_t text[9] = {};
            const std::uint8_t length = in.byte() % 9;
            for (std::uint8_t i = 0; i < length; ++i)
                text[i] = char16_t(in.byte() | (in.byte() << 8));
            if (vid != 0)
                ZP5_setUtf16(current, vid, text);
            break;
        }
        }
    }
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
