/*
 * Filters a definition's parameters down to its modifiers and answers lookups by row, name or
 * address. rebuild fills the list with pointers it does not own; the lookups stop at objectCount,
 * which is 0 without a definition, so those pointers then stay unread.
 */
#include "app/calmodel/ModifierParameterModel.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"

namespace korr {

ModifierParameterModel::ModifierParameterModel(vellora::Vdf* definition)
    : AbstractVdfObjectModel(definition),
      channelGroupTitle_(String(translate(String("Modifier Channels"))))
{
    setTitle(String(translate(String("Modifiers"))));
    rebuild(definition);
}

void ModifierParameterModel::rebuild(vellora::Vdf* definition)
{
    // Cleared before the null check, so a null definition leaves an empty list.
    items_.clear();
    invalidateRows();
    if (!definition)
        return;
    // Rows are not parameter indices: if parameters 1 and 4 are the modifiers, they become rows 0
    // and 1.
    for (int i = 0; i < definition->parameterCount(); ++i) {
        vellora::Parameter* parameter = definition->parameterAt(i);
        if (parameter && parameter->isModifier())
            items_.push_back(parameter);
    }
}

vellora::MetaObject* ModifierParameterModel::findByName(const String& name) const
{
    const int index = indexOfName(name);
    return index < 0 ? nullptr : items_[std::size_t(index)];
}

vellora::MetaObject* ModifierParameterModel::objectAt(int index) const
{
    if (!definition())
        return nullptr;
    return index >= 0 && index < int(items_.size()) ? items_[std::size_t(index)] : nullptr;
}

int ModifierParameterModel::objectCount() const
{
    return definition() ? int(items_.size()) : 0;
}

int ModifierParameterModel::indexOfName(const String& name) const
{
    // Of two equal names the earlier row wins.
    for (int i = 0; i < objectCount(); ++i)
        if (items_[std::size_t(i)]->name() == name)
            return i;
    return -1;
}

int ModifierParameterModel::indexOf(const vellora::MetaObject* object) const
{
    // Compares addresses only; null gives -1, as rebuild stores no null.
    for (int i = 0; i < objectCount(); ++i)
        if (items_[std::size_t(i)] == object)
            return i;
    return -1;
}

} // namespace korr
