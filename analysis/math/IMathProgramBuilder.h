#pragma once
// What the math parser hands every construct to, in postfix order, while it
// reads a text: operators after their operands, literals, channel names,
// units, variables, calls after their arguments, named constants. Positions
// are indexes of the construct's first character, in UTF-16 code units;
// mathInfo is the context passed to the parser, unchanged (may be empty).
#include "analysis/logs/MathInfo.h"
#include "analysis/math/MathOp.h"
#include "core/foundation/base/String.h"

#include <cstdint>

namespace lumo {

class IMathProgramBuilder
{
public:
    virtual ~IMathProgramBuilder() = default;

    virtual void setSource(const korr::String& text) = 0;
    virtual void reset() = 0;
    virtual void pushOperator(MathOp op) = 0;
    virtual void pushInteger(std::int64_t value) = 0;
    virtual void pushUnsigned(std::uint64_t value) = 0;
    virtual void pushReal(double value) = 0;
    // A quoted channel name, quotes removed.
    virtual void pushChannel(const korr::String& name, std::int32_t position,
                             const MathInfoPtr& mathInfo) = 0;
    // A bracketed unit, brackets removed.
    virtual void pushUnits(const korr::String& text, std::int32_t position,
                           const MathInfoPtr& mathInfo) = 0;
    // A variable, "$" kept, or one of the bare names w, x, y, z.
    virtual void pushVariable(const korr::String& name, std::int32_t position,
                              const MathInfoPtr& mathInfo) = 0;
    // A name followed by an argument list, after its arguments.
    virtual void pushFunction(const korr::String& name, std::int32_t argumentCount,
                              std::int32_t position, const MathInfoPtr& mathInfo) = 0;
    // A name without an argument list: a named constant.
    virtual void pushIdentifier(const korr::String& name, std::int32_t position,
                                const MathInfoPtr& mathInfo) = 0;
};

} // namespace lumo
