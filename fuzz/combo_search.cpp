// Typed text against a combo's items, as the buffered type-ahead searches
// them: arbitrary bytes, read as UTF-8, give the items (lines) and the keys
// typed (the first line). The searches never crash; the answers lie in the
// items' range; the edit distance is symmetric and lies between the
// lengths' difference and the longer length; the type-ahead buffer holds
// only the keys it takes.
#include "gui/controls/ComboSearch.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korr::gui::wx;
    // Long lines cost quadratic time in the distance; typed text is short.
    if (size > 4096)
        return 0;
    const korr::String all =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<korr::String> lines;
    korr::String line;
    for (wxUniChar c : all) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += wxString(c);
        }
    }
    lines.push_back(line);
    const korr::String typed = lines.front();
    const std::vector<korr::String> texts(lines.begin() + 1, lines.end());
    const ItemTexts items{int(texts.size()), [&](int n) { return texts[std::size_t(n)]; }};

    const int closest = findClosestItem(items, typed);
    require(texts.empty() ? closest == -1 : closest >= 0 && closest < int(texts.size()));

    TypeAhead buffer;
    std::int64_t time = 0;
    int current = -1;
    for (wxUniChar c : typed) {
        const int code = int(c.GetValue());
        time += code % 3000;
        const korr::String query = buffer.add(code, time);
        require(query.empty() == !isTypeAheadKey(code));
        current = findItemByInitial(items, current, wchar_t(code));
        require(texts.empty() ? current == -1 : current >= 0 && current < int(texts.size()));
    }

    for (const korr::String& text : texts) {
        const std::u16string a = typed.toUtf16(), b = text.toUtf16();
        const int d = levenshteinDistance(a, b);
        require(d == levenshteinDistance(b, a));
        const int shorter = int(std::min(a.size(), b.size()));
        const int longer = int(std::max(a.size(), b.size()));
        require(d >= longer - shorter && d <= longer);
    }
    return 0;
}
