/*
 * Supplies the fixed tables of formula functions and operators, and the texts that the editor
 * inserts or shows for them. The tables are built on first use and then shared, so menus, tool bar
 * and hover texts draw on the same entries. The insertion functions only compute a text and a
 * caret offset in characters; they touch no editor, and the caller turns the offset into an editor
 * position. The hover function looks a token up by name in the function table it is given.
 */
#include "app/script_tools/FormulaTables.h"

#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"

namespace txcore {

namespace {

// One table entry in plain literals, which lets the table be constexpr; the strings of the model
// are made from it later.
struct Row
{
    const char* name;
    const char* signature;
    std::int32_t arguments;
    const char* help;
};

// The order here is the order of the function menu. The signature is what the menu shows and the
// help is what the hover text adds, while an inserted call is built from the name and the argument
// count. A new function therefore needs all four values to agree.
constexpr Row kFunctions[] = {
    {"abs", "abs(x)", 1, "Returns the absolute value of 'x', |x|."},
    {"sin", "sin(x)", 1, "Returns the sine of the angle 'x' radians."},
    {"cos", "cos(x)", 1, "Returns the cosine of the angle 'x' radians."},
    {"tan", "tan(x)", 1, "Returns the tangent of the angle 'x' radians."},
    {"asin", "asin(x)", 1, "Returns the arc sine of 'x', expressed in radians."},
    {"acos", "acos(x)", 1, "Returns the arc cosine of 'x', expressed in radians."},
    {"atan", "atan(x)", 1, "Returns the arc tangent of 'x', expressed in radians."},
    {"atan2", "atan2(y, x)", 2, "Returns the arc tangent of 'y'/'x', expressed in radians."},
    {"sinh", "sinh(x)", 1, "Returns the hyperbolic sine of 'x'."},
    {"cosh", "cosh(x)", 1, "Returns the hyperbolic cosine of 'x'."},
    {"tanh", "tanh(x)", 1, "Returns the hyperbolic tangent of 'x'."},
    {"asinh", "asinh(x)", 1, "Returns the inverse hyperbolic sine of 'x'."},
    {"acosh", "acosh(x)", 1, "Returns the inverse hyperbolic cosine of 'x'."},
    {"atanh", "atanh(x)", 1, "Returns the inverse hyperbolic tangent of 'x'."},
    {"pow", "pow(x, y)", 2,
     "Returns the value of 'x' raised to the power 'y'.\nEquivalent to 'x ** y'."},
    {"exp", "exp(x)", 1, "Returns the value of the natural number, 'e' raised to the power 'x'."},
    {"log", "log(x)", 1, "Returns the natural (base e) logarithm of 'x'."},
    {"log10", "log10(x)", 1, "Returns the common (base 10) logarithm of 'x'."},
    {"log2", "log2(x)", 1,
     "Returns the binary (base 2) logarithm of the raw value of 'x'.  Gives the bit position "
     "of the most significant bit that is set."},
    {"sqrt", "sqrt(x)", 1, "Returns the square root of 'x'."},
    {"phy", "phy(x)", 1, "Physical (real) number from an object."},
    {"hex", "hex(x)", 1, "Gets the raw representation of an object."},
    {"max", "max(x)", 1, "Returns the maximum of the values of the given object."},
    {"min", "min(x)", 1, "Returns the minimum of the values of the given object."},
    {"arg", "arg(n)", 1, "Returns the value of the numbered argument to the formula."},
    {"interp", "interp(x, a [,b [,c [,d [,e]]]] )", -3,
     "Returns the interpolated value of the multidimensional object 'x'."},
    {"sysc", "sysc(<name>)", 1,
     "In-lines a SYSTEM_CONSTANT identified by <name>.  The value of a system constant must "
     "contain a numerical value or a string that represents a further formula."},
    {"option", "option('<name>')", 1,
     "Returns the option object called <name>.  The name must be surrounded with single "
     "quotation marks."},
    {"table", "table('<name>')", 1,
     "Returns the table object called <name>.  The name must be surrounded with single "
     "quotation marks."},
    {"map", "map('<name>')", 1,
     "Returns the map object called <name>.  The name must be surrounded with single "
     "quotation marks."},
    {"channel", "channel('<name>')", 1,
     "Returns the channel object called <name>.  The name must be surrounded with single "
     "quotation marks."},
};

} // namespace

korr::RCPtr<const lumo::ConstMathFunctionModel> sharedFormulaFunctionTable()
{
    // Built once under the thread-safe start of statics; the reference held
    // here keeps it until exit.
    static const korr::RCPtr<const lumo::ConstMathFunctionModel> table = [] {
        // Filled through a non-const reference and handed out as const, so the shared table cannot
        // be changed by its users once it is built.
        korr::RCPtr<lumo::ConstMathFunctionModel> model(new lumo::ConstMathFunctionModel);
        for (const Row& row : kFunctions)
            model->append(lumo::MathFunctionRef(
                new lumo::MathFunction(korr::String(row.name), korr::String(row.signature),
                                       row.arguments, korr::String(row.help))));
        return korr::RCPtr<const lumo::ConstMathFunctionModel>(model);
    }();
    return table;
}

const lumo::ConstMathFunctionModel& formulaFunctionTable()
{
    // The reference stays valid although the returned pointer is a temporary, because the static
    // one keeps the table alive.
    return *sharedFormulaFunctionTable();
}

const std::vector<FormulaOperator>& formulaOperators()
{
    // The tool bar gets one tool per entry, in this order. Captions are kept untranslated and are
    // translated when the tool is made; the second string is both the picture and the inserted
    // text.
    static const std::vector<FormulaOperator> operators = {
        {"Plus", "+"},
        {"Minus", "-"},
        {"Divide", "/"},
        {"Multiply", "*"},
        {"Modulo", "%"},
        {"Less Than", "<"},
        {"Less Than Or Equal", "<="},
        {"Greater Than", ">"},
        {"Greater Than Or Equal", ">="},
        {"Equal", "=="},
        {"Not Equal", "!="},
        {"Bit Shift Left", "<<"},
        {"Bit Shift Right", ">>"},
        {"Bitwise NOT", "~"},
        {"Bitwise AND", "&"},
        {"Bitwise OR", "|"},
        {"Bitwise XOR", "^"},
        {"Logical AND", "&&"},
        {"Logical OR", "||"},
        {"Logical NOT", "!"},
    };
    return operators;
}

FormulaInsertion formulaCallInsertion(const lumo::MathFunction& function)
{
    FormulaInsertion out;
    out.text = function.name;
    out.text += "(";
    // One comma goes between two arguments, so an arity below 2, negative values included, adds
    // none. "pow" with arity 2 gives "pow(, ) ", and "abs" with arity 1 gives "abs() ".
    for (std::int32_t i = 1; i < function.arity; ++i)
        out.text += ", ";
    out.text += ") ";
    // The caret lands just behind the opening bracket, where the first argument is typed: 4 for
    // "pow".
    out.caret = std::int32_t(function.name.length()) + 1;
    return out;
}

FormulaInsertion formulaOperatorInsertion(const FormulaOperator& op)
{
    FormulaInsertion out;
    out.text = korr::String(op.text);
    out.text += " ";
    // The caret goes behind the added space, ready for the next operand: "<=" gives "<= " with
    // caret 3.
    out.caret = std::int32_t(out.text.length());
    return out;
}

FormulaInsertion formulaConstantInsertion(const korr::String& name)
{
    FormulaInsertion out;
    // The name goes in without quotation marks, unlike the object names below, and no space
    // follows the bracket. The caret ends up behind the whole call.
    out.text = korr::String("sysc(");
    out.text += name;
    out.text += ")";
    out.caret = std::int32_t(out.text.length());
    return out;
}

FormulaInsertion formulaObjectInsertion(const vellora::MetaObject& object)
{
    // The tests run in order and the first type that matches decides the prefix. A Parameter is
    // written as a channel.
    const char* prefix = nullptr;
    if (dynamic_cast<const vellora::Option*>(&object))
        prefix = "option('";
    else if (dynamic_cast<const vellora::Table*>(&object))
        prefix = "table('";
    else if (dynamic_cast<const vellora::Map*>(&object))
        prefix = "map('";
    else if (dynamic_cast<const vellora::Parameter*>(&object))
        prefix = "channel('";
    FormulaInsertion out;
    // The empty text is the sign for an unsupported kind, and insertObject() relies on it to
    // report false.
    if (!prefix)
        return out;
    // A Map named "KF1" gives "map('KF1') " with the caret at 11, behind the trailing space. The
    // name is inserted as it is, without escaping.
    out.text = korr::String(prefix);
    out.text += object.name();
    out.text += "') ";
    out.caret = std::int32_t(out.text.length());
    return out;
}

korr::String formulaHoverText(const korr::String& token, bool systemConstant,
                              const lumo::ConstMathFunctionModel* functions)
{
    korr::String out;
    // This test comes first, so a system constant that shares its name with a function is still
    // described as a constant. It also works without a function table.
    if (systemConstant) {
        out = korr::String("System Constant:\n\n");
        out += token;
        return out;
    }
    if (!functions)
        return out;
    for (const lumo::MathFunctionRef& function : functions->items()) {
        if (function->name != token)
            continue;
        // Entries with the same name are all listed. Each one ends in a line break, so the extra
        // one here leaves a blank line between them.
        if (!out.empty())
            out += "\n";
        // The signature and the help are parted by a blank line: "sqrt" gives "sqrt(x)", an empty
        // line and then its help. Without help only the signature line remains.
        out += function->signature;
        out += "\n";
        if (!function->help.empty()) {
            out += "\n";
            out += function->help;
            out += "\n";
        }
    }
    // Still empty when no function has this name, which check() takes to mean that no note is
    // needed.
    return out;
}

} // namespace txcore
