#include "ecu/a2l/SourceSet.h"

#include "ecu/a2l/ByteScan.h"
#include "ecu/a2l/Utf8.h"
#include "platform/fileio/FileIo.h"

#include <algorithm>
#include <cstring>

namespace A2L {
namespace {

// Closes the file on every way out.
struct SourceFileCloser
{
    int fd;
    ~SourceFileCloser() { korr::platform::closeFile(fd); }
};

// Reads exactly `length` bytes; false on a read error or an early end.
bool readWhole(int fd, char* into, std::size_t length)
{
    // The system reads at most a little under 2 GiB at a time.
    constexpr std::size_t kChunk = std::size_t(1) << 30;
    while (length) {
        const auto want = static_cast<std::uint32_t>(std::min(length, kChunk));
        if (korr::platform::readFully(fd, into, want) != long(want))
            return false;
        into += want;
        length -= want;
    }
    return true;
}

LargeArray<char> sourceBuffer(std::size_t size)
{
    // No zero fill: every byte is written before it is read.
    return allocateLarge<char>(size);
}

// Widens ISO-8859-1 text to UTF-8.
void latin1ToUtf8(const char* in, std::size_t size, char* out)
{
    const auto* b = reinterpret_cast<const unsigned char*>(in);
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = b[i];
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
        } else {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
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

SourceSet::LoadResult SourceSet::add(const std::string& name, LargeArray<char> text,
                                     std::size_t size)
{
    // Positions are 32-bit: the bound keeps every source inside that space.
    if (totalBytes_ + size > maxTotalBytes_ || nextBase_ + size + 2 >= kNoPosition)
        return {nullptr, 3001};
    totalBytes_ += size;
    const auto base = static_cast<std::uint32_t>(nextBase_);
    // One position for the end of the text and one gap, so the end of one
    // source is never the start of the next.
    nextBase_ += size + 2;
    sources_.push_back(
        std::make_unique<Source>(name, std::move(text), static_cast<std::uint32_t>(size), base));
    return {sources_.back().get(), 0};
}

SourceSet::LoadResult SourceSet::loadFile(const std::string& name)
{
    if (Source* existing = find(name))
        return {existing, 0};
    if (!fileAccess_)
        return {nullptr, 3000};
    // Only regular files: a device or a pipe could block or never end.
    korr::platform::FileOpenOptions options;
    options.sequential = true;
    options.regularOnly = true;
    const int fd = korr::platform::openFile(name, options);
    SourceFileCloser closer{fd};
    std::uint64_t size = 0;
    if (fd < 0 || !korr::platform::fileSize(fd, size))
        return {nullptr, 3000};
    if (totalBytes_ + size > maxTotalBytes_)
        return {nullptr, 3001};
    const auto length = static_cast<std::size_t>(size);
    LargeArray<char> bytes = sourceBuffer(length);
    if (!readWhole(fd, bytes.get(), length))
        return {nullptr, 3001};
    // A file that grew while being read is read as far as its size said.
    if (rawBytesObserver_)
        rawBytesObserver_(name, bytes.get(), length);

    std::size_t markLength = 0;
    const SourceEncoding encoding =
        detectEncoding(reinterpret_cast<const unsigned char*>(bytes.get()), length, markLength);
    switch (encoding) {
    case SourceEncoding::Utf8:
        std::memmove(bytes.get(), bytes.get() + markLength, length - markLength);
        return add(name, std::move(bytes), length - markLength);
    case SourceEncoding::Latin1: {
        const std::size_t high = byteScan::countHigh(bytes.get(), length);
        if (!high)
            return add(name, std::move(bytes), length);
        if (totalBytes_ + length + high > maxTotalBytes_)
            return {nullptr, 3001};
        LargeArray<char> text = sourceBuffer(length + high);
        latin1ToUtf8(bytes.get(), length, text.get());
        bytes.reset();
        return add(name, std::move(text), length + high);
    }
    default: {
        std::string text;
        if (!convertToUtf8(bytes.get() + markLength, length - markLength, encoding, text))
            return {nullptr, 3001};
        bytes.reset();
        LargeArray<char> copy = sourceBuffer(text.size());
        std::memcpy(copy.get(), text.data(), text.size());
        return add(name, std::move(copy), text.size());
    }
    }
}

SourceSet::LoadResult SourceSet::loadMemory(const std::string& name, const char* bytes,
                                            std::size_t size)
{
    if (totalBytes_ + size > maxTotalBytes_)
        return {nullptr, 3001};
    LargeArray<char> text = sourceBuffer(size);
    if (size)
        std::memcpy(text.get(), bytes, size);
    return add(name, std::move(text), size);
}

Source* SourceSet::addString(const std::string& text)
{
    LargeArray<char> copy = sourceBuffer(text.size());
    std::memcpy(copy.get(), text.data(), text.size());
    return add("string", std::move(copy), text.size()).source;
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

const Source* SourceSet::sourceAtSlow(std::uint32_t position) const
{
    if (sources_.empty() || position == kNoPosition)
        return nullptr;
    auto holds = [position](const Source& s) {
        return position >= s.base() && position - s.base() <= s.size();
    };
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

Location SourceSet::location(const char* p) const
{
    return locationAt(positionOf(p));
}

Location SourceSet::locationAt(std::uint32_t position) const
{
    LocationHint fresh;
    return locationAt(position, fresh);
}

Location SourceSet::locationAt(std::uint32_t position, LocationHint& hint) const
{
    Location location;
    const Source* s = sourceAt(position);
    if (!s)
        return location;
    if (s != hint.source) {
        hint.source = s;
        hint.line = 0;
    }
    location.file = s->name();
    s->lineAndColumn(position - s->base(), location.line, location.column, hint.line);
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
