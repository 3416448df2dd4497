// Reads untrusted bytes as a channel name table (up to 64 names) and a
// logger expression token list of any kinds and values, parses the list,
// prints it as math text and compiles the text. Every step ends with a
// tree, a text or a MathVMException; a list that parses without problems
// prints a text that compiles.
#include "analysis/math/LoggerExpression.h"
#include "analysis/math/MathFunctionRegistry.h"
#include "analysis/math/MathGrammar.h"
#include "analysis/math/MathProgram.h"
#include "analysis/math/MathVMException.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace lumo;

class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool done() const { return at_ >= size_; }
    std::uint8_t byte() { return done() ? 0 : data_[at_++]; }
    std::uint64_t bytes(int count)
    {
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i)
            value |= std::uint64_t(byte()) << (8 * i);
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// The kinds the grammar knows, so that most tokens mean something.
constexpr std::int32_t kKinds[] = {0,  -1, -2, -63, 1,  2,  3,  4,  5,  6,  7,  10, 11, 12, 13, 14,
                                   15, 16, 17, 18,  19, 20, 21, 22, 23, 24, 25, 26, 40, 41, 42, 43};

const MathInfoPtr& mathInfo()
{
    static MathLibrary library = [] {
        MathLibrary made;
        made.functions() = builtinFunctions();
        return made;
    }();
    static const MathInfoPtr info(new MathInfo(nullptr, {}, &library));
    return info;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 8192)
        return 0;
    Reader in(data, size);
    std::vector<korr::String> names(in.byte() % 65);
    for (korr::String& name : names) {
        std::string utf8;
        for (int length = in.byte() % 8; length > 0; --length)
            utf8.push_back(static_cast<char>(in.byte()));
        name = korr::String::fromUtf8(utf8);
    }
    std::vector<LoggerToken> tokens;
    while (!in.done()) {
        const std::uint8_t selector = in.byte();
        LoggerToken token;
        if (selector < std::size(kKinds) * 6)
            token.kind = kKinds[selector % std::size(kKinds)];
        else if (selector < 0xF0)
            token.kind = 255;
        else
            token.kind = static_cast<std::int32_t>(in.bytes(4));
        if (token.kind == 255)
            token.value = in.bytes(8);
        tokens.push_back(token);
    }

    LoggerExprBuilder builder;
    MathStatus status;
    try {
        status = parseLoggerExpression(tokens, builder);
    } catch (const MathVMException& error) {
        if (std::strncmp(error.what(), "Syntax Error", 12) != 0)
            std::abort();
        return 0;
    }
    korr::String text;
    try {
        printLoggerExpression(builder, text, &names);
    } catch (const MathVMException&) {
        return 0;
    }
    if (!status.ok || builder.stack.size() != 1)
        return 0;
    MathProgram program(mathInfo());
    const MathStatus compiled = parseMathProgram(text, program, nullptr, mathInfo());
    if (!compiled.ok)
        std::abort();
    return 0;
}
