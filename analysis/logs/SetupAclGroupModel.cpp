/*
 * Wires the single name column of the group editor to a group: the display, check-state and flag
 * functions read straight from the group, while both setters test the row and the value first and
 * then pass the edit to the group through tryEdit, which turns a thrown refusal into false.
 */
#include "analysis/logs/SetupAclGroupModel.h"

#include "core/foundation/base/Exception.h"

namespace lumo {
namespace {

// Runs a group edit; false when the group refused it.
template <class Edit>
bool tryEdit(Edit&& edit)
{
    try {
        edit();
        return true;
    } catch (const korr::Exception&) {
        return false;
    }
}

} // namespace

SetupAclGroupTraits::SetupAclGroupTraits()
{
    Field& name = addField(korr::translate("Name"));
    name.displayTextFunction = [](const SetupAclGroupRef& group) {
        return group ? group->name : korr::String();
    };
    name.dataFunctions[korr::CheckStateRole] = [](const SetupAclGroupRef& group) {
        return group ? korr::Variant(group->enabled) : korr::Variant();
    };
    name.flagsFunction = [](const SetupAclGroupRef& group) {
        return group && !group->isBuiltIn() ? kSetupAclGroupFlags : kSetupAclBuiltInGroupFlags;
    };
    name.setFunctions[korr::DisplayRole] = [](SetupAclGroupRef& group, const korr::Variant& value) {
        // A null or uneditable group is turned down here before the value is even converted, so
        // the setter does not rely on the row flags.
        if (!group || !group->isEditable())
            return false;
        bool ok = false;
        const korr::String text = value.toString(&ok);
        if (!ok || text == group->name)
            return false;
        return tryEdit([&] { group->rename(text); });
    };
    name.setFunctions[korr::CheckStateRole] = [](SetupAclGroupRef& group,
                                                 const korr::Variant& value) {
        if (!group || !group->isEditable())
            return false;
        bool ok = false;
        const bool on = value.toBool(&ok);
        // An unchanged state answers false as well, so false means that no edit happened, not that
        // one failed.
        if (!ok || on == group->enabled)
            return false;
        return tryEdit([&] { group->setEnabled(on); });
    };
}

} // namespace lumo
