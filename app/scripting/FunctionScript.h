#pragma once
// txcore::FunctionScript: the engine's side of a script that defines named
// functions which the program calls again and again with values and site
// indexes (a function object's getAxes, getRaw, setRaw and the rest). It
// owns one script context for its life; each load compiles a new text in it
// and runs the text's top level, after which the named functions are looked
// up in the global object (a missing one, or a global that is no function,
// leaves its handle empty).
//
// Calls pass the script's global object as receiver: optionally a number
// first, then an array of site indexes. The array is made once per length
// and reused: when the next call has as many indexes, its elements are
// overwritten, else a new array replaces it.
//
// Every failure is reported to the script error queue with the source object
// as origin (compile and run errors, exceptions thrown by a call) and none
// leaves as a C++ exception. Main thread only; every call enters the context
// and opens its own handle scope.
#include "core/foundation/base/String.h"
#include "ecu/values/Var.h"

#include <memory>
#include <vector>

class JScriptContext;

namespace vellora {
class Ecu;
class MetaObject;
class Vdf;
} // namespace vellora

namespace txcore {

class IScriptHost;
class IScriptable;

class FunctionScript
{
public:
    // The names of the functions looked up after each load, by index; the
    // source and the context's script host (either may be null) outlive the
    // script.
    FunctionScript(std::vector<std::string> functionNames, IScriptable* source,
                   IScriptHost* host = nullptr);
    ~FunctionScript();
    FunctionScript(const FunctionScript&) = delete;
    FunctionScript& operator=(const FunctionScript&) = delete;

    JScriptContext* context() const;

    // Destroys the compiled script, then compiles the text and runs its top
    // level; with installGlobals first installs "app" (the host's
    // application script object), "ecu" (the holder's) and "vdf" and "def" (the
    // definition's). False for an empty text and when it did not compile or
    // run (reported).
    bool load(const korr::String& text, bool installGlobals, vellora::Ecu* holder,
              vellora::Vdf* definition);
    // Destroys the compiled script and releases the functions.
    void unload();
    bool isLoaded() const;
    bool hasFunction(int index) const;
    // Whether the global object has a property of that name (own or
    // inherited); false while nothing is loaded.
    bool hasGlobal(const char* name) const;

    // What a call of a function without arguments answered, as an array of
    // ECU objects.
    struct ObjectList
    {
        enum class Kind
        {
            NoFunction,
            NoResult,
            NotArray,
            Array,
        };
        Kind kind = Kind::NoFunction;
        std::vector<vellora::MetaObject*> objects;
        int badElement = -1;
        bool badIsObject = false;
    };
    ObjectList callForObjects(int index);

    // Calls the function: false when it is missing or threw (reported).
    bool call(int index, const vellora::Var* value, const std::vector<int>& sites,
              vellora::Var& result);

    // Appends a message to the script error queue with the source as origin.
    void report(const korr::String& text) const;

private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
    std::vector<std::string> names_;
    IScriptable* source_;
};

} // namespace txcore
