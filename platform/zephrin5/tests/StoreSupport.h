/*
 * Wraps the store's C calls so that a test can build, save, reopen and compare a tree in a few
 * lines. Session holds one count on a store and converts to the raw handle, so it goes into the
 * ZP5_ calls and the helpers below alike. Saving and opening fill a ZP5_IoOptions that borrows its
 * path or buffer, which the helper or its caller keeps alive during the call. The item helpers
 * answer trouble with a null or empty result, or drop it as setU32 does, so tests check the
 * outcome themselves.
 */
#pragma once
// Helpers of the store tests: a session that releases itself, UTF-16 literals
// of paths, saving and opening in one line, and a canonical dump of a tree.
#include "platform/zephrin5/Zephrin5.h"
#include "testing/TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zp5test {

class Session
{
public:
    // A new session starts without a count: this call makes it 1, and the release in the
    // destructor takes it back to 0 unless a test added counts of its own.
    Session() : s_(ZP5_newSession()) { ZP5_addRefCount(s_); }
    ~Session()
    {
        if (s_)
            ZP5_remRefCount(s_);
    }
    // A copy would release the same count a second time when it is destroyed.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ZP5_Session* get() const { return s_; }
    operator ZP5_Session*() const { return s_; }
    ZP5_Item* root() const { return ZP5_getRoot(s_); }

private:
    ZP5_Session* s_;
};

inline std::u16string u16(const std::string& utf8)
{
    std::u16string out;
    // The unsigned type keeps a byte such as 0xC3 at 0x00C3, where a signed char would widen to
    // 0xFFC3.
    for (unsigned char c : utf8) // tests use ASCII paths
        out += static_cast<char16_t>(c);
    return out;
}

inline ZP5_IoOptions pathOptions(const std::u16string& path, std::uint32_t extraFlags = 0)
{
    ZP5_IoOptions io{};
    io.flags = ZP5_IO_PATH | extraFlags;
    // Borrowed pointer: the string must outlive the options, so saveTo and openFrom keep it in a
    // local.
    io.path = path.c_str();
    return io;
}

inline int saveTo(ZP5_Session* session, const std::filesystem::path& path)
{
    std::u16string p = u16(path.string());
    ZP5_IoOptions io = pathOptions(p);
    return ZP5_save(session, &io);
}

inline int openFrom(ZP5_Session* session, const std::filesystem::path& path,
                    std::uint32_t extraFlags = 0)
{
    std::u16string p = u16(path.string());
    ZP5_IoOptions io = pathOptions(p, extraFlags);
    return ZP5_open(session, &io);
}

inline std::vector<std::uint8_t> saveToMemory(ZP5_Session* session)
{
    std::vector<std::uint8_t> image(ZP5_saveSize(session));
    ZP5_IoOptions io{};
    io.flags = ZP5_IO_MEMORY;
    io.buffer = image.data();
    io.size = image.size();
    // The error code is dropped here; an empty image is how callers learn that the save failed.
    if (ZP5_save(session, &io) != ZP5_OK)
        image.clear();
    return image;
}

inline int openMemory(ZP5_Session* session, std::vector<std::uint8_t>& image)
{
    ZP5_IoOptions io{};
    io.flags = ZP5_IO_MEMORY;
    io.buffer = image.data();
    io.size = image.size();
    return ZP5_open(session, &io);
}

inline std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path)
{
    const std::string bytes = korr::testing::readFile(path);
    return {bytes.begin(), bytes.end()};
}

inline void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    korr::testing::writeFile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

inline ZP5_Item* append(ZP5_Item* parent, std::uint16_t tid)
{
    // A null or deleted parent fails here, so nested calls such as append(append(x, 9), 10) pass
    // the null on to the outermost result.
    if (ZP5_appendItems(parent, tid, 1) != ZP5_OK)
        return nullptr;
    return ZP5_getItem(parent, tid, ZP5_INDEX_LAST);
}

inline void setU32(ZP5_Item* item, std::uint16_t vid, std::uint32_t v)
{
    // Lowest byte first whatever the host's order: 0x01020304 is stored as 04 03 02 01.
    std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                         std::uint8_t(v >> 24)};
    ZP5_setValue(item, vid, b, 4);
}

inline std::string utf8Of(ZP5_Item* item, std::uint16_t vid)
{
    // The size asked for with a null buffer counts the terminator: "RPM" gives 4, and pop_back
    // leaves 3 characters.
    std::string text(ZP5_getUtf8(item, vid, nullptr, 0), '\0');
    if (text.empty())
        return text;
    ZP5_getUtf8(item, vid, text.data(), text.size());
    text.pop_back();
    return text;
}

inline std::u16string utf16Of(ZP5_Item* item, std::uint16_t vid)
{
    std::u16string text(ZP5_getUtf16(item, vid, nullptr, 0), u'\0');
    if (text.empty())
        return text;
    ZP5_getUtf16(item, vid, text.data(), text.size());
    text.pop_back();
    return text;
}

// Every tid, value (size and bytes) and reference below `item`, one line each,
// so two trees compare as two strings.
inline void dump(ZP5_Item* item, std::string& out, int depth = 0)
{
    std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    std::uint32_t index = 0;
    out += indent + "item " + std::to_string(ZP5_getTid(item, &index)) + "[" +
           std::to_string(index) + "]\n";
    std::vector<std::uint16_t> vids(ZP5_getValueList(item, nullptr, 0));
    ZP5_getValueList(item, vids.data(), static_cast<std::uint32_t>(vids.size()));
    for (std::uint16_t vid : vids) {
        std::uint64_t size = ZP5_getValueSize(item, vid);
        std::vector<std::uint8_t> bytes(size);
        ZP5_readValue(ZP5_getItemSession(item), ZP5_valueHandle(item, vid), 0, bytes.data(), size);
        std::uint64_t sum = 1469598103934665603ull; // FNV-1a keeps long values short
        for (std::uint8_t b : bytes)
            sum = (sum ^ b) * 1099511628211ull;
        out += indent + "  v" + std::to_string(vid) + " size " + std::to_string(size) + " sum " +
               std::to_string(sum) + "\n";
    }
    // The reference ids tried are 0 to 7; one that leads nowhere gives null and adds no line.
    for (std::uint16_t ref = 0; ref < 8; ++ref) {
        if (ZP5_Item* target = ZP5_getReference(item, ref)) {
            // The target is written as tid and index, not as a pointer, so dumps from two sessions
            // can match.
            std::uint32_t at = 0;
            std::uint16_t tid = ZP5_getTid(target, &at);
            out += indent + "  ref" + std::to_string(ref) + " -> " + std::to_string(tid) + "[" +
                   std::to_string(at) + "] key " + std::to_string(ZP5_getReferenceVid(item, ref)) +
                   "\n";
        }
    }
    std::vector<std::uint16_t> tids(ZP5_getTypeList(item, nullptr, 0));
    ZP5_getTypeList(item, tids.data(), static_cast<std::uint32_t>(tids.size()));
    // Kinds come in ascending order and children by index, so the order in which kinds were first
    // added does not show in the text.
    for (std::uint16_t tid : tids)
        for (std::uint32_t i = 0; i < ZP5_getItemCount(item, tid); ++i)
            dump(ZP5_getItem(item, tid, i), out, depth + 1);
}

inline std::string dump(ZP5_Session* session)
{
    std::string out;
    dump(ZP5_getRoot(session), out);
    return out;
}

} // namespace zp5test
