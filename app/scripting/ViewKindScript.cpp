// The script types of the view kinds and of the scope: the View members
// first, then each kind's own, acting on the kind's interface
// (ViewKindScripting.h) found on the wrapped view.
#include "app/scripting/JSError.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/scripting/ViewKindScripting.h"
#include "app/scripting/v8/EcuScriptTypes.h"
#include "app/scripting/v8/ViewScriptTypes.h"
#include "app/views/AppView.h"

#include <algorithm>
#include <cmath>
#include <vector>

using txcore::AppView;

namespace {

// Declared noreturn because viewOfKind() dereferences its cast right after the check;
// raiseScriptException() must therefore leave by a C++ exception.
[[noreturn]] void invalidViewObject(v8::Isolate* isolate)
{
    raiseScriptException(isolate, korr::translate(korr::String(L"Invalid view object")));
}

// The kind's interface on a view the receiver names; "Invalid view object"
// when the view is of another kind.
template <class I>
I& viewOfKind(AppView& view, const JSCall& call)
{
    // A cast sideways, from the AppView base to an interface that the concrete view class also
    // inherits. It needs the real type of the object, so it works only on a living view.
    auto* kind = dynamic_cast<I*>(&view);
    if (!kind)
        invalidViewObject(call.isolate());
    return *kind;
}

// Property helpers: a getter and a setter on the interface I.
#define KORR_VIEW_GETTER(Fn, I, Body)                                                              \
    void Fn(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)                  \
    {                                                                                              \
        jsGetter<I>(info, [](I & self, const JSCall& call) Body);                                  \
    }
// The assigned value arrives as argument 0 of the call, so a body reads it with call.value(0) or
// call.toInt(0), as a method would. The lambda captures nothing; accessors that also need info or
// the property name are written out as functions. A comma outside parentheses in a body would
// split the macro argument, so variables are declared one per statement.
#define KORR_VIEW_SETTER(Fn, I, Body)                                                              \
    void Fn(v8::Local<v8::Name>, v8::Local<v8::Value> value,                                       \
            const v8::PropertyCallbackInfo<void>& info)                                            \
    {                                                                                              \
        jsSetter<I>(value, info, [](I & self, const JSCall& call) Body);                           \
    }

// Turns a script array into texts, in order. A value that is not an array gives an empty list
// instead of an error, so assigning one to the wizard list's items hands setWizardIds() an empty
// list.
std::vector<korr::String> textsOfArray(const JSCall& call, v8::Local<v8::Value> value)
{
    std::vector<korr::String> out;
    if (!value->IsArray())
        return out;
    v8::Isolate* isolate = call.isolate();
    v8::Local<v8::Context> context = call.current();
    v8::Local<v8::Array> array = value.As<v8::Array>();
    // The length is read again on each pass, because fetching or converting an element can run a
    // getter or a toString of the script that changes the array.
    for (std::uint32_t i = 0; i < array->Length(); ++i) {
        v8::Local<v8::Value> element;
        korr::String text;
        // When either step fails V8 already holds the script's exception. JSPendingException only
        // unwinds the C++ frames, so that the script sees its own error and not a new one.
        if (!array->Get(context, i).ToLocal(&element) ||
            !scriptToString(isolate, context, element, text))
            throw JSPendingException();
        out.push_back(std::move(text));
    }
    return out;
}

// Builds a new array for each read. A script that changes the returned array changes nothing in
// the view until it assigns the array back.
v8::Local<v8::Array> arrayOfTexts(v8::Isolate* isolate, const std::vector<korr::String>& texts)
{
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Array> array = v8::Array::New(isolate, int(texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i)
        array->Set(context, std::uint32_t(i), toScript(isolate, texts[i])).Check();
    return array;
}

// ---- WizardListView ------------------------------------------------------------------
using txcore::IWizardListScriptView;
// The setter below compares first, so assigning the row that is already current does not reach
// setCurrentRow(). The items getter returns a fresh copy of the ids.
KORR_VIEW_GETTER(TxJs_WizardListView_index_get, IWizardListScriptView,
                 { call.result(std::int32_t(self.currentRow())); })
KORR_VIEW_SETTER(TxJs_WizardListView_index_set, IWizardListScriptView, {
    const int row = call.toInt(0);
    if (row != self.currentRow())
        self.setCurrentRow(row);
})
KORR_VIEW_GETTER(TxJs_WizardListView_items_get, IWizardListScriptView,
                 { call.setResult(arrayOfTexts(call.isolate(), self.wizardIds())); })
KORR_VIEW_SETTER(TxJs_WizardListView_items_set, IWizardListScriptView,
                 { self.setWizardIds(textsOfArray(call, call.value(0))); })

// ---- units ------------------------------------------------------------------------------
using txcore::IUnitPreferenceScriptView;
using txcore::IUnitSelectorScriptView;
// The two unit setters hand their text on unconditionally, while the unitPreference setter calls
// the view only when the name differs from the current one.
KORR_VIEW_GETTER(TxJs_Unit_unit_get, IUnitSelectorScriptView, { call.result(self.unitId()); })
KORR_VIEW_SETTER(TxJs_Unit_unit_set, IUnitSelectorScriptView, { self.setUnitId(call.string(0)); })
KORR_VIEW_GETTER(TxJs_UnitPreference_unit_get, IUnitPreferenceScriptView,
                 { call.result(self.unitId()); })
KORR_VIEW_SETTER(TxJs_UnitPreference_unit_set, IUnitPreferenceScriptView,
                 { self.setUnitId(call.string(0)); })
KORR_VIEW_GETTER(TxJs_UnitPreference_pref_get, IUnitPreferenceScriptView,
                 { call.result(self.userScalar()); })
KORR_VIEW_SETTER(TxJs_UnitPreference_pref_set, IUnitPreferenceScriptView, {
    const korr::String name = call.string(0);
    if (name != self.userScalar())
        self.setUserScalar(name);
})

// ---- texts: Label, Notes, Button --------------------------------------------------------
template <class I>
void textGet(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    // One body serves each interface that has scriptText(): labels, notes, buttons and the
    // checkable kinds. The interface is the template argument, so each instance accepts only
    // receivers of its own kind.
    jsGetter<I>(info, [](I& self, const JSCall& call) { call.result(self.scriptText()); });
}
// The counterpart of textGet(). The text is not compared with the current one, so setScriptText()
// is called on each assignment.
template <class I>
void textSet(v8::Local<v8::Name>, v8::Local<v8::Value> value,
             const v8::PropertyCallbackInfo<void>& info)
{
    jsSetter<I>(value, info,
                [](I& self, const JSCall& call) { self.setScriptText(call.string(0)); });
}

// ---- Dial ------------------------------------------------------------------------------
using txcore::IDialScriptView;
// The setter uses JavaScript's number conversion: "12.5" becomes 12.5, and an object whose valueOf
// throws ends the assignment with that exception. Equal values are dropped, but NaN compares
// unequal to everything, itself included, and so is always passed on.
KORR_VIEW_GETTER(TxJs_Dial_value_get, IDialScriptView, { call.result(self.dialValue()); })
KORR_VIEW_SETTER(TxJs_Dial_value_set, IDialScriptView, {
    v8::Local<v8::Number> number;
    if (!call.value(0)->ToNumber(call.current()).ToLocal(&number))
        throw JSPendingException();
    const double value = number->Value();
    if (value != self.dialValue())
        self.setDialValue(value);
})
void TxJs_Dial_program(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    // The receiver is unwrapped as a plain AppView and its kind is tested second. Calling program
    // on a view of another kind thus raises "Invalid view object".
    jsMethod<AppView>(info, 0, [](AppView& view, const JSCall& call) {
        viewOfKind<IDialScriptView>(view, call).program();
    });
}

// ---- OptionEditor ------------------------------------------------------------------------
using txcore::IOptionEditorScriptView;
// A view without an option value reads as undefined. The setter converts its argument first, so a
// conversion error shows in any case, and then ignores the assignment when there is no option
// value; the current value is fetched only for that test and is not compared.
KORR_VIEW_GETTER(TxJs_OptionEditor_value_get, IOptionEditorScriptView, {
    vellora::Var value;
    if (self.optionValue(value))
        call.result(value);
    else
        call.setResult(v8::Undefined(call.isolate()));
})
KORR_VIEW_SETTER(TxJs_OptionEditor_value_set, IOptionEditorScriptView, {
    const vellora::Var value = call.var(0);
    vellora::Var current;
    if (self.optionValue(current))
        self.setOptionValue(value);
})

// ---- NumberEdit -------------------------------------------------------------------------
using txcore::INumberEditScriptView;
// As with the dial, an equal value is not set again: with 3 in the edit, assigning "3" converts to
// 3 and leaves the view untouched.
KORR_VIEW_GETTER(TxJs_NumberEdit_value_get, INumberEditScriptView, { call.result(self.number()); })
KORR_VIEW_SETTER(TxJs_NumberEdit_value_set, INumberEditScriptView, {
    v8::Local<v8::Number> number;
    if (!call.value(0)->ToNumber(call.current()).ToLocal(&number))
        throw JSPendingException();
    const double value = number->Value();
    if (value != self.number())
        self.setNumber(value);
})

// ---- SignalGenerator --------------------------------------------------------------------
using txcore::ISignalGenScriptView;
// Unlike the dial and the number edit, these setters do not compare with the current value, so
// each assignment reaches the view, a repeated one too.
KORR_VIEW_GETTER(TxJs_SignalGen_frequency_get, ISignalGenScriptView,
                 { call.result(self.frequency()); })
KORR_VIEW_SETTER(TxJs_SignalGen_frequency_set, ISignalGenScriptView, {
    v8::Local<v8::Number> number;
    if (!call.value(0)->ToNumber(call.current()).ToLocal(&number))
        throw JSPendingException();
    self.setFrequency(number->Value());
})
KORR_VIEW_GETTER(TxJs_SignalGen_cells_get, ISignalGenScriptView, { call.result(self.cellCount()); })
KORR_VIEW_SETTER(TxJs_SignalGen_cells_set, ISignalGenScriptView,
                 { self.setCellCount(call.toUInt(0)); })
KORR_VIEW_GETTER(TxJs_SignalGen_output_get, ISignalGenScriptView,
                 { call.result(self.isOutputEnabled()); })
KORR_VIEW_SETTER(TxJs_SignalGen_output_set, ISignalGenScriptView,
                 { self.setOutputEnabled(call.toBool(0)); })
void TxJs_SignalGen_waveform_get(v8::Local<v8::Name> name,
                                 const v8::PropertyCallbackInfo<v8::Value>& info)
{
    v8::Isolate* isolate = info.GetIsolate();
    v8::Local<v8::Object> holder = info.Holder();
    v8::Local<v8::Context> local = isolate->GetCurrentContext();
    // The wrapper made on the first read is kept on the script object under the property's name.
    // Later reads return that same object, so "g.waveform === g.waveform" holds and properties a
    // script adds to it stay.
    v8::Local<v8::Value> kept = txcore::keptAccessorValue(local, holder, name);
    if (!kept.IsEmpty()) {
        info.GetReturnValue().Set(kept);
        return;
    }
    // Captures by reference are fine here because the lambda runs inside this call. It needs the
    // holder, the name and the context as well as self, which is why the getter macro does not
    // fit.
    jsGetter<ISignalGenScriptView>(info, [&](ISignalGenScriptView& self, const JSCall& call) {
        vellora::MetaObject* table = self.waveform();
        jscript::Context* context = jscript::contextOfObject(holder);
        // Nothing is kept on this path, so a read made before the view has a table answers
        // undefined and a later read tries again.
        if (!table || !context) {
            call.setResult(v8::Undefined(isolate));
            return;
        }
        v8::Local<v8::Value> wrapped =
            txcore::wrapEcuItem(*context, table, JSTemplateSlot::EcuTable);
        // The wrapper is stored before it is returned. If storing it fails, the pending exception
        // goes to the script and no value is set.
        if (!txcore::keepAccessorValue(local, holder, name, wrapped))
            throw JSPendingException();
        call.setResult(wrapped);
    });
}

// ---- SensorCalibrationView ----------------------------------------------------------------
using txcore::ISensorCalibrationScriptView;
// The setter takes what the number conversion yields, NaN included, and passes it on without a
// comparison or a range check of its own.
KORR_VIEW_GETTER(TxJs_SensorCal_pullup_get, ISensorCalibrationScriptView,
                 { call.result(self.pullupResistance()); })
KORR_VIEW_SETTER(TxJs_SensorCal_pullup_set, ISensorCalibrationScriptView, {
    v8::Local<v8::Number> number;
    if (!call.value(0)->ToNumber(call.current()).ToLocal(&number))
        throw JSPendingException();
    self.setPullupResistance(number->Value());
})

// ---- ComboBox ---------------------------------------------------------------------------
using txcore::IComboBoxScriptView;
// The context keeps, per combo box: the array last written to `items`, the
// elements that became rows, and whether the bound was reported.
constexpr int kComboItemsSlot = 1;
// Element i of this array is the script object behind row i. It is shorter than the array in
// kComboItemsSlot when that one holds elements that gave no row.
constexpr int kComboObjectsSlot = 2;
constexpr int kComboBoundSlot = 3;
// A script array may be sparse and claim up to 2^32 - 1 elements: past this
// many the rest is not read (reported once per view and context). The texts
// are cut to kMaxComboItemText characters.
constexpr std::uint32_t kMaxComboItems = 10000;
constexpr std::size_t kMaxComboItemText = 4096;

// The index counts rows, not elements of the assigned array; the two differ as soon as an element
// was skipped. Assigning the current row does nothing.
KORR_VIEW_GETTER(TxJs_ComboBox_index_get, IComboBoxScriptView,
                 { call.result(std::int32_t(self.currentRow())); })
KORR_VIEW_SETTER(TxJs_ComboBox_index_set, IComboBoxScriptView, {
    const int row = call.toInt(0);
    if (row != self.currentRow())
        self.setCurrentRow(row);
})
void TxJs_ComboBox_items_get(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    // Returns the very array the script last assigned, not a copy. Pushing to it shows up in the
    // next read of items, but the rows change only when it is assigned again. Before the first
    // assignment, or without a JScriptContext, the answer is undefined.
    jsGetter<IComboBoxScriptView>(info, [&](IComboBoxScriptView& self, const JSCall& call) {
        auto* context = dynamic_cast<JScriptContext*>(jscript::contextOfObject(info.Holder()));
        v8::Local<v8::Value> kept;
        if (context)
            kept =
                context->keptViewValue(dynamic_cast<korr::GuardedObject*>(&self), kComboItemsSlot);
        call.setResult(kept.IsEmpty() ? v8::Local<v8::Value>(v8::Undefined(call.isolate())) : kept);
    });
}
void TxJs_ComboBox_items_set(v8::Local<v8::Name>, v8::Local<v8::Value> value,
                             const v8::PropertyCallbackInfo<void>& info)
{
    jsSetter<IComboBoxScriptView>(value, info, [&](IComboBoxScriptView& self, const JSCall& call) {
        v8::Isolate* isolate = call.isolate();
        // Stricter than the wizard list: a value that is not an array raises an error before
        // anything is stored, so the old rows and objects stay.
        if (!value->IsArray())
            raiseScriptException(isolate, korr::translate(korr::String(L"Expected an Array")));
        v8::Local<v8::Context> local = call.current();
        v8::Local<v8::Array> array = value.As<v8::Array>();
        v8::Local<v8::String> textKey = toScriptString(isolate, korr::String(L"text"));
        // Read once, before elements are fetched, so a getter that grows the array cannot lengthen
        // the loop.
        const std::uint32_t length = array->Length();
        // A length of 4294967295 walks 10000 elements, a length of 25 walks 25. Holes inside that
        // part read as undefined and are skipped below like other non-objects.
        const std::uint32_t walked = std::min(length, kMaxComboItems);
        std::vector<korr::String> texts;
        v8::Local<v8::Array> objects = v8::Array::New(isolate);
        for (std::uint32_t i = 0; i < walked; ++i) {
            v8::Local<v8::Value> element;
            if (!array->Get(local, i).ToLocal(&element))
                throw JSPendingException();
            // Plain strings and numbers make no row; an element must be an object with a text
            // property.
            if (!element->IsObject())
                continue;
            v8::Local<v8::Value> text;
            if (!element.As<v8::Object>()->Get(local, textKey).ToLocal(&text))
                throw JSPendingException();
            // The property must already be a string and is not converted: { text: 5 } is passed
            // over without an error.
            if (!text->IsString())
                continue;
            korr::String entry = fromScriptString(isolate, text.As<v8::String>());
            // A text of 5000 is cut to 4096 for display. The element kept for getItem() is the
            // script's own object and still has the full text.
            if (entry.size() > kMaxComboItemText)
                entry = entry.mid(0, std::ptrdiff_t(kMaxComboItemText));
            // The object goes to the index its text is about to take, which keeps both lists
            // parallel. For [{text: "A"}, 5, {text: "B"}] the rows are A and B, and the object at
            // index 1 is the third element.
            if (objects->Set(local, std::uint32_t(texts.size()), element).IsNothing())
                throw JSPendingException();
            texts.push_back(std::move(entry));
        }
        // Reading the elements ran script code: the view may have gone.
        auto* guarded = dynamic_cast<korr::GuardedObject*>(&self);
        const korr::GuardedPtr<korr::GuardedObject> alive(guarded);
        auto* context = dynamic_cast<JScriptContext*>(jscript::contextOfObject(info.Holder()));
        if (!alive.isValid() || !JSPrivateCast<IComboBoxScriptView>(isolate, info.Holder()))
            return;
        if (context && guarded) {
            // Both arrays are replaced together and before setItems(), so whatever asks for a
            // row's object while the rows change is given the new one.
            context->keepViewValue(guarded, kComboItemsSlot, value);
            context->keepViewValue(guarded, kComboObjectsSlot, objects);
            // Exactly 10000 elements report nothing; 10001 do. The marker in kComboBoundSlot
            // stays, so later oversized arrays are cut without another message. The number in the
            // text is written out by hand and has to follow kMaxComboItems.
            if (length > kMaxComboItems &&
                context->keptViewValue(guarded, kComboBoundSlot).IsEmpty()) {
                context->keepViewValue(guarded, kComboBoundSlot, v8::True(isolate));
                txcore::queueScriptError(txcore::JSError(
                    nullptr, 0, 0,
                    korr::translate(korr::String(L"ComboBox.items: only the first 10000 "
                                                 L"elements of the array are read"))));
            }
        }
        // Also done without a JScriptContext: the box then shows the rows, but items and getItem()
        // have nothing kept to answer with.
        self.setItems(texts);
    });
}
void TxJs_ComboBox_getItem(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    // The argument is a row of the box, as index gives it, not a position in the array that was
    // assigned to items.
    jsMethod<IComboBoxScriptView>(info, 1, [&](IComboBoxScriptView& self, const JSCall& call) {
        const int row = call.toInt(0);
        auto* context = dynamic_cast<JScriptContext*>(jscript::contextOfObject(info.Holder()));
        call.setResult(context ? jsComboItemObject(*context, self, row)
                               : v8::Local<v8::Value>(v8::Undefined(call.isolate())));
    });
}

} // namespace

// Finds the script object behind a row in the array kept by the items setter and returns that
// object itself, so a script can compare it with its own. Undefined stands for each case without
// one: no items assigned in this context, a negative row, or a row past the end. It has external
// linkage, unlike the functions around it, which is why the unnamed namespace is closed for it.
v8::Local<v8::Value> jsComboItemObject(JScriptContext& context, txcore::IComboBoxScriptView& view,
                                       int row)
{
    v8::Isolate* isolate = context.isolate();
    v8::Local<v8::Value> kept =
        context.keptViewValue(dynamic_cast<korr::GuardedObject*>(&view), kComboObjectsSlot);
    // Negative rows have to go before the cast below, where -1 would turn into 4294967295.
    if (kept.IsEmpty() || !kept->IsArray() || row < 0)
        return v8::Undefined(isolate);
    v8::Local<v8::Array> objects = kept.As<v8::Array>();
    // The kept array holds one object per row, so this also rejects rows the box got in some other
    // way than through items.
    if (std::uint32_t(row) >= objects->Length())
        return v8::Undefined(isolate);
    v8::Local<v8::Value> element;
    if (!objects->Get(isolate->GetCurrentContext(), std::uint32_t(row)).ToLocal(&element))
        return v8::Undefined(isolate);
    return element;
}

namespace {

// ---- checkables ---------------------------------------------------------------------------
template <class I>
void checkedGet(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    // Serves both the checked and the value property of the checkable kinds, so the two always
    // read the same state.
    jsGetter<I>(info, [](I& self, const JSCall& call) { call.result(self.isChecked()); });
}
template <class I>
void checkedSet(v8::Local<v8::Name>, v8::Local<v8::Value> value,
                const v8::PropertyCallbackInfo<void>& info)
{
    // The value goes through call.toBool() and is passed on without a comparison; setChecked() is
    // called even when the state stays the same.
    jsSetter<I>(value, info, [](I& self, const JSCall& call) { self.setChecked(call.toBool(0)); });
}

// ---- MetaModelView ------------------------------------------------------------------------
using txcore::IMetaModelScriptView;
// Lets a script ask before it calls showCorrectionsDialog(). The property has no setter.
KORR_VIEW_GETTER(TxJs_MetaModel_canShow_get, IMetaModelScriptView,
                 { call.result(self.canShowCorrectionsDialog()); })
void TxJs_MetaModel_showCorrectionsDialog(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<IMetaModelScriptView>(info, 0, [](IMetaModelScriptView& self, const JSCall& call) {
        // What the view answers becomes the method's result in the script.
        call.result(self.showCorrectionsDialog());
    });
}
void TxJs_MetaModel_resetLogMapCapture(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<IMetaModelScriptView>(
        info, 0, [](IMetaModelScriptView& self, const JSCall&) { self.resetLogMapCapture(); });
}

// ---- Scope ----------------------------------------------------------------------------------
void TxJs_Scope_clear(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    // Like the dial's program, this takes any AppView as receiver and leaves it to viewOfKind() to
    // reject one that is no scope.
    jsMethod<AppView>(info, 0, [](AppView& view, const JSCall& call) {
        viewOfKind<txcore::IScopeScriptView>(view, call).clearScope();
    });
}
void TxJs_Scope_putData(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<AppView>(info, 3, [](AppView& view, const JSCall& call) {
        // Called only for its check, the reference is dropped: a receiver of another kind raises
        // its error before the arguments are converted, which may run script code.
        viewOfKind<txcore::IScopeScriptView>(view, call);
        const std::int32_t channel = call.toInt(0);
        // Goes through a variant to get 64 bits, where toInt() gives 32. A script number is a
        // double, so timestamps passed as numbers are exact only up to 2^53.
        const std::uint64_t timestamp = call.variant(1).toUInt64();
        const vellora::Var value = call.var(2);
        // The conversions ran script code; the call checked that the view
        // still lives.
        viewOfKind<txcore::IScopeScriptView>(view, call).putData(channel, timestamp, value);
    });
}

// ---- the types ------------------------------------------------------------------------------
void addViewMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
{
    // Each kind's registerMembers() begins with this, directly or through registerCheckable(), so
    // its objects have the View members too. A new kind has to do the same, because nothing adds
    // them for it.
    JSViewScriptType::registerMembers(isolate, t);
}

// Declares what the template cache takes from a type: its slot and the function that fills the
// template. A new kind needs a slot in JSTemplateSlot, a line below, a registerMembers() and a
// case in jsViewKindTemplate().
#define KORR_VIEW_KIND(Type, Slot)                                                                 \
    struct Type                                                                                    \
    {                                                                                              \
        static constexpr int kTemplateSlot = JSTemplateSlot::Slot;                                 \
        static void registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t);        \
    }

KORR_VIEW_KIND(JSScopeType, Scope);
KORR_VIEW_KIND(JSWizardListViewType, WizardListView);
KORR_VIEW_KIND(JSUnitPreferenceViewType, UnitPreferenceView);
KORR_VIEW_KIND(JSUnitSelectorType, UnitSelector);
KORR_VIEW_KIND(JSLabelType, Label);
KORR_VIEW_KIND(JSDialType, Dial);
KORR_VIEW_KIND(JSOptionEditorType, OptionEditor);
KORR_VIEW_KIND(JSNumberEditType, NumberEdit);
KORR_VIEW_KIND(JSSignalGeneratorType, SignalGenerator);
KORR_VIEW_KIND(JSSensorCalibrationViewType, SensorCalibrationView);
KORR_VIEW_KIND(JSNotesType, Notes);
KORR_VIEW_KIND(JSComboBoxType, ComboBox);
KORR_VIEW_KIND(JSCheckBoxType, CheckBox);
KORR_VIEW_KIND(JSRadioButtonType, RadioButton);
KORR_VIEW_KIND(JSToggleButtonType, ToggleButton);
KORR_VIEW_KIND(JSButtonType, Button);
KORR_VIEW_KIND(JSMetaModelViewType, MetaModelView);
#undef KORR_VIEW_KIND

void JSScopeType::registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
{
    addViewMembers(isolate, t);
    // The names given here are what scripts call, so renaming one breaks existing scripts, while
    // the C++ functions behind them can be renamed freely.
    jsAddMethod(isolate, t, "clear", &TxJs_Scope_clear);
    jsAddMethod(isolate, t, "putData", &TxJs_Scope_putData);
}
void JSWizardListViewType::registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
{
    addViewMembers(isolate, t);
    jsAddAccessor(isolate, t, "index", &TxJs_WizardListView_index_get,
                  &TxJs_WizardListView_index_set);
    jsAddAccessor(isolate, t, "items", &TxJs_WizardListView_items_get,
                  &TxJs_WizardListView_items_set);
}
void JSUnitPreferenceViewType::registerMembers(v8::Isolate* isolate,
                                               v8::Local<v8::ObjectTemplate> t)
{
    addViewMembers(isolate, t);
    // A script sees the unit under the same name on both unit kinds, but separate accessors stand
    // behind it, since the two interfaces are unrelated types here.
    jsAddAccessor(isolate, t, "unit", &TxJs_UnitPreference_unit_get, &TxJs_UnitPreference_unit_set);
    jsAddAccessor(isolate, t, "unitPreference", &TxJs_UnitPreference_pref_get,
                  &TxJs_UnitPreference_pref_set);
}
void JSUnitSelectorType::registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
{
    addViewMembers(isolate, t);
    jsAddAccessor(isolate, t, "unit", &TxJs_Unit_unit_get, &TxJs_Unit_unit_set);
}
void JSLabelType::registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
{
    addViewMembers(isolate, t);
    // The shared text accessors are instantiated with the label's interface; notes and buttons
    // below use the same pair with theirs.
    jsAddAccessor(isolate, t, "text", &textGet<txcore::ILabelScriptView>,
                  &textSet<txcore::ILabelScriptView>);
}
void JSDialType::registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
{
    addViewMembers(isolate, t);
    jsAddAccessor(isolate, t, "value", &TxJs_Dial_value_get, &TxJs_Dial_value_set);
    jsAddMethod(isolate, t, "program", &TxJs_Dial_program);
}
void JSOptionEditorType::registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
{
    addViewMembers(isolate, t);
    jsAddAccessor(isolate, t, "value", &TxJs_OptionEditor_value_get, &TxJs_OptionEditor_value_set);
}
void JSNumberEditType::registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
{
    addViewMembers(isolate, t);
    jsAddAccessor(isolate, t, "value", &TxJs_NumberEdit_value_get, &TxJs_NumberEdit_value_set);
}
void JSSignalGeneratorType::registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
{
    addViewMembers(isolate, t);
    jsAddAccessor(isolate, t, "frequency", &TxJs_SignalGen_frequency_get,
                  &TxJs_SignalGen_frequency_set);
    // The script name differs from the interface: numCells reads cellCount() and writes
    // setCellCount().
    jsAddAccessor(isolate, t, "numCells", &TxJs_SignalGen_cells_get, &TxJs_SignalGen_cells_set);
    jsAddAccessor(isolate, t, "isOutputEnabled", &TxJs_SignalGen_output_get,
                  &TxJs_SignalGen_output_set);
    // Registered without a setter: a script works on the table it gets, but does not assign
    // another one through this property.
    jsAddAccessor(isolate, t, "waveform", &TxJs_SignalGen_waveform_get);
}
void JSSensorCalibrationViewType::registerMembers(v8::Isolate* isolate,
                                                  v8::Local<v8::ObjectTemplate> t)
{
    addViewMembers(isolate, t);
    jsAddAccessor(isolate, t, "pullupResistance", &TxJs_SensorCal_pullup_get,
                  &TxJs_SensorCal_pullup_set);
}
void JSNotesType::registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
{
    addViewMembers(isolate, t);
    jsAddAccessor(isolate, t, "text", &textGet<txcore::INotesScriptView>,
                  &textSet<txcore::INotesScriptView>);
}
void JSComboBoxType::registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
{
    addViewMembers(isolate, t);
    jsAddAccessor(isolate, t, "index", &TxJs_ComboBox_index_get, &TxJs_ComboBox_index_set);
    jsAddAccessor(isolate, t, "items", &TxJs_ComboBox_items_get, &TxJs_ComboBox_items_set);
    // The counterpart to index: getItem(index) gives the object whose text the current row shows.
    jsAddMethod(isolate, t, "getItem", &TxJs_ComboBox_getItem);
}
template <class I>
void registerCheckable(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
{
    addViewMembers(isolate, t);
    jsAddAccessor(isolate, t, "text", &textGet<I>, &textSet<I>);
    jsAddAccessor(isolate, t, "checked", &checkedGet<I>, &checkedSet<I>);
    // A second name for checked with the same two functions, so writing either property changes
    // what both read.
    jsAddAccessor(isolate, t, "value", &checkedGet<I>, &checkedSet<I>);
}
void JSCheckBoxType::registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
{
    registerCheckable<txcore::ICheckBoxScriptView>(isolate, t);
}
void JSRadioButtonType::registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
{
    registerCheckable<txcore::IRadioButtonScriptView>(isolate, t);
}
void JSToggleButtonType::registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
{
    registerCheckable<txcore::IToggleButtonScriptView>(isolate, t);
}
void JSButtonType::registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
{
    // A plain button has text only; it does not go through registerCheckable() because it has no
    // checked state to show.
    addViewMembers(isolate, t);
    jsAddAccessor(isolate, t, "text", &textGet<txcore::IButtonScriptView>,
                  &textSet<txcore::IButtonScriptView>);
}
void JSMetaModelViewType::registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
{
    addViewMembers(isolate, t);
    // Only a getter is given, in line with the macro above that defines no setter for it.
    jsAddAccessor(isolate, t, "canShowCorrectionsDialog", &TxJs_MetaModel_canShow_get);
    jsAddMethod(isolate, t, "showCorrectionsDialog", &TxJs_MetaModel_showCorrectionsDialog);
    jsAddMethod(isolate, t, "resetLogMapCapture", &TxJs_MetaModel_resetLogMapCapture);
}

} // namespace

// Maps a view's kind to the object template its script wrapper is made from. The templates come
// from the cache of the given context, so each context is served from its own.
v8::Local<v8::ObjectTemplate> jsViewKindTemplate(JScriptContext& context,
                                                 txcore::ViewScriptKind kind)
{
    using K = txcore::ViewScriptKind;
    JSObjectTemplateCache& cache = context.templates();
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a kind is added. Until it has a case, such a kind falls through to the plain view
    // template.
    switch (kind) {
    case K::View:
        // A plain view has no members of its own and takes the template returned after the switch.
        break;
    case K::Scope:
        return cache.get<JSScopeType>();
    case K::WizardListView:
        return cache.get<JSWizardListViewType>();
    case K::UnitPreferenceView:
        return cache.get<JSUnitPreferenceViewType>();
    case K::UnitSelector:
        return cache.get<JSUnitSelectorType>();
    case K::Label:
        return cache.get<JSLabelType>();
    case K::Dial:
        return cache.get<JSDialType>();
    case K::OptionEditor:
        return cache.get<JSOptionEditorType>();
    case K::NumberEdit:
        return cache.get<JSNumberEditType>();
    case K::SignalGenerator:
        return cache.get<JSSignalGeneratorType>();
    case K::SensorCalibrationView:
        return cache.get<JSSensorCalibrationViewType>();
    case K::Notes:
        return cache.get<JSNotesType>();
    case K::ComboBox:
        return cache.get<JSComboBoxType>();
    case K::CheckBox:
        return cache.get<JSCheckBoxType>();
    case K::RadioButton:
        return cache.get<JSRadioButtonType>();
    case K::ToggleButton:
        return cache.get<JSToggleButtonType>();
    case K::Button:
        return cache.get<JSButtonType>();
    case K::MetaModelView:
        return cache.get<JSMetaModelViewType>();
    }
    return cache.get<JSViewScriptType>();
}
