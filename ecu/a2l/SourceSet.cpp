#include "ecu/a2l/SourceSet.h"

#include "ecu/a2l/Utf8.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace A2L {
namespace {

// Closes the file on every way out.
struct SourceFileCloser
{
    std::FILE* file;
    ~SourceFileCloser()
    {
        if (file)
            std::fclose(file);
    }
};

// Widens ISO-8859-1 text to UTF-8 in place, from the end backwards, so a
// mostly-ASCII file needs no second buffer.
void latin1ToUtf8InPlace(std::string& text, std::size_t high)
{
    if (!high)
        return;
    const std::size_t oldSize = text.size();
    text.resize(oldSize + high);
    char* data = text.data();
    std::size_t out = text.size();
    for (std::size_t in = oldSize; in-- > 0;) {
        const auto c = static_cast<unsigned char>(data[in]);
        if (c < 0x80) {
            data[--out] = static_cast<char>(c);
        } else {
            data[--out] = static_cast<char>(0x80 | (c & 0x3F));
            data[--out] = static_cast<char>(0xC0 | (c >> 6));
        }
    }
}

std::vector<std::string> splitIncludeParts(const std::string& text)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == '/' || c == '\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

} // namespace

SourceSet::LoadResult SourceSet::add(const std::string& name, std::string text)
{
    // Positions are 32-bit: the bound keeps every source inside that space.
    if (totalBytes_ + text.size() > maxTotalBytes_ || nextBase_ + text.size() + 2 >= kNoPosition)
        return {nullptr, 3001};
    totalBytes_ += text.size();
    const auto base = static_cast<std::uint32_t>(nextBase_);
    // One position for the end of the text and one gap, so the end of one
    // source is never the start of the next.
    nextBase_ += text.size() + 2;
    sources_.push_back(std::make_unique<Source>(name, std::move(text), base));
    return {sources_.back().get(), 0};
}

SourceSet::LoadResult SourceSet::loadFile(const std::string& name)
{
    if (Source* existing = find(name))
        return {existing, 0};
    if (!fileAccess_)
        return {nullptr, 3000};
    std::FILE* file = std::fopen(name.c_str(), "rb");
    SourceFileCloser closer{file};
    if (!file)
        return {nullptr, 3000};
    struct stat info;
    // Only regular files: a device or a pipe could block or never end.
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
        return {nullptr, 3000};
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (totalBytes_ + size > maxTotalBytes_)
        return {nullptr, 3001};
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(size));
    if (size && std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return {nullptr, 3001};
    // A file that grew while being read is read as far as its size said.

    std::size_t markLength = 0;
    const SourceEncoding encoding = detectEncoding(
        reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), markLength);
    std::string text;
    switch (encoding) {
    case SourceEncoding::Utf8:
        bytes.erase(0, markLength);
        text = std::move(bytes);
        break;
    case SourceEncoding::Latin1: {
        std::size_t high = 0;
        for (unsigned char c : bytes)
            high += c >> 7;
        if (totalBytes_ + bytes.size() + high > maxTotalBytes_)
            return {nullptr, 3001};
        latin1ToUtf8InPlace(bytes, high);
        text = std::move(bytes);
        break;
    }
    default:
        if (!convertToUtf8(bytes.data() + markLength, bytes.size() - markLength, encoding, text))
            return {nullptr, 3001};
        break;
    }
    return add(name, std::move(text));
}

SourceSet::LoadResult SourceSet::loadMemory(const std::string& name, const char* bytes,
                                            std::size_t size)
{
    if (totalBytes_ + size > maxTotalBytes_)
        return {nullptr, 3001};
    return add(name, std::string(bytes, size));
}

Source* SourceSet::addString(const std::string& text)
{
    return add("string", text).source;
}

Source* SourceSet::find(const std::string& name) const
{
    for (const auto& source : sources_)
        if (source->name() == name)
            return source.get();
    return nullptr;
}

void SourceSet::clear()
{
    sources_.clear();
    nextBase_ = 0;
    totalBytes_ = 0;
    lastHit_ = 0;
}

const Source* SourceSet::sourceAt(std::uint32_t position) const
{
    if (sources_.empty() || position == kNoPosition)
        return nullptr;
    auto holds = [position](const Source& s) {
        return position >= s.base() && position - s.base() <= s.size();
    };
    if (lastHit_ < sources_.size() && holds(*sources_[lastHit_]))
        return sources_[lastHit_].get();
    // Bases grow with the index: bisect for the last base not after the position.
    std::size_t lo = 0, hi = sources_.size();
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (sources_[mid]->base() <= position)
            lo = mid;
        else
            hi = mid;
    }
    if (!holds(*sources_[lo]))
        return nullptr;
    lastHit_ = lo;
    return sources_[lo].get();
}

const Source* SourceSet::sourceContaining(const char* p) const
{
    if (!p)
        return nullptr;
    if (lastHit_ < sources_.size() && sources_[lastHit_]->contains(p))
        return sources_[lastHit_].get();
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        if (sources_[i]->contains(p)) {
            lastHit_ = i;
            return sources_[i].get();
        }
    }
    return nullptr;
}

std::uint32_t SourceSet::positionOf(const char* p) const
{
    const Source* s = sourceContaining(p);
    return s ? s->base() + static_cast<std::uint32_t>(p - s->begin()) : kNoPosition;
}

const char* SourceSet::pointerAt(std::uint32_t position) const
{
    const Source* s = sourceAt(position);
    return s ? s->begin() + (position - s->base()) : nullptr;
}

Location SourceSet::location(const char* p) const
{
    return locationAt(positionOf(p));
}

Location SourceSet::locationAt(std::uint32_t position) const
{
    Location location;
    const Source* s = sourceAt(position);
    if (!s)
        return location;
    location.file = s->name();
    s->lineAndColumn(position - s->base(), location.line, location.column);
    return location;
}

std::string SourceSet::resolveInclude(const std::string& includingName, const std::string& path)
{
    const std::size_t firstBackslash = path.find('\\');
    const std::size_t colon = path.find(':');
    if (path.rfind("\\\\", 0) == 0 || (colon != std::string::npos && colon < firstBackslash))
        return path;

    const std::size_t cut = includingName.find_last_of("\\/");
    const std::string directory =
        cut == std::string::npos ? std::string() : includingName.substr(0, cut);

    bool rooted;
    std::vector<std::string> parts;
    if (!path.empty() && path[0] == '/') {
        rooted = true;
    } else {
        rooted = !directory.empty() && directory[0] == '/';
        parts = splitIncludeParts(directory);
    }
    for (const std::string& part : splitIncludeParts(path)) {
        if (part == ".")
            continue;
        if (part == "..") {
            const bool drive = parts.size() == 1 && parts[0].back() == ':';
            if (!parts.empty() && parts.back() != ".." && !drive)
                parts.pop_back();
            else if (!rooted && !drive)
                parts.push_back(part);
            continue;
        }
        parts.push_back(part);
    }
    std::string result = rooted ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            result += '/';
        result += parts[i];
    }
    return result;
}

} // namespace A2L
