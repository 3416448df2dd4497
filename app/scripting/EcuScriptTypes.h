#pragma once
// Private to the ECU script objects' sources (it includes the engine): the
// item script types, the definition and its collections, and the wrapping of
// definition objects with the type of their kind.
//
// Every wrapper holds a guarded link to what it stands for: an item object
// whose definition was released (another definition loaded while a script
// keeps the old objects) reads as dead, its getters give null and its
// methods raise the private cast's "Null internal field." exception.
// Main thread only, inside a script call.
#include "app/scripting/EcuItemLists.h"

#include <v8.h>

namespace vellora {
class MetaObject;
class Vdf;
} // namespace vellora

namespace txcore {

class JScriptContext;

// The fifteen item script types, in the order of their member chains.
enum class EcuItemScriptType : int
{
    EcuItem,
    EcuItemIndexed,
    EcuObject,
    EcuObjectScaled,
    EcuChannel,
    EcuOption,
    EcuTable,
    EcuMap,
    EcuChannelTable,
    EcuString,
    EcuRegion,
    EcuLogMap,
    EcuLogMapTarget,
    EcuCategory,
    EcuUserScalar,
};

// The script type of an item's kind (the most specific type its class has).
EcuItemScriptType scriptTypeOf(vellora::MetaObject& item);
// The item script type that a collection of the kind hands out.
EcuItemScriptType scriptTypeOf(EcuItemKind kind);

// A new script object of the type wrapping the item (null: the null value).
v8::Local<v8::Value> wrapEcuItem(JScriptContext& context, vellora::MetaObject* item,
                                 EcuItemScriptType type);
// The same with the type of the item's kind.
v8::Local<v8::Value> wrapEcuItem(JScriptContext& context, vellora::MetaObject* item);

// The item of a collection through the collection object's wrapper cache
// (the property "_object_" and the item's definition index): the cached
// object when there is one, else a new one, stored there.
v8::Local<v8::Value> cachedEcuItem(JScriptContext& context, v8::Local<v8::Object> collection,
                                   vellora::MetaObject* item, EcuItemKind kind);

// A new EcuDefinition script object for the definition.
v8::Local<v8::Object> newEcuDefinitionObject(JScriptContext& context, vellora::Vdf* vdf);

} // namespace txcore
