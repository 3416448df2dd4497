#pragma once
// A program builder that records every call as one line of text, in order:
//   setSource <text>      reset
//   op <name>             int <value>        uint <value>     real <value>
//   channel <name> @<position>               units <text> @<position>
//   var <name> @<position>                   call <name>/<count> @<position>
//   ident <name> @<position>
// Reals are written in their shortest form that reads back ("nan", "inf", "-inf").
// Every name call also notes whether the math information came through.
#include "analysis/math/IMathProgramBuilder.h"

#include <string>
#include <vector>

namespace lumo::test {

// The opcode's name as the MathOp enumerator spells it.
const char* mathOpName(MathOp op);

class RecordingMathBuilder : public IMathProgramBuilder
{
public:
    void setSource(const korr::String& text) override;
    void reset() override;
    void pushOperator(MathOp op) override;
    void pushInteger(std::int64_t value) override;
    void pushUnsigned(std::uint64_t value) override;
    void pushReal(double value) override;
    void pushChannel(const korr::String& name, std::int32_t position,
                     const MathInfoPtr& mathInfo) override;
    void pushUnits(const korr::String& text, std::int32_t position,
                   const MathInfoPtr& mathInfo) override;
    void pushVariable(const korr::String& name, std::int32_t position,
                      const MathInfoPtr& mathInfo) override;
    void pushFunction(const korr::String& name, std::int32_t argumentCount, std::int32_t position,
                      const MathInfoPtr& mathInfo) override;
    void pushIdentifier(const korr::String& name, std::int32_t position,
                        const MathInfoPtr& mathInfo) override;

    // Every call, one line each.
    std::vector<std::string> calls;
    // The calls after setSource and reset, joined by ", ".
    std::string constructs() const;
    // Name calls that received a math information other than expected.
    const MathInfo* expectedInfo = nullptr;
    int foreignInfo = 0;

private:
    void note(std::string line, const MathInfoPtr& mathInfo);
};

} // namespace lumo::test
