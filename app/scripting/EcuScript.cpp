// The Ecu script type and its events.
#include "app/scripting/EcuScript.h"

#include "app/scripting/AppScript.h"
#include "app/scripting/IAppScriptHost.h"
#include "app/scripting/JScriptContext.h"
#include "app/scripting/ScriptObjectRules.h"
#include "app/scripting/v8/EcuScriptTypes.h"
#include "app/scripting/v8/JSSignalBridge.h"
#include "core/foundation/base/Logger.h"
#include "ecu/commsapi/CommsCapabilities.h"
#include "ecu/commsapi/CommsCommand.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuCalXfer.h"
#include "ecu/transactions/IEcuMediator.h"

#include <v8.h>

#include <atomic>
#include <map>

namespace txcore {

namespace {

using vellora::Ecu;
using Info = v8::PropertyCallbackInfo<v8::Value>;
using Args = v8::FunctionCallbackInfo<v8::Value>;

[[noreturn]] void raise(v8::Isolate* isolate, const wchar_t* text)
{
    raiseScriptException(isolate, korr::translate(korr::String(text)));
}

vellora::Vdf& requireDefinition(v8::Isolate* isolate, Ecu& ecu)
{
    vellora::Vdf* vdf = ecu.definition();
    if (!vdf)
        raise(isolate, L"ECU Definition File not loaded");
    return *vdf;
}

// The limit of a wait: the first argument, else 20 s.
std::uint32_t waitLimit(const JSCall& call)
{
    return call.count() > 0 ? call.toUInt(0) : 20000u;
}

// The wait's answer; a cancelled script ends without an error report.
void waitResult(const JSCall& call, ScriptWaitResult result)
{
    if (result == ScriptWaitResult::Cancelled) {
        call.isolate()->ThrowException(v8::External::New(call.isolate(), nullptr));
        call.isolate()->TerminateExecution();
        throw JSPendingException();
    }
    call.result(result == ScriptWaitResult::Done);
}

// ---- The checksum channel's data listener (waitForEEDone) ----

// The registration an ECU keeps for the channel it holds live, attached to
// the ECU: withdrawn when the definition is reset or the channel changes,
// and gone with the ECU (whose comms, and so the registration, go first).
class ChecksumListener
{
public:
    explicit ChecksumListener(vellora::ICalibration& owner) : ecu_(static_cast<Ecu&>(owner)) {}
    ~ChecksumListener() { reset_.disconnect(); }
    ChecksumListener(const ChecksumListener&) = delete;
    ChecksumListener& operator=(const ChecksumListener&) = delete;

    void keepLive(vellora::Parameter& channel)
    {
        if (channel_.get() == &channel)
            return;
        drop();
        channel_ = &channel;
        listener_.callback = {
            this, [](void*, const vellora::DataListenerRecord&, std::uint32_t, std::uint32_t) {}};
        const vellora::EcuDataRef ref = channel.wholeDataRef();
        listener_.address = ref.address;
        listener_.size = ref.size;
        listener_.page = ref.page;
        listener_.serial = nextSerial();
        ecu_.commsApi().dataListeners().add(listener_);
        ecu_.commsApi().dataListenersChanged();
        reset_ = ecu_.definitionAboutToReset.connect([this] { drop(); });
    }

private:
    static std::uint32_t nextSerial()
    {
        static std::atomic<std::uint32_t> serial{0x5C000000u};
        return ++serial;
    }

    void drop()
    {
        reset_.disconnect();
        if (registered()) {
            ecu_.commsApi().dataListeners().remove(listener_);
            ecu_.commsApi().dataListenersChanged();
        }
        channel_ = nullptr;
        listener_.serial = 0;
    }
    bool registered() const { return listener_.serial != 0; }

    Ecu& ecu_;
    korr::GuardedPtr<vellora::Parameter> channel_;
    vellora::DataListener listener_;
    korr::SignalConnectionTemporary reset_;
};

// ---- Properties ----

void TxJs_Ecu_definition(v8::Local<v8::Name> name, const Info& info)
{
    v8::Isolate* isolate = info.GetIsolate();
    Ecu* ecu = nullptr;
    {
        v8::TryCatch quiet(isolate);
        ecu = JSPrivateCast<Ecu>(isolate, info.Holder());
        if (!ecu) {
            quiet.ReThrow();
            return;
        }
    }
    jsGuard(isolate, [&] {
        v8::Local<v8::Object> holder = info.Holder();
        jscript::Context* context = jscript::contextOfObject(holder);
        vellora::Vdf* vdf = ecu->definition();
        if (!context || !vdf)
            return; // undefined; the accessor stays for a later read
        v8::Local<v8::Context> local = isolate->GetCurrentContext();
        v8::Local<v8::Value> kept = keptAccessorValue(local, holder, name);
        if (!kept.IsEmpty()) {
            info.GetReturnValue().Set(kept);
            return;
        }
        v8::Local<v8::Object> object = newEcuDefinitionObject(*context, vdf);
        if (!keepAccessorValue(local, holder, name, object))
            throw JSPendingException();
        info.GetReturnValue().Set(object);
    });
}

void TxJs_Ecu_commsOpsPerSec(v8::Local<v8::Name>, const Info& info)
{
    jsGetter<Ecu>(info, [](Ecu& self, const JSCall& call) {
        call.resultNumber(self.commsApi().protocol() ? self.commsApi().measurementRate() : 0.0);
    });
}

void TxJs_Ecu_currentBaudRate(v8::Local<v8::Name>, const Info& info)
{
    jsGetter<Ecu>(info, [](Ecu& self, const JSCall& call) {
        call.result(self.commsApi().protocol() ? self.commsApi().currentBaudRate() : 0u);
    });
}

void TxJs_Ecu_setCurrentBaudRate(v8::Local<v8::Name>, v8::Local<v8::Value> value,
                                 const v8::PropertyCallbackInfo<void>& info)
{
    jsSetter<Ecu>(value, info, [&](Ecu&, const JSCall& call) {
        const std::uint32_t rate = call.toUInt(0);
        Ecu& ecu = liveReceiver<Ecu>(call.isolate(), info.Holder());
        // The XCP engine has no rate to switch: the request is ignored.
        if (auto* baud = ecu.commsApi().requireProtocol().capability<vellora::CommsBaudControl>())
            baud->changeBaudRate(rate);
    });
}

void TxJs_Ecu_isConnected(v8::Local<v8::Name>, const Info& info)
{
    jsGetter<Ecu>(info, [](Ecu& self, const JSCall& call) {
        call.result(self.commsApi().protocol() != nullptr && self.commsApi().isOpen());
    });
}

// ---- Connection ----

// Acts on the application whatever the receiver.
void TxJs_Ecu_connect(const Args& info)
{
    v8::Isolate* isolate = info.GetIsolate();
    jsGuard(isolate, [isolate] {
        if (AppScript* app = JScriptContext::callingAppScript(isolate))
            app->requestConnect();
    });
}

void TxJs_Ecu_disconnect(const Args& info)
{
    v8::Isolate* isolate = info.GetIsolate();
    jsGuard(isolate, [isolate] {
        if (AppScript* app = JScriptContext::callingAppScript(isolate))
            app->disconnect();
    });
}

// ---- Finders ----

template <EcuItemKind Kind>
const char* collectionName();
template <>
const char* collectionName<EcuItemKind::Parameters>()
{
    return "channels";
}
template <>
const char* collectionName<EcuItemKind::Options>()
{
    return "options";
}
template <>
const char* collectionName<EcuItemKind::Tables>()
{
    return "tables";
}
template <>
const char* collectionName<EcuItemKind::Maps>()
{
    return "maps";
}
template <>
const char* collectionName<EcuItemKind::ChannelTables>()
{
    return "channeltables";
}
template <>
const char* collectionName<EcuItemKind::EcuStrings>()
{
    return "ecustrings";
}
template <>
const char* collectionName<EcuItemKind::LogMaps>()
{
    return "logmaps";
}
template <>
const char* collectionName<EcuItemKind::LogMapTargets>()
{
    return "logmaptargets";
}
template <>
const char* collectionName<EcuItemKind::Regions>()
{
    return "regions";
}
template <>
const char* collectionName<EcuItemKind::Categories>()
{
    return "categories";
}
template <>
const char* collectionName<EcuItemKind::UserScalars>()
{
    return "userscalars";
}

v8::Local<v8::Object> readObjectProperty(v8::Isolate* isolate, v8::Local<v8::Object> holder,
                                         const char* name)
{
    v8::Local<v8::Context> local = isolate->GetCurrentContext();
    v8::Local<v8::Value> value;
    if (!holder->Get(local, v8::String::NewFromUtf8(isolate, name).ToLocalChecked())
             .ToLocal(&value))
        throw JSPendingException();
    if (!value->IsObject())
        raise(isolate, L"ECU Definition File not loaded");
    return value.As<v8::Object>();
}

template <EcuItemKind Kind>
void TxJs_Ecu_find(const Args& info)
{
    jsMethod<Ecu>(info, 1, [&](Ecu& self, const JSCall& call) {
        requireDefinition(call.isolate(), self);
        v8::Local<v8::Object> def = readObjectProperty(call.isolate(), info.Holder(), "def");
        v8::Local<v8::Object> collection =
            readObjectProperty(call.isolate(), def, collectionName<Kind>());
        const korr::String name = call.string(0);
        Ecu& ecu = liveReceiver<Ecu>(call.isolate(), info.Holder());
        vellora::Vdf& vdf = requireDefinition(call.isolate(), ecu);
        const std::int64_t index = findEcuItem(vdf, Kind, name);
        if (index < 0) {
            call.resultNull();
            return;
        }
        call.setResult(
            cachedEcuItem(*call.context(), collection, ecuItemAt(vdf, Kind, index), Kind));
    });
}

// ---- Writes and waits ----

void TxJs_Ecu_isWritePending(const Args& info)
{
    jsMethod<Ecu>(info, 2, [&](Ecu&, const JSCall& call) {
        vellora::EcuDataRef range;
        range.address = call.toUInt(0);
        range.size = call.toUInt(1);
        range.page = 0;
        Ecu& ecu = liveReceiver<Ecu>(call.isolate(), info.Holder());
        call.result(ecu.commsApi().protocol() != nullptr &&
                    ecu.commsApi().writeCacheContains(range));
    });
}

bool anyWritePending(Ecu& ecu)
{
    // A write still queued in the engine has not reached its cache yet.
    return ecu.commsApi().protocol() != nullptr &&
           (!ecu.commsApi().writeCacheIdle() || ecu.writesInFlight());
}

void TxJs_Ecu_isAnyWritePending(const Args& info)
{
    jsMethod<Ecu>(info, 0,
                  [](Ecu& self, const JSCall& call) { call.result(anyWritePending(self)); });
}

void TxJs_Ecu_waitForWritesDone(const Args& info)
{
    jsMethod<Ecu>(info, 0, [&](Ecu& self, const JSCall& call) {
        const std::uint32_t limit = waitLimit(call);
        korr::GuardedPtr<Ecu> ecu(&self);
        waitResult(call, scriptWaitUntil(
                             limit, [&] { return !ecu.get() || !anyWritePending(*ecu.get()); },
                             ScriptWaitClock::standard()));
    });
}

vellora::Parameter* checksumChannel(vellora::Vdf& vdf)
{
    if (vellora::Parameter* p = vdf.findParameter(korr::String("error ee checksum"), false, true))
        return p;
    return vdf.findParameter(korr::String("error checksum"), false, true);
}

void TxJs_Ecu_waitForEEDone(const Args& info)
{
    jsMethod<Ecu>(info, 0, [&](Ecu& self, const JSCall& call) {
        requireDefinition(call.isolate(), self);
        const std::uint32_t limit = waitLimit(call);
        Ecu& ecu = liveReceiver<Ecu>(call.isolate(), info.Holder());
        vellora::Parameter* found = checksumChannel(requireDefinition(call.isolate(), ecu));
        if (!found) {
            call.result(true);
            return;
        }
        ecu.attachment<ChecksumListener>().keepLive(*found);
        korr::GuardedPtr<vellora::Parameter> channel(found);
        waitResult(call, scriptWaitUntil(
                             limit,
                             [&] {
                                 vellora::Parameter* p = channel.get();
                                 if (!p)
                                     return false;
                                 const vellora::Var value = p->readScaled(vellora::SiteIndex());
                                 return !value.isUndefined() && value.payload() == 0;
                             },
                             ScriptWaitClock::standard()));
    });
}

void TxJs_Ecu_storeChanges(const Args& info)
{
    jsMethod<Ecu>(info, 0, [](Ecu& self, const JSCall& call) {
        AppScript* app = JScriptContext::callingAppScript(call.isolate());
        if (app && app->host().commitCalibration(self))
            return;
        self.commsApi().requireProtocol();
        self.commsApi().programControl();
    });
}

void TxJs_Ecu_analogChannel(const Args& info)
{
    jsMethod<Ecu>(info, 1, [&](Ecu& self, const JSCall& call) {
        requireDefinition(call.isolate(), self);
        if (call.value(0)->IsUndefined())
            raise(call.isolate(), L"Invalid argument");
        double number = 0;
        if (!call.value(0)->NumberValue(call.current()).To(&number))
            throw JSPendingException();
        const korr::String name = analogChannelName(saturatedInt32(number));
        Ecu& ecu = liveReceiver<Ecu>(call.isolate(), info.Holder());
        vellora::Parameter* channel =
            requireDefinition(call.isolate(), ecu).findParameterNoCase(name);
        if (!channel) {
            call.resultNull();
            return;
        }
        call.setResult(wrapEcuItem(*call.context(), channel));
    });
}

// ---- File settings ----

void requireCalibration(v8::Isolate* isolate, Ecu& ecu, const wchar_t* text)
{
    if (!ecu.calibration())
        raise(isolate, text);
}

void TxJs_Ecu_getFileSetting(const Args& info)
{
    jsMethod<Ecu>(info, 1, [&](Ecu&, const JSCall& call) {
        const korr::String key = call.string(0);
        const korr::Variant fallback = call.count() > 1 ? call.variant(1) : korr::Variant();
        Ecu& ecu = liveReceiver<Ecu>(call.isolate(), info.Holder());
        requireCalibration(call.isolate(), ecu,
                           L"valueForKey: ECU is not associated with a Calibration");
        korr::Variant value = ecu.valueForKey(key);
        call.setResult(toScript(call.isolate(), value.isEmpty() ? fallback : value));
    });
}

void TxJs_Ecu_setFileSetting(const Args& info)
{
    jsMethod<Ecu>(info, 2, [&](Ecu&, const JSCall& call) {
        const korr::String key = call.string(0);
        if (!isValidSettingKey(key))
            raise(call.isolate(), L"Invalid key format");
        const korr::Variant value = call.variant(1);
        Ecu& ecu = liveReceiver<Ecu>(call.isolate(), info.Holder());
        requireCalibration(call.isolate(), ecu,
                           L"setValueForKey: ECU is not associated with a Calibration");
        const bool changed = ecu.setValueForKey(key, value);
        if (changed)
            if (AppScript* app = JScriptContext::callingAppScript(call.isolate()))
                app->host().markCalibrationModified();
        call.result(changed);
    });
}

void TxJs_Ecu_clearFileSetting(const Args& info)
{
    jsMethod<Ecu>(info, 1, [&](Ecu&, const JSCall& call) {
        const korr::String key = call.string(0);
        Ecu& ecu = liveReceiver<Ecu>(call.isolate(), info.Holder());
        requireCalibration(call.isolate(), ecu,
                           L"clearValueForKey: ECU is not associated with a Calibration");
        ecu.clearValueForKey(key);
    });
}

// ---- Raw access ----

void TxJs_Ecu_rawWrite(const Args& info)
{
    jsMethod<Ecu>(info, 1, [&](Ecu&, const JSCall& call) {
        const std::optional<std::vector<std::uint8_t>> bytes = decodeHexBytes(call.utf8(0));
        if (!bytes) {
            call.result(false);
            return;
        }
        Ecu& ecu = liveReceiver<Ecu>(call.isolate(), info.Holder());
        vellora::CommsCommand command;
        command.address = vellora::EcuDataRef::kNoAddress;
        command.size = 1;
        command.page = 0;
        command.code = vellora::commscode::kRaw;
        command.data = vellora::comms::SmallBuffer(bytes->data(), bytes->size());
        ecu.commsApi().memoryRequest(command);
        call.result(true);
    });
}

void TxJs_Ecu_dbgClearArray(const Args& info)
{
    jsMethod<Ecu>(info, 2, [&](Ecu& self, const JSCall& call) {
        auto mediatorOf = [](Ecu& ecu) -> vellora::IEcuMediator* {
            if (!ecu.commsApi().protocol())
                return nullptr;
            return dynamic_cast<vellora::IEcuMediator*>(ecu.commsApi().owner());
        };
        if (!mediatorOf(self))
            raise(call.isolate(), L"No connection");
        vellora::EcuArrayLocation location;
        location.address = call.toUInt(0);
        location.elementSize = 1;
        location.page = 0;
        const std::uint32_t count = call.toUInt(1);
        Ecu& ecu = liveReceiver<Ecu>(call.isolate(), info.Holder());
        vellora::IEcuMediator* mediator = mediatorOf(ecu);
        if (!mediator)
            raise(call.isolate(), L"No connection");
        vellora::EcuTransactionPtr transaction(new vellora::EcuClearArray(
            korr::String("Clear Array"), location, count, std::vector<std::uint8_t>{0}));
        mediator->runImmediately(transaction.get(), vellora::TransactionSignals());
    });
}

// ---- Events ----

void TxJs_Ecu_addListener(const Args& info)
{
    jsMethod<Ecu>(info, 2, [&](Ecu&, const JSCall& call) {
        const std::string event = call.utf8(0);
        Ecu& ecu = liveReceiver<Ecu>(call.isolate(), info.Holder());
        auto* context = dynamic_cast<JScriptContext*>(call.context());
        if (!context)
            raise(call.isolate(), L"Invalid context");
        const v8::Local<v8::Object> owner = info.Holder();
        const v8::Local<v8::Value> listener = call.value(1);
        if (event == "calReset")
            ConnectSignalToJsEvent(*context, owner, event, ecu.calibrationReset, listener);
        else if (event == "scalingChanged")
            ConnectSignalToJsEvent(*context, owner, event, ecu.scalingChanged, listener);
        else if (event == "commsStatusChanged")
            ConnectCommsStatusSignalToJsEvent(*context, owner, event, ecu.commsStatusChanged,
                                              listener);
        else if (event == "dynamicNamesChanged")
            ConnectSignalToJsEvent(*context, owner, event, ecu.dynamicNamesChanged, listener);
        else if (event == "change")
            ConnectCalChangeSignalToJsEvent(*context, owner, event, ecu.changed, listener);
        else if (event == "changed_cal")
            ConnectCalChangeSignalToJsEvent(*context, owner, event, ecu.calChanged, listener);
        else if (event == "changed_volatile")
            ConnectCalChangeSignalToJsEvent(*context, owner, event, ecu.volatileChanged, listener);
        else if (event == "changed_details")
            ConnectCalChangeDetailsSignalToJsEvent(*context, owner, event, ecu.changed, listener);
        else if (event == "changed_cal_details")
            ConnectCalChangeDetailsSignalToJsEvent(*context, owner, event, ecu.calChanged,
                                                   listener);
        else if (event == "changed_volatile_details")
            ConnectCalChangeDetailsSignalToJsEvent(*context, owner, event, ecu.volatileChanged,
                                                   listener);
        else if (event == "changed_logmap")
            ConnectLogMapSignalToJsEvent(*context, owner, event, ecu.logMapChanged, listener);
        else
            korr::logging::logWarning("Scripting: Ecu::addListener: Invalid event name", event);
    });
}

} // namespace

struct EcuScript
{
    static constexpr int kTemplateSlot = JSTemplateSlot::Ecu;
    static void registerMembers(v8::Isolate* i, v8::Local<v8::ObjectTemplate> t)
    {
        jsAddAccessor(i, t, "def", TxJs_Ecu_definition);
        jsAddAccessor(i, t, "vdf", TxJs_Ecu_definition);
        jsAddAccessor(i, t, "commsOpsPerSec", TxJs_Ecu_commsOpsPerSec);
        jsAddAccessor(i, t, "currentBaudRate", TxJs_Ecu_currentBaudRate,
                      TxJs_Ecu_setCurrentBaudRate);
        jsAddMethod(i, t, "connect", TxJs_Ecu_connect);
        jsAddMethod(i, t, "disconnect", TxJs_Ecu_disconnect);
        jsAddAccessor(i, t, "isConnected", TxJs_Ecu_isConnected);
        jsAddMethod(i, t, "channel", TxJs_Ecu_find<EcuItemKind::Parameters>);
        jsAddMethod(i, t, "option", TxJs_Ecu_find<EcuItemKind::Options>);
        jsAddMethod(i, t, "table", TxJs_Ecu_find<EcuItemKind::Tables>);
        jsAddMethod(i, t, "map", TxJs_Ecu_find<EcuItemKind::Maps>);
        jsAddMethod(i, t, "channelTable", TxJs_Ecu_find<EcuItemKind::ChannelTables>);
        jsAddMethod(i, t, "ecuString", TxJs_Ecu_find<EcuItemKind::EcuStrings>);
        jsAddMethod(i, t, "logMap", TxJs_Ecu_find<EcuItemKind::LogMaps>);
        jsAddMethod(i, t, "logMapTarget", TxJs_Ecu_find<EcuItemKind::LogMapTargets>);
        jsAddMethod(i, t, "region", TxJs_Ecu_find<EcuItemKind::Regions>);
        jsAddMethod(i, t, "category", TxJs_Ecu_find<EcuItemKind::Categories>);
        jsAddMethod(i, t, "userScalar", TxJs_Ecu_find<EcuItemKind::UserScalars>);
        jsAddMethod(i, t, "isWritePending", TxJs_Ecu_isWritePending);
        jsAddMethod(i, t, "isAnyWritePending", TxJs_Ecu_isAnyWritePending);
        jsAddMethod(i, t, "waitForWritesDone", TxJs_Ecu_waitForWritesDone);
        jsAddMethod(i, t, "waitForEEDone", TxJs_Ecu_waitForEEDone);
        jsAddMethod(i, t, "storeChanges", TxJs_Ecu_storeChanges);
        jsAddMethod(i, t, "commitCalibration", TxJs_Ecu_storeChanges);
        jsAddMethod(i, t, "analogChannel", TxJs_Ecu_analogChannel);
        jsAddMethod(i, t, "getFileSetting", TxJs_Ecu_getFileSetting);
        jsAddMethod(i, t, "setFileSetting", TxJs_Ecu_setFileSetting);
        jsAddMethod(i, t, "clearFileSetting", TxJs_Ecu_clearFileSetting);
        jsAddMethod(i, t, "rawWrite", TxJs_Ecu_rawWrite);
        jsAddMethod(i, t, "dbgClearArray", TxJs_Ecu_dbgClearArray);
        jsAddMethod(i, t, "on", TxJs_Ecu_addListener);
        jsAddMethod(i, t, "removeListener", TxJs_removeListener);
        jsAddMethod(i, t, "removeAllListeners", TxJs_removeAllListeners);
    }
};

void installEcuGlobal(jscript::Context& context, vellora::Ecu* ecu)
{
    JScriptContextScope scope(context);
    v8::HandleScope handles(context.isolate());
    context.installObject(v8::Local<v8::Object>(), ecu, "ecu",
                          context.templates().get<EcuScript>());
}

} // namespace txcore
