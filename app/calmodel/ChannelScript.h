#pragma once
// What a channel's script needs of the script engine, without the engine:
// one script state per parameter entry (IChannelScript), made by the
// engine's side (IChannelScriptEngine) that the entry's owner hands in.
// The state keeps a script context of its own for its life; each load
// compiles a text in it and runs the text's top level.
//
// The engine's side reports a script that fails to compile or run, and an
// exception calculateRaw throws, to the application's list of script errors
// with the channel as their source; report() adds the entry's own messages
// there. Nothing here throws out of a call. Main thread only.
#include "core/foundation/base/String.h"

#include <memory>

namespace vellora {
class Ecu;
} // namespace vellora

namespace korr {

struct ParamEntry;

class IChannelScript
{
public:
    virtual ~IChannelScript() = default;
    // Compiles the text and runs its top level; with installGlobals first
    // installs "app", "ecu" (the ECU object, may be null) and "vdf" (its
    // definition). False for an empty text and when it did not compile or
    // run (the engine reported why).
    virtual bool load(const String& text, bool installGlobals, vellora::Ecu* ecu) = 0;
    // Whether the last successful load defined a function calculateRaw.
    virtual bool hasCalculateRaw() const = 0;
    // Calls calculateRaw with no arguments and the global object as
    // receiver, its result as a number. False when it is missing or threw
    // (the engine reported the exception).
    virtual bool calculateRaw(double& result) = 0;
    // Appends the text to the application's list of script errors.
    virtual void report(const String& text) = 0;
    // Whether the engine runs. A state made before the engine started
    // answers false until it does; its entry waits meanwhile (0.0, nothing
    // reported) instead of failing.
    virtual bool isReady() const { return true; }
};

class IChannelScriptEngine
{
public:
    virtual ~IChannelScriptEngine() = default;
    // A new script state for the entry (the entry outlives it).
    virtual std::unique_ptr<IChannelScript> create(ParamEntry& entry) = 0;
};

// The script of one entry, run on demand: its top level runs once per ECU
// object and again after each change of the text; a missing calculateRaw,
// a failed run or a throwing call is reported once, after which the script
// answers 0.0 silently until its text is set again.
class ParamEntryScriptData
{
public:
    explicit ParamEntryScriptData(std::unique_ptr<IChannelScript> script);

    // Keeps the text; the next calculateRaw runs it anew.
    void setScript(const String& text);
    const String& script() const { return source_; }
    IChannelScript* state() const { return script_.get(); }

    // The script's raw value for the ECU object (null: none), or 0.0.
    double calculateRaw(vellora::Ecu* ecu);

    bool failed() const { return failed_; }

private:
    std::unique_ptr<IChannelScript> script_;
    String source_;
    bool loaded_ = false;        // the top level ran with the current ECU
    bool failed_ = false;        // silent until the next text
    bool globalsPending_ = true; // the next load installs the globals
    vellora::Ecu* lastEcu_ = nullptr;
};

} // namespace korr
