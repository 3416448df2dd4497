// Arbitrary bytes, read as UTF-8 XML, as a sequencer's `items` element (a
// layout's or the clipboard's): steps of the registered kinds with their
// properties and condition scripts, nested. Bad XML and refused input end in
// an exception of the korr family; unknown kinds are skipped with their
// children. Whatever reads stays within the model's bounds of depth and step
// count, is written again, and reads back to the same tree; pasted once
// more before the first step it doubles the tree. Prompt steps hold at most
// 16 buttons of each kind with an icon for every shown command button, and
// read back with the same buttons, codes and marks. The port steps' adapters
// come from a fixed list of three (no driver is asked), and their identities
// survive the round trip too.
#include "app/sequencer/SeqItemCan.h"
#include "app/sequencer/SeqItemKindRegistry.h"
#include "app/sequencer/SeqPortProperties.h"
#include "app/sequencer/SequencerEnv.h"
#include "app/sequencer/SequencerModel.h"
#include "app/sequencer/windows/SeqItemPrompt.h"
#include "app/sequencer/windows/SequencerView.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "fuzz/WxFuzzSetup.h"
#include "gui/graphics/AppGraphics.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <wx/log.h>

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
    static txcore::SeqItemKindRegistry registry = [] {
        txcore::SeqItemKindRegistry r;
        txcore::registerSequencer(r);
        txcore::registerSequencerViews(&r);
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

// A prompt's buttons: counts held, icons for the shown ones, and what the
// file carries of each.
std::string promptShape(const txcore::SeqItemPrompt& prompt)
{
    const unsigned n = prompt.buttonCount();
    const unsigned m = prompt.commonButtonCount();
    require(n <= txcore::SeqItemPrompt::kMaxButtons && m <= txcore::SeqItemPrompt::kMaxButtons);
    std::string out = std::to_string(n) + "/" + std::to_string(m) + ":" +
                      std::to_string(prompt.checkCode()) + ":" +
                      std::to_string(prompt.cancelCode());
    for (unsigned i = 0; i < n; ++i)
        out += "|" + prompt.buttonCaption(i).toUtf8() + "," + prompt.buttonSubText(i).toUtf8() +
               "," + std::to_string(prompt.buttonResult(i)) +
               (prompt.buttonDefault(i) ? ",d" : "");
    for (unsigned j = 0; j < m; ++j)
        out += "|" + prompt.commonButtonCaption(j).toUtf8() + "," +
               std::to_string(prompt.commonButtonResult(j)) +
               (prompt.commonButtonDefault(j) ? ",d" : "");
    return out + "\n";
}

// Names, depth and kind of every step in tree order, with the adapter of
// the CAN ports' steps and a prompt's buttons.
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
        if (const auto* prompt = dynamic_cast<const txcore::SeqItemPrompt*>(item))
            out += promptShape(*prompt);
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

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwx::initialiseGuiLibrary();
    wxLog::EnableLogging(false);
    static korr::gui::wx::ProgramGraphicsScope graphics;
    return 0;
}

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
