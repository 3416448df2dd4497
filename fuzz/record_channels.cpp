// Record channels of a logger setup built from arbitrary bytes: the first
// two bytes give the length of the commands that build the setup store item
// by item (see Zephrin5Input.h); then come the logger type, up to eight
// record ids (a count byte, two bytes each, high byte first), which are
// collected with
// both classifications (source lookup, multiplex items), and the rest of the
// input is offered to the channels as page bytes, with rollbacks between.
// Setup errors are korr::Exceptions; anything else, and a channel that keeps
// more samples than it was offered, is a fault.
#include "analysis/logger/DataReader.h"
#include "analysis/logger/RecordChannel.h"
#include "analysis/logger/SourceLookup.h"
#include "core/foundation/base/Exception.h"
#include "fuzz/Zephrin5Input.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using lumo::logger::RecordChannel;
using lumo::logger::SourceLookup;

const std::uint16_t kTids[] = {9, 10, 23, 100, 133, 161, 205, 233, 235, 239};
const std::uint16_t kVids[] = {1002, 1029, 1124, 1125,  1144,  6006,  6055,  6077,  6078,
                               6093, 6105, 8020, 10015, 10034, 10035, 10038, 10039, 13513};

void run(const std::uint8_t* data, std::size_t size, SourceLookup::Classification kind)
{
    if (size < 2)
        return;
    const std::size_t commands = std::min<std::size_t>(size - 2, data[0] | data[1] << 8);
    Zephrin5::Session session;
    zephrin5fuzz::CommandInput setup(data + 2, commands);
    zephrin5fuzz::buildFromCommands(
        session.handle(), setup, kTids, kVids,
        [](zephrin5fuzz::CommandInput&, ZP5_Item* current, ZP5_Item*) { return current; });

    zephrin5fuzz::CommandInput in(data + 2 + commands, size - 2 - commands);
    const std::uint8_t loggerType = in.byte();
    lumo::logger::RecordChannelMap channels;
    const int count = in.byte() % 9;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t high = in.byte();
        const auto id = std::uint16_t(high << 8 | in.byte());
        if (!channels.count(id))
            channels[id] = std::make_unique<RecordChannel>(id);
    }
    const SourceLookup lookup(Zephrin5::Item(ZP5_getRoot(session.handle())), loggerType, {1, 1000},
                              kind);
    std::vector<RecordChannel*> output;
    try {
        output = lookup.collectChannels(channels);
    } catch (const korr::Exception&) {
        return; // the setup is refused
    }
    if (output.empty())
        return;
    std::vector<std::uint8_t> page;
    while (!in.empty())
        page.push_back(in.byte());
    lumo::logger::DataReader reader(page.data(), page.size());
    std::uint64_t offered = 0;
    for (std::size_t i = 0; !reader.atEnd(); ++i) {
        RecordChannel& channel = *output[i % output.size()];
        const std::size_t before = reader.remaining();
        channel.offerBytes(reader);
        offered += before - reader.remaining();
        if (reader.remaining() % 7 == 0)
            channel.rollback();
    }
    for (RecordChannel* channel : output) {
        if (channel->fillCount() >= channel->sampleLength())
            std::abort();
        channel->finish();
    }
    std::uint64_t stored = 0;
    for (const auto& entry : channels)
        stored += entry.second->samples().byteCount();
    if (stored > offered)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    run(data, size, SourceLookup::Classification::Standard);
    run(data, size, SourceLookup::Classification::DisplayLogger);
    return 0;
}
