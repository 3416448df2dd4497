#pragma once
// The item model of a setup access-control list's groups, as the group editor
// shows them: one row per group, in the list's order, one column (the name).
//
//   role / query       built-in group        ordinary group
//   DisplayRole        the name              the name; setData renames
//   CheckStateRole     the enabled flag      the enabled flag; setData sets it
//   flags              5 (read-only)         7 (editable)
//
// An edit writes the store at once (SetupAclGroup::rename and setEnabled); an
// edit the group refuses (a built-in group, a name that is empty or a
// built-in name, a store that refuses the value) answers false and changes
// nothing. The rows mirror the store's groups, so the model refuses to remove
// or reorder rows.
//
// One thread, like the list that owns the model.
#include "analysis/logs/SetupAccessList.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"

namespace lumo {

using SetupAclGroupRef = korr::RCPtr<SetupAclGroup>;

// The row flags of a group's row.
inline constexpr korr::ModelFlags kSetupAclBuiltInGroupFlags = korr::ModelFlags::fromBits(5);
inline constexpr korr::ModelFlags kSetupAclGroupFlags = korr::ModelFlags::fromBits(7);

class SetupAclGroupTraits : public korr::FieldTraits<SetupAclGroupRef>
{
public:
    SetupAclGroupTraits();
};

class SetupAclGroupModel : public korr::DequeModel<SetupAclGroupRef, SetupAclGroupTraits>
{
public:
    SetupAclGroupModel() = default;

    // The group of a row, or null.
    SetupAclGroup* group(int row) const { return isValidRow(row) ? at(row).get() : nullptr; }

    bool removeRow(int, const korr::ModelIndex& = korr::ModelIndex::root()) override
    {
        return false;
    }
    bool removeRows(const korr::ModelSelection&) override { return false; }
    bool moveRows(const korr::ModelSelection&, int) override { return false; }
    int moveRowsTo(const korr::ModelSelection&, int) override { return -1; }
};

} // namespace lumo
