// Evaluates A2L-syntax formulas both ways a program can run: evaluate()
// (the lowered form where the program has one) and evaluateReference() (cell
// by cell). The two must agree on every value, bit for bit (any NaN counts
// as NaN), and on every error message.
//
// Input starting with "=": the rest is the formula text, with the input
// variables 3, -4.5, 0.7 and one that stands for the first. Any other input
// describes the input variables and then a formula built from the bytes by
// a small grammar (numbers chosen to probe folding and the exact
// reciprocals, input variables, conditionals, operators, functions and
// objects of a small definition), so that most inputs compile.
#include "ecu/definition/Vdf.h"
#include "ecu/formula/FormulaA2L.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// 256 bytes of values at address 0; writes are refused.
class FuzzValues : public vellora::test::MemoryCalibration
{
public:
    explicit FuzzValues(vellora::Vdf* vdf) : MemoryCalibration(0, 256, vdf)
    {
        std::vector<std::uint8_t> bytes(256);
        // The factor 11 is odd, so all 256 bytes differ and a read from the wrong address gives
        // another value. The option's byte at 0x10, for one, is 16 * 11 + 5 = 181.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(i * 11 + 5);
        poke(0, bytes);
    }
    bool writeBytes(const vellora::EcuDataRef&, const std::uint8_t*, std::uint8_t,
                    std::uint8_t) override
    {
        return false;
    }
};

class FuzzContext : public vellora::FormulaContext
{
public:
    explicit FuzzContext(vellora::Vdf* vdf) : vdf_(vdf) {}
    vellora::Vdf* vdf() const override { return vdf_; }
    std::optional<korr::String> systemConstant(const korr::String& name) const override
    {
        // The text is itself a formula that reads an input variable, so sysc(K) brings more than a
        // literal into the program. It names no further constant, so expanding it cannot recurse.
        if (name.toUtf8() == "K")
            return korr::String("X1 / 8 + 3");
        return std::nullopt;
    }

private:
    vellora::Vdf* vdf_;
};

struct World
{
    // Declared first because values and context take its address; members are destroyed in reverse
    // order, so it also outlives them.
    vellora::Vdf vdf;
    FuzzValues values{&vdf};
    FuzzContext context{&vdf};
    vellora::Option* option = nullptr;

    World()
    {
        vdf.attachCalibration(&values);
        option = vdf.createOption();
        option->setName("O");
        option->setDataType(11);
        option->setAddress(0x10, 1);
        vellora::Parameter* p = vdf.createParameter();
        p->setName("P");
        p->setDataType(9);
        p->setAddress(0x20, 2);
        vellora::Table* t = vdf.createTable();
        t->setName("T");
        t->setDataType(11);
        t->setAddress(0x30, 1);
        t->xAxis().setCount(4);
        // A falling axis: 10, 7, 4, 1. The map's second axis below rises from -1 to 1 in halves,
        // so interp() meets both directions.
        t->xAxis().setStartAndStep(10, -3);
        vellora::Map* m = vdf.createMap();
        m->setName("M");
        m->setDataType(10);
        m->setAddress(0x40, 1);
        m->axisObject(0).setCount(3);
        m->axisObject(1).setCount(5);
        m->axisObject(1).setStartAndStep(-1, 0.5);
    }
};

World& world()
{
    // Built once and shared by all runs. Anything a run changed here would carry over to the next,
    // and a saved input would no longer reproduce on its own.
    static World w;
    return w;
}

class Bytes
{
public:
    Bytes(const std::uint8_t* data, std::size_t size) : p_(data), n_(size) {}
    bool empty() const { return n_ == 0; }
    // Past the end this gives zeros rather than failing, so the grammar can finish whatever text
    // it has begun.
    std::uint8_t next()
    {
        if (n_ == 0)
            return 0;
        --n_;
        return *p_++;
    }
    // The first byte is the most significant. Any bit pattern can come out, infinities, NaNs and
    // subnormals included. If 0x40 is the last byte left, the zeros after it make
    // 0x4000000000000000, which is 2.0.
    double number()
    {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | next();
        return std::bit_cast<double>(bits);
    }

private:
    const std::uint8_t* p_;
    std::size_t n_;
};

// The entries are text, so the parser has to read them too; the divisions are bracketed to stay
// one operand. The reciprocals of 1e-310 and 4.9e-324 overflow, that of 8e307 is subnormal, and
// doubling 1e308 overflows.
const char* const kNumbers[] = {
    "0",       "1",       "2",    "3",      "4",     "0.5",   "0.25",     "10",
    "7.5",     "63",      "64",   "1e-310", "8e307", "1e308", "4.9e-324", "0x10",
    "(0 / 0)", "(1 / 0)", "-0.0", "2.5E-1", "0.1",   "1e300", "sysc(K)",
};
// X9 lies past the end of the input list in every run, since both forms of input give at most four
// cells.
const char* const kInputs[] = {"X", "X1", "X2", "X3", "X4", "X9", "arg(0)", "arg(X1)"};
const char* const kObjects[] = {"option('O')", "channel('P')", "table('T')", "map('M')"};
const char* const kBinary[] = {"+",  "-",  "*",  "/",  "%", "<", "<=", ">",  ">=",
                               "==", "!=", "&&", "||", "&", "^", "|",  "<<", ">>"};
struct Function
{
    const char* name;
    int arity;
};
const Function kFunctions[] = {
    {"sin", 1},   {"cos", 1},  {"tan", 1},  {"asin", 1},  {"acos", 1},  {"atan", 1},
    {"atan2", 2}, {"sinh", 1}, {"cosh", 1}, {"tanh", 1},  {"asinh", 1}, {"acosh", 1},
    {"atanh", 1}, {"exp", 1},  {"log", 1},  {"log10", 1}, {"sqrt", 1},  {"abs", 1},
    {"pow", 2},   {"hex", 1},  {"phy", 1},  {"min", 1},   {"max", 1},   {"arg", 1},
};

template <class T, std::size_t N>
const T& pick(Bytes& b, const T (&table)[N])
{
    // Exhausted input picks the first entry. Adding or reordering entries changes the formula that
    // a saved input decodes to.
    return table[b.next() % N];
}

void expression(Bytes& b, std::string& out, int depth)
{
    const std::uint8_t choice = b.next();
    // Kinds 0 to 2 are leaves. Only they are allowed at depth 10 or once the bytes run out, which
    // bounds both the recursion and the length of the text. With no bytes left the result is "0".
    // The bytes 3, 1, 0, 2, 1, 1 give "X * X1": 3 is a binary operation without parentheses, 1 and
    // 0 pick X, 2 picks the operator, 1 and 1 pick X1.
    const int kind = depth >= 10 || b.empty() ? choice % 3 : choice % 10;
    switch (kind) {
    case 0:
        out += pick(b, kNumbers);
        return;
    case 1:
        out += pick(b, kInputs);
        return;
    case 2:
        if (choice & 0x80)
            out += pick(b, kObjects);
        else
            out += pick(b, kInputs);
        return;
    case 3:
    case 4:
    case 5: {
        // Parenthesised or not, so that precedence shapes the program too.
        const bool parens = choice & 0x40;
        if (parens)
            out += '(';
        expression(b, out, depth + 1);
        out += ' ';
        out += pick(b, kBinary);
        out += ' ';
        expression(b, out, depth + 1);
        if (parens)
            out += ')';
        return;
    }
    case 6:
        out += (choice & 0x40) ? "-" : "!";
        expression(b, out, depth + 1);
        return;
    case 7:
        // Always bracketed, so that the conditional stays one operand when an operator surrounds
        // it.
        out += '(';
        expression(b, out, depth + 1);
        out += " ? ";
        expression(b, out, depth + 1);
        out += " : ";
        expression(b, out, depth + 1);
        out += ')';
        return;
    case 8: {
        const Function& f = pick(b, kFunctions);
        out += f.name;
        out += '(';
        for (int i = 0; i < f.arity; ++i) {
            if (i)
                out += ", ";
            expression(b, out, depth + 1);
        }
        out += ')';
        return;
    }
    default: {
        out += "interp(";
        out += (choice & 0x80) ? "map('M')" : "table('T')";
        // One to six coordinates, whichever object was picked, so counts that do not match the
        // table's one axis or the map's two are tried as well.
        const int count = 1 + b.next() % 6;
        for (int i = 0; i < count; ++i) {
            out += ", ";
            expression(b, out, depth + 1);
        }
        out += ')';
        return;
    }
    }
}

std::vector<vellora::FormulaCell> inputsFrom(Bytes& b)
{
    std::vector<vellora::FormulaCell> inputs;
    const int count = b.next() % 5;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t kind = b.next();
        switch (kind % 6) {
        case 0:
            // The index runs from 0 to 4, so a cell may stand for itself, for a later cell or for
            // one that does not exist. A kind of 24 gives 24 / 6 % 5 = 4, past the end of even the
            // longest list.
            inputs.push_back(vellora::FormulaCell::makeInput(kind / 6 % 5));
            break;
        case 1:
            inputs.push_back(vellora::FormulaCell());
            break;
        case 2:
            inputs.push_back(vellora::FormulaCell::makeObject(world().option));
            break;
        case 3:
            inputs.push_back(vellora::FormulaCell::makeNumber(b.number()));
            break;
        default:
            // Quarters from -32 to 31.75, all exact in binary; the byte 129 gives 0.25.
            inputs.push_back(vellora::FormulaCell::makeNumber(double(int(b.next()) - 128) / 4));
            break;
        }
    }
    return inputs;
}

std::string outcome(vellora::FormulaA2LProgram& program, bool reference)
{
    try {
        const double value = reference ? program.evaluateReference() : program.evaluate();
        // Which NaN an operation on two NaNs gives is the compiler's choice
        // of operand order; every NaN counts as the same result.
        if (std::isnan(value))
            return "NaN";
        // Comparing the bits keeps the two zeros apart: 0.0 gives "0" and -0.0 gives
        // "9223372036854775808".
        return std::to_string(std::bit_cast<std::uint64_t>(value));
    } catch (const vellora::FormulaA2LVMException& e) {
        return "error " + e.message().toUtf8();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& w = world();
    std::string text;
    std::vector<vellora::FormulaCell> inputs;
    if (size > 0 && data[0] == '=') {
        text.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
        inputs = {vellora::FormulaCell::makeNumber(3), vellora::FormulaCell::makeNumber(-4.5),
                  vellora::FormulaCell::makeNumber(0.7), vellora::FormulaCell::makeInput(0)};
    } else {
        Bytes b(data, size);
        // The inputs must be decoded before the formula, as both draw on the same bytes in turn.
        inputs = inputsFrom(b);
        expression(b, text, 0);
    }

    vellora::FormulaA2L formula;
    korr::parsers::ListReporter reporter;
    // A refused formula has no program to compare, so it ends the run without a finding.
    if (!formula.compile(korr::String::fromUtf8(text), &w.context, &reporter))
        return 0;
    formula.inputs() = inputs;
    vellora::FormulaA2LProgram& program = *formula.program();
    const std::string lowered = outcome(program, false);
    const std::string reference = outcome(program, true);
    // The lowered form runs a second time after the reference, so state that either evaluation
    // leaves behind shows up as a difference.
    if (lowered != reference || lowered != outcome(program, false)) {
        // The message leaves out the input variables; they have to be decoded again from the saved
        // input.
        std::fprintf(stderr, "%s: lowered %s, reference %s\n", text.c_str(), lowered.c_str(),
                     reference.c_str());
        std::abort();
    }
    return 0;
}
