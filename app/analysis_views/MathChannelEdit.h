#pragma once
// What a math channel editor does with a log context's log file model
// without a window: checking a script against the model's math information
// (the syntax, then every name, unit and call the program cannot resolve,
// each as a status with its UTF-16 position and length) and writing a math
// channel into the model's second math set, which every loaded log and the
// global file take over.
//
// Main thread only.
#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/MathInfo.h"
#include "analysis/math/MathStatus.h"
#include "core/foundation/base/String.h"

#include <vector>

namespace lumo {

class LogFileModel;

// The errors of a script, in text order (a syntax error stops the parse and
// comes alone); empty when it compiles for that information.
std::vector<MathStatus> checkMathScript(const korr::String& script, const MathInfoPtr& info);

// The definition of the second math set named `name` (the first of that
// name), or null.
LogChannelInfoPtr findMathDefinition(LogFileModel& model, const korr::String& name);

// Writes the channel: a definition of that name takes the new script, else
// a new math description is added; the logs then rebuild their math
// channels. Returns the definition.
LogChannelInfoPtr writeMathChannel(LogFileModel& model, const korr::String& name,
                                   const korr::String& script);

} // namespace lumo
