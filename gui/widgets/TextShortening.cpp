/*
 * Fits texts and paths into a pixel width by dropping characters and measuring again. The
 * overloads on a device context wrap it with measureOn and pass it on, so the cutting depends only
 * on the TextWidth function. Plain text loses characters from its end; shortenPath returns a path
 * that fits untouched and hands a wider one to PathShortener, which splits it with findLastOf and
 * findFirstOf. Character counts are also compared with the pixel width directly, which limits how
 * often a long text is measured.
 */
#include "gui/widgets/TextShortening.h"

#include <bitset>
#include <wx/dc.h>

namespace korr::gui::wx {

namespace {

// The lambda holds the device context by reference, so the result must not outlive `dc`.
TextWidth measureOn(wxDC& dc)
{
    return [&dc](const String& text) { return dc.GetTextExtent(text).x; };
}

int length(const String& text)
{
    return static_cast<int>(text.length());
}

// A path cut in its middle: prefix and suffix are kept, the middle loses
// characters from its start.
class PathShortener
{
public:
    PathShortener(const TextWidth& width, int maxWidth) : width_(width), maxWidth_(maxWidth) {}

    // One run per object, since pieces and flags carry over. With room for both ends,
    // "/data/work/img/a.png" splits into prefix "/data/", middle "work/img" and suffix "/a.png";
    // only the middle is then cut.
    String shorten(const String& path)
    {
        middle_ = path;
        const String& separators = pathSeparators();

        // The file name, separator included, joins the suffix when it fits
        // behind the ellipsis.
        const int last = findLastOf(middle_, separators);
        if (last >= 0) {
            const String tail = middle_.Mid(static_cast<size_t>(last));
            if (width_(prefix_ + ellipsisText() + tail + suffix_) <= maxWidth_) {
                suffix_ = tail + suffix_;
                middle_.Truncate(static_cast<size_t>(last));
            }
        }
        // The first component, separator included, joins the prefix; a path
        // from the root ("/data/...") keeps its first folder with the root.
        const bool fromRoot = !middle_.IsEmpty() && separators.Find(middle_[0]) != wxNOT_FOUND;
        const int first = findFirstOf(middle_, separators, fromRoot ? 1 : 0);
        if (first >= 0) {
            const String head = middle_.Left(static_cast<size_t>(first) + 1);
            // suffix_ already holds the file name if that fitted, so the first component gets only
            // the room left over.
            if (width_(prefix_ + head + ellipsisText() + suffix_) <= maxWidth_) {
                prefix_ += head;
                middle_.Remove(0, static_cast<size_t>(first) + 1);
            }
        }
        // Taking a pixel per character as the minimum, 500 characters at 120 pixels lose their
        // first 380 without being measured.
        if (length(middle_) > maxWidth_) {
            middle_.Remove(0, static_cast<size_t>(length(middle_) - maxWidth_));
            shortened_ = true;
        }
        // fits() may clear middle_, so it runs before the length test, which then ends the loop.
        // Otherwise one character stays, even if the result is still too wide.
        while (!fits() && length(middle_) >= 2) {
            middle_.Remove(0, 1);
            shortened_ = true;
        }
        if (shortened_)
            return prefix_ + ellipsisText() + middle_ + suffix_;
        return prefix_ + middle_ + suffix_;
    }

private:
    bool fits()
    {
        // Prefix and suffix must not change after the first call: their width is measured once,
        // the middle's on each call.
        if (!measured_) {
            fixedWidth_ = width_(prefix_) + width_(suffix_) + width_(ellipsisText());
            measured_ = true;
        }
        if (maxWidth_ < fixedWidth_) {
            if (!middle_.IsEmpty())
                shortened_ = true;
            middle_.Clear();
            return false;
        }
        return fixedWidth_ + width_(middle_) <= maxWidth_;
    }

    const TextWidth& width_;
    int maxWidth_;
    bool shortened_ = false;
    bool measured_ = false;
    int fixedWidth_ = 0;
    String prefix_;
    String middle_;
    String suffix_;
};

} // namespace

const String& ellipsisText()
{
    static const String ellipsis(wxString(wxUniChar(0x2026)));
    return ellipsis;
}

const String& pathSeparators()
{
    static const String separators("\\/");
    return separators;
}

String appendEllipsis(const String& text)
{
    return text + ellipsisText();
}

void ellipsizeEnd(String& text, int maxWidth, const TextWidth& width)
{
    // A negative width has to leave here: cast to size_t below it would become a huge length.
    if (maxWidth < 0) {
        text.Clear();
        return;
    }
    // No character is narrower than a pixel.
    if (length(text) > maxWidth)
        text.Truncate(static_cast<size_t>(maxWidth));
    if (length(text) <= 1 || width(text) <= maxWidth)
        return;
    // `kept` never contains the ellipsis, so each round cuts a real character. At 10 pixels a
    // character and a width of 35, "abcdef" goes through "abcde…", "abcd…" and "abc…" to "ab…".
    String kept = text;
    do {
        kept.Truncate(kept.length() - 1);
        text = appendEllipsis(kept);
    } while (length(kept) > 1 && width(text) > maxWidth);
}

void ellipsizeEnd(String& text, int maxWidth, wxDC& dc)
{
    ellipsizeEnd(text, maxWidth, measureOn(dc));
}

String ellipsizedEnd(const String& text, wxSize textSize, int maxWidth, const TextWidth& width)
{
    if (maxWidth < 0)
        return String();
    // textSize.x is taken in place of a measurement, so it must come from the same font as
    // `width`.
    if (textSize.x <= maxWidth || length(text) <= 1)
        return text;
    String copy = text;
    if (length(copy) > maxWidth)
        copy.Truncate(static_cast<size_t>(maxWidth));
    String result = copy;
    while (length(copy) >= 2) {
        copy.Truncate(copy.length() - 1);
        result = appendEllipsis(copy);
        if (width(result) <= maxWidth)
            break;
    }
    return result;
}

String ellipsizedEnd(const String& text, wxSize textSize, int maxWidth, wxDC& dc)
{
    return ellipsizedEnd(text, textSize, maxWidth, measureOn(dc));
}

String shortenPath(const String& path, int maxWidth, const TextWidth& width)
{
    if (maxWidth < 0)
        return String();
    // The shortener counts the ellipsis's width before it cuts anything: a
    // path that fits only without it would lose characters it need not.
    if (width(path) <= maxWidth)
        return path;
    return PathShortener(width, maxWidth).shorten(path);
}

String shortenPath(const String& path, int maxWidth, wxDC& dc)
{
    return shortenPath(path, maxWidth, measureOn(dc));
}

int findFirstOf(const String& text, const String& characters, int from)
{
    if (from < 0)
        from = 0;
    for (int i = from; i < length(text); ++i) {
        if (characters.Find(text[static_cast<size_t>(i)]) != wxNOT_FOUND)
            return i;
    }
    return -1;
}

int findLastOf(const String& text, const String& characters, int from)
{
    if (text.IsEmpty() || characters.IsEmpty())
        return -1;
    // A negative `from`, or one past the end, means the last character.
    if (from < 0 || from >= length(text))
        from = length(text) - 1;
    bool ascii = true;
    std::bitset<256> table;
    for (const wxUniChar c : characters) {
        if (c.GetValue() >= 128) {
            ascii = false;
            break;
        }
        table.set(c.GetValue());
    }
    for (int i = from; i >= 0; --i) {
        const wxUniChar c = text[static_cast<size_t>(i)];
        // The range test comes first because bitset::test throws for an index of 256 or more.
        if (ascii ? (c.GetValue() < 256 && table.test(c.GetValue()))
                  : characters.Find(c) != wxNOT_FOUND)
            return i;
    }
    return -1;
}

} // namespace korr::gui::wx
