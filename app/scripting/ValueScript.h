#pragma once
// Value scripts: a view (a number edit, a label, a dial, a scripted check
// control) that takes its value from a short script owns one ValueScript
// while its script text is not empty, and answers the engine through
// IValueScript.
//
// The script defines some of onGetValue (the value shown), onSetValue(value)
// (the view's value changed), onGetMin, onGetMax and onProgramButton. While
// any of them runs the engine snoops the calibration holder's reads: later
// changes of exactly the ranges read, in the calibration regions or in the
// live data, post one evaluation (onGetValue again) to the main loop, however
// many changes arrive before it runs. The script never subscribes itself.
//
// The holder is what the view's session reads through (its calibration);
// the engine sees it and the session's definition, not the session itself.
// The script sees its view as "view" and the view's work page, when it sits
// on one, as "window".
// Until it has a holder nothing compiles and no function is called.
//
// Failures go to the script error queue and never stop the view: a throwing
// or missing onGetValue, onGetMin or onGetMax is disabled until the text is
// set again (an onGetValue that throws is reported once, with "Error in
// onGetValue function"); an onSetValue that throws stays enabled, one that
// meets a program exception is turned off too.
//
// Main thread only.
#include "app/scripting/IScriptable.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/values/Variant.h"
#include "ecu/objects/DataRangeList.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/objects/ICalibration.h"

#include <functional>
#include <memory>
#include <vector>

class JScriptContext;

namespace vellora {
class Vdf;
}

namespace txcore {

class IScriptHost;
class ValueScript;

// The view's side. Values cross as application values: a number for numeric
// views, a boolean for checkable ones.
class IValueScript : public IScriptable
{
public:
    // The view's current value, the argument of onSetValue.
    virtual korr::Variant scriptValue(JScriptContext& context) = 0;
    // Shows a value onGetValue returned (the view converts it).
    virtual void setScriptValue(JScriptContext& context, const korr::Variant& value) = 0;
    // After the standard functions were looked up: the view looks up its own
    // (ValueScript::lookupFunction). Nothing by default.
    virtual void onScriptLoaded(JScriptContext& context);
    // The function handles were released. Nothing by default.
    virtual void onScriptUnloaded();
};

class ValueScript : public korr::GuardedObject, public vellora::IAddrSnoop
{
public:
    // `host` (may be null; it outlives the script) is the script host of
    // the contexts the script compiles in.
    ValueScript(IValueScript* owner, korr::GuardedObject* view = nullptr,
                IScriptHost* host = nullptr);
    ~ValueScript() override;
    ValueScript(const ValueScript&) = delete;
    ValueScript& operator=(const ValueScript&) = delete;

    // A new text: enables onGetValue again and, with a holder, recompiles.
    void setScriptText(const korr::String& text);
    // The calibration holder the script reads, and the definition it sees as
    // "vdf" (either may be null): resets and compiles in a new context.
    void setHolder(vellora::ICalibration* holder, vellora::Vdf* definition);
    const korr::String& source() const { return source_; }
    const korr::String& compileError() const { return compileError_; }
    JScriptContext* context() const;

    // Opens the owner's script editor (through the script host); false
    // without one.
    bool editScript();

    // Runs the deferred top level now when one is pending.
    void prepare();
    // Calls onGetValue and shows its result.
    void evaluate();
    void callSetValue();
    double callGetMin(bool* ok);
    double callGetMax(bool* ok);
    // Whether the script defines onProgramButton (after its preparation).
    bool hasProgramButton();
    void callProgramButton(bool* handled);

    // A handle to a global function of the script, kept for the view.
    class FunctionHandle
    {
    public:
        FunctionHandle();
        ~FunctionHandle();
        FunctionHandle(const FunctionHandle&) = delete;
        FunctionHandle& operator=(const FunctionHandle&) = delete;
        bool isEmpty() const;
        void reset();

    private:
        friend class ValueScript;
        struct Impl;
        std::unique_ptr<Impl> impl_;
        korr::String name_;
    };
    // Releases the handle and, with a context, fills it from the global of
    // that name.
    void lookupFunction(FunctionHandle& handle, const char* name);
    // Calls a looked-up function with the arguments inside the context, with
    // the reads tracked; a failure is reported with the function's name.
    // False when nothing was called or it threw.
    bool invoke(FunctionHandle& handle, const std::vector<korr::Variant>& arguments);

    // The dirty flags the change signals and live samples set.
    bool evaluatePending() const { return evaluatePending_; }
    const vellora::DataRangeList& calibrationRanges() const { return calibrationRanges_; }
    const vellora::DataRangeList& volatileRanges() const { return volatileRanges_; }

    // The live-data listeners of the volatile ranges read (a holder that is
    // an Ecu: one per new range).
    const std::vector<vellora::DataListener>& dataListeners() const { return listeners_; }

    // IAddrSnoop
    void snoop(const vellora::EcuDataRef& range, bool inRegion) override;

private:
    struct Engine;
    void compile();
    void reset();
    void releaseHandles();
    void scheduleEvaluation();
    void onCalibrationChanged(const std::vector<vellora::ChangeDetail>& changes);
    void onVolatileChanged(const std::vector<vellora::ChangeDetail>& changes);
    void reportFailure(const char* function);
    void releaseDataListeners();
    void onLiveData(const vellora::DataListenerRecord& record, std::uint32_t, std::uint32_t);

    IValueScript* owner_;
    korr::GuardedPtr<korr::GuardedObject> view_;
    IScriptHost* host_;
    // Outlives the engine, or is replaced (setHolder) before it goes.
    vellora::ICalibration* holder_ = nullptr;
    vellora::Vdf* definition_ = nullptr;
    korr::String source_;
    korr::String compileError_;
    std::unique_ptr<Engine> engine_;
    bool preparePending_ = false;
    bool globalsInstalled_ = false;
    bool getValueDisabled_ = false;
    bool getMinDisabled_ = false;
    bool getMaxDisabled_ = false;
    // A program exception during onSetValue turns it off until the text is
    // set again (a script exception does not).
    bool setValueDisabled_ = false;
    bool evaluatePending_ = false;
    korr::Signal0 prepareTrigger_;
    korr::Signal0 evaluateTrigger_;
    korr::SignalConnectionTemporary calibrationConnection_;
    korr::SignalConnectionTemporary volatileConnection_;
    vellora::DataRangeList calibrationRanges_;
    vellora::DataRangeList volatileRanges_;
    std::vector<vellora::DataListener> listeners_;
};

} // namespace txcore
