/*
 * Loads texts into a shared registry and reads them as one stream of code points across nested
 * includes. SourceFiles owns the bytes, and plain pointers into them serve as reading positions
 * that locationOf later turns into line and column. Source keeps a stack of cursors: include
 * pushes one, and next, through nextSlow, pops it at the end of its text and delivers a mark in
 * the text below. The cursor popped last is remembered, because an include met at that mark still
 * belongs to the text that ended.
 */
#include "core/foundation/parsers/ParseSource.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace korr::parsers {

// The lead byte gives the sequence length and its top bits; each continuation byte then adds six
// bits. For E2 82 AC the value goes from 2 to 0x82 to 0x20AC. Before the end of the range at least
// one byte is consumed even on failure, so a caller's loop moves on through bad input.
bool decodeUtf8(const char*& p, const char* end, char32_t& out)
{
    if (p >= end) {
        out = 0;
        return true;
    }
    const unsigned lead = static_cast<unsigned char>(*p++);
    if (lead < 0x80) {
        out = lead;
        return true;
    }
    int needed;
    char32_t c;
    if ((lead & 0xE0) == 0xC0) {
        needed = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        needed = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        needed = 3;
        c = lead & 0x07;
    } else {
        // A stray continuation byte (80 to BF) or a byte from F8 up cannot start a sequence; just
        // this one byte is skipped.
        out = 0xFFFD;
        return false;
    }
    for (int i = 0; i < needed; ++i) {
        // A byte that is no continuation is left for the next step: it may be
        // a quote or a line break that ends the token.
        if (p >= end || (static_cast<unsigned char>(*p) & 0xC0) != 0x80) {
            out = 0xFFFD;
            return false;
        }
        c = (c << 6) | (static_cast<unsigned char>(*p++) & 0x3F);
    }
    out = c;
    return true;
}

// U+00E9 takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9. The last branch writes
// the three bytes of U+FFFD.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += "\xEF\xBF\xBD";
    }
}

namespace {

// Works for std::string and std::vector<char> alike, since both can insert a range at their end.
// The checks come before the output is touched, so a refused code point leaves it as it was.
template <class Bytes>
void encodeUtf8Into(char32_t c, Bytes& out)
{
    if (c >= 0xD800 && c <= 0xDFFF)
        throw EncodingException("Can't UTF8 encode a UTF16 surrogate character");
    if (c > 0x10FFFF)
        throw EncodingException("Can't UTF8 encode codepoints larger than 0x10FFFF");
    char bytes[4];
    std::size_t n;
    if (c < 0x80) {
        bytes[0] = static_cast<char>(c);
        n = 1;
    } else if (c < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        n = 2;
    } else if (c < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        n = 3;
    } else {
        bytes[0] = static_cast<char>(0xF0 | (c >> 18));
        bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
        n = 4;
    }
    out.insert(out.end(), bytes, bytes + n);
}

} // namespace

void encodeUtf8(char32_t codePoint, std::string& out)
{
    encodeUtf8Into(codePoint, out);
}

void encodeUtf8(char32_t codePoint, std::vector<char>& out)
{
    encodeUtf8Into(codePoint, out);
}

// ---------------------------------------------------------------------------
// SourceView, SourceFile
// ---------------------------------------------------------------------------
void SourceView::setLast(const char* p)
{
    // An end equal to `first` is accepted and makes the view empty.
    if (p < first)
        throw InternalException("SourceView::setLast: invalid range");
    last = p;
}

// The order of the steps matters: white space in front of the NUL becomes trailing only after the
// cut. "  ab ", a NUL and "cd" give "ab". The result points into the same bytes; nothing is
// copied.
SourceView trim(SourceView range)
{
    // Bytes from 0x80 are parts of UTF-8 sequences, never white space on
    // their own: the A0 of "\xC3\xA0" (a-grave) must stay.
    auto space = [](char b) {
        const auto byte = static_cast<unsigned char>(b);
        return byte < 0x80 && korr::isWhiteSpace(static_cast<wchar_t>(byte));
    };
    const char* first = range.first;
    const char* last = range.last;
    while (first < last && space(*first))
        ++first;
    if (first < last)
        if (const void* nul = std::memchr(first, 0, static_cast<std::size_t>(last - first)))
            last = static_cast<const char*>(nul);
    while (last > first && space(last[-1]))
        --last;
    return SourceView(first, last);
}

// The content is const and the file cannot be copied, so its bytes stay at one address for the
// file's lifetime; cursors, views and line starts depend on that.
SourceFile::SourceFile(std::vector<char> bytes, std::string fileName)
    : name(std::move(fileName)), content(std::move(bytes))
{}

// The first entry is the start of the text, so the list is non-empty once built and emptiness can
// mean "not built yet". "a\nb" gives offsets 0 and 2; a text ending in a line feed has a last
// entry equal to end(). A carriage return alone starts no line.
const std::vector<const char*>& SourceFile::lineStarts() const
{
    if (lineStarts_.empty()) {
        const char* p = begin();
        const char* e = end();
        lineStarts_.push_back(p);
        while (p < e) {
            p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(e - p)));
            if (!p)
                break;
            lineStarts_.push_back(++p);
        }
    }
    return lineStarts_;
}

Location SourceFile::locationOf(const char* p) const
{
    Location loc;
    loc.fileName = name;
    loc.offset = static_cast<std::uint32_t>(p - begin());
    const auto& starts = lineStarts();
    // The last line start not after p.
    auto it = std::upper_bound(starts.begin(), starts.end(), p);
    const std::size_t index = static_cast<std::size_t>(it - starts.begin()) - 1;
    loc.line = static_cast<std::uint32_t>(index + 1);
    loc.column = static_cast<std::uint32_t>(p - starts[index]) + 1;
    return loc;
}

ErrorCode readSourceBytes(const std::string& path, std::vector<char>& bytes)
{
    std::error_code ec;
    // Some platforms let a stream open a folder and fail only on reading, so folders are turned
    // away first. With `ec` a missing path does not throw here; it fails at the open below.
    if (std::filesystem::is_directory(path, ec))
        return ErrorCode::FailedToOpenFile;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return ErrorCode::FailedToOpenFile;
    bytes.clear();
    char buffer[65536];
    // The last, short read sets the fail bit although it delivered bytes, hence the look at
    // gcount. A file of 70000 bytes arrives as 65536 and then 4464.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        if (in.eof())
            break;
    }
    // Reaching the end sets the fail bit too, so that bit counts as an error only without eof. An
    // empty file yields None and no bytes.
    if (in.bad() || (!in.eof() && in.fail()))
        return ErrorCode::FailedToReadFile;
    return ErrorCode::None;
}

// ---------------------------------------------------------------------------
// SourceFiles
// ---------------------------------------------------------------------------
SourceFile* SourceFiles::add(std::vector<char> content, std::string name)
{
    files_.push_back(std::make_shared<SourceFile>(std::move(content), std::move(name)));
    return files_.back().get();
}

SourceFiles::OpenResult SourceFiles::open(const std::string& path)
{
    // A text registered from memory under this name is found as well, and the disk is not touched.
    if (SourceFile* file = findByName(path))
        return {file, ErrorCode::None};
    // Names may carry the backslashes of files written elsewhere.
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    std::vector<char> bytes;
    if (const ErrorCode error = readSourceBytes(native, bytes); error != ErrorCode::None)
        return {nullptr, error};
    // Registered under the name as given, not the converted one, so that a second open with the
    // same spelling finds it.
    return {add(std::move(bytes), path), ErrorCode::None};
}

SourceFile* SourceFiles::findByName(std::string_view name) const
{
    for (const auto& f : files_)
        if (f->name == name)
            return f.get();
    return nullptr;
}

// The end of a text counts as inside it, so an error at the very end still gets a location.
SourceFile* SourceFiles::findContaining(const char* p) const
{
    for (const auto& f : files_)
        if (f->contains(p))
            return f.get();
    return nullptr;
}

Location SourceFiles::locationOf(const char* p) const
{
    if (const SourceFile* f = findContaining(p))
        return f->locationOf(p);
    return {};
}

Location SourceFiles::locationOf(const SourceView& view) const
{
    const SourceFile* f = findContaining(view.first);
    if (!f)
        return {};
    Location loc = f->locationOf(view.first);
    // The length is set only when both ends lie in the same file in the right order; otherwise the
    // start is still reported, with length 0.
    if (f->contains(view.last) && view.last >= view.first)
        loc.length = static_cast<std::uint32_t>(view.last - view.first);
    return loc;
}

// ---------------------------------------------------------------------------
// Source
// ---------------------------------------------------------------------------
Source::Source() : files_(std::make_shared<SourceFiles>()) {}

// A null registry is replaced by a new one. Of the files already registered only the first is
// read; the others can still be reached by name through include.
Source::Source(std::shared_ptr<SourceFiles> files) : files_(std::move(files))
{
    if (!files_)
        files_ = std::make_shared<SourceFiles>();
    if (files_->size() > 0)
        push(files_->at(0), {});
}

Source::Source(const char* begin, const char* end) : Source()
{
    addMemory(std::string_view(begin, static_cast<std::size_t>(end - begin)));
}

Source::Source(std::string_view bytes) : Source()
{
    addMemory(bytes);
}

// The bytes are copied, so the caller's buffer may go away, but pointers into that buffer have no
// location here. The number is taken before registering: the first unnamed text in an empty
// registry is "source0".
SourceFile* Source::addMemory(std::string_view bytes, std::string name)
{
    if (name.empty())
        name = "source" + std::to_string(files_->size());
    SourceFile* file = files_->add(std::vector<char>(bytes.begin(), bytes.end()), std::move(name));
    push(file, {});
    return file;
}

void Source::push(SourceFile* file, std::vector<const SourceFile*> includers)
{
    Cursor c;
    c.begin = file->begin();
    c.end = file->end();
    c.position = c.begin;
    c.charStart = c.begin;
    c.file = file;
    c.includers = std::move(includers);
    cursors_.push_back(std::move(c));
    // Taken anew because push_back may have moved the cursors. `current` is still 0 here; the
    // first character comes with next().
    top_ = &cursors_.back();
}

const Cursor* Source::including() const
{
    if (!top_)
        return nullptr;
    // A real byte 3 in the text is not mistaken for the mark, since its charStart lies one byte
    // before position.
    return top_->atIncludeEnd() && popped_.file ? &popped_ : top_;
}

Location Source::includeLocation() const
{
    const Cursor* c = including();
    if (!c)
        return {};
    return c == top_ ? locationOf(c->charStart) : c->file->locationOf(c->end);
}

// The chain of includers travels with each cursor rather than being read off the stack, because a
// text that has ended is no longer on the stack.
ErrorCode Source::include(const std::string& path)
{
    refusal_.clear();
    std::vector<const SourceFile*> includers;
    if (const Cursor* from = including()) {
        includers = from->includers;
        includers.push_back(from->file);
    }
    // The chain counts the bottom text too; once it holds 64 files the include is refused before
    // the file is looked up.
    if (includers.size() >= maxIncludeDepth) {
        refusal_ = "includes nested too deeply";
        return ErrorCode::FailedToOpenFile;
    }
    const SourceFiles::OpenResult result = files_->open(path);
    if (result.code != ErrorCode::None)
        return result.code;
    // A file among its own includers would be read again and again. The
    // includers of the including text count even when that text has ended:
    // a file whose last words include itself would otherwise come back
    // for ever.
    for (const SourceFile* f : includers) {
        // Comparing pointers is enough because open returns the same object for the same name.
        // Only the chain counts: once reading has moved past the mark, a text may include the same
        // file again.
        if (f == result.file) {
            refusal_ = "the file is already being included";
            return ErrorCode::FailedToOpenFile;
        }
    }
    push(result.file, std::move(includers));
    return ErrorCode::None;
}

ErrorCode Source::includeRelative(const std::string& path)
{
    const Cursor* from = including();
    const std::string name = from && from->file ? from->file->name : std::string();
    return include(resolveRelative(name, path));
}

// Reached from next() for a byte from 0x80 up, at the end of a text and when there is no text. A
// malformed sequence does not stop the reading: it arrives as U+FFFD.
bool Source::nextSlow()
{
    Cursor* c = top_;
    if (!c)
        return false;
    if (c->position < c->end) {
        c->charStart = c->position;
        decodeUtf8(c->position, c->end, c->current);
        return true;
    }
    c->current = 0;
    c->charStart = c->end;
    if (cursors_.size() > 1) {
        // The ended cursor is saved before it is removed, with its file and includers, for
        // including(). `c` is invalid after the pop, so the code goes on through top_.
        popped_ = std::move(cursors_.back());
        cursors_.pop_back();
        top_ = &cursors_.back();
        // The mark covers no bytes: position is left alone, and the following next() reads the
        // character the include interrupted.
        top_->current = 3;
        top_->charStart = top_->position;
        return true;
    }
    return false;
}

void Source::finish()
{
    if (cursors_.empty())
        return;
    cursors_.resize(1);
    // Without this reset the includer of a dropped text would linger. The files themselves stay
    // registered, so earlier locations can still be resolved.
    popped_ = Cursor();
    top_ = &cursors_.back();
    top_->position = top_->end;
    top_->charStart = top_->end;
    top_->current = 0;
}

namespace {

// Besides a leading "/" and "\\\\", a colon ahead of any backslash counts: "C:\\x" has it at 1 and
// the backslash at 2, while in "a\\b:c" the backslash comes first.
bool isAbsolute(const std::string& path)
{
    if (path.empty())
        return false;
    if (path[0] == '/')
        return true;
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\')
        return true;
    const std::size_t colon = path.find(':');
    const std::size_t backslash = path.find('\\');
    return colon != std::string::npos && (backslash == std::string::npos || colon < backslash);
}

void splitParts(const std::string& text, std::vector<std::string>& parts)
{
    std::size_t start = 0;
    // Runs one step past the last character so that the final part is stored too. Empty parts are
    // dropped: "a//b\\c" gives a, b and c.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '/' || text[i] == '\\') {
            if (i > start)
                parts.emplace_back(text, start, i - start);
            start = i + 1;
        }
    }
}

} // namespace

// Works on the text alone, without asking the file system. From "dir/sub/a.a2l" the path
// "..\\inc\\b.aml" starts with dir and sub, loses sub and becomes "dir/inc/b.aml".
std::string Source::resolveRelative(const std::string& including, const std::string& path)
{
    if (isAbsolute(path))
        return path;
    const std::size_t cut = including.find_last_of("/\\");
    const std::string folder = cut == std::string::npos ? std::string() : including.substr(0, cut);
    std::vector<std::string> parts;
    splitParts(folder, parts);
    std::vector<std::string> added;
    splitParts(path, added);
    for (auto& part : added) {
        if (part == ".")
            continue;
        if (part == "..") {
            // The last remaining part is kept, so "../b" from "dir/a" gives "dir/b".
            if (parts.size() > 1)
                parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    // The folder separator of this platform; a rooted folder stays rooted.
    std::string result = !folder.empty() && folder[0] == '/' ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            result += '/';
        result += parts[i];
    }
    return result;
}

} // namespace korr::parsers
