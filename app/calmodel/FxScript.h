#pragma once
// What a function object needs of the script engine, without the engine:
// one script state per object (IFxScript), made by the engine's side
// (IFxScriptEngine) that the owner of the session's model manager hands in
// through the session (ISession::fxScriptEngine). The state keeps a script
// context of its own for the object's life; each load compiles a new text in
// it and runs the text's top level.
//
// The engine's side reports a script that fails to compile or run, and an
// exception a function throws, to the application's list of script errors
// with the object as their source; report() adds the object's own messages
// there. Nothing here throws out of a call. Main thread only.
#include "core/foundation/base/String.h"
#include "ecu/values/Var.h"

#include <memory>
#include <vector>

namespace vellora {
class Ecu;
class MetaObject;
class Vdf;
} // namespace vellora

namespace korr {

class FxObject;

// The seven functions a function object's script may define, in the order
// of kFxFunctionNames.
enum class FxFunction : int
{
    GetAxes,
    GetRaw,
    SetRaw,
    GetMinRaw,
    GetMaxRaw,
    RealFromRaw,
    RawFromReal,
};
inline constexpr int kFxFunctionCount = 7;
inline constexpr const char* kFxFunctionNames[kFxFunctionCount] = {
    "getAxes", "getRaw", "setRaw", "getMinRaw", "getMaxRaw", "realFromRaw", "rawFromReal"};

// What the script's getAxes gave.
struct FxAxesAnswer
{
    enum class Kind
    {
        NoFunction, // the script defines no getAxes
        NoResult,   // it threw (reported) or returned nothing
        NotArray,   // it returned something that is no array
        Array,      // an array: see axes and badElement
    };
    Kind kind = Kind::NoFunction;
    // One entry per element of the array, in order; null for an element
    // that is no ECU object and for those after the first bad one.
    std::vector<vellora::MetaObject*> axes;
    // The index of the first element that is no ECU object, -1 when none;
    // badIsObject tells whether that element is an object of another kind.
    int badElement = -1;
    bool badIsObject = false;
};

class IFxScript
{
public:
    virtual ~IFxScript() = default;

    // Destroys the compiled script, then compiles the text and runs its top
    // level; with installGlobals (and a holder) first installs "app", "ecu",
    // "vdf" and "def". After a successful run the seven functions are looked
    // up by name. False when the text is empty or did not compile or run
    // (the engine reported why).
    virtual bool load(const String& text, bool installGlobals, vellora::Ecu* holder,
                      vellora::Vdf* definition) = 0;
    // Destroys the compiled script and releases the functions.
    virtual void unload() = 0;
    // Whether the last load defined the function.
    virtual bool hasFunction(FxFunction function) const = 0;
    // Whether the script's global object has a property of the name (false
    // while nothing is loaded).
    virtual bool hasGlobal(const char* name) const = 0;
    // Calls getAxes.
    virtual FxAxesAnswer axes() = 0;
    // Calls a value function with the script's global object as receiver:
    // `value` (may be null: no first argument) then the site's indexes as an
    // array, one per axis. False when the function is missing or threw
    // (reported); a function that returns nothing gives an undefined value.
    virtual bool call(FxFunction function, const vellora::Var* value, const std::vector<int>& sites,
                      vellora::Var& result) = 0;
    // Appends the text to the application's list of script errors.
    virtual void report(const String& text) = 0;
};

class IFxScriptEngine
{
public:
    virtual ~IFxScriptEngine() = default;
    // A new script state for the object (it outlives the state).
    virtual std::unique_ptr<IFxScript> create(FxObject& object) = 0;
};

} // namespace korr
