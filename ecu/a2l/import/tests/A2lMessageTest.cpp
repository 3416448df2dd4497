// The import's messages: put together as bytes when they are plain, through
// the wide formatter otherwise, with the same text either way.
#include "ecu/a2l/import/A2lMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// Formats each pattern and its arguments twice, once through the message function of the import
// and once through the general formatter, and expects equal UTF-8 text. The test feeds this helper
// plain, accented, malformed and numeric arguments.
template <class... Args>
void expectSameText(const char* pattern, const Args&... args)
{
    EXPECT_EQ(vellora::a2lMessage(pattern, args...),
              korr::formatMessage(korr::String::fromUtf8(std::string_view(pattern)), args...)
                  .toUtf8())
        << pattern;
}

TEST(A2lMessage, PlainAndOtherTextsGiveTheFormattersText)
{
    const std::string_view plain = "ENGINE.speed";
    // The literal is split because a hex escape takes in every hex digit that follows, and "be"
    // would become part of it.
    const std::string_view accented = "Drehzahl \xC3\xBC"
                                      "ber";
    // The byte C3 opens a two-byte UTF-8 sequence, but a space follows, so the text is malformed.
    const std::string_view broken = "bad \xC3 byte";
    // The explicit length 3 keeps the zero byte and what follows it.
    const std::string_view withNul("a\0b", 3);
    const korr::String wide = korr::String::fromUtf8("Ma\xC3\x9F");
    const int limit = -12;
    const unsigned count = 4000000000u;
    const double factor = 0.1;
    // Here the pattern names an argument that is not given.
    expectSameText("no arguments %0");
    expectSameText("%0: Virtual Measurement not supported", plain);
    expectSameText("%0 COMPU_METHOD %1", korr::String("m1"), korr::String("cm"));
    expectSameText("%1 before %0, 100%% and %{2}", plain, std::string("two"), limit);
    expectSameText("%0: Too many elements (more than %1)", plain, count);
    expectSameText("%0 %1", plain, factor);
    expectSameText("%0: Ignored %1", plain, "ERROR_MASK");
    // Not plain: the wide way decodes and re-encodes them.
    expectSameText("%0 of %1", accented, plain);
    expectSameText("%0 of %1", plain, broken);
    expectSameText("%0|", withNul);
    expectSameText("%0 COMPU_METHOD %1", wide, korr::String("cm"));
    expectSameText("Gr\xC3\xB6\xC3\x9F"
                   "e %0",
                   plain);
}

} // namespace
