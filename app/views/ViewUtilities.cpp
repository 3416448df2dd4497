/*
 * Computes a popup's position from plain rectangles and turns a title into an identifier, with no
 * window needed for either. The identifier path sends each character through one shared
 * IdentifierClasses object, which answers ASCII from the parser functions and the rest from a
 * locale handle, so the program's current locale does not decide what counts as a letter.
 */
#include "app/views/ViewUtilities.h"

#include "core/foundation/parsers/ParseSource.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <locale.h>

namespace txcore {

wxPoint placeNearPosition(const wxRect& anchor, const wxRect& workArea, const wxSize& popupSize)
{
    const int x = anchor.x;
    const int y = anchor.y;
    const int w = anchor.width;
    const int h = anchor.height;
    const int dx = workArea.x;
    const int dy = workArea.y;
    const int dw = workArea.width;
    const int dh = workArea.height;
    const int pw = std::max(1, popupSize.x);
    const int ph = std::max(1, popupSize.y);

    // Free space on the four sides; a side the anchor sticks out of is negative.
    const int left = x - dx;
    const int right = dx + dw - w - x;
    const int above = y - dy;
    const int below = dy + dh - h - y;

    int px = 0;
    int py = 0;
    // The cast keeps the fraction; whole division would make 250 / 100 and 290 / 100 equal.
    const double vertical = static_cast<double>(std::max(below, above)) / ph;
    const double horizontal = static_cast<double>(std::max(right, left)) / pw;
    // With 300 free below for a popup 100 high and 500 free to the right for its width of 200, 3.0
    // beats 2.5 and it goes below. A tie goes to the side.
    if (vertical > horizontal) {
        px = w < pw ? (w + 2 * x - 1) / 2 - pw / 2 : x;
        py = below < above ? y - ph : y + h - 1;
    } else {
        py = h < ph ? (h + 2 * y - 1) / 2 - ph / 2 : y;
        px = right < left ? x - pw : x + w - 1;
    }
    px = std::max(std::min(px, dx + dw - pw - 1), dx);
    py = std::max(std::min(py, dy + dh - ph - 1), dy);
    return {px, py};
}

namespace {

// Unicode letters and digits whatever locale the program runs in (GTK sets
// the user's): the C.UTF-8 locale's classes, or ASCII when it is missing.
class IdentifierClasses
{
public:
    IdentifierClasses() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr))) {}
    ~IdentifierClasses()
    {
        if (locale_)
            freelocale(locale_);
    }
    // A copy would free the same locale handle twice.
    IdentifierClasses(const IdentifierClasses&) = delete;
    IdentifierClasses& operator=(const IdentifierClasses&) = delete;

    bool isLetter(char32_t c) const
    {
        if (c < 0x80 || !locale_)
            return korr::parsers::isLetter(c);
        return iswalpha_l(static_cast<wint_t>(c), locale_) != 0;
    }
    bool isDigit(char32_t c) const
    {
        if (c < 0x80 || !locale_)
            return korr::parsers::isDigit(c);
        return iswdigit_l(static_cast<wint_t>(c), locale_) != 0;
    }
    char32_t toLower(char32_t c) const
    {
        if (c < 0x80 || !locale_)
            return static_cast<char32_t>(korr::toLowerUnit(static_cast<wchar_t>(c)));
        return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale_));
    }

private:
    locale_t locale_;
};

const IdentifierClasses& identifierClasses()
{
    // Built on first use and shared, so the locale is loaded once.
    static const IdentifierClasses classes;
    return classes;
}

} // namespace

std::string makeViewIdentifier(const korr::String& text)
{
    const IdentifierClasses& classes = identifierClasses();
    std::string out;
    out.reserve(text.length());
    bool first = true;
    for (const wchar_t unit : text.toStdWString()) {
        const char32_t c = static_cast<char32_t>(unit);
        // "2nd Gear" gives "_nd_gear": the digit fails as first character, the space in any place.
        const bool keep = classes.isLetter(c) || c == U'_' || c == U'$' ||
                          (!first && (classes.isDigit(c) || c == U'-' || c == U'.'));
        // Cleared even when the first character was replaced, so a digit in second place stays.
        first = false;
        // Refuses a surrogate (and anything beyond U+10FFFF) even where it
        // would be replaced: the text has no UTF-8 form.
        std::string encoded;
        korr::parsers::encodeUtf8(c, encoded);
        if (!keep) {
            out += '_';
            continue;
        }
        korr::parsers::encodeUtf8(classes.toLower(c), out);
    }
    return out;
}

} // namespace txcore
