// Arbitrary bytes as the stored grid of an option list and a name list
// pasted into it. Up to the first zero byte the bytes are read as UTF-8 XML,
// the stored grid (its cell, items, column weights and lock, as layouts hold
// them); bad XML ends in an exception of the korr family; whatever reads
// keeps the weights finite, positive and bounded, the kinds and the cell in
// range, and writes back and reads again to the same state. The bytes after
// it are clipboard text of names, pasted into the list read (at a row the
// first byte picks): only names of the definition go in, each once, within
// the bounds of a pasted list, and the rows already there stay in order.
//
// The same bytes are also read as a simulator window's state file of either
// kind ("ecusim" with its "grid", serial number and ECU choice): the grid
// inside holds to the same bounds, an empty serial number is never taken,
// the serial window takes none, the number converts to 32 bits or raises,
// and the state writes back and reads again to the same values.
#include "app/item_lists/OptionGridModel.h"
#include "app/simulator/EcuSimPanelState.h"
#include "app/workspace/grids/VdfItemGridState.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "gui/widgets/NameListClipboardData.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace korr;
using txcore::ItemGridStoredState;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

ItemGridStoredState read(const String& text, txcore::OptionGridModel& model)
{
    ArchiveXml in(ArchiveRead);
    in.readFromString(text);
    ArchiveElement root(L"grid", in);
    ItemGridStoredState state;
    txcore::serializeItemGridState(in, state, [&model](Archive& a) { model.serializeItems(a); });
    return state;
}

String write(ItemGridStoredState& state, txcore::OptionGridModel& model)
{
    ArchiveXml out(ArchiveWrite);
    {
        ArchiveElement root(L"grid", out);
        txcore::serializeItemGridState(out, state,
                                       [&model](Archive& a) { model.serializeItems(a); });
    }
    String text;
    out.writeToString(text, false);
    return text;
}

void requireBounded(const ItemGridStoredState& state)
{
    require(state.row >= -1 && state.row <= txcore::kMaxStoredRow);
    require(state.column >= -1 && state.column <= txcore::kMaxStoredRow);
    require(state.weights.stored().size() <= txcore::kMaxStoredWeights);
    for (const auto& [kind, weight] : state.weights.stored()) {
        require(kind >= 0 && kind <= txcore::kMaxColumnKind);
        require(std::isfinite(weight) && weight > 0 && weight <= txcore::kMaxColumnWeight);
    }
}

// The text as the state file of a simulator window of the kind.
void checkEcuSimState(const String& text, txcore::EcuSimKind kind)
{
    const String unset(L"(unset)");
    txcore::EcuSimStoredState state{unset, unset, unset};
    txcore::OptionGridModel model;
    ItemGridStoredState grid;
    const auto transferGrid = [&](Archive& a) {
        txcore::serializeItemGridState(a, grid, [&model](Archive& b) { model.serializeItems(b); });
    };
    txcore::EcuSimStateRead read;
    try {
        ArchiveXml in(ArchiveRead);
        in.readFromString(text);
        read = txcore::serializeEcuSimState(in, kind, state, transferGrid);
    } catch (const Exception&) {
        return;
    }
    requireBounded(grid);
    // What was not read stays as it was; a serial number read is not empty
    // and belongs to the Ethernet kind.
    require(read.serialNumber || state.serialNumber == unset);
    require(!read.serialNumber ||
            (kind == txcore::EcuSimKind::Ethernet && !state.serialNumber.empty()));
    require(read.definitionName || state.definitionName == unset);
    require(read.definitionVersion || state.definitionVersion == unset);
    if (!read.found) {
        require(!read.serialNumber && !read.definitionName && !read.definitionVersion);
        return;
    }
    try {
        (void)txcore::ecuSimSerialNumber(state.serialNumber);
    } catch (const BadStringConversion&) {
    }

    ArchiveXml out(ArchiveWrite);
    txcore::serializeEcuSimState(out, kind, state, transferGrid);
    String written;
    out.writeToString(written, false);
    txcore::EcuSimStoredState again;
    txcore::OptionGridModel againModel;
    ItemGridStoredState againGrid;
    ArchiveXml in(ArchiveRead);
    in.readFromString(written);
    const txcore::EcuSimStateRead reread =
        txcore::serializeEcuSimState(in, kind, again, [&](Archive& a) {
            txcore::serializeItemGridState(
                a, againGrid, [&againModel](Archive& b) { againModel.serializeItems(b); });
        });
    require(reread.found);
    require(again.definitionName == state.definitionName);
    require(again.definitionVersion == state.definitionVersion);
    if (kind == txcore::EcuSimKind::Ethernet && !state.serialNumber.empty())
        require(again.serialNumber == state.serialNumber);
    require(againGrid.row == grid.row && againGrid.column == grid.column);
    require(againGrid.locked == grid.locked);
    require(againModel.itemCount() == model.itemCount());
}

// The definition the pasted names are looked up in.
vellora::Vdf& definition()
{
    static vellora::Vdf* vdf = [] {
        auto* made = new vellora::Vdf();
        for (const char* name : {"Boost target", "IdleMode", "FanMode", "trim"}) {
            vellora::Option* option = made->createOption();
            option->setName(String(name));
        }
        return made;
    }();
    return *vdf;
}

void paste(txcore::OptionGridModel& model, const std::string& bytes)
{
    if (bytes.empty())
        return;
    const std::vector<String> names =
        korr::gui::wx::NameListClipboardData::splitNames(String::fromUtf8(bytes.substr(1)));
    std::vector<txcore::OptionGridModel::Entry> before = model.entries();
    std::vector<vellora::MetaObject*> listed;
    for (const auto& entry : before)
        listed.push_back(entry.object);
    const bool skipExisting = bytes[0] & 1;
    vellora::Vdf& vdf = definition();
    const std::vector<vellora::MetaObject*> objects = txcore::objectsToPaste(
        names, [&vdf](const String& name) -> vellora::MetaObject* { return vdf.findItem(name); },
        listed, skipExisting);
    require(objects.size() <= 4);
    const int row = static_cast<int>(static_cast<unsigned char>(bytes[0]) >> 1) - 1;
    const int added = txcore::insertItemRows(model, objects, row);
    require(added == static_cast<int>(objects.size()));
    require(model.itemCount() == static_cast<int>(before.size()) + added);
    // The rows that were there keep their order around the new ones.
    const int at = row < 0 || row > static_cast<int>(before.size()) ? int(before.size()) : row;
    for (int i = 0; i < static_cast<int>(before.size()); ++i) {
        const int now = i < at ? i : i + added;
        require(model.entries()[static_cast<std::size_t>(now)].name == before[std::size_t(i)].name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = input.find('\0');
    const String text = String::fromUtf8(input.substr(0, zero));
    checkEcuSimState(text, txcore::EcuSimKind::Serial);
    checkEcuSimState(text, txcore::EcuSimKind::Ethernet);
    txcore::OptionGridModel model;
    ItemGridStoredState state;
    try {
        state = read(text, model);
    } catch (const Exception&) {
        return 0;
    }
    requireBounded(state);
    txcore::OptionGridModel again;
    const ItemGridStoredState reread = read(write(state, model), again);
    require(reread.row == state.row && reread.column == state.column);
    require(reread.locked == state.locked);
    require(reread.weights.stored().size() == state.weights.stored().size());
    require(again.itemCount() == model.itemCount());
    if (zero != std::string::npos)
        paste(model, input.substr(zero + 1));
    return 0;
}
