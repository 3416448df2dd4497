// Arbitrary bytes, read as UTF-8 XML, as a sequencer's `items` element (a
// layout's or the clipboard's): steps of the registered kinds with their
// properties and condition scripts, nested. Bad XML and refused input end in
// an exception of the korr family; unknown kinds are skipped with their
// children. Whatever reads stays within the model's bounds of depth and step
// count, is written again, and reads back to the same tree; pasted once
// more before the first step it doubles the tree. The port steps' adapters
// come from a fixed list of three (no driver is asked), and their identities
// survive the round trip too.
#include "app/sequencer/SeqItemCan.h"
#include "app/sequencer/SeqItemKindRegistry.h"
#include "app/sequencer/SeqPortProperties.h"
#include "app/sequencer/SequencerEnv.h"
#include "app/sequencer/SequencerModel.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using korr::ModelIndex;
using korr::String;
using txcore::SequencerModel;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

const txcore::SeqItemKindRegistry& kinds()
{
    static const txcore::SeqItemKindRegistry registry = [] {
        txcore::SeqItemKindRegistry r;
        txcore::registerSequencer(r);
        return r;
    }();
    return registry;
}

// Three adapters, whatever the machine has.
struct FixedPorts : txcore::SeqPortServices
{
    std::vector<korr::CanPortID> canPorts() override
    {
        return {{String("PCAN-USB 1"), korr::PortPCAN, 0x51},
                {String("Kvaser Leaf"), korr::PortKvaserCAN, 0},
                {String("CAN over UDP"), korr::PortZCanUdp, 0}};
    }
    korr::RefCountedGuardedPtr<korr::CanPort> createCanPort(const korr::CanPortID&) override
    {
        return {};
    }
};

// Names, depth and kind of every step in tree order, with the adapter of
// the CAN ports' steps.
std::string shape(const SequencerModel& model, const ModelIndex& parent, int depth)
{
    require(depth <= SequencerModel::kMaxDepth);
    std::string out;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const ModelIndex index = model.index(r, 0, parent);
        const txcore::SeqItem* item = model.item(index);
        require(item && item->model() == &model);
        out += std::to_string(depth) + ":" + kinds().kindName(*item).toUtf8() + ":" +
               item->name().toUtf8() + ":" + item->description().toUtf8();
        if (const auto* open = dynamic_cast<const txcore::SeqItemCanOpen*>(item))
            out += ":" + open->port().name.toUtf8() + ":" + std::to_string(open->port().type) +
                   ":" + std::to_string(open->port().id);
        out += "\n";
        out += shape(model, index, depth + 1);
    }
    return out;
}

String write(SequencerModel& model)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement items(L"items", archive);
        model.serialize(archive);
    }
    String text;
    archive.writeToString(text, false);
    return text;
}

void read(const String& text, SequencerModel& model, bool paste)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(text);
    korr::ArchiveElement items(L"items", archive);
    if (paste)
        model.readItems(archive, model.index(0, 0));
    else
        model.serialize(archive);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const String text = String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    FixedPorts ports;
    txcore::SequencerEnv env;
    env.setPortServices(&ports);
    SequencerModel model(&env, &kinds());
    try {
        read(text, model, false);
    } catch (const korr::Exception&) {
        // What was read before the refusal stays, within the bounds.
        shape(model, ModelIndex::root(), 0);
        return 0;
    }
    const std::string first = shape(model, ModelIndex::root(), 0);
    const String again = write(model);
    SequencerModel back(&env, &kinds());
    read(again, back, false);
    require(shape(back, ModelIndex::root(), 0) == first);
    if (model.rowCount() > 0) {
        read(again, back, true);
        require(back.rowCount() == 2 * model.rowCount());
    }
    return 0;
}
