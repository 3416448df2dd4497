// The App script type.
#include "app/scripting/AppScriptObject.h"

#include "app/scripting/AppScript.h"
#include "app/scripting/IAppScriptHost.h"
#include "app/scripting/IScriptHost.h"
#include "app/scripting/JScriptContext.h"
#include "app/scripting/ScriptObjectRules.h"
#include "app/scripting/v8/JSBinding.h"
#include "app/scripting/v8/JSSignalBridge.h"
#include "core/units/UnitQuantity.h"
#include "core/units/UnitRef.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/App.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/Notification.h"

#include <v8.h>
#include <wx/msgdlg.h>

namespace txcore {

namespace {

using Info = v8::PropertyCallbackInfo<v8::Value>;
using Args = v8::FunctionCallbackInfo<v8::Value>;

// Handed to throwCallFailure as a function, not as a string, so a call that passes its checks
// never asks for the name.
const korr::String& appTypeName()
{
    static const korr::String name("txcore::AppScript");
    return name;
}

// A member acting on the application: the argument count, the context and
// the application's AppScript checked first.
template <class Body>
void appMethod(const Args& info, int required, Body&& body)
{
    v8::Isolate* isolate = info.GetIsolate();
    // Too few arguments fail before any of them is converted. Extra arguments are not refused.
    if (info.Length() < required) {
        throwCallFailure(isolate, JSCallFailure::ArgumentCount, appTypeName);
        return;
    }
    // The AppScript is looked up from the isolate, not from the receiver of the call, so the
    // lookup does not depend on what the script used as "this".
    jscript::Context* context = jscript::contextOf(isolate->GetCurrentContext());
    AppScript* app = JScriptContext::callingAppScript(isolate);
    if (!context || !app) {
        throwCallFailure(isolate, JSCallFailure::Context, appTypeName);
        return;
    }
    v8::ReturnValue<v8::Value> rv = info.GetReturnValue();
    JSCall call(info, context, &rv);
    // The bodies leave by C++ exceptions: JSPendingException when a conversion has failed,
    // korr::Exception from endUndoScope. They have to run inside jsGuard, because V8's own frames
    // are not made to be unwound by a C++ exception.
    jsGuard(isolate, [&] { body(*app, call); });
}

// Defines a callback that needs no argument. The statement must use the name app, which is the
// lambda's parameter, and its value is dropped, so the script gets undefined. A comma outside
// parentheses would split the macro argument.
#define KORR_APP_ACTION(member, statement)                                                         \
    void TxJs_App_##member(const Args& info)                                                       \
    {                                                                                              \
        appMethod(info, 0, [](AppScript& app, const JSCall&) { statement; });                      \
    }

// connectEcu and verifyCal only queue their work, so a script cannot learn the outcome from the
// call; isConnected gives the state later. The others call the host directly, within the script
// call.
KORR_APP_ACTION(connectEcu, app.requestConnect())
KORR_APP_ACTION(disconnectEcu, app.disconnect())
KORR_APP_ACTION(readDataLog, app.host().readDataLog())
KORR_APP_ACTION(startPCLogging, app.host().startPCLogging())
KORR_APP_ACTION(stopPCLogging, app.host().stopPCLogging())
KORR_APP_ACTION(startLogPlayback, app.host().startLogPlayback())
KORR_APP_ACTION(stopLogPlayback, app.host().stopLogPlayback())
KORR_APP_ACTION(verifyCal, app.requestVerify())
KORR_APP_ACTION(resetChannelMinMax, app.host().resetChannelMinMax())
KORR_APP_ACTION(endUndoScope, app.endUndoScope())
#undef KORR_APP_ACTION

void TxJs_App_fullScreen(const Args& info)
{
    appMethod(info, 1,
              [](AppScript& app, const JSCall& call) { app.host().setFullScreen(call.toBool(0)); });
}

void TxJs_App_setLogPlaybackPosition(const Args& info)
{
    appMethod(info, 1, [](AppScript& app, const JSCall& call) {
        double seconds = 0;
        // The conversion can run script code (valueOf) and can fail, for instance on a Symbol. V8
        // then already holds the exception, so JSPendingException only unwinds and adds no second
        // error. The string "12.5" is accepted as 12.5.
        if (!call.value(0)->NumberValue(call.current()).To(&seconds))
            throw JSPendingException();
        app.host().seekLogPlayback(playbackPositionNs(seconds));
    });
}

void TxJs_App_freezeChannels(const Args& info)
{
    appMethod(info, 1, [](AppScript& app, const JSCall& call) {
        app.host().setFreezeChannels(call.toBool(0));
    });
}

// ---- Message boxes ----

void TxJs_App_confirm(const Args& info)
{
    appMethod(info, 1, [](AppScript&, const JSCall& call) {
        // Converted before the silent mode check, so a message that cannot be turned into text
        // fails the same way in both modes.
        const korr::String message = call.string(0);
        // Nobody can answer in silent mode, so the script gets the same result as for No.
        if (korr::gui::wx::SilentModeScope::active()) {
            call.result(false);
            return;
        }
        // No is the default button, so pressing Enter does not confirm. Any outcome other than
        // wxID_YES counts as false.
        call.result(korr::gui::wx::AppMessageBox(message, wxYES_NO | wxNO_DEFAULT |
                                                              wxICON_QUESTION) == wxID_YES);
    });
}

void TxJs_App_error(const Args& info)
{
    appMethod(info, 1,
              [](AppScript&, const JSCall& call) { korr::gui::wx::showError(call.string(0)); });
}

void TxJs_App_warning(const Args& info)
{
    appMethod(info, 1, [](AppScript&, const JSCall& call) {
        korr::gui::wx::AppWarningMessageBox(call.string(0));
    });
}

void TxJs_App_information(const Args& info)
{
    appMethod(info, 1, [](AppScript&, const JSCall& call) {
        const korr::String message = call.string(0);
        // In silent mode the text is dropped and the script goes on without waiting for a user.
        if (korr::gui::wx::SilentModeScope::active())
            return;
        korr::gui::wx::AppMessageBox(message, wxOK | wxICON_INFORMATION);
    });
}

// ---- Notifications ----

// The option `name` of the options object, when it has the property.
v8::Local<v8::Value> option(v8::Isolate* isolate, v8::Local<v8::Object> options, const char* name)
{
    // An empty handle means that the property is absent. A property that is present with the value
    // undefined comes back as a real value, so callers test IsEmpty first and then the type they
    // need. Has also finds inherited properties.
    v8::Local<v8::Context> local = isolate->GetCurrentContext();
    v8::Local<v8::String> key = v8::String::NewFromUtf8(isolate, name).ToLocalChecked();
    if (!options->Has(local, key).FromMaybe(false))
        return {};
    v8::Local<v8::Value> value;
    if (!options->Get(local, key).ToLocal(&value))
        throw JSPendingException();
    return value;
}

korr::String textOf(v8::Isolate* isolate, v8::Local<v8::Value> value)
{
    korr::String text;
    if (!scriptToString(isolate, isolate->GetCurrentContext(), value, text))
        throw JSPendingException();
    return text;
}

// One button as the script described it. The callback is a Local handle, valid only while the
// handle scope of the current call is open, so it must be turned into a std::function before the
// call returns. An empty callback means that the button uses the shared action.
struct ActionButton
{
    korr::String text;
    korr::String id;
    v8::Local<v8::Value> callback;
};

// Accepts three forms. "Retry" gives text and id "Retry"; ["Retry", fn] adds fn as the callback;
// {text: "Retry", id: "r1", callback: fn} sets each part by name. Anything else, such as a number,
// gives an empty text, which the caller skips. Arrays are tested before objects because an array
// is an object too.
ActionButton readButton(v8::Isolate* isolate, v8::Local<v8::Value> element)
{
    v8::Local<v8::Context> local = isolate->GetCurrentContext();
    ActionButton button;
    if (element->IsString()) {
        button.text = textOf(isolate, element);
    } else if (element->IsArray()) {
        v8::Local<v8::Array> array = element.As<v8::Array>();
        v8::Local<v8::Value> first;
        if (array->Length() > 0 && array->Get(local, 0).ToLocal(&first))
            button.text = textOf(isolate, first);
        v8::Local<v8::Value> second;
        if (array->Length() >= 2 && array->Get(local, 1).ToLocal(&second) && second->IsFunction())
            button.callback = second;
    } else if (element->IsObject()) {
        v8::Local<v8::Object> object = element.As<v8::Object>();
        if (v8::Local<v8::Value> v = option(isolate, object, "text"); !v.IsEmpty())
            button.text = textOf(isolate, v);
        if (v8::Local<v8::Value> v = option(isolate, object, "id"); !v.IsEmpty())
            button.id = textOf(isolate, v);
        // A callback that is not a function is ignored, and the button then falls back to the
        // shared action.
        if (v8::Local<v8::Value> v = option(isolate, object, "callback");
            !v.IsEmpty() && v->IsFunction())
            button.callback = v;
    }
    // The shared action tells buttons apart by id, so a button without one is known by its label.
    // Two buttons with the same label and no ids look alike to it.
    if (button.id.empty())
        button.id = button.text;
    return button;
}

// Shared by the three notification methods, which pass level 3 for information, 2 for warning and
// 1 for error. The script's arguments are the message, an options object and the buttons; only the
// message is required. The notification is filled first, then added to the controller, and its own
// id, link callback and auto close are set after that.
void showNotification(const Args& info, int level)
{
    appMethod(info, 1, [&](AppScript&, const JSCall& call) {
        v8::Isolate* isolate = call.isolate();
        // The script functions below are wrapped for this context, so its concrete type is needed.
        // The code after the check dereferences the pointer and relies on raiseScriptException not
        // returning.
        auto* context = dynamic_cast<JScriptContext*>(call.context());
        if (!context)
            raiseScriptException(isolate, korr::translate(korr::String("Invalid context")));
        auto notification = std::make_shared<korr::gui::wx::Notification>();
        notification->level = level;
        notification->message = call.string(0);
        // Kept apart from notification->id until the notification has been added.
        std::string id;
        std::function<void(const korr::String&)> action;
        std::function<void(const korr::String&)> link;
        std::int32_t timeout = 0;
        // Set when the second argument cannot become an object. The error is held back, so that
        // the message is still shown, and is thrown at the very end.
        bool optionsFailed = false;
        v8::Local<v8::Value> optionsFailure;
        if (call.count() >= 2) {
            v8::Local<v8::Object> options;
            v8::TryCatch conversion(isolate);
            // A primitive such as 5 becomes a wrapper object without these options, which counts
            // as no option given. The id is converted to text whatever its type, while an icon,
            // action, link or timeout of the wrong type is ignored.
            if (call.value(1)->ToObject(call.current()).ToLocal(&options)) {
                if (v8::Local<v8::Value> v = option(isolate, options, "id"); !v.IsEmpty())
                    id = textOf(isolate, v).toStdString();
                if (v8::Local<v8::Value> v = option(isolate, options, "icon");
                    !v.IsEmpty() && v->IsString())
                    notification->icon = korr::gui::wx::loadIcon(textOf(isolate, v).toStdString());
                // The wrapped function is called after this script call has returned, when the
                // Local handle is no longer valid, hence the conversion to a std::function.
                if (v8::Local<v8::Value> v = option(isolate, options, "action");
                    !v.IsEmpty() && v->IsFunction())
                    action = JSFunctionToStdFunction<const korr::String&>(*context, v);
                if (v8::Local<v8::Value> v = option(isolate, options, "link");
                    !v.IsEmpty() && v->IsFunction())
                    link = JSFunctionToStdFunction<const korr::String&>(*context, v);
                if (v8::Local<v8::Value> v = option(isolate, options, "timeout");
                    !v.IsEmpty() && v->IsNumber())
                    timeout = saturatedInt32(v.As<v8::Number>()->Value());
            } else if (conversion.HasCaught()) {
                // null or undefined: no option; the type error reaches the
                // script once the notification is made.
                optionsFailed = true;
                optionsFailure = conversion.Exception();
            }
        }
        // Buttons are left out when the options failed: informationNotification("Done", null,
        // ["OK"]) shows "Done" without a button and then throws.
        if (call.count() >= 3 && !optionsFailed) {
            v8::Local<v8::Value> list = call.value(2);
            // The elements are collected before any is interpreted, so script code that runs while
            // a label is converted cannot change which elements are used.
            std::vector<v8::Local<v8::Value>> elements;
            if (list->IsArray()) {
                v8::Local<v8::Array> array = list.As<v8::Array>();
                for (std::uint32_t i = 0; i < array->Length(); ++i) {
                    v8::Local<v8::Value> element;
                    if (!array->Get(call.current(), i).ToLocal(&element))
                        throw JSPendingException();
                    elements.push_back(element);
                }
            } else {
                // A single value stands for a list of one, so "OK" equals ["OK"]. An array is
                // always taken as the list: ["OK", fn] gives a button "OK" without fn, since fn is
                // read as a second element and skipped for want of a text. To pair them the script
                // writes [["OK", fn]].
                elements.push_back(list);
            }
            for (v8::Local<v8::Value> element : elements) {
                const ActionButton read = readButton(isolate, element);
                // A button without a label is dropped, and the rest of the list still counts.
                if (read.text.empty())
                    continue;
                korr::gui::wx::NotificationButton button;
                button.label = read.text;
                // A callback of its own takes the place of the shared action and gets no argument.
                // Otherwise the shared action is called with the button's id.
                if (!read.callback.IsEmpty())
                    button.action = JSFunctionToStdFunction<>(*context, read.callback);
                else
                    button.action = [action, buttonId = read.id] {
                        if (action)
                            action(buttonId);
                    };
                notification->buttons.push_back(std::move(button));
            }
        }
        // The notification is added under the text made here. An id from the script replaces it
        // only after add has returned.
        notification->id = notificationIdText(notification->id);
        korr::gui::wx::NotificationController::instance().add(notification);
        // No search is made for another notification with this id, so two may share one. From here
        // on hasNotification and closeNotification find the notification by the script's id.
        if (!id.empty())
            notification->id = id;
        if (link)
            notification->linkCallback = link;
        // Zero, also the value when no timeout is given, leaves auto close unset.
        if (timeout != 0)
            korr::gui::wx::setNotificationAutoClose(notification, timeout);
        if (optionsFailed) {
            // Thrown only now, with the notification already added. The script gets the exception
            // instead of the id.
            isolate->ThrowException(optionsFailure);
            return;
        }
        // The final id, either the script's own or the one made above, ready to be passed to
        // closeNotification.
        call.result(korr::String::fromUtf8(notification->id));
    });
}

void TxJs_App_informationNotification(const Args& info)
{
    showNotification(info, 3);
}
void TxJs_App_warningNotification(const Args& info)
{
    showNotification(info, 2);
}
void TxJs_App_errorNotification(const Args& info)
{
    showNotification(info, 1);
}

// Compares the exact text and skips null entries. The pointer is returned by value, so the caller
// holds no reference into the controller's list while it closes the notification.
korr::gui::wx::NotificationPtr findNotification(const std::string& id)
{
    for (const auto& n : korr::gui::wx::NotificationController::instance().notifications())
        if (n && n->id == id)
            return n;
    return nullptr;
}

void TxJs_App_closeNotification(const Args& info)
{
    appMethod(info, 1, [](AppScript&, const JSCall& call) {
        // The first with that id: a later one with the same id stays.
        if (korr::gui::wx::NotificationPtr found = findNotification(call.utf8(0)))
            korr::gui::wx::closeNotification(found);
        // The result is null whether or not a notification was found; a script that needs to know
        // asks hasNotification first.
        call.resultNull();
    });
}

void TxJs_App_hasNotification(const Args& info)
{
    appMethod(info, 1, [](AppScript&, const JSCall& call) {
        call.result(findNotification(call.utf8(0)) != nullptr);
    });
}

// ---- Properties ----

void TxJs_App_isConnected(v8::Local<v8::Name>, const Info& info)
{
    jsGetter<AppScript>(info, [](AppScript& self, const JSCall& call) {
        // The order matters: the host may have no ECU, and the ECU's comms may have no protocol.
        // isOpen is asked only when both are there, and a missing one reads as not connected.
        vellora::Ecu* ecu = self.host().scriptEcu();
        call.result(ecu && ecu->commsApi().protocol() && ecu->commsApi().isOpen());
    });
}

void TxJs_App_isFullScreen(v8::Local<v8::Name>, const Info& info)
{
    jsGetter<AppScript>(
        info, [](AppScript& self, const JSCall& call) { call.result(self.host().isFullScreen()); });
}

void TxJs_App_isFreezeChannels(v8::Local<v8::Name>, const Info& info)
{
    jsGetter<AppScript>(info, [](AppScript& self, const JSCall& call) {
        call.result(self.host().isFreezeChannels());
    });
}

void TxJs_App_isDarkTheme(v8::Local<v8::Name>, const Info& info)
{
    jsGetter<AppScript>(
        info, [](AppScript&, const JSCall& call) { call.result(korr::gui::wx::isDarkTheme()); });
}

// ---- Settings ----

// The user settings: those of the context's script host, else the
// application's.
korr::ISettings& userSettings(const JSCall& call)
{
    // Each step may come up empty: a context of another type, a context without a host, or a host
    // without settings. All of them end at the application's settings. Reading and writing both
    // come through here, so within one context they choose the store by the same rule.
    auto* context = dynamic_cast<JScriptContext*>(call.context());
    if (IScriptHost* host = context ? context->scriptHost() : nullptr)
        if (korr::ISettings* settings = host->settings())
            return *settings;
    return korr::gui::wx::appSettings();
}

void TxJs_App_getUserSetting(const Args& info)
{
    appMethod(info, 1, [](AppScript&, const JSCall& call) {
        const korr::String key = call.string(0);
        // Without a second argument the fallback is a default Variant. The settings store receives
        // it with the key and decides between it and a stored value. The key format is checked
        // only on writing.
        const korr::Variant fallback = call.count() > 1 ? call.variant(1) : korr::Variant();
        const korr::Variant value = userSettings(call).value(key, fallback);
        call.setResult(toScript(call.isolate(), value));
    });
}

void TxJs_App_setUserSetting(const Args& info)
{
    appMethod(info, 2, [](AppScript&, const JSCall& call) {
        const korr::String key = call.string(0);
        const korr::Variant value = call.variant(1);
        // Checked before the store is touched. This relies on raiseScriptException not returning,
        // or the value would be stored under the refused key.
        if (!isValidSettingKey(key))
            raiseScriptException(call.isolate(),
                                 korr::translate(korr::String("Invalid key format")));
        call.result(userSettings(call).setValue(key, value));
    });
}

// ---- Units ----

const korr::units::UnitsModel& requireUnits(AppScript& app, const JSCall& call)
{
    // The host may have no units model. That becomes a script exception here, so callers can use
    // the returned reference without a check of their own.
    const korr::units::UnitsModel* model = app.host().unitsModel();
    if (!model)
        raiseScriptException(call.isolate(), korr::translate(korr::String("Invalid context")));
    return *model;
}

void TxJs_App_getDisplayUnits(const Args& info)
{
    appMethod(info, 1, [](AppScript& app, const JSCall& call) {
        // Converted before the model is asked for, so a bad argument is reported ahead of a
        // missing model.
        const korr::String id = call.string(0);
        const korr::units::UnitsModel& model = requireUnits(app, call);
        call.result(model.displayText(korr::units::UnitRef::fromScriptId(id)));
    });
}

void TxJs_App_convertUnits(const Args& info)
{
    appMethod(info, 3, [](AppScript& app, const JSCall& call) {
        double value = 0;
        if (!call.value(0)->NumberValue(call.current()).To(&value))
            throw JSPendingException();
        const korr::String from = call.string(1);
        const korr::String to = call.string(2);
        const korr::units::UnitsModel& model = requireUnits(app, call);
        // When the two units have no conversion the script gets undefined, not an exception; a
        // missing units model does raise one.
        korr::units::LinearConversion conversion;
        if (!model.findConversion(korr::units::UnitRef::fromScriptId(from),
                                  korr::units::UnitRef::fromScriptId(to), conversion))
            return; // undefined
        // Scale first, then offset. From Celsius to Fahrenheit m is 1.8 and c is 32, so 100 gives
        // 1.8 * 100 + 32 = 212.
        call.resultNumber(conversion.m * value + conversion.c);
    });
}

void TxJs_App_getUnitPreference(const Args& info)
{
    jsMethod<AppScript>(info, 1, [](AppScript& self, const JSCall& call) {
        // An empty optional leaves the result unset, so the script sees undefined when there is no
        // preference.
        const std::optional<korr::String> unit = self.host().unitPreference(call.string(0));
        if (unit)
            call.result(*unit);
    });
}

void TxJs_App_setUnitPreference(const Args& info)
{
    jsMethod<AppScript>(info, 2, [](AppScript& self, const JSCall& call) {
        const korr::String name = call.string(0);
        const korr::String unit = call.string(1);
        // The unit text goes through the same UnitRef::fromScriptId as in convertUnits, so both
        // read unit ids alike. The script gets back what the host returns.
        call.result(self.host().setUnitPreference(name, korr::units::UnitRef::fromScriptId(unit)));
    });
}

// ---- Undo scopes ----

void TxJs_App_beginUndoScope(const Args& info)
{
    // Called from a running script, this records that run's depth, which is how a scope left open
    // is found when the run ends.
    appMethod(info, 1,
              [](AppScript& app, const JSCall& call) { app.beginUndoScope(call.string(0)); });
}

} // namespace

// Describes the "app" object to the template store: installAppGlobal asks for the template by this
// type. The strings below are the names scripts use, so changing one breaks the scripts that call
// it.
struct AppScriptType
{
    static constexpr int kTemplateSlot = JSTemplateSlot::App;
    static void registerMembers(v8::Isolate* i, v8::Local<v8::ObjectTemplate> t)
    {
        jsAddMethod(i, t, "fullScreen", TxJs_App_fullScreen);
        jsAddMethod(i, t, "connectEcu", TxJs_App_connectEcu);
        jsAddMethod(i, t, "disconnectEcu", TxJs_App_disconnectEcu);
        jsAddMethod(i, t, "readDataLog", TxJs_App_readDataLog);
        jsAddMethod(i, t, "startPCLogging", TxJs_App_startPCLogging);
        jsAddMethod(i, t, "stopPCLogging", TxJs_App_stopPCLogging);
        jsAddMethod(i, t, "startLogPlayback", TxJs_App_startLogPlayback);
        jsAddMethod(i, t, "stopLogPlayback", TxJs_App_stopLogPlayback);
        jsAddMethod(i, t, "setLogPlaybackPosition", TxJs_App_setLogPlaybackPosition);
        jsAddMethod(i, t, "verifyCal", TxJs_App_verifyCal);
        // The Parameter names are aliases: freezeParameters, resetParameterMinMax and
        // isFreezeParameters share the callbacks of their Channel counterparts. Both names of a
        // pair have to stay on the same callback, or scripts would see them differ.
        jsAddMethod(i, t, "freezeParameters", TxJs_App_freezeChannels);
        jsAddMethod(i, t, "resetParameterMinMax", TxJs_App_resetChannelMinMax);
        jsAddMethod(i, t, "freezeChannels", TxJs_App_freezeChannels);
        jsAddMethod(i, t, "resetChannelMinMax", TxJs_App_resetChannelMinMax);
        jsAddMethod(i, t, "confirm", TxJs_App_confirm);
        jsAddMethod(i, t, "error", TxJs_App_error);
        jsAddMethod(i, t, "warning", TxJs_App_warning);
        jsAddMethod(i, t, "information", TxJs_App_information);
        jsAddMethod(i, t, "informationNotification", TxJs_App_informationNotification);
        jsAddMethod(i, t, "warningNotification", TxJs_App_warningNotification);
        jsAddMethod(i, t, "errorNotification", TxJs_App_errorNotification);
        jsAddMethod(i, t, "closeNotification", TxJs_App_closeNotification);
        jsAddMethod(i, t, "hasNotification", TxJs_App_hasNotification);
        // Accessors are read without parentheses, as in app.isConnected, while hasNotification is
        // a method and must be called.
        jsAddAccessor(i, t, "isConnected", TxJs_App_isConnected);
        jsAddAccessor(i, t, "isFullScreen", TxJs_App_isFullScreen);
        jsAddAccessor(i, t, "isFreezeParameters", TxJs_App_isFreezeChannels);
        jsAddAccessor(i, t, "isFreezeChannels", TxJs_App_isFreezeChannels);
        jsAddAccessor(i, t, "isDarkTheme", TxJs_App_isDarkTheme);
        jsAddMethod(i, t, "getUserSetting", TxJs_App_getUserSetting);
        jsAddMethod(i, t, "setUserSetting", TxJs_App_setUserSetting);
        jsAddMethod(i, t, "getDisplayUnits", TxJs_App_getDisplayUnits);
        jsAddMethod(i, t, "convertUnits", TxJs_App_convertUnits);
        jsAddMethod(i, t, "getUnitPreference", TxJs_App_getUnitPreference);
        jsAddMethod(i, t, "setUnitPreference", TxJs_App_setUnitPreference);
        jsAddMethod(i, t, "beginUndoScope", TxJs_App_beginUndoScope);
        jsAddMethod(i, t, "endUndoScope", TxJs_App_endUndoScope);
    }
};

void installAppGlobal(jscript::Context& context, AppScript* app)
{
    // Declared before the handle scope, so it is left last, after the handles made here have been
    // released.
    JScriptContextScope scope(context);
    v8::HandleScope handles(context.isolate());
    // No ownership of app is taken here. The members built on appMethod do not use this pointer
    // directly but look the AppScript up again through callingAppScript on each call.
    context.installObject(v8::Local<v8::Object>(), app, "app",
                          context.templates().get<AppScriptType>());
}

} // namespace txcore
