#pragma once
// lumo::AnalysisServices: what the math library, which sits above the log
// data, provides to it, as one record that start-up makes once and hands to
// the log file model; the model hands it to every log file it opens, each
// log file to its data source, and a data source passes the math functions
// on to the store file and the logger setups it makes. Tests make their own
// record (the real one, or one with a stand-in factory).
//
// Entries:
// - the math channel factory: the math and derived math channels of a
//   log, the channels of the math sets, a distance made from speed or GPS
//   and the adjustment of a shown channel. Without one, a request that
//   needs a math channel fails with korr::Exception
//   kNoMathChannelFactoryText: opening a log that has math channels (or a
//   shown channel with its zero-offset companion), a math set with
//   definitions, a distance made from speed or GPS. Requests that make no
//   math channel work without it; a companion added after the open makes
//   no adjustment (LogChannelProxy.h).
// - the functions of the math language (MathHooks): the formula compiler,
//   the logger-expression printer, the built-in symbols and functions and
//   the trace-settings reader; each left empty does nothing (MathHooks.h).
// - the access prompt of protected logs (the password dialog); without one
//   a right the log does not grant by itself is refused (AccessPrompt.h).
//
// The record is filled on one thread and then shared read-only
// (AnalysisServicesPtr); the log files' loader threads use it, and the
// factory is called on them.
#include "analysis/logdata/AccessPrompt.h"
#include "analysis/logdata/MathChannelFactory.h"
#include "analysis/logs/MathHooks.h"

#include <memory>

namespace lumo {

// The message of a request that needs a math channel made without a factory.
inline constexpr const char* kNoMathChannelFactoryText =
    "No math channel factory: the math channels of this log cannot be made.";

struct AnalysisServices
{
    // Makes the math channels of the data sources; none: see above.
    std::shared_ptr<MathChannelFactory> mathChannels;
    // The functions of the math language that the log files reach.
    MathHooks math;
    // Asks the user for a right a protected log does not grant by itself.
    AccessPrompt accessPrompt;

    // A shared empty record: no factory, no functions.
    static const std::shared_ptr<const AnalysisServices>& none();
};

using AnalysisServicesPtr = std::shared_ptr<const AnalysisServices>;

// The record, or the shared empty record when there is none.
inline const AnalysisServicesPtr& servicesOrNone(const AnalysisServicesPtr& services)
{
    return services ? services : AnalysisServices::none();
}

// The record's math functions, sharing the record's lifetime; null without a
// record.
MathHooksPtr mathHooksOf(const AnalysisServicesPtr& services);

// Throws korr::Exception kNoMathChannelFactoryText (translated).
[[noreturn]] void throwNoMathChannelFactory();
// The record's factory; throwNoMathChannelFactory without one.
MathChannelFactory& requireMathChannelFactory(const AnalysisServices& services);

} // namespace lumo
