/*
 * Checks math channel scripts and stores them in the model's math library 1. Checking gathers
 * errors from two sources, the parsed program and its token list, into one list. Writing looks the
 * definition up by name, replaces it through an edited copy or adds a new one, and ends either way
 * with updateMathDefinition. Writing does not parse, so a caller that wants to refuse a bad script
 * calls checkMathScript first.
 */
#include "app/analysis_views/MathChannelEdit.h"

#include "analysis/logdata/LogFileModel.h"
#include "analysis/logdata/LogFileModelImpl.h"
#include "analysis/logs/MathLibrary.h"
#include "analysis/math/MathChannel.h"
#include "analysis/math/MathGrammar.h"
#include "analysis/math/MathProgram.h"

#include "core/foundation/base/String.h"

#include <algorithm>

namespace lumo {

namespace {

// The kind of a channel name token.
constexpr std::int32_t kChannelNameToken = 28;

} // namespace

std::vector<MathStatus> checkMathScript(const korr::String& script, const MathInfoPtr& info)
{
    MathProgram program(info);
    std::vector<MathToken> tokens;
    const MathStatus syntax = parseMathProgram(script, program, &tokens, info);
    if (!syntax.ok)
        return {syntax};
    std::vector<MathStatus> errors = program.errors();
    // The program binds channel names only when it is compiled for its
    // layers: a name the logs do not have is reported here.
    if (info) {
        // An unknown name used twice gives two errors, one per position.
        for (const MathToken& token : tokens) {
            if (token.kind != kChannelNameToken || info->findChannel(token.text))
                continue;
            MathStatus error;
            error.ok = false;
            error.position = token.begin;
            error.length = std::max<std::int32_t>(token.end - token.begin, 1);
            error.message =
                korr::String(korr::translate("Undefined channel: '%0'.")).arg(token.text);
            errors.push_back(error);
        }
    }
    // The name errors were appended behind the program's, so the two groups need merging; at equal
    // positions the stable sort keeps the program's error first.
    std::stable_sort(errors.begin(), errors.end(), [](const MathStatus& a, const MathStatus& b) {
        return a.position < b.position;
    });
    for (MathStatus& error : errors)
        error.ok = false;
    return errors;
}

// Null entries are skipped, and the scan is linear.
LogChannelInfoPtr findMathDefinition(LogFileModel& model, const korr::String& name)
{
    const MathLibrary& set = model.impl().mathLibrary(1);
    for (std::size_t i = 0; i < set.channelCount(); ++i) {
        const LogChannelInfoPtr& definition = set.channelAt(i);
        if (definition && definition->name == name)
            return definition;
    }
    return nullptr;
}

LogChannelInfoPtr writeMathChannel(LogFileModel& model, const korr::String& name,
                                   const korr::String& script)
{
    LogChannelInfoPtr definition = findMathDefinition(model, name);
    if (definition) {
        // A copy of the same identity replaces it, so that the logs see a
        // changed description.
        LogChannelInfoPtr edited = definition->cloneWithSensor();
        edited->script = script;
        model.updateMathDefinition(*edited);
        // Looked up again, because the update may leave the library holding an object other than
        // both definition and edited.
        return findMathDefinition(model, name);
    }
    definition = LogChannelInfo::create();
    MathChannel::initMathDescription(*definition, name);
    // The script is set before addChannel, so the library does not receive a definition without
    // it.
    definition->script = script;
    model.impl().mathLibrary(1).addChannel(definition);
    model.updateMathDefinition(*definition);
    return definition;
}

} // namespace lumo
