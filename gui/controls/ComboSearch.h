#pragma once
// The searches of the combo box, as pure functions over its item texts: the
// edit distance, the closest item to a typed text, the next item with an
// initial, the type-ahead buffer and the wheel's step count.
//
// The edit distance is the Levenshtein distance over UTF-16 code units,
// letter case counting: a character outside the Basic Multilingual Plane is
// two units. No function here touches a window; any thread.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace korr::gui::wx {

// The whole distance table of a and b: (|a| + 1) rows of (|b| + 1) cells,
// row after row. The first row and column count 0, 1, 2, ...; every other
// cell is the least of the cell above + 1, the cell to the left + 1 and the
// diagonal cell + (0 when the two units are equal, else 1). For tests and
// for showing a table; levenshteinDistance keeps only two rows.
std::vector<int> levenshteinTable(std::u16string_view a, std::u16string_view b);

// The last cell of the table, in memory of the shorter text's length.
int levenshteinDistance(std::u16string_view a, std::u16string_view b);
int levenshteinDistance(const String& a, const String& b);

// The item texts a search reads: count and the text of item n.
struct ItemTexts
{
    int count = 0;
    std::function<String(int)> text;
};

// The number of words of a text: non-empty runs between spaces.
int wordCount(const String& text);
// The text cut after its n-th word (the whole text when it has fewer);
// n 0 gives the empty text.
String firstWords(const String& text, int n);

// The item whose text, cut after as many words as the query has, is at the
// least edit distance from the query; the first one on ties; -1 without
// items.
int findClosestItem(const ItemTexts& items, const String& query);

// The first item after `current` whose non-empty text begins with `ch`
// (exact comparison), searching to the end and then from the start up to
// and including `current`; when none does, findClosestItem of the
// one-character text. `current` -1 searches from item 0.
int findItemByInitial(const ItemTexts& items, int current, wchar_t ch);

// The buffer of a read-only combo's buffered type-ahead.
struct TypeAhead
{
    String text;
    // Event time stamp (milliseconds) of the last key used.
    std::int64_t lastKeyTime = 0;
    std::int64_t timeout = 2000;

    // A time stamp earlier than the last one (the clock wrapped) becomes the
    // last one. Then, for a printable key: a pause longer than the timeout
    // empties the text, the character is appended and its time kept.
    // Answers the text to search for, empty when the key is not one to add.
    String add(int keyCode, std::int64_t time);
    // Only the first step: an earlier time stamp becomes the last one.
    void rewind(std::int64_t time)
    {
        if (time < lastKeyTime)
            lastKeyTime = time;
    }
};

// Whether a key code is a character the type-ahead takes: below 256 and
// printable in the C locale.
bool isTypeAheadKey(int keyCode);

// Adds a wheel rotation to the accumulator. Once its magnitude reaches
// `delta` it keeps the remainder and the answer is the number of whole
// steps, positive away from the user; 0 until then, and for a delta of 0 or
// less (which no wheel reports; the rotation is dropped).
int wheelSteps(int& accumulator, int rotation, int delta);

// `current` + delta held to 0 .. count - 1; -1 for an empty list.
int clampedStep(int current, int delta, int count);

// The selection rules both combo boxes share, over any combo with count(),
// itemText(n), selection() and setSelection(n).
template <class Combo>
ItemTexts itemTextsOf(const Combo& combo)
{
    return ItemTexts{combo.count(), [&combo](int n) { return combo.itemText(n); }};
}

// Selects the closest item; nothing without items.
template <class Combo>
void selectClosestItem(Combo& combo, const String& query)
{
    const int found = findClosestItem(itemTextsOf(combo), query);
    if (found != -1)
        combo.setSelection(found);
}

// Selects the next item starting with `ch`, if any.
template <class Combo>
void selectItemByInitial(Combo& combo, wchar_t ch)
{
    const int found = findItemByInitial(itemTextsOf(combo), combo.selection(), ch);
    if (found >= 0)
        combo.setSelection(found);
}

// Moves the selection by `delta`, held inside the list.
template <class Combo>
void moveItemSelection(Combo& combo, int delta)
{
    const int target = clampedStep(combo.selection(), delta, combo.count());
    if (target >= 0)
        combo.setSelection(target);
}

// The next item, the first after the last.
template <class Combo>
void selectNextItemWrapping(Combo& combo)
{
    const int n = combo.count();
    if (n < 1)
        return;
    if (combo.selection() == n - 1)
        combo.setSelection(0);
    else
        moveItemSelection(combo, 1);
}

} // namespace korr::gui::wx
