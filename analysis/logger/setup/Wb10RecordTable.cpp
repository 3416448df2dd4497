// The logger's record table of an assembled WB10 setup: which channels the
// logger records at which of its rates.
#include "analysis/logger/setup/RateLists.h"
#include "analysis/logger/setup/Wb10Items.h"
#include "analysis/logger/setup/Wb10Setup.h"
#include "core/foundation/base/String.h"

#include <algorithm>

namespace lumo {

using namespace wb10;

namespace {

constexpr std::uint16_t kRecordTableKind = 30;

// Record types of the table's entries.
enum : std::uint8_t
{
    kRecordOther = 0,
    kRecordType1 = 1,
    kRecordType2 = 2,
    kRecordCan = 3,
    kRecordSerial = 5,
};

} // namespace

// Collects the inputs behind one output into the rate lists. Outputs are walked through and
// everything else ends the chain as an entry. The code is passed by value, so a raise reaches
// later siblings and deeper levels but not the caller.
void Wb10Setup::walkRecords(const Zephrin5::Item& item, std::uint8_t code, RateLists& lists,
                            std::set<ZP5_Item*>& visited, int depth)
{
    if (depth > kMaxWalkDepth)
        return;
    for (Zephrin5::Item child : Zephrin5::ItemChildren(item, kTidReference)) {
        const std::optional<std::uint32_t> number = readUInt(child, kVidReferenceNumber);
        if (!number || *number >= kRefSensor)
            continue;
        const Zephrin5::Item target = reference(item, std::uint16_t(*number));
        if (target.isDetached())
            continue;
        const std::optional<std::uint32_t> own = readUInt(target, kVidRate);
        // A faster rate of an input raises the rate of everything after it.
        if (own && *own > code)
            code = std::uint8_t(std::min<std::uint32_t>(*own, 0xFF));
        std::uint32_t index = 0;
        const std::uint16_t tid = tidOf(target, &index);
        // An input without a rate keeps the one it is listed at, so the next output that reads it
        // finds a rate of its own.
        if (tid != kTidOutput && !own)
            setU8(target, kVidRate, code);
        if (tid == kTidOutput) {
            if (visited.insert(target.handle()).second)
                walkRecords(target, code, lists, visited, depth + 1);
            continue;
        }
        const korr::String name = readName(target);
        if (name.empty())
            continue;
        std::uint8_t type = kRecordOther;
        // The index depends on the type: CAN inputs use the log index that walkRates stored, other
        // inputs their number, and the rest the index from tidOf. A missing value is reported and
        // counted as 0, yet the input is still listed.
        if (tid == kTidInput && hasCanId(target)) {
            type = kRecordCan;
            const std::optional<std::uint32_t> logIndex = readUInt(target, kVidCanLogIndex);
            if (!logIndex)
                addMessage(korr::translate("Failed to get CAN log index"));
            index = logIndex.value_or(0);
        } else if (tid == kTidInput) {
            type = kRecordSerial;
            const std::optional<std::uint32_t> serialId = readUInt(target, kVidNumber);
            if (!serialId)
                addMessage(korr::translate("Failed to get serial IDNUM"));
            index = serialId.value_or(0);
        } else if (tid == kTidRecord1) {
            type = kRecordType1;
        } else if (tid == kTidRecord2) {
            type = kRecordType2;
        }
        lists.add(code, name, type, std::uint8_t(index));
    }
}

void Wb10Setup::writeRecordTable(Zephrin5::LegacySession& session)
{
    const Zephrin5::Item setup = setupItem(session);
    RateLists lists;
    for (Zephrin5::Item item : Zephrin5::ItemChildren(setup, kTidOutput)) {
        const std::optional<std::uint32_t> code = readUInt(item, kVidRate);
        if (!code)
            continue;
        const Wb10Output* output = outputNamed(readName(item));
        if (!output || !output->enabled || output->hasStatistic())
            continue;
        // The set is new for each output, so an input shared by two outputs is passed to the lists
        // for both.
        std::set<ZP5_Item*> visited{item.handle()};
        walkRecords(item, std::uint8_t(std::min<std::uint32_t>(*code, 0xFF)), lists, visited, 0);
    }
    const Zephrin5::Item logger =
        childByName(screenByNumber(session, setup, 0), kTidElement, "LOGGER");
    // Tested only after the walks, so rates and messages are set even in a setup without a logger
    // element.
    if (logger.isDetached())
        return;
    const std::vector<std::uint16_t> table = lists.recordTable();
    std::vector<std::uint8_t> bytes;
    bytes.reserve(table.size() * 2);
    // Entries are stored low byte first: 0x0105 becomes 05, 01.
    for (std::uint16_t entry : table) {
        bytes.push_back(std::uint8_t(entry));
        bytes.push_back(std::uint8_t(entry >> 8));
    }
    setU16(logger, kVidKind, kRecordTableKind);
    logger.insertData(bytes.data(), bytes.size());
}

} // namespace lumo
