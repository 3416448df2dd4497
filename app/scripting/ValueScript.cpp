/*
 * Runs a view's script on the main-thread V8 isolate and evaluates it again when data it has read
 * changes. A new text or holder is compiled into a context; its top level runs later, from a
 * posted signal or from the first call that needs it, and only then are the function handles
 * filled, so the methods that call script functions begin with prepare(). Those calls run inside a
 * SnoopScope, and the reads it reports collect in two range lists. A change that touches one of
 * the lists, or a live sample, schedules evaluate(). Engine holds what is tied to V8 and is
 * emptied inside its context before it is destroyed.
 */
#include "app/scripting/ValueScript.h"

#include "app/scripting/EcuDefinitionScript.h"
#include "app/scripting/IScriptHost.h"
#include "app/scripting/JSError.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/JSScript.h"
#include "app/scripting/JScriptContext.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/scripting/ViewScript.h"
#include "app/scripting/WindowScript.h"
#include "app/scripting/v8/JSConvert.h"
#include "app/views/AppView.h"
#include "app/views/IViewPage.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "ecu/transactions/Ecu.h"

#include <v8.h>

#include <array>

namespace txcore {

void IValueScript::onScriptLoaded(JScriptContext&) {}
void IValueScript::onScriptUnloaded() {}

struct ValueScript::FunctionHandle::Impl
{
    // A strong V8 handle: it keeps the function, and with it the function's context, alive until
    // Reset. Owners learn through onScriptUnloaded() when to let go, while the context still
    // exists.
    v8::Global<v8::Value> function;
};

ValueScript::FunctionHandle::FunctionHandle() : impl_(std::make_unique<Impl>()) {}
ValueScript::FunctionHandle::~FunctionHandle() = default;

bool ValueScript::FunctionHandle::isEmpty() const
{
    return impl_->function.IsEmpty();
}

void ValueScript::FunctionHandle::reset()
{
    impl_->function.Reset();
}

namespace {

// The values index both kFunctionNames and Engine::functions, so the order here and the order of
// the names must stay the same. kFunctionCount stays last because it sizes both arrays.
enum Function
{
    kGetValue,
    kSetValue,
    kGetMin,
    kGetMax,
    kProgramButton,
    kFunctionCount
};

constexpr std::array<const char*, kFunctionCount> kFunctionNames = {
    "onGetValue", "onSetValue", "onGetMin", "onGetMax", "onProgramButton"};

// The function of a handle; empty when it holds none or no function.
v8::Local<v8::Function> functionOf(v8::Isolate* isolate, const v8::Global<v8::Value>& handle)
{
    // A script can set a global of that name to something else, as in "onGetValue = 5". The handle
    // then holds a value, but the callers get an empty function and treat it as missing.
    if (handle.IsEmpty())
        return {};
    const v8::Local<v8::Value> value = handle.Get(isolate);
    if (!value->IsFunction())
        return {};
    return value.As<v8::Function>();
}

// Registers a snooper with the holder for its life.
class SnoopScope
{
public:
    // Keeps its own copies of both pointers, so the destructor removes the snooper without reading
    // the ValueScript again. A null holder makes both ends do nothing.
    SnoopScope(vellora::ICalibration* holder, vellora::IAddrSnoop* snoop)
        : holder_(holder), snoop_(snoop)
    {
        if (holder_)
            holder_->addAddrSnoop(snoop_);
    }
    ~SnoopScope()
    {
        if (holder_)
            holder_->removeAddrSnoop(snoop_);
    }
    SnoopScope(const SnoopScope&) = delete;
    SnoopScope& operator=(const SnoopScope&) = delete;

private:
    vellora::ICalibration* holder_;
    vellora::IAddrSnoop* snoop_;
};

} // namespace

// Members are destroyed in reverse order: the function handles first, then the compiled script,
// and last the context they belong to.
struct ValueScript::Engine
{
    std::unique_ptr<JScriptContext> context;
    std::unique_ptr<jscript::Script> compiled;
    std::array<v8::Global<v8::Value>, kFunctionCount> functions;
};

ValueScript::ValueScript(IValueScript* owner, korr::GuardedObject* view, IScriptHost* host)
    : owner_(owner), view_(view), host_(host)
{
    // Both triggers are posted to the main loop rather than called directly; prepare() and
    // evaluate() check their state again on arrival, since the text or holder may have changed in
    // between.
    prepareTrigger_.connect(this, &ValueScript::prepare);
    evaluateTrigger_.connect(this, &ValueScript::evaluate);
}

ValueScript::~ValueScript()
{
    // The change signals are cut first, so that none of them can schedule an evaluation while the
    // engine is being taken down.
    calibrationConnection_.disconnect();
    volatileConnection_.disconnect();
    reset();
}

JScriptContext* ValueScript::context() const
{
    return engine_ ? engine_->context.get() : nullptr;
}

void ValueScript::setScriptText(const korr::String& text)
{
    // The flags for onGetMin and onGetMax are cleared in compile(). Without a holder the text is
    // only stored here, and setHolder() compiles it later.
    getValueDisabled_ = false;
    setValueDisabled_ = false;
    compileError_.clear();
    source_ = text;
    if (holder_) {
        reset();
        compile();
    }
}

bool ValueScript::editScript()
{
    return host_ && owner_ && host_->openScriptEditor(owner_);
}

void ValueScript::setHolder(vellora::ICalibration* holder, vellora::Vdf* definition)
{
    // Has to come before holder_ is replaced: the live-data listeners are registered with the old
    // holder, and releaseDataListeners() removes them through holder_.
    reset();
    calibrationConnection_.disconnect();
    volatileConnection_.disconnect();
    holder_ = holder;
    definition_ = definition;
    compile();
}

void ValueScript::releaseHandles()
{
    if (!engine_)
        return;
    for (v8::Global<v8::Value>& function : engine_->functions)
        function.Reset();
    // The owner drops the handles it got from lookupFunction() at the same moment as the standard
    // ones, so none of them outlives the context.
    owner_->onScriptUnloaded();
}

void ValueScript::reset()
{
    if (!engine_)
        return;
    {
        // The handles and the compiled script are released with their context entered. The block
        // ends the scope before engine_.reset() destroys that context.
        JScriptContextScope scope(*engine_->context);
        releaseHandles();
        engine_->compiled.reset();
    }
    releaseDataListeners();
    engine_.reset();
    // A prepare signal already posted cannot be recalled; with the flag down it arrives and does
    // nothing.
    preparePending_ = false;
}

void ValueScript::compile()
{
    globalsInstalled_ = false;
    getValueDisabled_ = false;
    getMinDisabled_ = false;
    getMaxDisabled_ = false;
    setValueDisabled_ = false;
    releaseDataListeners();
    if (!holder_)
        return;
    // The context is made even for an empty text. An engine without a compiled script is therefore
    // a normal state, which is why callers test engine_->compiled separately.
    if (!engine_) {
        engine_ = std::make_unique<Engine>();
        engine_->context = std::make_unique<JScriptContext>(mainJavaScriptIsolate(), host_);
    }
    if (!source_.empty()) {
        JScriptContext& context = *engine_->context;
        JScriptContextScope scope(context);
        v8::HandleScope handles(context.isolate());
        releaseHandles();
        engine_->compiled.reset();
        try {
            auto compiled = std::make_unique<jscript::Script>(context, source_, owner_);
            // A text can compile to no script without raising an error; compiled then stays null
            // and compileError_ is not written.
            if (compiled->isCompiled())
                engine_->compiled = std::move(compiled);
        } catch (const korr::Exception& e) {
            compileError_ = korr::String("There was an error compiling the script:\n\n");
            compileError_ += e.message();
        }
        // The top level is not run here, only marked as due. Whichever comes first, the posted
        // signal or a call that needs a function, runs it through prepare().
        preparePending_ = true;
        korr::postSignalToMainThread(prepareTrigger_);
    }
    calibrationConnection_.disconnect();
    volatileConnection_.disconnect();
    calibrationConnection_ = holder_->calChanged.connect(this, &ValueScript::onCalibrationChanged);
    volatileConnection_ = holder_->volatileChanged.connect(this, &ValueScript::onVolatileChanged);
}

void ValueScript::prepare()
{
    if (!preparePending_)
        return;
    releaseDataListeners();
    if (!engine_ || !engine_->compiled || !holder_)
        return;
    // Cleared before the script runs, so that a call back into prepare() from the top level, or
    // from evaluate() below, returns at once instead of running the text twice.
    preparePending_ = false;
    // The script can cause this object to be deleted. After each call into it the guard is asked
    // before any member is touched.
    const korr::GuardedPtr<ValueScript> self(this);
    bool ran = false;
    {
        SnoopScope snooping(holder_, this);
        JScriptContext& context = *engine_->context;
        JScriptContextScope scope(context);
        v8::HandleScope handles(context.isolate());
        releaseHandles();
        if (!globalsInstalled_) {
            // A view that is not an AppView gets neither "window" nor "view"; an AppView outside a
            // work page gets only "view".
            if (auto* view = dynamic_cast<AppView*>(view_.get())) {
                if (IViewPage* page = view->workPage())
                    if (wxWindow* window = page->pageWindow())
                        installWindowGlobal(context, "window", window);
                installViewGlobal(context, "view", view);
            }
            if (definition_)
                installEcuDefinition(context, definition_);
            globalsInstalled_ = true;
        }
        ran = engine_->compiled->run(owner_);
        if (!self.get())
            return;
        // After a failed run the handles stay empty. The next evaluate() then finds no onGetValue
        // and turns it off without a second report.
        if (!ran) {
            queueScriptError(JSError(owner_, 0, 0,
                                     korr::String("There was an error executing the script.")));
        } else {
            // The lookup must follow the run, because it is the top level that defines the
            // functions. The owner's own lookups come last, in onScriptLoaded().
            for (int i = 0; i < kFunctionCount; ++i)
                context.lookupGlobal(kFunctionNames[i], engine_->functions[i]);
            owner_->onScriptLoaded(context);
        }
    }
    // Called outside the block, when this run's snooper and context scope have ended, since
    // evaluate() opens its own.
    if (ran && self.get())
        evaluate();
}

void ValueScript::reportFailure(const char* function)
{
    korr::String text("Error in ");
    text += function;
    text += " function";
    queueScriptError(JSError(owner_, 0, 0, text));
}

void ValueScript::evaluate()
{
    prepare();
    // Lowered before onGetValue is called, so a change that arrives during the call can post
    // another evaluation.
    evaluatePending_ = false;
    if (!engine_ || getValueDisabled_ || !holder_)
        return;
    const korr::GuardedPtr<ValueScript> self(this);
    SnoopScope snooping(holder_, this);
    JScriptContext& context = *engine_->context;
    JScriptContextScope scope(context);
    v8::Isolate* isolate = context.isolate();
    v8::HandleScope handles(isolate);
    if (!engine_->compiled)
        return;
    const v8::Local<v8::Function> function = functionOf(isolate, engine_->functions[kGetValue]);
    // A script without onGetValue is valid. The flag spares later evaluations the lookup, and
    // nothing is reported.
    if (function.IsEmpty()) {
        getValueDisabled_ = true;
        return;
    }
    const v8::Local<v8::Context> local = context.localContext();
    // The view's stored state goes in as the argument: a script that
    // answers what it is given leaves the view as it is.
    korr::Variant current = owner_->scriptValue(context);
    v8::Local<v8::Value> argument = toScript(isolate, current);
    try {
        const v8::Local<v8::Value> value =
            context.call(function, local->Global(), 1, &argument, owner_);
        if (!self.get())
            return;
        // An empty result counts as a failure just like an exception: both leave the try block and
        // reach the lines that disable onGetValue and report it once.
        if (!value.IsEmpty()) {
            korr::Variant result;
            scriptToVariant(isolate, local, value, result);
            owner_->setScriptValue(context, result);
            return;
        }
    } catch (const korr::Exception&) {
        if (!self.get())
            return;
    }
    getValueDisabled_ = true;
    reportFailure("onGetValue");
}

void ValueScript::callSetValue()
{
    prepare();
    if (!engine_ || !holder_ || setValueDisabled_)
        return;
    JScriptContext& context = *engine_->context;
    v8::Isolate* isolate = context.isolate();
    SnoopScope snooping(holder_, this);
    JScriptContextScope scope(context);
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Function> function = functionOf(isolate, engine_->functions[kSetValue]);
    if (function.IsEmpty() || !engine_->compiled)
        return;
    try {
        v8::Local<v8::Value> argument = toScript(isolate, owner_->scriptValue(context));
        context.call(function, context.localContext()->Global(), 1, &argument, owner_);
    } catch (const std::exception&) {
        // Reached by a C++ exception from the conversion or the call. Later value changes then
        // skip onSetValue until compile() or a new text clears the flag.
        setValueDisabled_ = true;
        reportFailure("onSetValue");
    }
}

namespace {

// onGetMin or onGetMax.
double callLimit(v8::Isolate* isolate, JScriptContext& context, v8::Local<v8::Function> function,
                 IScriptable* owner, bool& disabled, bool* ok, bool& failed)
{
    failed = false;
    try {
        // The result goes through JavaScript's number conversion, so a returned "12" answers 12.
        // An exception, an empty result or a conversion that throws disables the function and
        // answers 0 with ok still false.
        const v8::Local<v8::Value> value =
            context.call(function, context.localContext()->Global(), 0, nullptr, owner);
        double number = 0;
        if (!value.IsEmpty() && value->NumberValue(context.localContext()).To(&number)) {
            if (ok)
                *ok = true;
            return number;
        }
    } catch (const korr::Exception&) {
    }
    disabled = true;
    failed = true;
    return 0;
}

} // namespace

double ValueScript::callGetMin(bool* ok)
{
    // Set to false first because 0 is also a possible limit: only ok tells a returned 0 from "no
    // limit". The pointer may be null. callGetMax() works the same way.
    if (ok)
        *ok = false;
    prepare();
    if (getMinDisabled_ || !engine_ || !holder_)
        return 0;
    JScriptContext& context = *engine_->context;
    v8::Isolate* isolate = context.isolate();
    SnoopScope snooping(holder_, this);
    JScriptContextScope scope(context);
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Function> function = functionOf(isolate, engine_->functions[kGetMin]);
    if (function.IsEmpty())
        return 0;
    bool failed = false;
    const double value = callLimit(isolate, context, function, owner_, getMinDisabled_, ok, failed);
    if (failed)
        reportFailure("onGetMin");
    return value;
}

double ValueScript::callGetMax(bool* ok)
{
    if (ok)
        *ok = false;
    prepare();
    if (getMaxDisabled_ || !engine_ || !holder_)
        return 0;
    JScriptContext& context = *engine_->context;
    v8::Isolate* isolate = context.isolate();
    SnoopScope snooping(holder_, this);
    JScriptContextScope scope(context);
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Function> function = functionOf(isolate, engine_->functions[kGetMax]);
    if (function.IsEmpty())
        return 0;
    bool failed = false;
    const double value = callLimit(isolate, context, function, owner_, getMaxDisabled_, ok, failed);
    if (failed)
        reportFailure("onGetMax");
    return value;
}

bool ValueScript::hasProgramButton()
{
    // The handle is filled only once the top level has run, so asking without this would answer
    // false for a freshly set text.
    prepare();
    return engine_ && !engine_->functions[kProgramButton].IsEmpty();
}

void ValueScript::callProgramButton(bool* handled)
{
    if (handled)
        *handled = false;
    prepare();
    if (!engine_)
        return;
    JScriptContext& context = *engine_->context;
    v8::Isolate* isolate = context.isolate();
    SnoopScope snooping(holder_, this);
    JScriptContextScope scope(context);
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Function> function =
        functionOf(isolate, engine_->functions[kProgramButton]);
    if (function.IsEmpty() || !engine_->compiled)
        return;
    try {
        context.call(function, context.localContext()->Global(), 0, nullptr, owner_);
    } catch (const korr::Exception&) {
        reportFailure("onProgramButton");
    }
    // Also set when the function threw: it says that the script has a handler which was called,
    // not that the handler succeeded.
    if (handled)
        *handled = true;
}

void ValueScript::lookupFunction(FunctionHandle& handle, const char* name)
{
    // The old function is dropped even when there is no engine, so the handle cannot keep one from
    // an earlier script. The name is stored for the error text of invoke().
    handle.reset();
    handle.name_ = korr::String(name);
    if (!engine_)
        return;
    JScriptContext& context = *engine_->context;
    JScriptContextScope scope(context);
    v8::HandleScope handles(context.isolate());
    context.lookupGlobal(name, handle.impl_->function);
}

bool ValueScript::invoke(FunctionHandle& handle, const std::vector<korr::Variant>& arguments)
{
    prepare();
    if (!engine_ || !engine_->compiled || handle.isEmpty())
        return false;
    JScriptContext& context = *engine_->context;
    v8::Isolate* isolate = context.isolate();
    SnoopScope snooping(holder_, this);
    JScriptContextScope scope(context);
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Function> function = functionOf(isolate, handle.impl_->function);
    if (function.IsEmpty())
        return false;
    // These locals belong to the handle scope opened above and are valid only until this method
    // returns.
    std::vector<v8::Local<v8::Value>> argv;
    argv.reserve(arguments.size());
    for (const korr::Variant& argument : arguments)
        argv.push_back(toScript(isolate, argument));
    try {
        // The returned value is dropped; only whether there was one is answered.
        return !context
                    .call(function, context.localContext()->Global(), int(argv.size()),
                          argv.data(), owner_)
                    .IsEmpty();
    } catch (const korr::Exception&) {
        reportFailure(std::string(handle.name_.utf8_str()).c_str());
        return false;
    }
}

void ValueScript::snoop(const vellora::EcuDataRef& range, bool inRegion)
{
    if (!range.hasAddress())
        return;
    const vellora::DataRange whole = vellora::DataRange::of(range);
    if (inRegion) {
        calibrationRanges_.add(whole);
        return;
    }
    // A range already covered has been dealt with, so a script that reads the same address on
    // every evaluation gets one listener, not one per read.
    if (volatileRanges_.containsWhole(whole))
        return;
    if (auto* ecu = dynamic_cast<vellora::Ecu*>(holder_)) {
        vellora::DataListener listener;
        listener.callback =
            vellora::DataListenerCallback::of<ValueScript, &ValueScript::onLiveData>(this);
        listener.address = range.address;
        listener.size = range.size;
        listener.page = range.page;
        // The position the listener will take in listeners_: with two registered, the next gets
        // serial 2. A refused listener is not stored, so its number goes to the next one.
        listener.serial = std::uint32_t(listeners_.size());
        if (ecu->addDataListener(listener)) {
            listeners_.push_back(listener);
            ecu->commsApi().dataListenersChanged();
        }
    }
    // Recorded even when the holder is no Ecu or refused the listener; volatileChanged can then
    // still trigger an evaluation for the range.
    volatileRanges_.add(whole);
}

void ValueScript::releaseDataListeners()
{
    // Works on the current holder_, so it must run while that is still the one the listeners were
    // added to.
    if (auto* ecu = dynamic_cast<vellora::Ecu*>(holder_)) {
        for (const vellora::DataListener& listener : listeners_)
            ecu->removeDataListener(listener);
        if (!listeners_.empty())
            ecu->commsApi().dataListenersChanged();
    }
    listeners_.clear();
    // Must be emptied along with the listeners: snoop() skips covered ranges, and would otherwise
    // never register them again.
    volatileRanges_.clear();
}

void ValueScript::onLiveData(const vellora::DataListenerRecord&, std::uint32_t, std::uint32_t)
{
    // The sample itself is not used; onGetValue reads the data again when the evaluation runs.
    scheduleEvaluation();
}

void ValueScript::scheduleEvaluation()
{
    // However many changes come in, one signal is in flight: five changes before the loop turns
    // give one evaluation. evaluate() lowers the flag.
    if (evaluatePending_)
        return;
    evaluatePending_ = true;
    korr::postSignalToMainThread(evaluateTrigger_);
}

void ValueScript::onCalibrationChanged(const std::vector<vellora::ChangeDetail>& changes)
{
    if (calibrationRanges_.touches(changes))
        scheduleEvaluation();
}

void ValueScript::onVolatileChanged(const std::vector<vellora::ChangeDetail>& changes)
{
    if (volatileRanges_.touches(changes))
        scheduleEvaluation();
}

} // namespace txcore
