// Selections read back from settings and the clipboard: any text gives a
// selection or a clean error, and what is written can always be read again.
#include "core/models/model/Model.h"

#include <cstddef>
#include <cstdint>

namespace {

// A two-level tree whose children carry their parent's row.
class ParentRow : public korr::ModelPrivate
{
public:
    explicit ParentRow(int row) : row(row) {}
    // Compares by row because index() makes a new object on each call, so two indexes under the
    // same parent hold different pointers. A null or foreign type fails the cast and is unequal.
    bool equals(const korr::ModelPrivate* other) const override
    {
        auto* o = dynamic_cast<const ParentRow*>(other);
        return o && o->row == row;
    }
    const int row;
};

class Tree : public korr::Model
{
public:
    int rowCount(const korr::ModelIndex& parent) const override
    {
        // Private data marks a child: the root has 50 rows, a top-level row has 5, and a child has
        // none.
        return parent.isRoot() ? 50 : (parent.privateData() ? 0 : 5);
    }
    int columnCount(const korr::ModelIndex&) const override { return 4; }
    korr::ModelIndex index(int row, int column, const korr::ModelIndex& parent) const override
    {
        if (parent.isRoot())
            return korr::ModelIndex(row, column);
        // The child keeps only its parent's row: child 3 under row 12 carries 12, and parent()
        // turns that into row 12, column 0, whatever column the parent index had.
        return korr::ModelIndex(row, column, new ParentRow(parent.row()));
    }
    korr::ModelIndex parent(const korr::ModelIndex& index) const override
    {
        if (auto* p = dynamic_cast<ParentRow*>(index.privateData()))
            return korr::ModelIndex(p->row, 0);
        return korr::ModelIndex();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const korr::String text = korr::String::fromUtf8(reinterpret_cast<const char*>(data),
                                                     reinterpret_cast<const char*>(data) + size);
    static Tree tree;
    // Each text is read twice, with the tree and with no model at all.
    for (const korr::Model* model :
         {static_cast<const korr::Model*>(&tree), static_cast<const korr::Model*>(nullptr)}) {
        korr::ModelSelection selection;
        const korr::ModelSelectionTextResult result = selection.fromText(model, text);
        if (!result.ok) {
            // A refused text must leave the selection empty and say why.
            if (!selection.isEmpty() || result.errorText.empty())
                __builtin_trap();
            continue;
        }
        korr::ModelSelection again;
        if (!again.fromText(model, korr::String(selection.toText(model))).ok)
            __builtin_trap();
        // Only a loss counts as failure; a larger count after the second read is accepted.
        if (again.count() < selection.count())
            __builtin_trap();
    }
    return 0;
}
