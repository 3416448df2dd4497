/*
 * Ties one ECU object to a property: the getter, the setter and the editor policy each look the
 * object up again when they are used, so they notice its removal independently.
 */
#include "app/value_editors/OptionProperty.h"

#include "app/value_editors/ComTypeEditor.h"
#include "ecu/objects/ComType.h"

namespace korr {

namespace {

constexpr std::uint8_t kOptionWrite = 2;

} // namespace

String GetMetaObjectString::operator()() const
{
    vellora::MetaObject* shown = object.get();
    if (!shown)
        return String();
    const String units = shown->units();
    const String value = shown->valueText({});
    // Without units the value stands alone, so no trailing blank appears.
    if (units.empty())
        return value;
    return value + " " + units;
}

void SetMetaObjectString::operator()(const String& text) const
{
    if (vellora::MetaObject* target = object.get())
        target->writeText(text, {}, kOptionWrite);
}

wxWindow* OptionPolicy::createOptionEditor(vellora::MetaObject* object, wxWindow* parent, int style)
{
    // A null object and one that is no ComType end alike: the property gets no editor.
    vellora::ComType* typed = object ? object->asComType() : nullptr;
    if (!typed)
        return nullptr;
    return CreateComTypeEditor(typed, parent, {}, nullptr, 0, String(), style);
}

RCPtr<OptionProperty> makeOptionProperty(const String& name, const String& key, const String& help,
                                         vellora::MetaObject* object)
{
    OptionPolicy policy;
    // The policy needs its own pointer because createEditor() cannot reach the accessors' copies.
    policy.object = object;
    return RCPtr<OptionProperty>(
        new OptionProperty(std::move(policy), describeProperty(key, name, help),
                           GetMetaObjectString{object}, SetMetaObjectString{object}));
}

} // namespace korr
