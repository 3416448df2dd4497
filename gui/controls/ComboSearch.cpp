/*
 * Holds the combo boxes' search and stepping rules as functions on plain values, without a window.
 * A typed text is compared by edit distance with the leading words of the items, as many as the
 * text has; a single letter is first looked for as an initial and falls back to that comparison.
 * Wheel and key steps are reduced to whole, bounded item moves.
 */
#include "gui/controls/ComboSearch.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <numeric>

namespace korr::gui::wx {

// Stored row by row: cell i * columns + j holds the distance between the first i units of a and
// the first j of b, so the last cell is the full distance. For "ab" and "b" the rows are 0 1, 1 1
// and 2 1, giving 1.
std::vector<int> levenshteinTable(std::u16string_view a, std::u16string_view b)
{
    const std::size_t columns = b.size() + 1;
    std::vector<int> table((a.size() + 1) * columns);
    for (std::size_t j = 0; j < columns; ++j)
        table[j] = int(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        int* row = &table[i * columns];
        const int* above = row - columns;
        row[0] = int(i);
        for (std::size_t j = 1; j < columns; ++j) {
            const int diagonal = above[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = std::min({above[j] + 1, row[j - 1] + 1, diagonal});
        }
    }
    return table;
}

int levenshteinDistance(std::u16string_view a, std::u16string_view b)
{
    // The distance is symmetric: keep the row of the shorter text.
    if (b.size() > a.size())
        std::swap(a, b);
    std::vector<int> row(b.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // One row serves for both the previous and the current line, so the old value is saved
            // before it is overwritten and becomes the diagonal of the next column.
            const int above = row[j];
            row[j] =
                std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

int levenshteinDistance(const String& a, const String& b)
{
    return levenshteinDistance(std::u16string_view(a.toUtf16()), std::u16string_view(b.toUtf16()));
}

int wordCount(const String& text)
{
    int words = 0;
    bool inWord = false;
    for (wxUniChar c : text) {
        const bool space = c == ' ';
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

String firstWords(const String& text, int n)
{
    if (n <= 0)
        return String();
    int words = 0;
    bool inWord = false;
    std::size_t i = 0;
    for (wxUniChar c : text) {
        const bool space = c == ' ';
        // Cuts at the space that ends word n, keeping leading and inner spaces: two words of "New
        // York City" give "New York".
        if (space && inWord && words == n)
            return String(text.Left(i));
        if (!space && !inWord)
            ++words;
        inWord = !space;
        ++i;
    }
    return text;
}

int findClosestItem(const ItemTexts& items, const String& query)
{
    const int words = wordCount(query);
    const std::u16string wanted = query.toUtf16();
    int best = -1;
    int bestDistance = std::numeric_limits<int>::max();
    for (int n = 0; n < items.count; ++n) {
        const int distance =
            levenshteinDistance(std::u16string_view(firstWords(items.text(n), words).toUtf16()),
                                std::u16string_view(wanted));
        // The strict comparison lets the first of equally close items win. An empty query has no
        // words, so item 0 matches with distance 0; -1 comes back only for an empty list.
        if (distance < bestDistance) {
            best = n;
            bestDistance = distance;
        }
    }
    return best;
}

int findItemByInitial(const ItemTexts& items, int current, wchar_t ch)
{
    const int n = items.count;
    if (n > 0) {
        // From the item after the current one round to the current one.
        const int start = current < 0 || current >= n ? 0 : current + 1;
        for (int k = 0; k < n; ++k) {
            const int i = (start + k) % n;
            const String text = items.text(i);
            if (!text.empty() && text[0] == ch)
                return i;
        }
    }
    return findClosestItem(items, String(wxString(wxUniChar(ch))));
}

bool isTypeAheadKey(int keyCode)
{
    // The range is tested first because isprint is undefined for values beyond an unsigned char.
    return keyCode >= 0 && keyCode + 1 <= 256 && std::isprint(keyCode);
}

String TypeAhead::add(int keyCode, std::int64_t time)
{
    rewind(time);
    if (!isTypeAheadKey(keyCode))
        return String();
    // A pause of exactly the timeout still continues the text; a longer one starts a new one.
    if (time - lastKeyTime > timeout)
        text.clear();
    text += wxString(wxUniChar(keyCode));
    lastKeyTime = time;
    return text;
}

int wheelSteps(int& accumulator, int rotation, int delta)
{
    if (delta <= 0)
        return 0;
    // Kept in range: a wheel that reports huge rotations must not overflow.
    accumulator = int(std::clamp<std::int64_t>(std::int64_t(accumulator) + rotation,
                                               -std::numeric_limits<int>::max(),
                                               std::numeric_limits<int>::max()));
    if (accumulator > -delta && accumulator < delta)
        return 0;
    // Division truncates towards zero, so both directions behave alike: with delta 120, a sum of
    // 150 gives 1 step and leaves 30, and -250 gives -2 and leaves -10.
    const int steps = accumulator / delta;
    accumulator %= delta;
    return steps;
}

int clampedStep(int current, int delta, int count)
{
    if (count < 1)
        return -1;
    // Added in 64 bits so that a large delta cannot overflow. With no selection (-1), a step of 1
    // lands on item 0, and so does a step of -1.
    const std::int64_t target = std::int64_t(current) + delta;
    return int(std::clamp<std::int64_t>(target, 0, count - 1));
}

} // namespace korr::gui::wx
