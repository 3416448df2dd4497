// The EcuDefinition script type and its eleven item collections.
#include "app/scripting/EcuDefinitionScript.h"

#include "app/scripting/v8/EcuScriptTypes.h"

#include "ecu/definition/Vdf.h"

namespace txcore {

namespace {

using vellora::Vdf;
using Info = v8::PropertyCallbackInfo<v8::Value>;
using Args = v8::FunctionCallbackInfo<v8::Value>;

// ---- EcuDefinition (vellora::Vdf) ----

#define KORR_VDF_GETTER(member, expression)                                                        \
    void TxJs_EcuDefinition_##member(v8::Local<v8::Name>, const Info& info)                        \
    {                                                                                              \
        jsGetter<Vdf>(info, [&](Vdf& self, const JSCall& call) { call.result(expression); });      \
    }

// Gives the getters and the collection templates one short call for the size of a kind's list. The
// definition is asked again on each call, so a script sees the current number.
std::uint32_t count(const Vdf& vdf, EcuItemKind kind)
{
    return ecuItemCount(vdf, kind);
}

// Each line expands to a free function whose expression is evaluated inside jsGetter, with `self`
// bound to the checked definition. Counts by kind go through count(), which never yields a
// negative number; enumerations have no EcuItemKind, so enumerationCount does its own clamp to 0.
KORR_VDF_GETTER(mapCount, count(self, EcuItemKind::Maps))
KORR_VDF_GETTER(tableCount, count(self, EcuItemKind::Tables))
KORR_VDF_GETTER(optionCount, count(self, EcuItemKind::Options))
KORR_VDF_GETTER(parameterCount, count(self, EcuItemKind::Parameters))
KORR_VDF_GETTER(regionCount, count(self, EcuItemKind::Regions))
KORR_VDF_GETTER(userScalarCount, count(self, EcuItemKind::UserScalars))
KORR_VDF_GETTER(stringCount, count(self, EcuItemKind::EcuStrings))
KORR_VDF_GETTER(logMapCount, count(self, EcuItemKind::LogMaps))
KORR_VDF_GETTER(enumerationCount, std::uint32_t(std::max(self.enumerationCount(), 0)))
KORR_VDF_GETTER(channelTableCount, count(self, EcuItemKind::ChannelTables))
KORR_VDF_GETTER(fullName, korr::String(self.name() + self.version()))
KORR_VDF_GETTER(name, self.name())
KORR_VDF_GETTER(version, self.version())
KORR_VDF_GETTER(fileName, self.filePath())
KORR_VDF_GETTER(usesNewModifiers, self.newModifiers)
KORR_VDF_GETTER(isSecurable, self.security().isSecurable())
KORR_VDF_GETTER(canWriteWords, self.writeMode >= 2u)
KORR_VDF_GETTER(isBigEndian, self.endianMode() == vellora::EndianMode::BigEndian)
KORR_VDF_GETTER(logbufferSize, std::uint32_t(self.logBufferSize))
KORR_VDF_GETTER(calNameSize, std::uint32_t(self.calibrationNameSize))

#undef KORR_VDF_GETTER

// ---- The collections ----

// The script type of a kind's collection; channels and parameters share one.
template <EcuItemKind Kind>
struct CollectionClass;

// A collection wraps the same Vdf as the EcuDefinition object it came from, so the length needs no
// way back to that object. It is computed on each read; a loop bound a script stored earlier can
// be too large once items are removed.
template <EcuItemKind Kind>
void TxJs_EcuItemCollection_length(v8::Local<v8::Name>, const Info& info)
{
    jsGetter<Vdf>(info, [](Vdf& self, const JSCall& call) { call.result(count(self, Kind)); });
}

template <EcuItemKind Kind>
void TxJs_EcuItemCollection_at(const Args& info)
{
    // The receiver reference is left unnamed on purpose: converting the argument can run script
    // code, such as a valueOf method, that releases the definition.
    jsMethod<Vdf>(info, 0, [&](Vdf&, const JSCall& call) {
        // A call without arguments sets no return value, so the script gets undefined, while an
        // index outside the list gives null.
        if (call.count() == 0)
            return;
        const std::int32_t index = call.toInt(0);
        // Must stay after toInt. Only here is the receiver looked up for use, so a definition
        // released during the conversion is noticed instead of being read.
        Vdf& vdf = liveReceiver<Vdf>(call.isolate(), info.Holder());
        // ecuItemAt returns null for a negative or too large index and cachedEcuItem turns that
        // into script null. With 4 maps, at(3) gives the last one, and at(4) and at(-1) give null.
        call.setResult(
            cachedEcuItem(*call.context(), info.Holder(), ecuItemAt(vdf, Kind, index), Kind));
    });
}

template <EcuItemKind Kind>
void TxJs_EcuItemCollection_find(const Args& info)
{
    jsMethod<Vdf>(info, 0, [&](Vdf&, const JSCall& call) {
        if (call.count() == 0)
            return;
        // The text conversion can call a script's toString, so it comes before the receiver is
        // fetched, as in at().
        const korr::String name = call.string(0);
        Vdf& vdf = liveReceiver<Vdf>(call.isolate(), info.Holder());
        // A missing name gives -1, which ecuItemAt rejects, so the script gets null without a
        // branch here. A hit is cached under the item's own definition index, so find() and at()
        // hand out the same object for the same item while the collection keeps it.
        const std::int64_t index = findEcuItem(vdf, Kind, name);
        call.setResult(
            cachedEcuItem(*call.context(), info.Holder(), ecuItemAt(vdf, Kind, index), Kind));
    });
}

template <EcuItemKind Kind>
void TxJs_EcuItemCollection_indexOf(const Args& info)
{
    v8::Isolate* isolate = info.GetIsolate();
    // "Invalid argument" without a definition or an argument, and for an
    // argument that is no wrapper; the private cast's own text for a
    // wrapper of another class.
    Vdf* self = nullptr;
    {
        // Covers the receiver cast alone. The cast of the argument further down lies outside this
        // block, so its exception does reach the script.
        v8::TryCatch quiet(isolate);
        self = JSPrivateCast<Vdf>(isolate, info.Holder());
    }
    // The order of the tests matters: As<v8::Object>() is valid only after IsObject(), and the
    // field count is asked before the cast of the argument. indexOf(), indexOf(3) and indexOf({})
    // all end here.
    if (!self || info.Length() < 1 || !info[0]->IsObject() ||
        info[0].As<v8::Object>()->InternalFieldCount() < 1) {
        throwScriptException(isolate, korr::translate(L"Invalid argument"));
        // throwScriptException leaves the exception pending on the isolate and comes back, so the
        // callback has to return by itself.
        return;
    }
    vellora::MetaObject* item =
        JSPrivateCast<vellora::MetaObject>(isolate, info[0].As<v8::Object>());
    if (!item)
        return; // the cast's exception stands
    // An item of another kind is no error: maps.indexOf(table) gives -1, because the map at the
    // table's index is not that object.
    info.GetReturnValue().Set(ecuItemIndexOf(*self, Kind, item));
}

template <EcuItemKind Kind>
void registerCollection(v8::Isolate* i, v8::Local<v8::ObjectTemplate> t)
{
    // The kind is a template argument, so each collection type gets callbacks of its own and no
    // callback has to find out at run time which list it serves.
    jsAddAccessor(i, t, "length", TxJs_EcuItemCollection_length<Kind>);
    jsAddMethod(i, t, "at", TxJs_EcuItemCollection_at<Kind>);
    jsAddMethod(i, t, "find", TxJs_EcuItemCollection_find<Kind>);
    jsAddMethod(i, t, "indexOf", TxJs_EcuItemCollection_indexOf<Kind>);
}

#define KORR_COLLECTION_CLASS(Kind, Slot)                                                          \
    template <>                                                                                    \
    struct CollectionClass<EcuItemKind::Kind>                                                      \
    {                                                                                              \
        static constexpr int kTemplateSlot = JSTemplateSlot::Slot;                                 \
        static void registerMembers(v8::Isolate* i, v8::Local<v8::ObjectTemplate> t)               \
        {                                                                                          \
            registerCollection<EcuItemKind::Kind>(i, t);                                           \
        }                                                                                          \
    };
// The primary template is only declared. A kind without a line here makes
// TxJs_EcuDefinition_collection fail to compile when it is instantiated for that kind.
KORR_COLLECTION_CLASS(Maps, EcuItemCollection)
KORR_COLLECTION_CLASS(Tables, EcuTableCollection)
KORR_COLLECTION_CLASS(Options, EcuOptionCollection)
KORR_COLLECTION_CLASS(Parameters, EcuChannelCollection)
KORR_COLLECTION_CLASS(ChannelTables, EcuChannelTableCollection)
KORR_COLLECTION_CLASS(EcuStrings, EcuStringCollection)
KORR_COLLECTION_CLASS(LogMaps, EcuLogMapCollection)
KORR_COLLECTION_CLASS(LogMapTargets, EcuLogMapTargetCollection)
KORR_COLLECTION_CLASS(Regions, EcuRegionCollection)
KORR_COLLECTION_CLASS(Categories, EcuCategoryCollection)
KORR_COLLECTION_CLASS(UserScalars, EcuUserScalarCollection)
#undef KORR_COLLECTION_CLASS

// A collection property: made on the first read, then an own data property
// of this EcuDefinition object, so its wrapper cache lives as long as it.
template <EcuItemKind Kind>
void TxJs_EcuDefinition_collection(v8::Local<v8::Name> name, const Info& info)
{
    jsGetter<Vdf>(info, [&](Vdf& self, const JSCall& call) {
        v8::Local<v8::Object> holder = info.Holder();
        // The template comes from the context the holder belongs to, while the instance is created
        // in the current V8 context.
        jscript::Context* context = jscript::contextOfObject(holder);
        if (!context)
            raiseScriptException(call.isolate(), korr::translate(L"Invalid context"));
        v8::Local<v8::Context> local = call.current();
        // Finds a value only when the holder refused new properties on the first read. Otherwise
        // the stored data property has replaced this accessor, and later reads of the object no
        // longer come here.
        v8::Local<v8::Value> kept = keptAccessorValue(local, holder, name);
        if (!kept.IsEmpty()) {
            call.setResult(kept);
            return;
        }
        v8::Local<v8::Object> collection;
        if (!context->templates().get<CollectionClass<Kind>>()->NewInstance(local).ToLocal(
                &collection))
            throw JSPendingException();
        // The link is set before the collection is stored or returned, so no script can get hold
        // of an unlinked one.
        wrapGuardedObject(collection, &self);
        if (!keepAccessorValue(local, holder, name, collection))
            throw JSPendingException();
        call.setResult(collection);
    });
}

} // namespace

void EcuDefinitionScript::registerMembers(v8::Isolate* i, v8::Local<v8::ObjectTemplate> t)
{
    jsAddAccessor(i, t, "mapCount", TxJs_EcuDefinition_mapCount);
    jsAddAccessor(i, t, "tableCount", TxJs_EcuDefinition_tableCount);
    jsAddAccessor(i, t, "optionCount", TxJs_EcuDefinition_optionCount);
    jsAddAccessor(i, t, "parameterCount", TxJs_EcuDefinition_parameterCount);
    // An alias: both names share one callback, as do the optionListCount and parameterTableCount
    // pairs below.
    jsAddAccessor(i, t, "channelCount", TxJs_EcuDefinition_parameterCount);
    jsAddAccessor(i, t, "regionCount", TxJs_EcuDefinition_regionCount);
    jsAddAccessor(i, t, "userScalarCount", TxJs_EcuDefinition_userScalarCount);
    jsAddAccessor(i, t, "stringCount", TxJs_EcuDefinition_stringCount);
    jsAddAccessor(i, t, "logMapCount", TxJs_EcuDefinition_logMapCount);
    jsAddAccessor(i, t, "optionListCount", TxJs_EcuDefinition_enumerationCount);
    jsAddAccessor(i, t, "enumerationCount", TxJs_EcuDefinition_enumerationCount);
    jsAddAccessor(i, t, "channelTableCount", TxJs_EcuDefinition_channelTableCount);
    jsAddAccessor(i, t, "parameterTableCount", TxJs_EcuDefinition_channelTableCount);
    jsAddAccessor(i, t, "fullName", TxJs_EcuDefinition_fullName);
    jsAddAccessor(i, t, "name", TxJs_EcuDefinition_name);
    jsAddAccessor(i, t, "version", TxJs_EcuDefinition_version);
    jsAddAccessor(i, t, "fileName", TxJs_EcuDefinition_fileName);
    jsAddAccessor(i, t, "usesNewModifiers", TxJs_EcuDefinition_usesNewModifiers);
    jsAddAccessor(i, t, "isSecurable", TxJs_EcuDefinition_isSecurable);
    jsAddAccessor(i, t, "canWriteWords", TxJs_EcuDefinition_canWriteWords);
    jsAddAccessor(i, t, "isBigEndian", TxJs_EcuDefinition_isBigEndian);
    jsAddAccessor(i, t, "logbufferSize", TxJs_EcuDefinition_logbufferSize);
    jsAddAccessor(i, t, "calNameSize", TxJs_EcuDefinition_calNameSize);
    jsAddAccessor(i, t, "maps", TxJs_EcuDefinition_collection<EcuItemKind::Maps>);
    jsAddAccessor(i, t, "tables", TxJs_EcuDefinition_collection<EcuItemKind::Tables>);
    jsAddAccessor(i, t, "options", TxJs_EcuDefinition_collection<EcuItemKind::Options>);
    jsAddAccessor(i, t, "parameters", TxJs_EcuDefinition_collection<EcuItemKind::Parameters>);
    // Same kind and template as `parameters`, but the result is stored under the name that was
    // read. `def.channels` and `def.parameters` are therefore two objects, each with its own item
    // cache.
    jsAddAccessor(i, t, "channels", TxJs_EcuDefinition_collection<EcuItemKind::Parameters>);
    jsAddAccessor(i, t, "channeltables", TxJs_EcuDefinition_collection<EcuItemKind::ChannelTables>);
    jsAddAccessor(i, t, "ecustrings", TxJs_EcuDefinition_collection<EcuItemKind::EcuStrings>);
    jsAddAccessor(i, t, "logmaps", TxJs_EcuDefinition_collection<EcuItemKind::LogMaps>);
    jsAddAccessor(i, t, "logmaptargets", TxJs_EcuDefinition_collection<EcuItemKind::LogMapTargets>);
    jsAddAccessor(i, t, "regions", TxJs_EcuDefinition_collection<EcuItemKind::Regions>);
    jsAddAccessor(i, t, "categories", TxJs_EcuDefinition_collection<EcuItemKind::Categories>);
    jsAddAccessor(i, t, "userscalars", TxJs_EcuDefinition_collection<EcuItemKind::UserScalars>);
}

v8::Local<v8::Object> newEcuDefinitionObject(jscript::Context& context, vellora::Vdf* vdf)
{
    v8::Isolate* isolate = context.isolate();
    v8::EscapableHandleScope scope(isolate);
    v8::Local<v8::Object> object;
    if (!context.templates()
             .get<EcuDefinitionScript>()
             ->NewInstance(isolate->GetCurrentContext())
             .ToLocal(&object))
        throw JSPendingException();
    // Done before the handle escapes, so a caller receives a linked object or, when NewInstance
    // fails, JSPendingException.
    wrapGuardedObject(object, vdf);
    return scope.Escape(object);
}

void installEcuDefinition(jscript::Context& context, vellora::Vdf* vdf)
{
    v8::Isolate* isolate = context.isolate();
    v8::HandleScope scope(isolate);
    v8::Local<v8::ObjectTemplate> t = context.templates().get<EcuDefinitionScript>();
    // Both globals use one template and one definition pointer. The empty object handle stands
    // where a parent object could be named.
    for (const char* name : {"def", "vdf"})
        context.installObject(v8::Local<v8::Object>(), vdf, name, t);
}

} // namespace txcore
