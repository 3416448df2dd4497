// The logger store output over a setup store built from arbitrary bytes read
// as commands (those of Zephrin5Input.h; command 3 remembers the item entered
// last and makes a reference of id 1, 65, 96 or 97, keyed by name or
// identifier, from the current item to one remembered, so that reference
// chains may loop). The record channels of
// a fixed run, with a status record and beacons, are looked up in that setup
// and written into it. Setup errors are korr::Exceptions; anything else is a
// fault, and so is more than one clone for an output or more beacons stored
// than the limit.
#include "analysis/logger/ChannelSequenceDecoder.h"
#include "analysis/logger/LoggerProcessor.h"
#include "analysis/logger/LoggerStoreOutput.h"
#include "analysis/logger/SourceLookup.h"
#include "analysis/logger/testsupport/FlashImageWriter.h"
#include "analysis/logs/LogNotes.h"
#include "analysis/logs/StfFormat.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/NarrowCast.h"
#include "core/foundation/streams/Stream.h"
#include "fuzz/Zephrin5Input.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace lumo::logger;
namespace stf = lumo::stf;

constexpr std::uint16_t kLogger = 6;

const std::uint16_t kTids[] = {kLogger, 100, 107, 101, 133, 135, 137, 138, 233, 249, 251};
const std::uint16_t kVids[] = {1002, 1029, 2005, 6105, 8030, 10015, 10035, 1018, 1135, 13513};
const std::uint16_t kReferences[] = {1, 65, 96, 97};
const std::vector<std::uint16_t> kTable = {0x1301, 0x1001, 0x00FF, 0x1101, 0xFFFF};

lumo::test::FlashImageWriter runImage()
{
    lumo::test::FlashImageWriter image(256, 0);
    lumo::test::LogPage page(256, 1);
    page.dataIndexBeacon(0, 0)
        .statusBeacon(1, 100)
        .statusRecord({{0x1001, {0x42}}, {0x1101, {1, 2}}})
        .beacon(2, 250)
        .beacon(40, 300)
        .endBeacons();
    std::vector<std::uint8_t> frames;
    for (std::uint8_t f = 0; f < 20; ++f)
        frames.insert(frames.end(), {1, 2, 3, f, f, f, 0x80});
    page.frameData(frames);
    image.addPage(page);
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const lumo::test::FlashImageWriter image = runImage();

    struct Processor : LoggerProcessor
    {
        bool checkLoggerType() override { return true; }
        void classify(RecordChannel&) override {}
    } processor;
    Zephrin5::Session session;
    ZP5_Session* handle = session.handle();
    zephrin5fuzz::CommandInput in(data, size);
    // Command 3 remembers the item entered last and makes a reference from
    // the current item to one of those remembered.
    std::vector<ZP5_Item*> entered;
    zephrin5fuzz::buildFromCommands(
        handle, in, kTids, kVids,
        [&entered](zephrin5fuzz::CommandInput& input, ZP5_Item* current, ZP5_Item* last) {
            if (entered.empty() || entered.back() != last)
                entered.push_back(last);
            const std::uint8_t choice = input.byte();
            ZP5_createReference(current, kReferences[choice % 4], choice & 4 ? 2005 : 1002,
                                entered[(choice >> 3) % entered.size()]);
            return current;
        });
    const Zephrin5::Item root(ZP5_getRoot(handle));
    stf::childOrAppend(root, kLogger);
    const std::uint32_t beacons = stf::attachedChild(root, kLogger).childCount(stf::TID_MARKER);
    std::vector<ZP5_Item*> outputs;
    for (const Zephrin5::Item item :
         Zephrin5::ItemChildren(stf::attachedChild(root, kLogger), stf::TID_OUTPUT))
        outputs.push_back(item.handle());

    processor.setPageGeometry(256, 0);
    processor.setTickPeriod({1, 100});
    processor.setDecoder(
        std::make_unique<ChannelSequenceDecoderTable>(processor.recordChannels(), kTable));
    try {
        const SourceLookup lookup(root, kLogger, processor.tickPeriod());
        processor.outputChannels() = lookup.collectChannels(processor.recordChannels());
        korr::TConstMemRefStream source(image.bytes().data(), std::uint32_t(image.bytes().size()));
        processor.processLogRun(source, 0);
        LoggerStoreOutput output(processor, root, kLogger);
        output.writeRunBeacons();
        lumo::LogNotes notes;
        output.writeChannels(notes, korr::String("summary"));
    } catch (const korr::Exception&) {
        return 0;
    } catch (const korr::narrow_cast_error&) {
        // A stored rate whose whole milliseconds pass 32 bits fails the save.
        return 0;
    }

    const Zephrin5::Item logger = stf::attachedChild(root, kLogger);
    if (logger.childCount(stf::TID_MARKER) >
        std::max<std::uint32_t>(beacons, LoggerStoreOutput::kMaxBeacons))
        std::abort();
    // Every output that is left gets a clone at most.
    std::size_t left = 0;
    for (ZP5_Item* item : outputs)
        left += ZP5_isItemDetached(item) ? 0 : 1;
    if (logger.childCount(stf::TID_OUTPUT) > 2 * left)
        std::abort();
    return 0;
}
