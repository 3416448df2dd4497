#pragma once
// What the formula editor offers beside the text of an enable condition: the
// function table (31 functions, shared by every editor, built once), the 20
// operators in tool-bar order, and the texts its insert actions put at the
// caret with where the caret goes afterwards. Pure functions; the table is
// read-only once built (thread-safe first use).
#include "analysis/logs/MathFunctionModel.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <vector>

namespace vellora {
class MetaObject;
}

namespace txcore {

struct FormulaOperator
{
    const char* caption; // also the action's label
    const char* text;    // drawn as the icon and inserted
};

// The process-wide function table, and a counted reference to it for the
// math information that shares it (it lives until exit).
const lumo::ConstMathFunctionModel& formulaFunctionTable();
korr::RCPtr<const lumo::ConstMathFunctionModel> sharedFormulaFunctionTable();
// The operators in tool-bar order.
const std::vector<FormulaOperator>& formulaOperators();

// A text to insert and the caret's offset from the insertion point after it.
struct FormulaInsertion
{
    korr::String text;
    std::int32_t caret = 0;
};

// name "(", (count - 1) times ", " when the count is at least 1, ") "; the
// caret just after "(".
FormulaInsertion formulaCallInsertion(const lumo::MathFunction& function);
// The operator and a space; the caret after it.
FormulaInsertion formulaOperatorInsertion(const FormulaOperator& op);
// "sysc(<name>)"; the caret after it.
FormulaInsertion formulaConstantInsertion(const korr::String& name);
// "option('", "table('", "map('" or "channel('" (a parameter), the name and
// "') "; nothing for any other object.
FormulaInsertion formulaObjectInsertion(const vellora::MetaObject& object);

// The help shown over a token: a system constant's label and name, else
// every function of the token's name in table order (signature and help);
// empty when nothing matches.
korr::String formulaHoverText(const korr::String& token, bool systemConstant,
                              const lumo::ConstMathFunctionModel* functions);

} // namespace txcore
