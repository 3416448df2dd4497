// Arbitrary bytes, read as UTF-8 XML, as the stored grid of an option list
// (its cell, items, column weights and lock, as layouts hold them). Bad XML
// ends in an exception of the korr family; whatever reads keeps the weights
// finite, positive and bounded, the kinds and the cell in range, and writes
// back and reads again to the same state.
#include "app/editors/OptionGridModel.h"
#include "app/workspace/grids/VdfItemGridState.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const String text = String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    txcore::OptionGridModel model;
    ItemGridStoredState state;
    try {
        state = read(text, model);
    } catch (const Exception&) {
        return 0;
    }
    require(state.row >= -1 && state.row <= txcore::kMaxStoredRow);
    require(state.column >= -1 && state.column <= txcore::kMaxStoredRow);
    require(state.weights.stored().size() <= txcore::kMaxStoredWeights);
    for (const auto& [kind, weight] : state.weights.stored()) {
        require(kind >= 0 && kind <= txcore::kMaxColumnKind);
        require(std::isfinite(weight) && weight > 0 && weight <= txcore::kMaxColumnWeight);
    }
    txcore::OptionGridModel again;
    const ItemGridStoredState reread = read(write(state, model), again);
    require(reread.row == state.row && reread.column == state.column);
    require(reread.locked == state.locked);
    require(reread.weights.stored().size() == state.weights.stored().size());
    require(again.itemCount() == model.itemCount());
    return 0;
}
