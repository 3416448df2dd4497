#pragma once
// What the log files need of the math channel language and of the analysis
// views, which sit above them: the compiler of formula texts, the printer of
// logger expressions (the token lists that data loggers store) as math
// text and the built-in symbols and functions of the language. The math library fills a
// record of them; the owner of a log hands it to the objects that read the
// log (the store file, the logger setup, the math information), each of
// which keeps a shared reference. Without a record, and for every function
// left empty, formulas stay text, token lists print as nothing, math
// information gets no symbols or built-in functions.
//
// A record is filled on one thread and then shared read-only (MathHooksPtr):
// its functions may run on any thread.
#include "analysis/logs/MathValue.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lumo {

class ConstMathFunctionModel;
class LogChannelInfo;
class MathLibrary;

// One token of a logger expression: a kind and, for a number (kind 255),
// the double's bits.
struct LoggerToken
{
    std::int32_t kind = 0;
    std::uint64_t value = 0;

    friend bool operator==(const LoggerToken&, const LoggerToken&) = default;
};

struct MathHooks
{
    // Compiles the formula text of a formula output into its description,
    // with the library's functions; false when the text does not compile.
    std::function<bool(const std::shared_ptr<LogChannelInfo>& output, const korr::String& text,
                       const MathLibrary& library)>
        compileFormula;
    // The math text of a logger expression over its channel name table.
    std::function<korr::String(const std::vector<LoggerToken>& tokens,
                               const std::vector<korr::String>& channelNames)>
        printLoggerExpression;
    // Appends the built-in symbols (named constants) of the language.
    std::function<void(std::vector<MathConstant>& symbols)> appendBuiltinSymbols;
    // Appends the built-in functions of the language, in lookup order.
    std::function<void(ConstMathFunctionModel& model)> appendBuiltinFunctions;
};

using MathHooksPtr = std::shared_ptr<const MathHooks>;

// Each through the record's function; `hooks` may be null.
// The math text of the tokens; empty without a printer.
korr::String printLoggerExpression(const MathHooks* hooks, const std::vector<LoggerToken>& tokens,
                                   const std::vector<korr::String>& channelNames);
// Appends the built-in symbols; nothing without them.
void appendBuiltinSymbols(const MathHooks* hooks, std::vector<MathConstant>& symbols);
// Appends the built-in functions; nothing without them.
void appendBuiltinFunctions(const MathHooks* hooks, ConstMathFunctionModel& model);

} // namespace lumo
