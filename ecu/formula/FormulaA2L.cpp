/*
 * Compiles a formula text into postfix cells and evaluates them to a double.
 * FormulaA2LProgram::compile runs a recursive-descent parser that fills the program's instructions
 * and its list of referenced objects, then tries to lower the result into FormulaA2LFastCode.
 * Evaluation takes the lowered form when there is one; where that form gives up, or does not
 * exist, FormulaA2LMachine interprets the cells and reads objects through the context's
 * calibration. The two evaluators share the program's inputs and have to agree on every result.
 * FormulaA2L wraps this and creates the program on first need.
 */
#include "ecu/formula/FormulaA2L.h"

#include "core/foundation/parsers/ParseSource.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/values/Var.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vellora {

namespace formula_a2l {

using korr::parsers::ErrorCode;
using korr::parsers::Location;
using korr::parsers::ParseError;
using korr::parsers::Source;
using korr::parsers::lang_formula_a2l::FormulaLexer;
using korr::parsers::lang_formula_a2l::Symbol;

// Cells store their symbol as a plain number, so a symbol is converted here before it is stored in
// or compared with a cell's code.
constexpr std::uint32_t code(Symbol s)
{
    return static_cast<std::uint32_t>(s);
}

// The value of a program without instructions and the starting content of the fast form's
// accumulator.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The name of the text being compiled in the parser's registry of texts. It
// is no identifier, so no "sysc" can name it.
const char* const kFormulaSourceName = "<formula>";

// ---------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------
enum Function : std::uint32_t
{
    // The enumerators are indexes into kFunctions, so both lists have to keep the same order:
    // Atan2 is 6, and kFunctions[6] is "atan2". The number is also what a FunctionCall cell
    // carries.
    Sin,
    Cos,
    Tan,
    Asin,
    Acos,
    Atan,
    Atan2,
    Sinh,
    Cosh,
    Tanh,
    Asinh,
    Acosh,
    Atanh,
    Exp,
    Log,
    Log10,
    Sqrt,
    Abs,
    Pow,
    Hex,
    Phy,
    Min,
    Max,
    Arg,
    Interp,
    FunctionCount
};

struct FunctionInfo
{
    const char* name;
    std::uint32_t arity; // interp: at least this many
};

// Entries stand in the order of Function. The array has FunctionCount elements, so a forgotten
// entry would compile as a null name at the end and break functionTable(). "min" and "max" take
// one argument, because they look for the extreme among the values of one object and do not
// compare two numbers.
constexpr FunctionInfo kFunctions[FunctionCount] = {
    {"sin", 1},   {"cos", 1},   {"tan", 1},  {"asin", 1}, {"acos", 1},   {"atan", 1},
    {"atan2", 2}, {"sinh", 1},  {"cosh", 1}, {"tanh", 1}, {"asinh", 1},  {"acosh", 1},
    {"atanh", 1}, {"exp", 1},   {"log", 1},  {"log10", 1}, {"sqrt", 1},  {"abs", 1},
    {"pow", 2},   {"hex", 1},   {"phy", 1},  {"min", 1},  {"max", 1},    {"arg", 1},
    {"interp", 2},
};

// Built once per process (a function-local static is initialised once, also
// when several threads ask first); names match exactly.
const std::unordered_map<std::string_view, std::uint32_t>& functionTable()
{
    // The keys are views of the string literals in kFunctions, which live as long as the process,
    // so the table needs no copies of the names.
    static const std::unordered_map<std::string_view, std::uint32_t> table = [] {
        std::unordered_map<std::string_view, std::uint32_t> t;
        for (std::uint32_t i = 0; i < FunctionCount; ++i)
            t.emplace(kFunctions[i].name, i);
        return t;
    }();
    return table;
}

// ---------------------------------------------------------------------------
// Conversions of doubles to integers. The language leaves them open; they
// are defined here:
// - toInteger (bitwise operators, shift operands, "arg", interpolation
//   bases): truncation toward zero; NaN gives 0; values beyond the 64-bit
//   signed range give its nearest end.
// - shift(value, count): a negative count shifts the other way by its
//   magnitude; a count of 64 or more shifts every bit out, so "<<" gives 0
//   and ">>" (arithmetic) gives 0 or -1 by the sign of the value. Bits
//   shifted out to the left are lost (two's-complement wrap), never
//   undefined.
// ---------------------------------------------------------------------------
std::int64_t toInteger(double value)
{
    return truncateToInt64(value);
}

// Declared ahead because the two shifts call each other for negative counts.
std::int64_t shiftLeftBits(std::int64_t value, std::int64_t count);

std::int64_t shiftRightBits(std::int64_t value, std::int64_t count)
{
    // The smallest count has no positive counterpart, so it cannot be negated; its magnitude is
    // far above 64, hence the 0 that a left shift would give. Other negative counts turn round:
    // shiftRightBits(1, -3) becomes shiftLeftBits(1, 3) = 8.
    if (count < 0)
        return count == std::numeric_limits<std::int64_t>::min() ? 0
                                                                 : shiftLeftBits(value, -count);
    // C++ leaves a shift by the full width or more undefined, so it is answered here: -5 shifted
    // right by 70 gives -1, and 5 gives 0.
    if (count >= 64)
        return value < 0 ? -1 : 0;
    return value >> count; // arithmetic: C++20 defines it for negative values
}

std::int64_t shiftLeftBits(std::int64_t value, std::int64_t count)
{
    // The mirror image of the right shift: shiftLeftBits(-8, -2) becomes shiftRightBits(-8, 2) =
    // -2. The smallest count again cannot be negated and gives the sign fill directly.
    if (count < 0)
        return count == std::numeric_limits<std::int64_t>::min() ? (value < 0 ? -1 : 0)
                                                                 : shiftRightBits(value, -count);
    if (count >= 64)
        return 0;
    // Shifting the unsigned form lets the upper bits drop out; converting back wraps, so 1 shifted
    // by 63 becomes the smallest 64-bit value.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(value) << count);
}

// ---------------------------------------------------------------------------
// The lexer with the one thing the parser needs beyond the language's lexer:
// reading a registered text in place, right after the current token.
// ---------------------------------------------------------------------------
class IncludingLexer : public FormulaLexer
{
public:
    using FormulaLexer::FormulaLexer;

    enum class Include
    {
        Done,
        NothingFollows, // the name ends the text: no ")" can follow
        Refused,        // nested too deeply, or the text is already being read
    };

    // Reads the registered text `name` next and then, again, whatever
    // followed the current token.
    Include includeHere(const std::string& name)
    {
        if (!bytesReadable())
            return Include::NothingFollows;
        // The position directly behind the current token. It is stored in the source before the
        // include, so that reading resumes there once the included text has ended.
        const char* after = charStart();
        source_->top()->position = after;
        if (source_->include(name) != ErrorCode::None) {
            // The include did not happen, so the lexer is set back to the same place and the outer
            // text stays readable.
            resync(after);
            return Include::Refused;
        }
        advance();
        return Include::Done;
    }
};

// ---------------------------------------------------------------------------
// Binary operators by precedence, loosest first (the conditional sits above).
// ---------------------------------------------------------------------------
int precedence(Symbol s)
{
    // Zero means "no binary operator" and ends the loop in FormulaA2LParser::binary. The bitwise
    // operators bind more loosely than the comparisons, as in C: "a & b == c" groups as "a & (b ==
    // c)", since "&" has level 5 and "==" level 6.
    switch (s) {
    case Symbol::LogicalOr:
        return 1;
    case Symbol::LogicalAnd:
        return 2;
    case Symbol::BitOr:
        return 3;
    case Symbol::Xor:
        return 4;
    case Symbol::And:
        return 5;
    case Symbol::EqOp:
    case Symbol::NeOp:
        return 6;
    case Symbol::LtOp:
    case Symbol::LeOp:
    case Symbol::GtOp:
    case Symbol::GeOp:
        return 7;
    case Symbol::ShiftLeft:
    case Symbol::ShiftRight:
        return 8;
    case Symbol::Plus:
    case Symbol::Minus:
        return 9;
    case Symbol::Star:
    case Symbol::Slash:
    case Symbol::Percent:
        return 10;
    default:
        return 0;
    }
}

std::string printableName(std::string_view text)
{
    // Control characters (C0, DEL and C1) become "?"; the rest is kept.
    std::string out;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        // Works on decoded characters rather than bytes: the byte values 0x80 to 0x9F also occur
        // inside ordinary multi-byte characters, which a test byte by byte would damage.
        char32_t c = 0;
        korr::parsers::decodeUtf8(p, end, c);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            out += '?';
        else
            korr::parsers::appendUtf8(out, c);
    }
    return out;
}

} // namespace formula_a2l

// ---------------------------------------------------------------------------
// The compiler: recursive descent over the tokens, emitting postfix code.
// ---------------------------------------------------------------------------
class FormulaA2LParser
{
public:
    // The parser appends to the program's instructions and referenced objects without clearing
    // them; FormulaA2LProgram::compile does that first. A null usedNames means that no names are
    // collected.
    FormulaA2LParser(FormulaA2LProgram& program, korr::parsers::Source& source,
                     korr::parsers::Reporter* reporter, std::vector<FormulaUsedName>* usedNames)
        : program_(program), source_(source), lexer_(source, reporter), usedNames_(usedNames)
    {}

    // True when the whole formula compiled without a message.
    bool run()
    {
        next();
        const bool ok = conditional();
        if (!ok)
            expected(formula_a2l::Symbol::Expression);
        return ok && !lexer_.isOff();
    }

private:
    using Symbol = formula_a2l::Symbol;

    // The nesting level of parentheses, conditionals, argument lists,
    // system constants and prefix operators; deeper text is refused.
    class Level
    {
    public:
        // The level is counted even when it is one too many, because the destructor takes it back
        // in either case. The constructor cannot refuse, so ok() has to be asked right after it.
        explicit Level(FormulaA2LParser& parser) : parser_(parser) { ++parser_.depth_; }
        ~Level() { --parser_.depth_; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
        bool ok()
        {
            // The limit itself is still allowed. Bounding the depth also bounds the recursion of
            // the parser, so a text of many opening parentheses ends in a message and not in an
            // exhausted call stack.
            if (parser_.depth_ <= FormulaA2L::kMaxNesting)
                return true;
            parser_.tooDeep();
            return false;
        }

    private:
        FormulaA2LParser& parser_;
    };

    void tooDeep()
    {
        report(korr::parsers::ErrorCode::Syntax,
               "Expression nested too deeply (more than " +
                   std::to_string(FormulaA2L::kMaxNesting) + " levels)");
    }
    Symbol symbol() const { return lexer_.symbol(); }
    void next()
    {
        // Comments arrive as tokens and are dropped here, so the grammar methods do not have to
        // expect them. The end of an included text does come through, since systemConstant() looks
        // for it.
        do {
            lexer_.scan();
        } while (symbol() == Symbol::Comment);
    }
    korr::parsers::Location here() const
    {
        const korr::parsers::Token& t = lexer_.token();
        // A token without text has no span to locate; the lexer's current place is used for the
        // message instead.
        return t.span.first ? lexer_.locationOf(t.span) : lexer_.currentLocation();
    }
    void expected(Symbol wanted) { lexer_.expected(wanted, lexer_.token()); }
    bool expect(Symbol wanted)
    {
        // On a mismatch the token is reported but not consumed.
        if (symbol() != wanted) {
            expected(wanted);
            return false;
        }
        next();
        return true;
    }
    void report(korr::parsers::ErrorCode code, const std::string& message)
    {
        report(code, message, here());
    }
    void report(korr::parsers::ErrorCode code, const std::string& message,
                const korr::parsers::Location& at)
    {
        lexer_.raise({code, at, message});
    }
    void use(FormulaUsedName::Kind kind, std::string_view name, const korr::parsers::Location& at)
    {
        // Callers record a name before looking it up, so the list also holds names that turn out
        // to be unknown.
        if (usedNames_)
            usedNames_->push_back({kind, korr::String::fromUtf8(name), at});
    }

    std::size_t emit(Symbol s)
    {
        FormulaCell c;
        c.code = formula_a2l::code(s);
        program_.instructions_.push_back(c);
        // Returns a position and not a reference, because later cells can make the vector move its
        // storage while a jump is still waiting for its target.
        return program_.instructions_.size() - 1;
    }
    void emit(const FormulaCell& c) { program_.instructions_.push_back(c); }

    bool conditional()
    {
        // Both branches call this method again, so conditionals group to the right: "a ? b : c ? d
        // : e" means "a ? b : (c ? d : e)".
        Level level(*this);
        if (!level.ok() || !binary(1))
            return false;
        if (symbol() != Symbol::Question)
            return true;
        next();
        // The target is filled in later. For "1 ? 2 : 3" the cells are 0: 1, 1: JumpIfZero, 2: 2,
        // 3: Jump, 4: 3; the first jump gets target 4 and the second target 5.
        const std::size_t jumpIfZero = emit(Symbol::JumpIfZero);
        if (!conditional() || !expect(Symbol::Colon))
            return false;
        const std::size_t jump = emit(Symbol::Jump);
        // Set after the Jump has been emitted, so a zero condition lands behind it, on the first
        // cell of the second branch.
        program_.instructions_[jumpIfZero].index =
            static_cast<std::uint32_t>(program_.instructions_.size());
        if (!conditional())
            return false;
        // When the conditional ends the formula, this target is one past the last instruction.
        // Both evaluators accept that as the end of the program.
        program_.instructions_[jump].index =
            static_cast<std::uint32_t>(program_.instructions_.size());
        return true;
    }

    // Precedence climbing over the binary levels: left-associative, one
    // instruction per operator after both operands.
    bool binary(int minimum)
    {
        if (!unary())
            return false;
        for (;;) {
            const Symbol op = symbol();
            const int p = formula_a2l::precedence(op);
            // A symbol that is no operator ends the operand, and so does an operator that binds
            // more loosely than this call may take; the outer call then picks it up.
            if (p == 0 || p < minimum || lexer_.isOff())
                return true;
            next();
            // The right operand takes only tighter operators, which makes equal ones group to the
            // left: "8 - 3 - 2" becomes 8 3 Minus 2 Minus = 3. It also limits this recursion to
            // one call per precedence level, so it needs no Level of its own.
            if (!binary(p + 1)) {
                expected(Symbol::Expression);
                return false;
            }
            // "&&" and "||" are emitted like the rest, after both operands. There is no short
            // circuit: an error in the right operand shows even when the left one already decides.
            emit(op);
        }
    }

    // Prefix operators are gathered in a loop (each counts as a level) and
    // emitted after their operand, innermost first.
    bool unary()
    {
        // The depth is counted by hand because the number of prefix operators is known only after
        // reading them. It is put back on the refusal inside the loop and again after the operand.
        const int outer = depth_;
        std::vector<Symbol> pending;
        for (;;) {
            const Symbol s = symbol();
            if (s != Symbol::Bang && s != Symbol::Minus && s != Symbol::Plus)
                break;
            if (++depth_ > FormulaA2L::kMaxNesting) {
                depth_ = outer;
                tooDeep();
                return false;
            }
            // A plus is remembered and counts as a level, but no instruction comes from it below.
            pending.push_back(s);
            next();
        }
        bool ok;
        // Parentheses start again with the loosest construct, a whole conditional, and need no
        // instruction: the order of the postfix code already expresses the grouping.
        if (symbol() == Symbol::LeftParen) {
            next();
            ok = conditional() && expect(Symbol::RightParen);
        } else {
            ok = primary();
        }
        depth_ = outer;
        if (!ok)
            return false;
        // The operator nearest to the operand comes last in the list and has to act first: "-!a"
        // is read as Minus, Bang and emitted as a LogicalNot Negate.
        for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
            if (*it == Symbol::Bang)
                emit(Symbol::LogicalNot);
            else if (*it == Symbol::Minus)
                emit(Symbol::Negate);
        }
        return true;
    }

    bool number(bool integer)
    {
        // A view of the current token, so it is used up before next() moves on.
        const std::string_view text = lexer_.text();
        const std::string_view head = text.substr(0, 63);
        double value = 0;
        bool ok = false;
        if (integer) {
            // Base 16 after "0x" or "0X"; a value beyond the signed 64-bit
            // range is refused rather than cut.
            std::int64_t n = 0;
            std::string_view digits = head;
            int base = 10;
            if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
                digits.remove_prefix(2);
                base = 16;
            }
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n, base);
            // At least one digit has to be read, so a bare "0x" is refused.
            ok = r.ec == std::errc() && r.ptr != digits.data();
            // A double holds integers exactly only up to 2^53; larger literals are rounded, for
            // example 9007199254740993 to 9007199254740992.
            value = static_cast<double>(n);
        } else {
            const auto r = std::from_chars(head.data(), head.data() + head.size(), value);
            ok = r.ptr != head.data() &&
                 (r.ec == std::errc() || r.ec == std::errc::result_out_of_range);
            // from_chars reports both directions with the same error and leaves the value
            // untouched, so it cannot tell them apart. The second conversion does: 1e999 gives
            // infinity, 1e-999 gives 0.
            if (r.ec == std::errc::result_out_of_range) {
                // Too large: infinity; too small: zero (as strtod answers).
                std::string copy(head.substr(0, static_cast<std::size_t>(r.ptr - head.data())));
                value = std::strtod(copy.c_str(), nullptr);
            }
        }
        if (!ok) {
            report(korr::parsers::ErrorCode::Syntax, "Invalid number: " + std::string(text));
            return false;
        }
        emit(FormulaCell::makeNumber(value));
        next();
        return true;
    }

    bool inputVariable()
    {
        const std::string_view text = lexer_.text();
        std::string_view digits = text.substr(1);
        // The value when no digits follow the first character: the short form means input 1.
        std::uint64_t n = 1;
        bool ok = true;
        if (!digits.empty()) {
            int base = 10;
            if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
                digits.remove_prefix(2);
                base = 16;
            }
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n, base);
            // Here the digits have to be used up completely, since a number followed by other
            // characters would name a different input.
            ok = r.ec == std::errc() && r.ptr == digits.data() + digits.size();
        }
        // Inputs count from 1 in the text and from 0 in the cell: "3" is stored as index 2 and
        // "0x10" as 15. Zero would wrap when 1 is subtracted, so it is refused along with numbers
        // that do not fit the cell's index. Whether such an input exists is checked only on
        // evaluation.
        if (!ok || n == 0 || n > std::numeric_limits<std::uint32_t>::max()) {
            report(korr::parsers::ErrorCode::Syntax,
                   "Invalid input variable: " + std::string(text));
            return false;
        }
        emit(FormulaCell::makeInput(static_cast<std::uint32_t>(n - 1)));
        next();
        return true;
    }

    bool systemConstant()
    {
        next();
        if (!expect(Symbol::LeftParen))
            return false;
        if (symbol() != Symbol::Identifier) {
            expected(Symbol::Identifier);
            return false;
        }
        // Copied together with its place, because reading on replaces the current token and a
        // later message still needs both.
        const std::string name(lexer_.text());
        const korr::parsers::Location at = here();
        use(FormulaUsedName::Kind::SystemConstant, name, at);
        korr::parsers::SourceFiles& files = *source_.files();
        // The registry is asked before the context, so a constant used several times in one
        // formula is fetched from the context once. The registry belongs to this compilation; the
        // next one fetches the text again.
        if (!files.findByName(name) && program_.context_) {
            if (auto text = program_.context_->systemConstant(korr::String::fromUtf8(name))) {
                const std::string bytes = text->toUtf8();
                files.add(std::vector<char>(bytes.begin(), bytes.end()), name);
            }
        }
        if (!files.findByName(name)) {
            // Nothing to include: the operand is missing.
            next();
            return false;
        }
        // The counter only grows during a compilation, so it limits the total number of inclusions
        // and not just their nesting. Constants that each name the next one twice would otherwise
        // double the text at every step without ever forming a circle.
        const auto included = includes_ >= FormulaA2L::kMaxSystemConstantIncludes
                                  ? formula_a2l::IncludingLexer::Include::Refused
                                  : lexer_.includeHere(name);
        if (included == formula_a2l::IncludingLexer::Include::NothingFollows) {
            next();
            return false;
        }
        if (included == formula_a2l::IncludingLexer::Include::Refused) {
            report(korr::parsers::ErrorCode::ExecutionError,
                   "Too many system constants included, possible infinite recursion", at);
            return false;
        }
        ++includes_;
        next();
        // The constant's text is parsed as a complete expression of its own and not pasted in as
        // loose tokens. A constant with the text "1+2" multiplied by 3 therefore gives 9, not 7.
        if (!conditional())
            return false;
        // The expression has to end where the constant's text ends. This keeps a constant from
        // supplying the closing parenthesis or an operator for the text around it.
        if (symbol() != Symbol::EndInclude) {
            expected(Symbol::RightParen);
            return false;
        }
        next();
        return expect(Symbol::RightParen);
    }

    bool objectReference(Symbol kind)
    {
        next();
        if (!expect(Symbol::LeftParen))
            return false;
        if (symbol() != Symbol::StringLiteral) {
            expected(Symbol::StringLiteral);
            return false;
        }
        // The cleaned name serves for the message as well as for the lookup below.
        const std::string name = formula_a2l::printableName(lexer_.text());
        const korr::parsers::Location at = here();
        use(FormulaUsedName::Kind::ObjectOrFunction, name, at);
        MetaObject* object = nullptr;
        // Without a context or a definition nothing can be found, and the reference is reported as
        // missing.
        Vdf* vdf = program_.context_ ? program_.context_->vdf() : nullptr;
        if (vdf) {
            const korr::String key = korr::String::fromUtf8(name);
            switch (kind) {
            case Symbol::OptionReference:
                object = vdf->findOption(key);
                break;
            case Symbol::TableReference:
                object = vdf->findTable(key);
                break;
            case Symbol::MapReference:
                object = vdf->findMap(key);
                break;
            // Channel references are the remaining kind primary() passes in; they are looked up
            // among the parameters.
            default:
                object = vdf->findParameter(key);
                break;
            }
        }
        if (!object) {
            report(korr::parsers::ErrorCode::UndeclaredIdentifier,
                   std::string(korr::parsers::lang_formula_a2l::symbolName(kind)) +
                       " not found: '" + name + "'",
                   at);
            return false;
        }
        // Each object is listed once, however often the formula names it. The list may already
        // hold objects that compile() took from the inputs.
        auto& referenced = program_.referenced_;
        if (std::find(referenced.begin(), referenced.end(), object) == referenced.end())
            referenced.push_back(object);
        emit(FormulaCell::makeObject(object));
        next();
        return expect(Symbol::RightParen);
    }

    bool functionCall()
    {
        // A copy, since the name is looked up only after the arguments have been read and the
        // token has long been replaced.
        const std::string name(lexer_.text());
        const korr::parsers::Location at = here();
        use(FormulaUsedName::Kind::ObjectOrFunction, name, at);
        next();
        if (symbol() != Symbol::LeftParen) {
            expected(Symbol::ArgumentList);
            return false;
        }
        next();
        std::uint32_t count = 0;
        // An empty list is accepted as syntax and then refused by the arity check, as the smallest
        // arity in kFunctions is 1.
        if (symbol() == Symbol::RightParen) {
            next();
        } else {
            for (;;) {
                if (!conditional()) {
                    expected(Symbol::Expression);
                    return false;
                }
                ++count;
                if (symbol() == Symbol::Comma) {
                    next();
                    continue;
                }
                if (!expect(Symbol::RightParen))
                    return false;
                break;
            }
        }
        // The lookup comes after the arguments, so a mistake inside them is reported before an
        // unknown function name.
        const auto& table = formula_a2l::functionTable();
        const auto found = table.find(name);
        if (found == table.end()) {
            report(korr::parsers::ErrorCode::UndeclaredIdentifier, "Unknown function: " + name,
                   at);
            return false;
        }
        const std::uint32_t index = found->second;
        const std::uint32_t arity = formula_a2l::kFunctions[index].arity;
        // "interp" takes a varying number of coordinates. Its upper limit is not checked while
        // compiling but by the evaluator, when the call runs.
        if (count > arity && index != formula_a2l::Interp) {
            report(korr::parsers::ErrorCode::Syntax, "Too many arguments for function: " + name,
                   at);
            return false;
        }
        if (count < arity) {
            report(korr::parsers::ErrorCode::Syntax, "Too few arguments for function: " + name,
                   at);
            return false;
        }
        FormulaCell c;
        // The arguments have already been emitted from left to right, so the call only needs to
        // say how many cells it takes: "pow(2, 3)" becomes 2 3 FunctionCall with count 2.
        c.code = formula_a2l::code(Symbol::FunctionCall);
        c.call.function = index;
        c.call.count = count;
        emit(c);
        return true;
    }

    bool primary()
    {
        if (lexer_.isOff())
            return false;
        switch (symbol()) {
        case Symbol::DoubleLiteral:
            return number(false);
        case Symbol::IntLiteral:
            return number(true);
        case Symbol::Sysc:
            return systemConstant();
        case Symbol::InputVariable:
            return inputVariable();
        case Symbol::OptionReference:
        case Symbol::TableReference:
        case Symbol::MapReference:
        case Symbol::ChannelReference:
            return objectReference(symbol());
        case Symbol::Identifier:
            return functionCall();
        default:
            // Reports nothing itself; the callers that needed an operand, such as run(), binary()
            // and functionCall(), report the missing expression.
            return false;
        }
    }

    FormulaA2LProgram& program_;
    korr::parsers::Source& source_;
    formula_a2l::IncludingLexer lexer_;
    std::vector<FormulaUsedName>* usedNames_;
    // The levels open at this moment, taken back as they close, while includes_ below counts over
    // the whole compilation.
    int depth_ = 0;
    int includes_ = 0;
};

// ---------------------------------------------------------------------------
// The evaluator.
// ---------------------------------------------------------------------------
class FormulaA2LMachine
{
public:
    using Symbol = formula_a2l::Symbol;

    // Without a context the calibration is null and is handed to the objects as it is.
    explicit FormulaA2LMachine(FormulaA2LProgram& program)
        : program_(program),
          calibration_(program.context_ ? program.context_->valueCalibration() : nullptr)
    {}

    double run()
    {
        auto& stack = program_.stack_;
        const auto& code = program_.instructions_;
        // The stack lives in the program so that its storage is reused from run to run. It is
        // cleared at the start rather than at the end, because a run that throws leaves its cells
        // behind.
        stack.clear();
        const std::uint32_t n = static_cast<std::uint32_t>(code.size());
        std::uint32_t pc = 0;
        for (; pc < n; ++pc) {
            const FormulaCell& c = code[pc];
            switch (static_cast<Symbol>(c.code)) {
            case Symbol::Number:
            case Symbol::InputVariable:
            case Symbol::ObjectReference:
                // Objects and inputs are pushed as they are, not as numbers. Functions such as
                // "min", "hex" and "interp" need the object itself; operators turn a cell into a
                // number through value() when they take it.
                stack.push_back(c);
                break;
            case Symbol::Plus:
                binary([](double a, double b) { return a + b; });
                break;
            case Symbol::Minus:
                binary([](double a, double b) { return a - b; });
                break;
            case Symbol::Star:
                binary([](double a, double b) { return a * b; });
                break;
            case Symbol::Slash:
                // Division by zero is not an error here: it gives an infinity, or NaN for 0 / 0.
                binary([](double a, double b) { return a / b; });
                break;
            case Symbol::Percent:
                // The result takes the sign of the left operand: -7 % 3 gives -1. A zero on the
                // right gives NaN.
                binary([](double a, double b) { return std::fmod(a, b); });
                break;
            case Symbol::LtOp:
                binary([](double a, double b) { return a < b ? 1.0 : 0.0; });
                break;
            case Symbol::LeOp:
                binary([](double a, double b) { return a <= b ? 1.0 : 0.0; });
                break;
            case Symbol::GtOp:
                binary([](double a, double b) { return a > b ? 1.0 : 0.0; });
                break;
            case Symbol::GeOp:
                binary([](double a, double b) { return a >= b ? 1.0 : 0.0; });
                break;
            case Symbol::EqOp:
                binary([](double a, double b) { return a == b ? 1.0 : 0.0; });
                break;
            case Symbol::NeOp:
                binary([](double a, double b) { return a != b ? 1.0 : 0.0; });
                break;
            case Symbol::LogicalAnd:
                // Both operands have been computed by now. NaN is unequal to 0 and therefore
                // counts as true.
                binary([](double a, double b) { return a != 0 && b != 0 ? 1.0 : 0.0; });
                break;
            case Symbol::LogicalOr:
                binary([](double a, double b) { return a != 0 || b != 0 ? 1.0 : 0.0; });
                break;
            case Symbol::And:
                binary([](double a, double b) {
                    // The integer result goes back into a double, so beyond 2^53 its lowest bits
                    // can be rounded away.
                    return double(formula_a2l::toInteger(a) & formula_a2l::toInteger(b));
                });
                break;
            case Symbol::Xor:
                binary([](double a, double b) {
                    return double(formula_a2l::toInteger(a) ^ formula_a2l::toInteger(b));
                });
                break;
            case Symbol::BitOr:
                binary([](double a, double b) {
                    return double(formula_a2l::toInteger(a) | formula_a2l::toInteger(b));
                });
                break;
            case Symbol::ShiftLeft:
                binary([](double a, double b) {
                    return double(formula_a2l::shiftLeftBits(formula_a2l::toInteger(a),
                                                             formula_a2l::toInteger(b)));
                });
                break;
            case Symbol::ShiftRight:
                binary([](double a, double b) {
                    return double(formula_a2l::shiftRightBits(formula_a2l::toInteger(a),
                                                              formula_a2l::toInteger(b)));
                });
                break;
            case Symbol::Negate: {
                // The top cell is replaced in place; an object or input in it becomes a plain
                // number from here on.
                FormulaCell& top = topCell();
                top = FormulaCell::makeNumber(-value(top));
                break;
            }
            case Symbol::LogicalNot: {
                FormulaCell& top = topCell();
                top = FormulaCell::makeNumber(value(top) == 0 ? 1.0 : 0.0);
                break;
            }
            case Symbol::JumpIfZero: {
                const double condition = value(topCell());
                stack.pop_back();
                // The loop adds 1 after every instruction, so the target is stored one lower: a
                // jump to 4 sets 3. A NaN condition is not equal to 0 and takes the first branch.
                if (condition == 0)
                    pc = c.index - 1;
                break;
            }
            case Symbol::Jump:
                pc = c.index - 1;
                break;
            case Symbol::FunctionCall:
                call(c.call.function, c.call.count);
                break;
            default:
                break;
            }
        }
        program_.pc_ = pc;
        if (stack.empty())
            return formula_a2l::kNaN;
        // The last cell may still be an object or an input, as in a formula that consists of a
        // single reference, so it is turned into a number here.
        return value(stack.back());
    }

private:
    [[noreturn]] static void fail(const char* message)
    {
        throw FormulaA2LVMException(korr::String(message));
    }

    FormulaCell& topCell()
    {
        if (program_.stack_.empty())
            fail("Expected value");
        return program_.stack_.back();
    }

    template <class Op>
    void binary(Op op)
    {
        auto& stack = program_.stack_;
        if (stack.size() < 2)
            fail("Expected value");
        // The right operand is on top and is evaluated first, so when both operands fail, the
        // error of the right one is reported.
        const double right = value(stack.back());
        stack.pop_back();
        // The result overwrites the left operand's cell, so two cells become one. The reference
        // stays valid because nothing is pushed while it is held.
        FormulaCell& left = stack.back();
        left = FormulaCell::makeNumber(op(value(left), right));
    }

    // Follows input variables to the cell they stand for. A chain longer
    // than the inputs runs in a circle.
    const FormulaCell& resolve(const FormulaCell& cell) const
    {
        const FormulaCell* c = &cell;
        const auto& inputs = program_.inputs_;
        std::size_t hops = 0;
        while (c->code == formula_a2l::code(Symbol::InputVariable)) {
            if (c->index >= inputs.size())
                fail("Input variable index out of range");
            // A chain without repetition visits each input at most once. With two inputs that name
            // each other, the third step exceeds the size 2 and ends the loop.
            if (++hops > inputs.size())
                fail("Input variables refer to each other in a circle");
            c = &inputs[c->index];
        }
        return *c;
    }

    double value(const FormulaCell& cell)
    {
        // The common case, answered before any chain is followed.
        if (cell.code == formula_a2l::code(Symbol::Number))
            return cell.number;
        const FormulaCell& c = resolve(cell);
        if (c.code == formula_a2l::code(Symbol::Number))
            return c.number;
        if (c.code == formula_a2l::code(Symbol::ObjectReference))
            return objectValue(c.object, false);
        // A cell of another kind counts as 0. Such a cell comes from "arg" with an index outside
        // the inputs.
        return 0;
    }

    // ---- Object values ----
    double element(MetaObject* object, int index, bool raw)
    {
        // The raw flag selects between the object's stored value and its converted one; both are
        // read through the same calibration.
        const Var v = raw ? object->getRaw(index, nullptr, calibration_)
                          : object->getReal(index, calibration_);
        return v.toDouble();
    }

    // The fractional position of `x` on an axis of breakpoints b0 .. b(n-1):
    // between the first pair of neighbours that brackets it (rising or
    // falling), else at the end it lies beyond (by the axis's main
    // direction); a single breakpoint gives 0, NaN the last position.
    double axisPosition(MetaObject* axis, double x)
    {
        const int n = axis ? axis->siteCount(calibration_) : 0;
        if (n <= 1)
            return 0;
        if (std::isnan(x))
            return n - 1;
        const double first = element(axis, 0, false);
        double previous = first;
        int up = 0;
        int down = 0;
        for (int i = 1; i < n; ++i) {
            const double current = element(axis, i, false);
            if (current > previous)
                ++up;
            else if (current < previous)
                ++down;
            // Exact hits are answered before interpolating. Where breakpoints repeat, the first of
            // them wins: on 0, 5, 5, 10 the value 5 gives position 1.
            if (x == previous)
                return i - 1;
            if (x == current)
                return i;
            // On the axis 0, 10, 20 the value 15 lies in the second gap and gives 1 + (15 - 10) /
            // (20 - 10) = 1.5. On the falling axis 20, 10, 0 the next test answers 0 + (20 - 15) /
            // (20 - 10) = 0.5.
            if (previous < x && x < current)
                return (i - 1) + (x - previous) / (current - previous);
            if (current < x && x < previous)
                return (i - 1) + (previous - x) / (previous - current);
            previous = current;
        }
        // No pair brackets x, so it is held to one end. On 10, 20, 30 the value 5 gives 0 and 40
        // gives 2; on 30, 20, 10 the value 40 gives 0. An axis with as many rises as falls, a flat
        // one included, is treated as rising.
        if (up >= down)
            return x < first ? 0 : n - 1;
        return x > first ? 0 : n - 1;
    }

    // Multilinear interpolation of the object's values at 1 to 5 positions.
    double interpolate(MetaObject* object, const double* positions, int k, bool raw)
    {
        // The arrays below have room for five axes, so the count is checked before anything is
        // written to them.
        if (k < 1)
            fail("Too few arguments for interp");
        if (k > 5)
            fail("Too many arguments for interp");
        const int axes = std::max(object->axisCount(calibration_), 0);
        // Positions beyond the object's axes keep one site and base 0, so they cannot move the
        // element number.
        int sites[5] = {1, 1, 1, 1, 1};
        int base[5] = {0, 0, 0, 0, 0};
        double fraction[5] = {0, 0, 0, 0, 0};
        for (int j = 0; j < k; ++j) {
            if (j < axes) {
                MetaObject* a = object->axis(j, calibration_);
                sites[j] = a ? std::max(a->siteCount(calibration_), 1) : 1;
            }
            // Positions come from the axis lookup and lie in 0 .. sites - 1;
            // a NaN position counts as 0. The base is the truncated position
            // held to the axis, the fraction what is left of it (0 .. 1).
            const double p = std::isnan(positions[j]) ? 0.0 : positions[j];
            // Holding the base to the axis matters even for valid positions: the last position n -
            // 1 gives base n - 1 and fraction 0, not a base beyond the end.
            const std::int64_t b = std::clamp<std::int64_t>(formula_a2l::toInteger(p), 0,
                                                            sites[j] - 1);
            base[j] = static_cast<int>(b);
            fraction[j] = std::clamp(p - double(b), 0.0, 1.0);
        }
        // Element numbers: the last axis varies fastest; axes past the
        // positions stay at site 0.
        std::int64_t stride[5] = {0, 0, 0, 0, 0};
        std::int64_t s = 1;
        // For axes of 3 and 4 sites the strides are 4 and 1, so site 1 of the first and site 2 of
        // the second axis is element 1 * 4 + 2 = 6. Axes after the fifth have no slot in the array
        // but still count in the product, otherwise the strides of the earlier ones would be too
        // small.
        for (int j = axes - 1; j >= 0; --j) {
            MetaObject* a = object->axis(j, calibration_);
            const int n = a ? std::max(a->siteCount(calibration_), 1) : 1;
            if (j < 5)
                stride[j] = s;
            s *= n;
        }
        double sum = 0;
        // Each number below 2^k describes one corner of the surrounding cell: bit j chooses the
        // lower or upper neighbour on axis j. With one axis, values 10 and 20 at sites 1 and 2 and
        // position 1.5, the sum is 0.5 * 10 + 0.5 * 20 = 15.
        for (int corner = 0; corner < (1 << k); ++corner) {
            double weight = 1;
            std::int64_t index = 0;
            for (int j = 0; j < k; ++j) {
                const bool high = (corner >> j) & 1;
                weight *= high ? fraction[j] : 1 - fraction[j];
                // At the last site there is no upper neighbour. Its weight is 0 there, but the
                // element is read all the same, so the index has to stay on the axis.
                const int site = std::min(base[j] + (high ? 1 : 0), sites[j] - 1);
                if (j < axes)
                    index += stride[j] * site;
            }
            sum += weight * element(object, static_cast<int>(index), raw);
        }
        return sum;
    }

    double objectValue(MetaObject* object, bool raw)
    {
        // Reference cells can be made with a null object, for example as inputs; that shows up
        // here, when the value is needed.
        if (!object)
            fail("Object reference is null");
        const int axes = object->axisCount(calibration_);
        // Without axes the object has a single value, its element 0.
        if (axes <= 0)
            return element(object, 0, raw);
        // Only the first five axes take part; interpolate() leaves the others at site 0.
        const int k = std::min(axes, 5);
        double positions[5];
        for (int i = 0; i < k; ++i) {
            MetaObject* a = object->axis(i, calibration_);
            positions[i] = a ? axisPosition(a, element(a, 0, false)) : 0.0;
        }
        return interpolate(object, positions, k, raw);
    }

    double extreme(MetaObject* object, bool largest)
    {
        // Starting with the first element gives an object without axes its only value and a table
        // a real candidate, so no artificial start value is needed.
        double best = element(object, 0, false);
        if (object->axisCount(calibration_) <= 0)
            return best;
        const int n = object->siteCount(calibration_);
        for (int i = 0; i < n; ++i) {
            const double v = element(object, i, false);
            if (largest ? v > best : v < best)
                best = v;
        }
        return best;
    }

    // ---- Functions ----
    void call(std::uint32_t function, std::uint32_t count)
    {
        auto& stack = program_.stack_;
        // Each function leaves its result in the cell of its first argument, so a call without
        // arguments would have nowhere to put it.
        if (count == 0 || stack.size() < count)
            fail("Expected value");
        // Points into the stack itself. Nothing may be pushed while it is in use, since the vector
        // could move its cells.
        FormulaCell* args = stack.data() + (stack.size() - count);
        double result = 0;
        switch (function) {
        case formula_a2l::Hex:
        case formula_a2l::Phy:
        case formula_a2l::Min:
        case formula_a2l::Max: {
            // The cell is resolved but not turned into a number, because these four need the
            // object behind it. A plain number is passed through: "min(5)" gives 5.
            const FormulaCell& c = resolve(args[0]);
            if (c.code == formula_a2l::code(Symbol::Number))
                result = c.number;
            else if (c.code != formula_a2l::code(Symbol::ObjectReference))
                result = 0;
            else if (function == formula_a2l::Hex)
                result = objectValue(c.object, true);
            else if (function == formula_a2l::Phy)
                result = objectValue(c.object, false);
            else
                result = extreme(c.object, function == formula_a2l::Max);
            break;
        }
        case formula_a2l::Arg: {
            // Counts from 0, unlike the input variables in the text, which count from 1: "arg(0)"
            // is the first input. The argument is truncated, so 1.9 picks index 1.
            const std::int64_t n = formula_a2l::toInteger(value(args[0]));
            const auto& inputs = program_.inputs_;
            if (n >= 0 && std::uint64_t(n) < inputs.size()) {
                // The whole cell is copied and not its value, so an object chosen this way can
                // still be passed on to "hex", "max" or "interp".
                args[0] = inputs[std::size_t(n)];
            } else {
                args[0] = FormulaCell();
                // No symbol the evaluator handles: value() reads such a cell as 0, so an index
                // outside the inputs is not an error.
                args[0].code = 0;
            }
            stack.resize(stack.size() - (count - 1));
            // Leaves before the common ending, which would replace the chosen cell with a number.
            return;
        }
        case formula_a2l::Interp: {
            if (count < 2)
                fail("Too few arguments for interp");
            if (count > 6)
                fail("Too many arguments for interp");
            // The first argument is the object and the others are coordinates, which is why six
            // arguments are the most that five positions can hold.
            const int k = static_cast<int>(count) - 1;
            double x[5];
            for (int i = 0; i < k; ++i)
                x[i] = value(args[1 + i]);
            const FormulaCell& c = resolve(args[0]);
            if (c.code != formula_a2l::code(Symbol::ObjectReference) || !c.object)
                fail("Object reference is null");
            MetaObject* object = c.object;
            const int axes = object->axisCount(calibration_);
            double positions[5];
            for (int i = 0; i < k; ++i) {
                // Coordinates beyond the object's axes are evaluated, so their errors still count,
                // but get position 0 and do not change the result.
                MetaObject* a = i < axes ? object->axis(i, calibration_) : nullptr;
                positions[i] = a ? axisPosition(a, x[i]) : 0.0;
            }
            // For one axis 0, 10, 20 with the values 1, 2, 4 the coordinate 15 gives position 1.5
            // and the result 0.5 * 2 + 0.5 * 4 = 3.
            result = interpolate(object, positions, k, false);
            break;
        }
        // What remains are functions of plain numbers. The fast form repeats them in unary() and
        // binaryCall(), so a change here has to be made there as well.
        default: {
            const double a = value(args[0]);
            switch (function) {
            case formula_a2l::Sin:
                result = std::sin(a);
                break;
            case formula_a2l::Cos:
                result = std::cos(a);
                break;
            case formula_a2l::Tan:
                result = std::tan(a);
                break;
            case formula_a2l::Asin:
                result = std::asin(a);
                break;
            case formula_a2l::Acos:
                result = std::acos(a);
                break;
            case formula_a2l::Atan:
                result = std::atan(a);
                break;
            case formula_a2l::Atan2:
                result = std::atan2(a, count > 1 ? value(args[1]) : 0.0);
                break;
            case formula_a2l::Sinh:
                result = std::sinh(a);
                break;
            case formula_a2l::Cosh:
                result = std::cosh(a);
                break;
            case formula_a2l::Tanh:
                result = std::tanh(a);
                break;
            case formula_a2l::Asinh:
                result = std::asinh(a);
                break;
            case formula_a2l::Acosh:
                result = std::acosh(a);
                break;
            case formula_a2l::Atanh:
                result = std::atanh(a);
                break;
            case formula_a2l::Exp:
                result = std::exp(a);
                break;
            case formula_a2l::Log:
                result = std::log(a);
                break;
            case formula_a2l::Log10:
                result = std::log10(a);
                break;
            case formula_a2l::Sqrt:
                result = std::sqrt(a);
                break;
            case formula_a2l::Abs:
                result = std::fabs(a);
                break;
            case formula_a2l::Pow:
                result = std::pow(a, count > 1 ? value(args[1]) : 0.0);
                break;
            default:
                result = 0;
                break;
            }
            break;
        }
        }
        // The result takes the place of the first argument and the other arguments are dropped, so
        // the stack shrinks by count - 1.
        args[0] = FormulaCell::makeNumber(result);
        stack.resize(stack.size() - (count - 1));
    }

    FormulaA2LProgram& program_;
    ICalibration* calibration_;
};

// ---------------------------------------------------------------------------
// The lowered form evaluate() runs first: one flat array of steps over
// unboxed doubles, the top of the stack kept in a local (the accumulator),
// constants folded and a constant or input operand fused into the operator
// that takes it. It covers numbers, input variables, the operators, the
// conditional and the functions that need no object; a program naming an
// object (or anything else unusual) has none. Input variables that are not
// plain numbers, or an index past the inputs, make the run give up before
// it has any effect, and the reference evaluation answers instead (with its
// errors in its order).
// ---------------------------------------------------------------------------

// The binary operators: name, symbol, and the result from the left operand
// `a` and the right operand `b` (as the reference evaluation computes it).
#define FORMULA_A2L_BINARY_OPS(X)                                                                  \
    X(Add, Plus, a + b)                                                                            \
    X(Sub, Minus, a - b)                                                                           \
    X(Mul, Star, a* b)                                                                             \
    X(Div, Slash, a / b)                                                                           \
    X(Mod, Percent, std::fmod(a, b))                                                               \
    X(Lt, LtOp, a < b ? 1.0 : 0.0)                                                                 \
    X(Le, LeOp, a <= b ? 1.0 : 0.0)                                                                \
    X(Gt, GtOp, a > b ? 1.0 : 0.0)                                                                 \
    X(Ge, GeOp, a >= b ? 1.0 : 0.0)                                                                \
    X(Eq, EqOp, a == b ? 1.0 : 0.0)                                                                \
    X(Ne, NeOp, a != b ? 1.0 : 0.0)                                                                \
    X(LogAnd, LogicalAnd, a != 0 && b != 0 ? 1.0 : 0.0)                                            \
    X(LogOr, LogicalOr, a != 0 || b != 0 ? 1.0 : 0.0)                                              \
    X(BitAnd, And, double(formula_a2l::toInteger(a) & formula_a2l::toInteger(b)))                  \
    X(BitXor, Xor, double(formula_a2l::toInteger(a) ^ formula_a2l::toInteger(b)))                  \
    X(BitOr, BitOr, double(formula_a2l::toInteger(a) | formula_a2l::toInteger(b)))                 \
    X(Shl, ShiftLeft,                                                                              \
      double(formula_a2l::shiftLeftBits(formula_a2l::toInteger(a), formula_a2l::toInteger(b))))    \
    X(Shr, ShiftRight,                                                                             \
      double(formula_a2l::shiftRightBits(formula_a2l::toInteger(a), formula_a2l::toInteger(b))))

// Every kind of step, in the order of FormulaA2LFastCode::Op: X(name) for
// one step, B(name, symbol, expr) for the four steps of a binary operator.
#define FORMULA_A2L_STEPS(X, B)                                                                    \
    X(LoadK)                                                                                       \
    X(LoadX)                                                                                       \
    FORMULA_A2L_BINARY_OPS(B)                                                                      \
    X(Negate)                                                                                      \
    X(Not)                                                                                         \
    X(Call1)                                                                                       \
    X(Call2)                                                                                       \
    X(Arg)                                                                                         \
    X(JumpIfZero)                                                                                  \
    X(Jump)                                                                                        \
    X(End)

// An instance is built once by lower() at the end of a compilation and then run any number of
// times. Its steps stay fixed afterwards; run() writes only to the scratch stack, which is shared
// between runs, so two runs of the same instance must not overlap.
class FormulaA2LFastCode
{
public:
    using Symbol = formula_a2l::Symbol;

    // The lowered form of `program`'s instructions, or null when they use
    // anything it does not cover.
    static std::unique_ptr<FormulaA2LFastCode> lower(const FormulaA2LProgram& program)
    {
        // The constructor is private, which rules out make_unique.
        auto fast = std::unique_ptr<FormulaA2LFastCode>(new FormulaA2LFastCode);
        if (!fast->build(program.instructions_))
            return nullptr;
        return fast;
    }

    // The program's value; where this form gives up (see above), the
    // reference evaluation's.
    double run(FormulaA2LProgram& program)
    {
        const std::vector<FormulaCell>& inputs = program.inputs_;
        // The inputs can be changed between runs, so their number is compared each time. This one
        // test covers the unchecked input accesses of the steps below, except "Arg", which
        // computes its index and checks it itself.
        if (inputLimit_ > inputs.size())
            return program.evaluateReference();
        const FormulaCell* const in = inputs.data();
        const Step* const base = steps_.data();
        const Step* s = base;
        // Points to the next free slot for values below the accumulator. For "input 0 plus 1,
        // times input 1" with inputs 2 and 5, AddXK stores the initial NaN and sets acc to 3, MulX
        // makes it 15 and End returns it.
        double* sp = scratch_.data();
        double acc = formula_a2l::kNaN;
        constexpr std::uint32_t number = formula_a2l::code(Symbol::Number);
        // Every step ends in a jump of its own to the next step's code
        // (labels as values, which GCC and Clang offer), so the processor
        // predicts each step's successor separately.
#define FORMULA_A2L_LABEL(name) &&op_##name,
#define FORMULA_A2L_LABELS(name, symbol, expr)                                                     \
    &&op_##name, &&op_##name##K, &&op_##name##X, &&op_##name##XK,
        // The table is indexed by Op. Labels and enumerators both come from FORMULA_A2L_STEPS, and
        // the four labels of an operator have to stand in the same order as its four enumerators.
        static const void* const labels[] = {
            FORMULA_A2L_STEPS(FORMULA_A2L_LABEL, FORMULA_A2L_LABELS)};
#undef FORMULA_A2L_LABELS
#undef FORMULA_A2L_LABEL
#define FORMULA_A2L_STEP(name) op_##name:
// Moves to the following step before jumping, whereas the jump macro below selects its step
// directly and must not advance.
#define FORMULA_A2L_NEXT() goto* labels[static_cast<int>((++s)->op)]
#define FORMULA_A2L_GOTO(step)                                                                     \
    do {                                                                                           \
        s = base + (step);                                                                         \
        goto* labels[static_cast<int>(s->op)];                                                     \
    } while (false)
        // The first step is entered without advancing. There is one to enter even for the shortest
        // program, as build() appends End.
        goto* labels[static_cast<int>(s->op)];
        FORMULA_A2L_STEP(LoadK)
        {
            *sp++ = acc;
            acc = s->k;
            FORMULA_A2L_NEXT();
        }
        FORMULA_A2L_STEP(LoadX)
        {
            // Inputs can hold objects or refer to other inputs, which this form does not follow.
            // The reference evaluation then starts from the beginning; the values computed so far
            // are simply abandoned.
            const FormulaCell& c = in[s->index];
            if (c.code != number)
                return program.evaluateReference();
            *sp++ = acc;
            acc = c.number;
            FORMULA_A2L_NEXT();
        }
// The plain form takes the left operand from the stack and the right one from the accumulator. The
// K and X forms have the left operand in the accumulator and leave the stack alone. XK brings both
// operands itself, so it first saves the accumulator, as a load would. The names a and b have to
// match those in the operator list.
#define FORMULA_A2L_CASES(name, symbol, expr)                                                      \
    FORMULA_A2L_STEP(name)                                                                         \
    {                                                                                              \
        const double a = *--sp;                                                                    \
        const double b = acc;                                                                      \
        acc = (expr);                                                                              \
        FORMULA_A2L_NEXT();                                                                        \
    }                                                                                              \
    FORMULA_A2L_STEP(name##K)                                                                      \
    {                                                                                              \
        const double a = acc;                                                                      \
        const double b = s->k;                                                                     \
        acc = (expr);                                                                              \
        FORMULA_A2L_NEXT();                                                                        \
    }                                                                                              \
    FORMULA_A2L_STEP(name##X)                                                                      \
    {                                                                                              \
        const FormulaCell& c = in[s->index];                                                       \
        if (c.code != number)                                                                      \
            return program.evaluateReference();                                                    \
        const double a = acc;                                                                      \
        const double b = c.number;                                                                 \
        acc = (expr);                                                                              \
        FORMULA_A2L_NEXT();                                                                        \
    }                                                                                              \
    FORMULA_A2L_STEP(name##XK)                                                                     \
    {                                                                                              \
        const FormulaCell& c = in[s->index];                                                       \
        if (c.code != number)                                                                      \
            return program.evaluateReference();                                                    \
        *sp++ = acc;                                                                               \
        const double a = c.number;                                                                 \
        const double b = s->k;                                                                     \
        acc = (expr);                                                                              \
        FORMULA_A2L_NEXT();                                                                        \
    }
        FORMULA_A2L_BINARY_OPS(FORMULA_A2L_CASES)
#undef FORMULA_A2L_CASES
        FORMULA_A2L_STEP(Negate)
        {
            acc = -acc;
            FORMULA_A2L_NEXT();
        }
        FORMULA_A2L_STEP(Not)
        {
            acc = acc == 0 ? 1.0 : 0.0;
            FORMULA_A2L_NEXT();
        }
        FORMULA_A2L_STEP(Call1)
        {
            acc = unary(s->index, acc);
            FORMULA_A2L_NEXT();
        }
        FORMULA_A2L_STEP(Call2)
        {
            // The first argument lies deeper and the second is in the accumulator: for "pow(2, 3)"
            // a is 2 and acc is 3.
            const double a = *--sp;
            acc = binaryCall(s->index, a, acc);
            FORMULA_A2L_NEXT();
        }
        FORMULA_A2L_STEP(Arg)
        {
            // The argument, truncated, picks an input: a number gives its
            // value, none gives 0, anything else is left to the reference.
            const std::int64_t n = formula_a2l::toInteger(acc);
            if (n >= 0 && std::uint64_t(n) < inputs.size()) {
                if (in[n].code != number)
                    return program.evaluateReference();
                acc = in[n].number;
            } else {
                acc = 0;
            }
            FORMULA_A2L_NEXT();
        }
        FORMULA_A2L_STEP(JumpIfZero)
        {
            // The condition is kept aside because popping it refills the accumulator with the
            // value below. Both branches then start at the same depth.
            const double condition = acc;
            acc = *--sp;
            if (condition == 0)
                FORMULA_A2L_GOTO(s->index);
            FORMULA_A2L_NEXT();
        }
        FORMULA_A2L_STEP(Jump)
        {
            FORMULA_A2L_GOTO(s->index);
        }
        FORMULA_A2L_STEP(End)
        {
            return acc;
        }
#undef FORMULA_A2L_STEP
#undef FORMULA_A2L_NEXT
#undef FORMULA_A2L_GOTO
    }

private:
    // LoadK pushes the constant k, LoadX input `index`; each binary
    // operator comes as itself (on the two top values), with K (the top
    // value and the constant k), with X (the top value and input `index`)
    // and with XK (pushes input `index` combined with the constant k); Call1 and Call2 apply
    // function `index` to the one or two top values; JumpIfZero pops and goes to step `index` when
    // the value was 0, Jump goes there always.
    enum class Op : std::uint8_t
    {
// The order within each group (plain, K, X, XK) is what constantForm(), inputForm() and
// inputConstantForm() rely on when they add 1, 2 or 3.
#define FORMULA_A2L_ENUM(name) name,
#define FORMULA_A2L_ENUMS(name, symbol, expr) name, name##K, name##X, name##XK,
        FORMULA_A2L_STEPS(FORMULA_A2L_ENUM, FORMULA_A2L_ENUMS)
#undef FORMULA_A2L_ENUMS
#undef FORMULA_A2L_ENUM
    };

    struct Step
    {
        Op op = Op::End;
        // An input, a function or a step number, depending on the operation. While build() is
        // running, a jump holds the number of an instruction here.
        std::uint32_t index = 0;
        double k = 0;
    };

    FormulaA2LFastCode() = default;

    static double unary(std::uint32_t function, double a)
    {
        // Used for constants while building and for the Call1 step while running, so both give the
        // same result. The functions that take an object and "arg" are handled by build() and do
        // not get here.
        switch (function) {
        case formula_a2l::Sin:
            return std::sin(a);
        case formula_a2l::Cos:
            return std::cos(a);
        case formula_a2l::Tan:
            return std::tan(a);
        case formula_a2l::Asin:
            return std::asin(a);
        case formula_a2l::Acos:
            return std::acos(a);
        case formula_a2l::Atan:
            return std::atan(a);
        case formula_a2l::Sinh:
            return std::sinh(a);
        case formula_a2l::Cosh:
            return std::cosh(a);
        case formula_a2l::Tanh:
            return std::tanh(a);
        case formula_a2l::Asinh:
            return std::asinh(a);
        case formula_a2l::Acosh:
            return std::acosh(a);
        case formula_a2l::Atanh:
            return std::atanh(a);
        case formula_a2l::Exp:
            return std::exp(a);
        case formula_a2l::Log:
            return std::log(a);
        case formula_a2l::Log10:
            return std::log10(a);
        case formula_a2l::Sqrt:
            return std::sqrt(a);
        case formula_a2l::Abs:
            return std::fabs(a);
        default:
            return 0;
        }
    }

    static double binaryCall(std::uint32_t function, double a, double b)
    {
        // Two functions in the table take exactly two arguments besides "interp", which check()
        // refuses; what is not "atan2" is therefore "pow".
        return function == formula_a2l::Atan2 ? std::atan2(a, b) : std::pow(a, b);
    }

    // Dividing by a power of two whose reciprocal is a double gives the
    // same double as multiplying by that reciprocal: both round the same
    // exact quotient.
    static bool exactReciprocal(double k)
    {
        int e = 0;
        // frexp gives a mantissa of 0.5 exactly for powers of two: 8 is 0.5 * 2^4 and passes, 10
        // is 0.625 * 2^4 and does not. Zero has mantissa 0, so a division by zero stays a
        // division.
        if (!std::isfinite(k) || std::fabs(std::frexp(k, &e)) != 0.5)
            return false;
        // For the smallest doubles the reciprocal overflows to infinity; the tests below reject
        // that case.
        const double r = 1 / k;
        return r != 0 && std::isfinite(r) && std::fabs(std::frexp(r, &e)) == 0.5 && r * k == 1;
    }

    static bool isBinary(std::uint32_t code)
    {
        // The cases are generated from the operator list, as they are in stackForm(), fold() and
        // run(), so an operator added to that list is known to all four.
        switch (static_cast<Symbol>(code)) {
#define FORMULA_A2L_SYMBOLS(name, symbol, expr) case Symbol::symbol:
            FORMULA_A2L_BINARY_OPS(FORMULA_A2L_SYMBOLS)
#undef FORMULA_A2L_SYMBOLS
            return true;
        default:
            return false;
        }
    }

    // The stack operator, and its forms with a constant and an input as the
    // right operand, for a binary operator's symbol.
    static Op stackForm(std::uint32_t code)
    {
        switch (static_cast<Symbol>(code)) {
#define FORMULA_A2L_FORMS(name, symbol, expr)                                                      \
    case Symbol::symbol:                                                                           \
        return Op::name;
            FORMULA_A2L_BINARY_OPS(FORMULA_A2L_FORMS)
#undef FORMULA_A2L_FORMS
        default:
            // Not reached for code that check() has accepted, since it lets only binary operators
            // get this far.
            return Op::End;
        }
    }
    static Op constantForm(Op stack)
    {
        // The three helpers are valid only for the plain form of a binary operator; added to
        // another step they would name an unrelated one.
        return static_cast<Op>(static_cast<int>(stack) + 1);
    }
    static Op inputForm(Op stack)
    {
        return static_cast<Op>(static_cast<int>(stack) + 2);
    }
    static Op inputConstantForm(Op stack)
    {
        return static_cast<Op>(static_cast<int>(stack) + 3);
    }

    static double fold(std::uint32_t code, double a, double b)
    {
        // Evaluates the same expressions as the steps in run(), so folding a constant while
        // building does not change the result.
        switch (static_cast<Symbol>(code)) {
#define FORMULA_A2L_FOLD(name, symbol, expr)                                                       \
    case Symbol::symbol:                                                                           \
        return (expr);
            FORMULA_A2L_BINARY_OPS(FORMULA_A2L_FOLD)
#undef FORMULA_A2L_FOLD
        default:
            return 0;
        }
    }

    // Checks the stack depth before every instruction (the same on every
    // path that reaches it, never below what an instruction takes, one
    // value at the end; jumps only forward) and notes the jump targets.
    bool check(const std::vector<FormulaCell>& code, std::vector<bool>& target,
               std::size_t& maxDepth)
    {
        const std::size_t n = code.size();
        // -1 marks an instruction that no jump has reached yet; the other entries hold the depth a
        // jump arrives with. The extra element stands for the end of the program, which is a valid
        // target.
        std::vector<std::int64_t> depthAt(n + 1, -1);
        target.assign(n + 1, false);
        std::int64_t depth = 0;
        bool reachable = true;
        maxDepth = 0;
        for (std::size_t i = 0; i <= n; ++i) {
            if (depthAt[i] >= 0) {
                // Falling through and jumping have to arrive with the same depth, otherwise no
                // fixed place on the stack would exist for the values that follow.
                if (reachable && depthAt[i] != depth)
                    return false;
                depth = depthAt[i];
                reachable = true;
            }
            if (!reachable)
                return false; // code no path reaches: not made by the compiler
            if (i == n)
                break;
            const FormulaCell& c = code[i];
            std::int64_t takes = 0;
            std::int64_t gives = 0;
            switch (static_cast<Symbol>(c.code)) {
            case Symbol::Number:
                gives = 1;
                break;
            case Symbol::InputVariable:
                gives = 1;
                // Notes the input while passing over it; run() compares this limit with the number
                // of inputs.
                inputLimit_ = std::max<std::size_t>(inputLimit_, std::size_t(c.index) + 1);
                break;
            case Symbol::Negate:
            case Symbol::LogicalNot:
                takes = gives = 1;
                break;
            case Symbol::FunctionCall: {
                const std::uint32_t f = c.call.function;
                // "interp" needs an object. A count that differs from the table's arity is refused
                // too, as build() chooses Call1 or Call2 by it.
                if (f >= formula_a2l::FunctionCount || f == formula_a2l::Interp ||
                    c.call.count != formula_a2l::kFunctions[f].arity)
                    return false;
                takes = c.call.count;
                gives = 1;
                break;
            }
            case Symbol::JumpIfZero:
            case Symbol::Jump: {
                // Forward targets let a single pass see each jump before its destination, and they
                // rule out loops, so a run ends after at most one visit to each step.
                if (c.index <= i || c.index > n)
                    return false;
                takes = c.code == formula_a2l::code(Symbol::JumpIfZero) ? 1 : 0;
                const std::int64_t after = depth - takes;
                if (after < 0 || (depthAt[c.index] >= 0 && depthAt[c.index] != after))
                    return false;
                // For "1 ? 2 : 3" the first jump notes depth 0 for instruction 4 and the second
                // depth 1 for the end at 5. Instruction 4 then starts again at 0, pushes its value
                // and meets the end at the same depth 1.
                depthAt[c.index] = after;
                target[c.index] = true;
                gives = 0;
                break;
            }
            default:
                if (!isBinary(c.code))
                    return false; // an object, or a code the compiler does not make
                takes = 2;
                gives = 1;
                break;
            }
            if (depth < takes)
                return false;
            depth += gives - takes;
            maxDepth = std::max<std::size_t>(maxDepth, std::size_t(depth));
            // Nothing falls through an unconditional jump; the next instruction counts only if an
            // earlier jump leads to it.
            if (c.code == formula_a2l::code(Symbol::Jump))
                reachable = false;
        }
        return depth == 1;
    }

    bool build(const std::vector<FormulaCell>& code)
    {
        std::vector<bool> target;
        std::size_t maxDepth = 0;
        // The rest of this method does no checks of its own, so the code has to pass check()
        // before any step is made from it.
        if (code.empty() || !check(code, target, maxDepth))
            return false;
        const std::size_t n = code.size();
        // Maps an instruction number to a step number. They drift apart because merged
        // instructions share a step; the extra entry is for jumps to the end.
        std::vector<std::uint32_t> stepOf(n + 1, 0);
        std::vector<std::size_t> jumps;
        // Steps before `barrier` stay as they are: a jump may land on the
        // step at it, so nothing before it is merged with what follows.
        std::size_t barrier = 0;
        const auto constantAt = [&](std::size_t back) -> const Step* {
            // Gives the step `back` places from the end if it is a constant that may still be
            // merged. The pointer leads into steps_ and is not valid after a push or pop.
            if (steps_.size() < back || steps_.size() - back < barrier)
                return nullptr;
            const Step& s = steps_[steps_.size() - back];
            return s.op == Op::LoadK ? &s : nullptr;
        };
        for (std::size_t i = 0; i < n; ++i) {
            if (target[i])
                barrier = steps_.size();
            // Only entries of jump targets are read later. For those the barrier has just been
            // set, so the instruction's first step really begins at this place.
            stepOf[i] = static_cast<std::uint32_t>(steps_.size());
            const FormulaCell& c = code[i];
            switch (static_cast<Symbol>(c.code)) {
            case Symbol::Number:
                steps_.push_back({Op::LoadK, 0, c.number});
                break;
            case Symbol::InputVariable:
                steps_.push_back({Op::LoadX, c.index, 0});
                break;
            case Symbol::Negate:
            case Symbol::LogicalNot: {
                const bool negate = c.code == formula_a2l::code(Symbol::Negate);
                // "-5" needs no step of its own: the loaded constant changes its sign, and a
                // following operator can still merge with it.
                if (const Step* k = constantAt(1)) {
                    const double a = k->k;
                    steps_.back().k = negate ? -a : (a == 0 ? 1.0 : 0.0);
                } else {
                    steps_.push_back({negate ? Op::Negate : Op::Not, 0, 0});
                }
                break;
            }
            case Symbol::FunctionCall: {
                const std::uint32_t f = c.call.function;
                if (f == formula_a2l::Hex || f == formula_a2l::Phy || f == formula_a2l::Min ||
                    f == formula_a2l::Max)
                    break; // of a number: the number itself
                if (f == formula_a2l::Arg) {
                    steps_.push_back({Op::Arg, 0, 0});
                } else if (c.call.count == 1) {
                    if (const Step* k = constantAt(1))
                        steps_.back().k = unary(f, k->k);
                    else
                        steps_.push_back({Op::Call1, f, 0});
                } else if (constantAt(1) && constantAt(2)) {
                    // The second argument is read before its step is removed; the first one's step
                    // then takes the result.
                    const double b = steps_.back().k;
                    steps_.pop_back();
                    steps_.back().k = binaryCall(f, steps_.back().k, b);
                } else {
                    steps_.push_back({Op::Call2, f, 0});
                }
                break;
            }
            case Symbol::JumpIfZero:
            case Symbol::Jump:
                // The positions are remembered because a jump's target step does not exist yet.
                jumps.push_back(steps_.size());
                steps_.push_back(
                    {c.code == formula_a2l::code(Symbol::Jump) ? Op::Jump : Op::JumpIfZero, c.index,
                     0});
                // What follows runs on one path only, so it must not be merged with steps that
                // also serve the other path. For the same reason a constant condition is kept as a
                // jump and not decided here.
                barrier = steps_.size();
                break;
            default: {
                // A binary operator.
                const Op stack = stackForm(c.code);
                // Folding repeats along the formula: "2 * 3 * 4" first leaves the constant 6 and
                // then 24. The right operand is the last step, which matters for operators such as
                // Minus.
                if (constantAt(1) && constantAt(2)) {
                    const double b = steps_.back().k;
                    steps_.pop_back();
                    steps_.back().k = fold(c.code, steps_.back().k, b);
                } else if (constantAt(1)) {
                    double k = steps_.back().k;
                    Op op = stack;
                    // A division by 8 becomes a multiplication by 0.125; a division by 10 stays as
                    // it is.
                    if (op == Op::Div && exactReciprocal(k)) {
                        op = Op::Mul;
                        k = 1 / k;
                    }
                    // An input followed by a constant becomes one step. For input 0 divided by 8
                    // the constant's step is removed and the load turns into MulXK with index 0
                    // and k = 0.125, the index being the one the load already had.
                    if (steps_.size() >= barrier + 2 && steps_[steps_.size() - 2].op == Op::LoadX) {
                        steps_.pop_back();
                        steps_.back().op = inputConstantForm(op);
                    } else {
                        steps_.back().op = constantForm(op);
                    }
                    steps_.back().k = k;
                } else if (steps_.size() > barrier && steps_.back().op == Op::LoadX) {
                    steps_.back().op = inputForm(stack);
                } else {
                    steps_.push_back({stack, 0, 0});
                }
                break;
            }
            }
        }
        // A jump to the end of the instructions leads to the End step, which is appended next.
        stepOf[n] = static_cast<std::uint32_t>(steps_.size());
        steps_.push_back({Op::End, 0, 0});
        // Until now each jump held an instruction number; with all steps placed it is exchanged
        // for the step number.
        for (std::size_t j : jumps)
            steps_[j].index = stepOf[steps_[j].index];
        // One more slot than the deepest stack: the first push stores the
        // empty accumulator.
        scratch_.assign(maxDepth + 1, 0.0);
        return true;
    }

    // Only the index and constant of a step that is still at the end of this list change during
    // merging, so numbers already stored in stepOf stay valid.
    std::vector<Step> steps_;
    std::vector<double> scratch_;
    std::size_t inputLimit_ = 0; // one past the highest input read
};

#undef FORMULA_A2L_STEPS
#undef FORMULA_A2L_BINARY_OPS

// ---------------------------------------------------------------------------
FormulaContext::~FormulaContext() = default;

FormulaCell FormulaCell::makeNumber(double value)
{
    // The code tells which field of a cell counts, so the two are set together here and in the two
    // functions below.
    FormulaCell c;
    c.code = formula_a2l::code(formula_a2l::Symbol::Number);
    c.number = value;
    return c;
}

FormulaCell FormulaCell::makeObject(MetaObject* object)
{
    FormulaCell c;
    c.code = formula_a2l::code(formula_a2l::Symbol::ObjectReference);
    // Only the pointer is stored; the cell does not own the object. Null is accepted and is
    // reported when the value is needed.
    c.object = object;
    return c;
}

FormulaCell FormulaCell::makeInput(std::uint32_t index)
{
    FormulaCell c;
    c.code = formula_a2l::code(formula_a2l::Symbol::InputVariable);
    // Counted from 0 and not compared with the inputs here: they may be filled in later, and each
    // evaluation checks the index.
    c.index = index;
    return c;
}

FormulaA2LProgram::FormulaA2LProgram() = default;
FormulaA2LProgram::~FormulaA2LProgram() = default;

bool FormulaA2LProgram::compile(const korr::String& text, FormulaContext* context,
                                korr::parsers::Reporter* reporter,
                                std::vector<FormulaUsedName>* usedNames)
{
    context_ = context;
    instructions_.clear();
    // The lowered form belongs to the old instructions and has to go with them; otherwise
    // evaluate() would still answer for the previous text after a failed compilation.
    fast_.reset();
    referenced_.clear();
    // A formula can reach these objects through its input variables without naming them. Inputs
    // set after compiling are not in the list until the next compilation.
    for (const FormulaCell& input : inputs_)
        if (input.code == formula_a2l::code(formula_a2l::Symbol::ObjectReference) &&
            input.object &&
            std::find(referenced_.begin(), referenced_.end(), input.object) == referenced_.end())
            referenced_.push_back(input.object);
    source_ = text;
    if (usedNames)
        usedNames->clear();

    // Needed only while parsing: the cells hold numbers, indexes and object pointers, but no
    // references into the text.
    korr::parsers::Source source;
    source.addMemory(text.toUtf8(), formula_a2l::kFormulaSourceName);
    bool ok = false;
    try {
        FormulaA2LParser parser(*this, source, reporter, usedNames);
        ok = parser.run();
    } catch (...) {
        // Drops the half-written code before passing the exception on, so a later evaluate() finds
        // an empty program.
        instructions_.clear();
        throw;
    }
    // A failed compilation also leaves no instructions: hasProgram() is then false and evaluate()
    // gives NaN. Only complete code is lowered, and a null result there just means that the
    // reference evaluator does the work.
    if (!ok)
        instructions_.clear();
    else
        fast_ = FormulaA2LFastCode::lower(*this);
    return ok;
}

double FormulaA2LProgram::evaluate()
{
    // Callers see no difference between the two ways except in speed.
    return fast_ ? fast_->run(*this) : evaluateReference();
}

double FormulaA2LProgram::evaluateReference()
{
    if (instructions_.empty())
        return formula_a2l::kNaN;
    // A new machine for each evaluation, so it picks up the calibration the context offers at that
    // moment.
    FormulaA2LMachine machine(*this);
    return machine.run();
}

FormulaA2L::FormulaA2L() = default;
FormulaA2L::~FormulaA2L() = default;

FormulaA2LProgram& FormulaA2L::ensureProgram()
{
    // The program is kept from one compilation to the next, and with it the inputs the caller has
    // set.
    if (!program_)
        program_ = std::make_unique<FormulaA2LProgram>();
    return *program_;
}

bool FormulaA2L::compile(const korr::String& text, FormulaContext* context,
                         korr::parsers::Reporter* reporter,
                         std::vector<FormulaUsedName>* usedNames)
{
    return ensureProgram().compile(text, context, reporter, usedNames);
}

double FormulaA2L::evaluate()
{
    return program_ ? program_->evaluate() : formula_a2l::kNaN;
}

bool FormulaA2L::hasProgram() const
{
    // False after a failed compilation as well, because that empties the instructions.
    return program_ && !program_->instructions().empty();
}

int FormulaA2L::referencedObjectCount() const
{
    return program_ ? static_cast<int>(program_->referencedObjects().size()) : 0;
}

MetaObject* FormulaA2L::referencedObject(int index) const
{
    // Before the first compilation, and for an index outside the list, the answer is null.
    if (!program_ || index < 0 ||
        static_cast<std::size_t>(index) >= program_->referencedObjects().size())
        return nullptr;
    return program_->referencedObjects()[static_cast<std::size_t>(index)];
}

void FormulaA2L::reset()
{
    // Drops the inputs together with the code, and references obtained from inputs() end here.
    program_.reset();
}

std::vector<FormulaCell>& FormulaA2L::inputs()
{
    // Creates the program when there is none, so inputs can be filled in before the first
    // compilation. That order also gets their objects into the referenced list.
    return ensureProgram().inputs();
}

} // namespace vellora
