#include "app/layout_model/LayoutFileInfo.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/files/Files.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace txcore {

namespace {

// The classes of a byte, looked up once per byte in the scan's loops.
enum : unsigned char
{
    kNameStart = 1,
    kNameChar = 2,
    kSpace = 4,
};

constexpr std::array<unsigned char, 256> byteClasses()
{
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        // Names are ASCII: a byte of a multi-byte character is none of a
        // name's, so such a character in a tag's name ends the scan with an
        // error; in a value or text it is taken as it is.
        const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
        const bool inName = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        classes[std::size_t(c)] =
            (start ? kNameStart : 0) | (inName ? kNameChar : 0) | (blank ? kSpace : 0);
    }
    return classes;
}

constexpr std::array<unsigned char, 256> kByteClasses = byteClasses();

bool nameStart(unsigned char c)
{
    return kByteClasses[c] & kNameStart;
}

bool nameChar(unsigned char c)
{
    return kByteClasses[c] & kNameChar;
}

bool space(unsigned char c)
{
    return kByteClasses[c] & kSpace;
}

// The first `c` in [p, end), or end. Sixteen bytes a step where the
// processor has SSE2: the gaps between the tags of a layout are short, and
// a library call for each costs more than the search.
const char* findByte(const char* p, const char* end, char c)
{
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted));
        if (hits)
            return p + __builtin_ctz(unsigned(hits));
        p += 16;
    }
#endif
    while (p < end && *p != c)
        ++p;
    return p;
}

// The first '<' in [p, end) that may start markup that matters while an
// element named with the first byte `first` is stepped over: a comment, a
// CDATA section, a declaration, a processing instruction, a start tag whose
// name begins with 't', 'w', 'i', 's' or `first`, or an end tag whose name
// begins with `first`; end when there is none. Others are passed over
// sixteen at a time where the processor has SSE2; near the end every '<'
// is given back.
const char* findMarkup(const char* p, const char* end, char first)
{
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i own = _mm_set1_epi8(first);
    const __m128i bang = _mm_set1_epi8('!');
    const __m128i query = _mm_set1_epi8('?');
    const __m128i t = _mm_set1_epi8('t');
    const __m128i w = _mm_set1_epi8('w');
    const __m128i i = _mm_set1_epi8('i');
    const __m128i s = _mm_set1_epi8('s');
    while (end - p >= 18) {
        const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int opens = _mm_movemask_epi8(_mm_cmpeq_epi8(at, lt));
        if (opens) {
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
            const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
            const __m128i ends =
                _mm_and_si128(_mm_cmpeq_epi8(next, slash), _mm_cmpeq_epi8(after, own));
            __m128i wanted = _mm_or_si128(ends, _mm_cmpeq_epi8(next, own));
            wanted = _mm_or_si128(wanted, _mm_cmpeq_epi8(next, bang));
            wanted = _mm_or_si128(wanted, _mm_cmpeq_epi8(next, query));
            wanted = _mm_or_si128(wanted, _mm_cmpeq_epi8(next, t));
            wanted = _mm_or_si128(wanted, _mm_cmpeq_epi8(next, w));
            wanted = _mm_or_si128(wanted, _mm_cmpeq_epi8(next, i));
            wanted = _mm_or_si128(wanted, _mm_cmpeq_epi8(next, s));
            const int hits = opens & _mm_movemask_epi8(wanted);
            if (hits)
                return p + __builtin_ctz(unsigned(hits));
        }
        p += 16;
    }
#else
    (void)first;
#endif
    return findByte(p, end, '<');
}

void appendUtf8(std::string& out, std::uint32_t code)
{
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// An attribute value or text as text, its references decoded.
korr::String decodedText(std::string_view raw)
{
    if (raw.find('&') == std::string_view::npos)
        return korr::String::fromUtf8(raw);
    return korr::String::fromUtf8(decodeEntities(raw));
}

// The one pass over the bytes.
class Scanner
{
public:
    explicit Scanner(std::string_view bytes) : s_(bytes) {}

    LayoutScan run()
    {
        // A byte order mark before the declaration is no text.
        if (s_.substr(0, 3) == "\xEF\xBB\xBF")
            pos_ = 3;
        while (pos_ < s_.size()) {
            if (s_[pos_] != '<') {
                text();
                continue;
            }
            // One look at the byte after '<' picks the markup.
            const char next = pos_ + 1 < s_.size() ? s_[pos_ + 1] : '\0';
            if (next == '/') {
                if (!endTag())
                    break;
            } else if (next == '?')
                skipPast("?>");
            else if (next != '!')
                startTag();
            else if (starts("<!--"))
                skipPast("-->");
            else if (starts("<![CDATA["))
                cdata();
            else
                declaration();
        }
        if (!elements_.empty())
            fail("the file ends inside an element");
        return std::move(out_);
    }

private:
    struct Open
    {
        // Into the scanned bytes, which outlive the scan.
        std::string_view name;
        // A whole word rather than a bool: the entry is stored as two words
        // and read back whole, which a byte-wide field would stall.
        std::size_t item = 0;
    };

    [[noreturn]] void fail(const char* what) const
    {
        // The line and column of the current position.
        std::size_t line = 1;
        std::size_t column = 1;
        for (std::size_t i = 0; i < pos_ && i < s_.size(); ++i) {
            if (s_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw LayoutScanError(what, line, column);
    }
    bool starts(std::string_view text) const { return s_.substr(pos_, text.size()) == text; }
    void skipPast(std::string_view end)
    {
        const std::size_t at = s_.find(end, pos_);
        if (at == std::string_view::npos) {
            pos_ = s_.size();
            fail("the file ends inside markup");
        }
        pos_ = at + end.size();
    }
    unsigned char peek() const { return pos_ < s_.size() ? (unsigned char)s_[pos_] : 0; }
    void skipSpace()
    {
        while (pos_ < s_.size() && space((unsigned char)s_[pos_]))
            ++pos_;
    }
    std::string_view name()
    {
        if (pos_ >= s_.size())
            fail("the file ends inside a tag");
        if (!nameStart(peek()))
            fail("a name was expected");
        const std::size_t start = pos_;
        const std::size_t limit = std::min(s_.size(), start + kMaxLayoutNameLength + 1);
        const char* bytes = s_.data();
        std::size_t at = pos_ + 1;
        while (at < limit && nameChar((unsigned char)bytes[at]))
            ++at;
        pos_ = at;
        if (at - start > kMaxLayoutNameLength)
            fail("a name is too long");
        return s_.substr(start, at - start);
    }
    // The open element's name and its parent's (empty when none).
    std::string_view parentName(std::size_t up) const
    {
        return elements_.size() > up ? std::string_view(elements_[elements_.size() - 1 - up].name)
                                     : std::string_view();
    }
    bool inRootChild(std::string_view child) const
    {
        return elements_.size() == 2 && elements_[1].name == child;
    }

    void text()
    {
        const std::size_t start = pos_;
        pos_ = std::size_t(findByte(s_.data() + pos_, s_.data() + s_.size(), '<') - s_.data());
        if (!rootSeen_) [[unlikely]]
            textBeforeRoot(start);
        // Only the notes and the identity keep their text.
        else if (inRootChild("notes") || inRootChild("identity"))
            keepText(s_.substr(start, pos_ - start));
    }
    // Before the root only blanks, comments, declarations and processing
    // instructions.
    [[gnu::noinline]] void textBeforeRoot(std::size_t start)
    {
        for (std::size_t at = start; at < pos_; ++at)
            if (!space((unsigned char)s_[at])) {
                pos_ = at;
                fail("text before the root element");
            }
    }
    // Blanks alone between the tags are no text.
    [[gnu::noinline]] void keepText(std::string_view raw)
    {
        if (std::any_of(raw.begin(), raw.end(), [](char c) { return !space((unsigned char)c); }))
            content(decodeEntities(raw));
    }
    // "<!" and a name: a declaration (a document type), stepped over whole.
    // Anything else after "<!" is an error where it stands, so is "<!-" or
    // "<![" that goes on as neither a comment nor a CDATA section.
    [[gnu::noinline]] void declaration()
    {
        pos_ += 2;
        if (starts("-") || starts("["))
            fail(starts("-") ? "a comment was expected" : "a CDATA section was expected");
        if (!nameStart(peek()))
            fail("a declaration was expected");
        skipPast(">");
    }
    void cdata()
    {
        pos_ += 9;
        const std::size_t start = pos_;
        skipPast("]]>");
        content(std::string(s_.substr(start, pos_ - 3 - start)));
    }
    void content(const std::string& text)
    {
        if (inRootChild("notes"))
            out_.notes += korr::String::fromUtf8(text);
        else if (inRootChild("identity")) {
            out_.identityJson += text;
            out_.hasIdentity = true;
        }
    }

    void startTag()
    {
        ++pos_;
        Open open{name(), 0};
        if (elements_.size() >= kMaxLayoutDepth)
            fail("the elements are nested too deeply");
        const std::string_view n = open.name;
        // Most tags are none of the items: their first byte tells.
        const char first = n[0];
        const bool sideBar = first == 's' && n.size() >= 11 && n.size() <= 14 &&
                             (n == "sidebar-right" || n == "sidebar-bottom" ||
                              n == "sidebar-left" || n == "sidebar-top");
        const bool component = first == 'i' && n == "info" && parentName(0) == "component";
        const bool tab = first == 't' && n == "tab";
        const bool wizard = first == 'w' && n == "wizard";
        if (tab || wizard || component || sideBar) {
            if (++items_ > kMaxLayoutItems)
                fail("the layout holds too many items");
            std::vector<LayoutContentItem>& siblings =
                openItems_.empty() ? out_.contents : openItems_.back()->children;
            LayoutContentItem& item = siblings.emplace_back();
            item.tab = tab;
            item.wizard = wizard;
            item.sideBar = sideBar;
            item.leaf = component;
            item.iconName = item.tab      ? "tab.png"
                            : item.wizard ? "wizard.png"
                            : sideBar     ? "view-sidebar.png"
                                          : "windows.png";
            openItems_.push_back(&item);
            open.item = 1;
        }
        const bool root = elements_.empty();
        rootSeen_ = true;
        elements_.push_back(open);
        // Attributes.
        for (;;) {
            skipSpace();
            if (pos_ >= s_.size())
                fail("the file ends inside a tag");
            if (peek() == '/') {
                ++pos_;
                if (peek() != '>')
                    fail("'>' was expected");
                ++pos_;
                closeElement();
                return;
            }
            if (peek() == '>') {
                ++pos_;
                if (!root && (!open.item || component) && pos_ >= noSkipBefore_ &&
                    mayHoldOnlyData(n))
                    skipBody(n);
                return;
            }
            const std::string_view attribute = name();
            skipSpace();
            if (peek() != '=')
                fail("'=' was expected");
            ++pos_;
            skipSpace();
            const unsigned char quote = peek();
            if (quote != '"' && quote != '\'')
                fail("a quoted value was expected");
            ++pos_;
            const std::size_t start = pos_;
            const std::size_t end = std::size_t(
                findByte(s_.data() + pos_, s_.data() + s_.size(), char(quote)) - s_.data());
            if (end == s_.size()) {
                pos_ = s_.size();
                fail("the file ends inside a value");
            }
            pos_ = end + 1;
            this->attribute(root, attribute, s_.substr(start, end - start));
        }
    }
    void attribute(bool root, std::string_view attribute, std::string_view raw)
    {
        const Open& open = elements_.back();
        if (root && open.name == "template") {
            if (attribute == "txversion")
                out_.version = decodedText(raw);
            else if (attribute == "timestamp") {
                std::uint64_t value = 0;
                for (char c : raw) {
                    if (c < '0' || c > '9' || value > (UINT64_MAX - 9) / 10) {
                        value = 0;
                        break;
                    }
                    value = value * 10 + std::uint64_t(c - '0');
                }
                out_.timestamp = value;
            }
            return;
        }
        if (!open.item || openItems_.empty())
            return;
        LayoutContentItem& item = *openItems_.back();
        if (item.tab && attribute == "name")
            item.title = decodedText(raw);
        else if (item.tab && attribute == "current_tab")
            item.currentTab = true;
        else if (!item.tab && !item.sideBar && attribute == "title")
            item.title = decodedText(raw);
    }
    // Whether an element's body is worth trying to step over: not the
    // root's notes and identity, whose text is kept, and none of the
    // elements that hold the tabs, views and windows of a layout.
    bool mayHoldOnlyData(std::string_view n) const
    {
        if (elements_.size() == 2 && (n == "notes" || n == "identity"))
            return false;
        switch (n[0]) {
        case 'c':
            return n != "component" && n != "components";
        case 'f':
            return n != "floating";
        case 't':
            return n != "tabs";
        case 'w':
            return n != "workpage" && n != "windows" && n != "wizards";
        default:
            return true;
        }
    }

    // Steps over the body of the element just opened (pos_ is after its
    // start tag) to its end tag, looking only at the bytes after each '<':
    // the values, texts and tags in between are not read. Comments, CDATA
    // sections, processing instructions and declarations are stepped over
    // whole, so what they hold counts for nothing; an element of the same
    // name inside is counted. When the body holds the start of an item
    // (a tab, a wizard, an info, a side bar) or the bytes end before the
    // end tag, nothing is skipped and the body is scanned as usual, which
    // also reports its errors where they are. On success pos_ is at the
    // '<' of the end tag, which the scan then reads as any other. A walk
    // that stops keeps every element that starts before where it stopped
    // from being walked again: each byte is walked at most once, however
    // deep the elements around an item are nested.
    void skipBody(std::string_view n)
    {
        const char* const stopped = stepOver(n);
        if (stopped)
            noSkipBefore_ = std::size_t(stopped - s_.data());
    }
    // skipBody's walk: null when it reached the end tag, else where it
    // stopped (an item's '<', or the end of the bytes).
    const char* stepOver(std::string_view n)
    {
        const char* const begin = s_.data();
        const char* const end = begin + s_.size();
        const char* p = begin + pos_;
        std::size_t depth = 1;
        // Whether the bytes at `at` are the name `what`, whole.
        const auto named = [&](const char* at, std::string_view what) {
            return std::size_t(end - at) > what.size() &&
                   std::memcmp(at, what.data(), what.size()) == 0 &&
                   !nameChar((unsigned char)at[what.size()]);
        };
        for (;;) {
            p = findMarkup(p, end, n[0]);
            if (end - p < 2)
                return end;
            const char next = p[1];
            if (next == '/') {
                if (end - p > 2 && p[2] == n[0] && named(p + 2, n) && --depth == 0) {
                    pos_ = std::size_t(p - begin);
                    return nullptr;
                }
                p += 2;
            } else if (next == '!') {
                const std::string_view rest(p, std::size_t(end - p));
                std::string_view close = ">";
                if (rest.substr(0, 4) == "<!--")
                    close = "-->";
                else if (rest.substr(0, 9) == "<![CDATA[")
                    close = "]]>";
                const std::size_t at = rest.find(close, 2);
                if (at == std::string_view::npos)
                    return end;
                p += at + close.size();
            } else if (next == '?') {
                const std::string_view rest(p, std::size_t(end - p));
                const std::size_t at = rest.find("?>", 2);
                if (at == std::string_view::npos)
                    return end;
                p += at + 2;
            } else {
                const char* q = p + 1;
                switch (*q) {
                case 't':
                    if (named(q, "tab"))
                        return p;
                    break;
                case 'w':
                    if (named(q, "wizard"))
                        return p;
                    break;
                case 'i':
                    if (named(q, "info"))
                        return p;
                    break;
                case 's':
                    if (std::size_t(end - q) > 8 && std::memcmp(q, "sidebar-", 8) == 0)
                        return p;
                    break;
                default:
                    break;
                }
                if (*q == n[0] && named(q, n)) {
                    // The same name nested: open unless the tag closes
                    // itself, found with its quoted values stepped over.
                    q += n.size();
                    for (;;) {
                        while (q < end && *q != '>' && *q != '"' && *q != '\'')
                            ++q;
                        if (q == end)
                            return end;
                        if (*q == '>')
                            break;
                        q = findByte(q + 1, end, *q);
                        if (q == end)
                            return end;
                        ++q;
                    }
                    if (q[-1] != '/')
                        ++depth;
                    p = q + 1;
                } else {
                    p = q;
                }
            }
        }
    }

    // False: an end tag with nothing open, which ends the scan.
    bool endTag()
    {
        const std::size_t start = pos_;
        pos_ += 2;
        if (elements_.empty())
            return false;
        const std::string_view closed = name();
        skipSpace();
        if (peek() != '>')
            fail("'>' was expected");
        if (closed != elements_.back().name) {
            // At the tag that does not match.
            pos_ = start;
            fail("the end tag does not match its element");
        }
        ++pos_;
        closeElement();
        return true;
    }
    void closeElement()
    {
        if (elements_.back().item && !openItems_.empty()) {
            // A window that holds windows of its own (a group) lists them.
            LayoutContentItem& item = *openItems_.back();
            if (item.leaf && !item.children.empty())
                item.leaf = false;
            openItems_.pop_back();
        }
        elements_.pop_back();
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    std::vector<Open> elements_;
    std::vector<LayoutContentItem*> openItems_;
    std::size_t items_ = 0;
    // No body that starts before this is stepped over.
    std::size_t noSkipBefore_ = 0;
    // A start tag was read: text is no longer an error.
    bool rootSeen_ = false;
    LayoutScan out_;
};

// The most a thread's read buffer keeps once a larger file is done.
constexpr std::size_t kKeptBufferSize = 4u << 20;

korr::String baseName(const korr::String& path)
{
    return korr::String::fromUtf8(std::filesystem::path(path.toUtf8()).filename().string());
}

// The text without its last ".extension"; unchanged without a dot.
korr::String withoutExtension(const korr::String& text)
{
    const std::string s = text.toUtf8();
    const std::size_t dot = s.rfind('.');
    return dot == std::string::npos ? text : korr::String::fromUtf8(s.substr(0, dot));
}

korr::String afterLastDot(const korr::String& text)
{
    const std::string s = text.toUtf8();
    const std::size_t dot = s.rfind('.');
    return korr::String::fromUtf8(dot == std::string::npos ? s : s.substr(dot + 1)).trimmed();
}

bool startsWithFolder(const korr::String& path, const korr::String& folder)
{
    if (folder.empty())
        return false;
    const std::string p = std::filesystem::path(path.toUtf8()).lexically_normal().string();
    std::string f = std::filesystem::path(folder.toUtf8()).lexically_normal().string();
    if (!f.empty() && f.back() != '/')
        f += '/';
    return p.compare(0, f.size(), f) == 0;
}

} // namespace

LayoutScan scanLayoutText(std::string_view bytes)
{
    return Scanner(bytes).run();
}

std::string decodeEntities(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        const std::size_t end = text.find(';', i);
        if (end == std::string_view::npos || end - i > 12) {
            out += text[i++];
            continue;
        }
        const std::string_view ref = text.substr(i + 1, end - i - 1);
        static const std::pair<std::string_view, char> named[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        bool done = false;
        for (const auto& [n, c] : named)
            if (ref == n) {
                out += c;
                done = true;
            }
        if (!done && ref.size() > 1 && ref[0] == '#') {
            const bool hex = ref[1] == 'x' || ref[1] == 'X';
            std::uint32_t code = 0;
            bool ok = ref.size() > (hex ? 2u : 1u);
            for (std::size_t k = hex ? 2 : 1; ok && k < ref.size(); ++k) {
                const char c = ref[k];
                int digit = -1;
                if (c >= '0' && c <= '9')
                    digit = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    digit = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    digit = c - 'A' + 10;
                ok = digit >= 0 && code <= 0x10FFFF;
                code = code * (hex ? 16 : 10) + std::uint32_t(digit < 0 ? 0 : digit);
            }
            if (ok) {
                appendUtf8(out, code);
                done = true;
            }
        }
        if (done) {
            i = end + 1;
        } else {
            out += text[i++];
        }
    }
    return out;
}

bool readsAsVersion(const korr::String& text)
{
    const std::string s = text.toUtf8();
    std::size_t i = 0;
    const auto digit = [&](std::size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
    while (i < s.size() && !digit(i))
        ++i;
    const std::size_t first = i;
    while (digit(i))
        ++i;
    if (i == first || i >= s.size())
        return false;
    ++i; // the separator, not a digit
    const std::size_t second = i;
    while (digit(i))
        ++i;
    return i > second && i == s.size();
}

korr::String layoutTimeText(std::uint64_t fileTime)
{
    if (fileTime == 0)
        return korr::String();
    constexpr std::uint64_t kEpochDifference = 11644473600ull;
    const std::uint64_t seconds = fileTime / 10000000ull;
    if (seconds < kEpochDifference)
        return korr::String();
    const std::time_t t = std::time_t(seconds - kEpochDifference);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return korr::String();
    char date[64];
    char time[64];
    if (!std::strftime(date, sizeof date, "%x", &local) ||
        !std::strftime(time, sizeof time, "%H:%M", &local))
        return korr::String();
    return korr::String::fromUtf8(std::string(date) + " " + time);
}

LayoutFileInfo::LayoutFileInfo(const korr::String& filePath) : path(filePath)
{
    parseFileName();
}

void LayoutFileInfo::parseFileName()
{
    korr::String stem = withoutExtension(baseName(path));
    displayName = stem;
    const korr::String last = afterLastDot(stem);
    korr::String versionPart;
    korr::String candidate;
    if (readsAsVersion(last)) {
        versionPart = last;
        stem = withoutExtension(stem);
        candidate = afterLastDot(stem);
    } else {
        candidate = last;
    }
    korr::String shortened = stem;
    if (!shortened.empty()) {
        displayName = shortened;
        shortened = withoutExtension(shortened);
        if (!shortened.empty())
            displayName = shortened;
    }
    if (ecuName.empty()) {
        if (!versionPart.empty()) {
            ecuVersion = versionPart;
            ecuName = candidate;
        } else if (!shortened.empty() && shortened != stem) {
            ecuName = candidate;
        }
    }
    const korr::String machine = korr::commonDataPath(korr::String(), false);
    if (startsWithFolder(path, machine)) {
        kind = korr::String(korr::translate("Factory"));
        inDataFolder = true;
        factory = true;
    } else if (startsWithFolder(path, korr::userDataFolder())) {
        kind = korr::String(korr::translate("User"));
        inDataFolder = true;
        factory = false;
    } else {
        kind = korr::String();
        inDataFolder = false;
        factory = false;
    }
}

void LayoutFileInfo::apply(LayoutScan scan)
{
    version = scan.version;
    timestamp = scan.timestamp;
    notes = scan.notes;
    contents = std::move(scan.contents);
    identity = vellora::EcuIdentity();
    ecuName = korr::String();
    ecuVersion = korr::String();
    if (scan.hasIdentity && !scan.identityJson.empty())
        (void)identity.parseJson(scan.identityJson);
    if (!identity.empty()) {
        ecuName = korr::String::fromUtf8(identity.name());
        ecuVersion = korr::String::fromUtf8(identity.version());
    }
    parseFileName();
    if (identity.empty() && !ecuName.empty() && !ecuVersion.empty())
        identity = vellora::EcuIdentity::legacy(ecuName, ecuVersion);
}

void LayoutFileInfo::readText(std::string_view bytes)
{
    try {
        apply(scanLayoutText(bytes));
    } catch (const LayoutScanError& error) {
        throw korr::Exception(korr::String(korr::translate("Failed to parse file: %0 (%1:%2)"))
                                  .arg(path)
                                  .arg(static_cast<unsigned long>(error.line))
                                  .arg(static_cast<unsigned long>(error.column)));
    }
    timeText = layoutTimeText(timestamp);
}

void LayoutFileInfo::read()
{
    const std::filesystem::path file(path.toUtf8());
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > kMaxFileSize)
        throw korr::Exception(korr::String(korr::translate("Failed to parse file: %0 (%1:%2)"))
                                  .arg(path)
                                  .arg(0)
                                  .arg(0));
    // One buffer per thread, kept between files: a fresh one for each would
    // have the system map and clear its pages again for every file listed.
    thread_local std::vector<char> buffer;
    if (buffer.size() < size)
        buffer.resize(std::size_t(size));
    else if (buffer.size() > kKeptBufferSize && size <= kKeptBufferSize)
        std::vector<char>(kKeptBufferSize).swap(buffer);
    const std::string_view bytes(buffer.data(), std::size_t(size));
    std::ifstream in(file, std::ios::binary);
    if (!in.read(buffer.data(), std::streamsize(size)))
        throw korr::Exception(korr::String(korr::translate("Failed to parse file: %0 (%1:%2)"))
                                  .arg(path)
                                  .arg(0)
                                  .arg(0));
    readText(bytes);
    if (timestamp == 0) {
        const auto written = std::filesystem::last_write_time(file, error);
        if (error)
            throw korr::Exception(
                korr::String(korr::translate("Cannot read file time of '%1'.")).arg(path));
        const auto system = std::chrono::file_clock::to_sys(written);
        const auto since =
            std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
        timestamp = (std::uint64_t(since) + 11644473600ull) * 10000000ull;
        timeText = layoutTimeText(timestamp);
    }
}

korr::String LayoutFileInfo::ecuDisplayName() const
{
    if (!identity.empty())
        return identity.displayNameOrUnknown();
    korr::String name = ecuName.trimmed();
    const korr::String v = ecuVersion.trimmed();
    if (!v.empty())
        name += korr::String(" ") + v;
    return name;
}

} // namespace txcore
