#pragma once
// Private to the ECU script objects' sources (it includes the engine): the
// fifteen item script types, the definition and its collections, and the
// wrapping of definition objects with the type of their kind.
//
// Every wrapper holds a guarded link to what it stands for (v8/JSBinding.h):
// an item object whose definition was released (another definition loaded
// while a script keeps the old objects) reads as dead, its getters give null
// and its methods raise the private cast's "Null internal field." exception.
// Main thread only, inside a script call.
#include "app/scripting/EcuItemLists.h"
#include "app/scripting/v8/JSBinding.h"

#include <v8.h>

namespace vellora {
class MetaObject;
class Vdf;
} // namespace vellora

namespace txcore {

// The fifteen item script types are named by their template slots,
// JSTemplateSlot::EcuItem to JSTemplateSlot::EcuUserScalar, in the order of
// their member chains (EcuItem, EcuItemIndexed, EcuObject, EcuObjectScaled,
// then the types of the item classes). A slot outside that range stands for
// EcuItem wherever a type is expected.
constexpr bool isEcuItemSlot(int slot)
{
    return slot >= JSTemplateSlot::EcuItem && slot <= JSTemplateSlot::EcuUserScalar;
}

// The script type of an item's class (the most specific one it has).
int scriptTypeOf(vellora::MetaObject& item);
// The item script type a collection of the kind hands out.
int scriptTypeOf(EcuItemKind kind);

// Adds the members of the type's whole chain to a template.
void registerEcuItemMembers(int slot, v8::Isolate* isolate,
                            v8::Local<v8::ObjectTemplate> objectTemplate);

// A new script object of the type wrapping the item; null for no item.
v8::Local<v8::Value> wrapEcuItem(jscript::Context& context, vellora::MetaObject* item, int slot);
// The same with the type of the item's class.
v8::Local<v8::Value> wrapEcuItem(jscript::Context& context, vellora::MetaObject* item);

// The script object of an item of a collection, through the collection
// object's wrapper cache: the value of its property "_object_" and the
// item's definition index when it has one (own or inherited), else a new
// object of the kind's item type, stored there. Null for no item.
v8::Local<v8::Value> cachedEcuItem(jscript::Context& context, v8::Local<v8::Object> collection,
                                   vellora::MetaObject* item, EcuItemKind kind);

// Accessors that make their value on the first read (the definition's
// collections, an item's `axes`) keep it as the holder's own data property
// of that name, which later reads give and the script may replace or
// delete. A holder the script made non-extensible or froze cannot take it;
// deleting the accessor first would lose the member for good, so there the
// accessor stays and the value is kept in a private slot of the holder.
// keptAccessorValue: the value so kept, empty when none. keepAccessorValue:
// false with the engine's exception pending when that failed.
v8::Local<v8::Value> keptAccessorValue(v8::Local<v8::Context> local, v8::Local<v8::Object> holder,
                                       v8::Local<v8::Name> name);
bool keepAccessorValue(v8::Local<v8::Context> local, v8::Local<v8::Object> holder,
                       v8::Local<v8::Name> name, v8::Local<v8::Value> value);

// The object a member works on, looked up again after its arguments were
// converted: script code run by the conversion (a valueOf, a toString, a
// getter of an `axes` element) may have released it, for one by an action
// that loads another definition. A dead object raises the private cast's
// exception and ends the call.
template <class T>
T& liveReceiver(v8::Isolate* isolate, v8::Local<v8::Object> holder)
{
    T* self = JSPrivateCast<T>(isolate, holder);
    if (!self)
        throw JSPendingException();
    return *self;
}

// The EcuDefinition script type (its collections are private to it).
struct EcuDefinitionScript
{
    static constexpr int kTemplateSlot = JSTemplateSlot::EcuDefinition;
    static void registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t);
};

// A new EcuDefinition script object for the definition (the Ecu object's
// `def` and `vdf`).
v8::Local<v8::Object> newEcuDefinitionObject(jscript::Context& context, vellora::Vdf* vdf);

} // namespace txcore
