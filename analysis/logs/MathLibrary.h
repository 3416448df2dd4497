#pragma once
// The math library of a log file: its name, the math channel definitions it
// holds (shared channel descriptions, kept by identity), its own functions
// and an id; and the record of one function of the math language.
//
// A library has no lock of its own: the log file copies and swaps libraries
// under its own lock. Formula texts of formula outputs are compiled through
// the compiler of the math functions the owner hands in (MathHooks.h);
// without one a formula stays text.
#include "analysis/logs/MathValue.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Uuid.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumo {

class ConstMathFunctionModel;
class LogChannelInfo;
struct MathHooks;

// The machine that evaluates math functions: a function's operation is one
// of its member operations. The math VM derives from it; the records here
// only carry the operation.
class MathMachine
{
protected:
    MathMachine() = default;
    MathMachine(const MathMachine&) = default;
    MathMachine& operator=(const MathMachine&) = default;
    ~MathMachine() = default;
};

// What a function needs or does (bits of MathFunction::flags).
struct MathFunctionFlags
{
    enum : std::uint32_t
    {
        Position = 1,       // depends on the time or position of the sample
        Stateful = 2,       // keeps state between samples or reads other samples
        UsesLaps = 4,       // needs the log's lap data
        UsesDistance = 8,   // needs the log's distance data
        NeedsFixedRate = 16 // needs a fixed-rate time base
    };
};

// One function of the math language: its VM operation, its arity (-1: any
// number of arguments), name, signature and help for the user, flags, a
// shared body and an enabled word. Every constructor makes a new id; a copy
// keeps the id of its source.
class MathFunction : public korr::RCObject
{
public:
    // The VM operation that evaluates the function: it takes its arguments
    // from the VM's value stack, leaves its result there and reports success.
    using Handler = bool (MathMachine::*)();

    MathFunction(const korr::String& name, const korr::String& signature, Handler handler,
                 std::int32_t arity, const korr::String& help, std::uint32_t flags = 0);
    // A record for help lists: no handler.
    MathFunction(const korr::String& name, const korr::String& signature, std::int32_t arity,
                 const korr::String& help);
    MathFunction(const MathFunction& other) = default;
    MathFunction& operator=(const MathFunction& other) = default;
    ~MathFunction() override = default;

    bool isEnabled() const { return (enabled & 0xFF) != 0; }
    bool isVariadic() const { return arity < 0; }

    Handler implementation = nullptr;
    std::int32_t arity = 0;
    korr::String name;
    korr::Uuid id;
    korr::String signature;
    korr::String help;
    std::uint32_t flags = 0;
    korr::RCPtr<korr::RCObject> body;
    std::uint32_t enabled = 1;
};

class MathLibrary
{
public:
    using Channel = std::shared_ptr<LogChannelInfo>;

    // Empty name and lists, a new id.
    MathLibrary();
    MathLibrary(const MathLibrary& other) = default;
    MathLibrary& operator=(const MathLibrary& other) = default;
    virtual ~MathLibrary();

    // Takes the other's name, shares its definitions (the same description
    // objects) and copies its functions; the id stays.
    void assign(const MathLibrary& other);
    // Takes the other's name and functions and appends a deep copy (a new
    // description) of each of its definitions, in order, so that they can
    // be edited without touching the other library; the id stays.
    void cloneFrom(const MathLibrary& other);

    const korr::String& name() const { return name_; }
    void setName(const korr::String& name) { name_ = name; }
    const korr::Uuid& id() const { return id_; }

    // ---- Channel definitions, by identity of the description ----
    // False, changing nothing, when that very description is already held.
    bool addChannel(const Channel& channel);
    // Whether that very description is held; its first index in `index`.
    bool hasChannel(const Channel& channel, std::size_t* index = nullptr) const;
    // Removes every reference to that description; the others keep their
    // order.
    void removeChannel(const Channel& channel);
    void clearChannels() { channels_.clear(); }
    std::size_t channelCount() const { return channels_.size(); }
    // Not checked: callers stay below the count.
    const Channel& channelAt(std::size_t index) const { return channels_[index]; }
    const std::vector<Channel>& channels() const { return channels_; }
    // The first definition of that identity, or none.
    Channel findChannel(const korr::Uuid& identity) const;
    // Copies the contents of the definition into the stored definition of
    // the same identity, which stays the same object; false when there is
    // none.
    bool updateChannel(const LogChannelInfo& definition);
    // Appends a deep copy of each definition, in order.
    void copyChannelsTo(std::vector<Channel>& list) const;

    // ---- The library's own functions ----
    std::vector<MathFunction>& functions() { return functions_; }
    const std::vector<MathFunction>& functions() const { return functions_; }
    // Appends a heap copy of each function, in order (the copies keep their
    // ids).
    void appendFunctionsTo(ConstMathFunctionModel& model) const;

    // Compiles the formula text of a formula output for its description
    // through the compiler of `math`: false, leaving the description as it
    // is (the formula stays text), without one (`math` may be null) or when
    // the text does not compile.
    bool compileFormula(const MathHooks* math, const Channel& output,
                        const korr::String& text) const;

private:
    korr::String name_;
    std::vector<Channel> channels_;
    std::vector<MathFunction> functions_;
    korr::Uuid id_;
};

} // namespace lumo
