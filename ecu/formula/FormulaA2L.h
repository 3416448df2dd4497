#pragma once
// Formulas in the syntax of A2L conversion formulas, extended with references
// to the objects of the loaded definition ("option('Name')", "table(...)",
// "map(...)", "channel(...)"), system constants ("sysc(NAME)"), input
// variables (X, X1, X2 ...) and a few table functions ("min", "max", "hex",
// "phy", "arg", "interp").
//
// A formula is compiled once into a flat postfix program (FormulaA2LProgram)
// and evaluated on demand against the live values of the objects it names.
// The context it is compiled for (FormulaContext: the connected ECU or a
// calibration) supplies the definition, the system constants and the signal
// that tells which object changed.
//
// Limits of untrusted text (formulas come from extension files):
// - nesting of parentheses, unary operators, conditionals and call
//   arguments is bounded by kMaxNesting levels: deeper text is refused with a
//   syntax error (code 1000) instead of exhausting the stack;
// - system constants nest at most as deep as the parser's include stack
//   allows (korr::parsers::Source::maxIncludeDepth), a constant that includes
//   itself (directly or through others) is refused, and one compilation
//   includes at most kMaxSystemConstantIncludes constants; all three stop
//   with "Too many system constants included, possible infinite recursion"
//   (code 3013).
// The conversions of doubles to integers are defined in FormulaA2L.cpp
// (toInteger, shift).
//
// Compilation and evaluation run on the thread that owns the formula.
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/parsers/FormulaLexer.h"
#include "core/foundation/parsers/ParseError.h"
#include "core/foundation/signals/Signal.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vellora {

class FormulaA2LFastCode;
class ICalibration;
class MetaObject;
class Vdf;

// Carries each object whose value changed.
using ObjectChangedSignal = korr::Signal<MetaObject*>;

// What a formula is compiled for and evaluated against: the connected ECU,
// or a calibration. Implemented by the layers above; tests use a fake.
class FormulaContext : public korr::GuardedObject
{
public:
    ~FormulaContext() override;

    // The definition whose objects formulas name; null when none is loaded.
    virtual Vdf* vdf() const = 0;
    // A system constant's formula text by name, or none.
    virtual std::optional<korr::String> systemConstant(const korr::String& name) const = 0;
    // The signal that carries every changed object; null when the context
    // has none.
    virtual ObjectChangedSignal* objectChangedSignal() { return nullptr; }
    // The calibration object values are read from; null reads each object
    // through the calibration attached to its definition.
    virtual ICalibration* valueCalibration() const { return nullptr; }

protected:
    FormulaContext() = default;
};

// Raised while evaluating: "Input variable index out of range", "Object
// reference is null", "Expected value", "Too many arguments for interp",
// "Too few arguments for interp". The program stays intact.
class FormulaA2LVMException : public korr::Exception
{
public:
    explicit FormulaA2LVMException(const korr::String& message) : korr::Exception(message) {}
    FormulaA2LVMException(const FormulaA2LVMException&) = default;
};

// One instruction of a program, and one value of its stack: a code (a
// korr::parsers::lang_formula_a2l::Symbol value) and a payload whose meaning
// depends on the code.
struct FormulaCell
{
    std::uint32_t code = 0;
    union
    {
        double number;          // Number
        std::uint32_t index;    // InputVariable (0-based), JumpIfZero / Jump target
        MetaObject* object;     // ObjectReference (not owned)
        struct
        {
            std::uint32_t function;
            std::uint32_t count;
        } call;                 // FunctionCall: function index, argument count
    };

    FormulaCell() : number(0) {}
    static FormulaCell makeNumber(double value);
    static FormulaCell makeObject(MetaObject* object);
    static FormulaCell makeInput(std::uint32_t index);
};

// One name a formula uses, for editors.
struct FormulaUsedName
{
    enum class Kind : int
    {
        // An object reference (found or not) or a function call.
        ObjectOrFunction = 0,
        SystemConstant = 1,
    };
    Kind kind = Kind::ObjectOrFunction;
    korr::String name;
    korr::parsers::Location location;
};

// The compiled instructions with their value stack.
//
// evaluate() runs a form of the instructions lowered for speed when the
// program has one (arithmetic on numbers and input variables: constants
// folded, operands fused into their operators, values kept unboxed) and the
// input variables it reads are plain numbers; anything else, and every error,
// goes through evaluateReference(), the cell-by-cell evaluation of the
// instructions, which gives the same value.
class FormulaA2LProgram
{
public:
    FormulaA2LProgram();
    ~FormulaA2LProgram();
    FormulaA2LProgram(const FormulaA2LProgram&) = delete;
    FormulaA2LProgram& operator=(const FormulaA2LProgram&) = delete;

    bool compile(const korr::String& text, FormulaContext* context,
                 korr::parsers::Reporter* reporter, std::vector<FormulaUsedName>* usedNames);
    double evaluate();
    // Runs the instructions cell by cell (the behaviour evaluate() keeps).
    double evaluateReference();
    // True when evaluate() has a lowered form to try first.
    bool hasFastCode() const { return fast_ != nullptr; }

    FormulaContext* context() const { return context_; }
    const std::vector<FormulaCell>& instructions() const { return instructions_; }
    std::vector<FormulaCell>& inputs() { return inputs_; }
    const std::vector<MetaObject*>& referencedObjects() const { return referenced_; }
    const korr::String& source() const { return source_; }

private:
    friend class FormulaA2LParser;
    friend class FormulaA2LMachine;
    friend class FormulaA2LFastCode;

    FormulaContext* context_ = nullptr;
    std::vector<FormulaCell> instructions_;
    std::vector<FormulaCell> stack_;
    std::vector<FormulaCell> inputs_;
    std::vector<MetaObject*> referenced_;
    std::uint32_t pc_ = 0;
    korr::String source_;
    std::unique_ptr<FormulaA2LFastCode> fast_;
};

class FormulaA2L
{
public:
    // Deeper nesting of parentheses, unary operators, conditionals and call
    // arguments is a compile error.
    static constexpr int kMaxNesting = 200;
    // System constants one compilation may include.
    static constexpr int kMaxSystemConstantIncludes = 4096;

    FormulaA2L();
    ~FormulaA2L();
    FormulaA2L(const FormulaA2L&) = delete;
    FormulaA2L& operator=(const FormulaA2L&) = delete;

    // Compiles `text` for `context` (which may be null: no objects and no
    // system constants can be named). Every message goes to `reporter`;
    // without one the first error is thrown (code 1000 as
    // korr::parsers::SyntaxError, an expected symbol as
    // korr::parsers::ExpectedSymbolError<Symbol>, others as
    // korr::parsers::ErrorException). `usedNames`, when given, is cleared and
    // receives the names the formula uses. True when it compiled; on failure
    // the program holds no instructions.
    bool compile(const korr::String& text, FormulaContext* context,
                 korr::parsers::Reporter* reporter,
                 std::vector<FormulaUsedName>* usedNames = nullptr);
    // NaN without a program. Throws FormulaA2LVMException.
    double evaluate();
    // A program exists and holds at least one instruction.
    bool hasProgram() const;
    int referencedObjectCount() const;
    // Null past the end.
    MetaObject* referencedObject(int index) const;
    // Drops the program (and its input variables).
    void reset();
    // The input variables, set before evaluate: Numbers, ObjectReferences
    // or InputVariables that refer to another input. Creates the program.
    std::vector<FormulaCell>& inputs();
    FormulaA2LProgram* program() const { return program_.get(); }

private:
    FormulaA2LProgram& ensureProgram();

    std::unique_ptr<FormulaA2LProgram> program_;
};

} // namespace vellora
