// Arbitrary bytes, read as UTF-8 text, through every text to number conversion
// and as a message format. A conversion either succeeds, reports ok = false or
// raises korr::BadStringConversion; with and without the flag it must agree.
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/NarrowCast.h"
#include "core/foundation/base/String.h"
#include "core/foundation/base/StringToNumber.h"

#include <cmath>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Runs the conversion with a flag and without one and checks they agree.
// An empty text is 0 and leaves the flag as it was.
template <class T, class Convert>
void both(Convert convert, bool empty)
{
    if (empty) {
        bool ok = true;
        require(convert(&ok) == T(0) && ok && convert(nullptr) == T(0));
        return;
    }
    bool ok = false;
    const T flagged = convert(&ok);
    if (!ok)
        require(flagged == T(0));
    try {
        const T raised = convert(nullptr);
        require(ok);
        // NaN cannot come out of the stream, so equality is the right test.
        require(raised == flagged);
    } catch (const korr::BadStringConversion&) {
        require(!ok);
    }
}

// The checked cast on whatever double the text gave.
template <class To>
void narrowFrom(double value)
{
    try {
        const To result = korr::narrow_cast<To>(value);
        require(static_cast<double>(result) == value);
    } catch (const korr::narrow_cast_error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const korr::String text = korr::String::fromUtf8(bytes, bytes + size);
    const bool empty = text.empty();

    for (int base : {-1, 2, 8, 10, 16, 7}) {
        both<std::int32_t>([&](bool* ok) { return text.toInt(ok, base); }, empty);
        both<std::uint32_t>([&](bool* ok) { return text.toUInt(ok, base); }, empty);
        both<std::int64_t>([&](bool* ok) { return text.toInt64(ok, base); }, empty);
        both<std::uint64_t>([&](bool* ok) { return text.toUInt64(ok, base); }, empty);
    }
    both<float>([&](bool* ok) { return text.toFloat(ok); }, empty);
    both<bool>([&](bool* ok) { return korr::parseBool(text, ok); }, false);

    bool ok = false;
    const double value = text.toDouble(&ok);
    both<double>([&](bool* flag) { return text.toDouble(flag); }, empty);
    if (ok) {
        narrowFrom<float>(value);
        narrowFrom<int>(value);
        narrowFrom<unsigned char>(value);
        narrowFrom<std::uint64_t>(value);
        narrowFrom<std::int64_t>(value);
        narrowFrom<bool>(value);
    }

    // The text as a message format, with arguments that look like formats too.
    const korr::String a(L"alpha"), b(L"%1"), c;
    const korr::String* args[] = {&a, &b, &c};
    for (int count = 0; count <= 3; ++count)
        korr::FormatArgs::evaluate(text, args, count);
    return 0;
}
