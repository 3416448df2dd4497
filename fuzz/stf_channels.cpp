// STF channels of arbitrary store bytes: the store is read from the input as
// an image (also with its header made consistent) and built item by item
// from the input read as commands; then the channel loaders take it whole
// (math channels, sources, sensors, outputs, data and time sources), and
// every source's samples and every time source's times are read; then the
// recording settings, the CAN transmit setup and the access-control list are
// read, the settings written back and read again; last the descriptions are
// written back into the store, which is loaded again.
// Commands:
//   0 tid          append a child and enter it
//   1 vid len data set a value (len up to 24 bytes)
//   2              leave to the parent
//   3 id           reference from the current item to the item entered last
//   4 vid text     set a UTF-16 text of up to 8 units
// A tid or vid byte below the length of the tables below picks one of the
// ids the loaders know; others are taken as the low byte of an id.
#include "analysis/logs/SetupAccessList.h"
#include "analysis/logs/StfChannels.h"
#include "analysis/logs/StfFormat.h"
#include "analysis/logs/StfSettings.h"
#include "core/foundation/base/Exception.h"
#include "fuzz/Zephrin5Input.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cstdlib>
#include <exception>
#include <optional>
#include <vector>

namespace {

namespace stf = lumo::stf;

const std::uint16_t kTids[] = {1,   3,   6,   9,   12,  23,  25,  28,  30,  101, 102, 107,
                               112, 130, 133, 135, 161, 205, 233, 235, 239, 240, 250, 251,
                               259, 142, 110, 248, 243, 244, 254, 255, 15,  31};
const std::uint16_t kVids[] = {
    1002,  1004,  1010,  1015,  1016,  1018,  1029,  1050,  1051,  1052,  1059,  1063,  1066,
    1082,  1083,  1087,  1088,  1104,  1124,  1125,  1135,  1143,  1144,  2005,  4007,  6050,
    6055,  6073,  6074,  6075,  6089,  6090,  6091,  6093,  6105,  8020,  8034,  10015, 10035,
    10038, 10048, 13500, 13508, 13509, 13510, 13511, 13513, 13514, 13515, 13522, 1056,  1057,
    1058,  1062,  1089,  1097,  6013,  8033,  10025, 10054, 8032,  2012};
const std::uint16_t kReferences[] = {stf::REF_SOURCE, stf::REF_MATH, stf::REF_THIRD,
                                     stf::REF_TIME_SOURCE};

void readSetup(stf::ChannelLists& lists)
{
    stf::SettingsContext context;
    context.lists = &lists;
    if (!lists.sources.empty())
        context.beacon = stf::ChannelPtr(lists.sources.front().get());
    lumo::RecordingSettings settings;
    stf::readSettings(context, settings);
    stf::writeSettings(context, settings);
    stf::readSettings(context, settings);
    lumo::CanTransmitSetup can;
    can.read(lists.loggerRoot);
    can.write(lists.loggerRoot);
    can.read(lists.loggerRoot);
    lumo::StoreAccessControl access(lists.session);
    access.isGranted(lumo::kRightExtractSetup);
    access.currentUserListed();
    access.groupEntry(korr::String(lumo::kEveryoneGroup));
}

void readChannels(ZP5_Session* session, bool writeBack = true)
{
    stf::ChannelLists lists;
    lists.session = session;
    lists.loggerRoot = stf::findLoggerRoot(Zephrin5::Item(ZP5_getRoot(session)));
    if (!lists.loggerRoot.handle())
        return;
    const stf::LoggerRootValues values = stf::readLoggerRoot(lists.loggerRoot);
    lists.loggerType = values.loggerType;
    lists.timeUnit = values.timeUnit;
    lists.runTime = values.runTime;
    stf::readEcuInfo(lists.loggerRoot, lists.identities);
    try {
        stf::loadMathChannels(lists);
        stf::loadSources(lists);
        stf::loadSensors(lists);
        stf::loadOutputs(lists);
        stf::loadAllData(lists);
    } catch (const korr::Exception&) {
        // A rate of no known kind fails the load; what was read stays usable.
    }
    for (const auto& source : lists.sources) {
        const std::int32_t width = source->description()->rawField.byteCount;
        if (source->hasData() && width <= 0)
            std::abort(); // loadData counts no samples of width 0
        const std::uint64_t count = source->sampleCount();
        if (count * std::uint64_t(width > 0 ? width : 0) > source->dataBytes)
            std::abort();
        std::vector<std::uint8_t> bytes(std::size_t(count * std::uint64_t(width > 0 ? width : 0)));
        stf::readRaw(*source, 0, count, bytes.data());
    }
    for (const auto& output : lists.outputs)
        output->dataSource();
    readSetup(lists);
    for (const auto& time : lists.timeSources) {
        std::vector<lumo::TimeValue> out;
        if (time->sampleSize < 1 || time->sampleSize > 8) {
            if (time->sampleCount() != 0)
                std::abort();
            continue;
        }
        stf::times(*time, 0, time->sampleCount(), out);
        if (out.size() != time->sampleCount())
            std::abort();
        if (!out.empty()) {
            time->indexAtOrBefore(out.back());
            const std::optional<std::uint64_t> index = time->sampleAt(out.front());
            if (!index || *index >= out.size())
                std::abort();
        }
    }
    if (!writeBack)
        return;
    try {
        stf::writeSources(lists);
        stf::writeOutputs(lists);
        stf::writeMathChannels(lists);
    } catch (const std::exception&) {
        // A rate without a stored form, or a period beyond 32 bits of
        // milliseconds, fails the write.
    }
    readChannels(session, false);
}

void fromImage(const std::uint8_t* data, std::size_t size)
{
    Zephrin5::Session session;
    if (session.open(Zephrin5::Location::memory(data, size)) == ZP5_OK)
        readChannels(session.handle());
}

void fromCommands(const std::uint8_t* data, std::size_t size)
{
    Zephrin5::Session session;
    zephrin5fuzz::CommandInput in(data, size);
    zephrin5fuzz::buildFromCommands(
        session.handle(), in, kTids, kVids,
        [](zephrin5fuzz::CommandInput& in, ZP5_Item* current, ZP5_Item* last) {
            const std::uint16_t id = kReferences[in.byte() % 4];
            if (!ZP5_isItemDetached(last))
                ZP5_createReference(current, id, stf::VID_NAME, last);
            return current;
        });
    readChannels(session.handle());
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
