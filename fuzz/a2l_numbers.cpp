// Untrusted bytes as A2L number literals: the conversions must agree with the
// C library's strtoull, strtoll and (for decimal text) strtod in the "C"
// locale on the first 63 bytes; every number type must read the bytes as a
// literal without a crash; and any value, written by a number in either
// radix, must read back to the same value.
#include "ecu/a2l/Document.h"
#include "ecu/a2l/InputStack.h"
#include "ecu/a2l/Lexer.h"
#include "ecu/a2l/Number.h"
#include "ecu/a2l/TokenListBuilder.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The document's tokens are the text, read as the lexer reads it.
void tokenizeFuzz(A2L::Document& document, const std::string& text)
{
    document.clear();
    document.setReporter(nullptr);
    document.sources().loadMemory("n", text.data(), text.size());
    A2L::InputStack input(document.sources());
    A2L::LastErrorReporter reporter;
    A2L::Lexer lexer(input, A2L::Lexer::Mode::A2l, &reporter);
    std::string scratch;
    while (!lexer.atEnd()) {
        A2L::TokenListBuilder::appendLexeme(document.tokens(), lexer.current(), lexer.kind(),
                                            scratch);
        lexer.next();
    }
}

template <class N>
void readAndWrite(const std::string& text)
{
    A2L::Document document;
    tokenizeFuzz(document, text);
    N number(nullptr);
    A2L::TokenCursor cursor(document);
    number.parse(cursor);
    A2L::TokenCursor writer(document);
    number.write(writer);
}

// A value written by a new number reads back the same.
template <class N, class T>
void roundTrip(T value, int radix)
{
    A2L::Document document;
    N written(nullptr);
    written.value = value;
    written.setRadix(radix);
    A2L::TokenCursor cursor(document);
    written.write(cursor);
    const std::string text = document.tokens().text();
    A2L::Document again;
    tokenizeFuzz(again, text);
    N read(nullptr);
    A2L::TokenCursor reader(again);
    read.parse(reader);
    if constexpr (std::is_floating_point_v<T>) {
        if (radix == A2L::Decimal) {
            require(std::isnan(value) ? std::isnan(read.value) : read.value == value);
        }
    } else {
        require(read.value == value);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string cut = text.substr(0, A2L::kMaxNumberText);
    const bool hasZero = cut.find('\0') != std::string::npos;

    if (!hasZero) {
        for (int base : {10, 16}) {
            errno = 0;
            require(A2L::textToUInt64(text, base) == std::strtoull(cut.c_str(), nullptr, base));
            require(A2L::textToInt64(text, base) == std::strtoll(cut.c_str(), nullptr, base));
        }
        // Decimal rules only: the C library also reads hex floats.
        if (cut.find_first_of("xX") == std::string::npos) {
            static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
            const double expected = strtod_l(cut.c_str(), nullptr, cLocale);
            const double got = A2L::textToDouble(text);
            require(std::isnan(expected) ? std::isnan(got) : got == expected);
        }
    }

    readAndWrite<A2L::Integer<signed char>>(text);
    readAndWrite<A2L::Integer<unsigned short>>(text);
    readAndWrite<A2L::Integer<int>>(text);
    readAndWrite<A2L::Integer<unsigned long long>>(text);
    readAndWrite<A2L::Float<float>>(text);
    readAndWrite<A2L::Float<double>>(text);

    if (size >= 8) {
        std::uint64_t bits;
        std::memcpy(&bits, data, 8);
        double d;
        std::memcpy(&d, &bits, 8);
        float f;
        std::memcpy(&f, data, 4);
        for (int radix : {A2L::Decimal, A2L::Hex}) {
            roundTrip<A2L::Float<double>>(d, radix);
            roundTrip<A2L::Float<float>>(f, radix);
            roundTrip<A2L::Integer<long long>>(static_cast<long long>(bits), radix);
            roundTrip<A2L::Integer<unsigned long long>>(bits, radix);
            roundTrip<A2L::Integer<short>>(static_cast<short>(bits), radix);
            roundTrip<A2L::Integer<unsigned char>>(static_cast<unsigned char>(bits), radix);
        }
    }
    return 0;
}
