#pragma once
// The in-memory form of a store behind the ZP5_ calls. Items and values live in
// per-session pools and are never freed before their session ends, so a handle
// that a caller still holds after a delete points at a husk that answers
// "detached" or "gone" instead of at freed memory.
#include "platform/zephrin5/Zephrin5.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zephrin5 {

constexpr unsigned kMaxDepth = 256;                    // levels below the root
constexpr std::uint64_t kMaxItems = 1u << 24;          // live items of one session
constexpr std::uint32_t kMaxChildrenPerType = 0xFFFF;  // index 0xFFFF means "last"
constexpr std::size_t kInlineBytes = 16;               // values up to this size sit in the node
constexpr std::uint64_t kSpillThreshold = 64ull << 20; // ZP5_allocData from here goes to a file
constexpr std::uint64_t kReadAtOnce = 1u << 20; // inserted files up to this size are read at once

// An open file that values read from (a streamed store, an inserted file, the
// spill file). Shared by every value that refers to it; closed with the last.
struct FileRef
{
    explicit FileRef(int descriptor, bool writable = false) : fd(descriptor), writable(writable) {}
    ~FileRef();
    FileRef(const FileRef&) = delete;
    FileRef& operator=(const FileRef&) = delete;
    int fd;
    bool writable;
    std::uint64_t spillEnd = 0; // next free offset of a spill file
};

enum class TextKind : std::uint8_t
{
    Bytes = 0,  // raw bytes (ZP5_setValue with a size)
    Narrow = 1, // 8-bit / UTF-8 text with its terminating NUL
    Utf16 = 2,  // UTF-16LE text with its terminating NUL
};

enum class Storage : std::uint8_t
{
    Inline,
    Heap,
    Extent, // bytes in a file
    Dead,   // deleted; the node stays so stale handles fail cleanly
};

struct Extent
{
    std::shared_ptr<FileRef> file;
    std::uint64_t offset = 0;
};

struct Group
{
    std::uint16_t tid = 0;
    bool indexValid = true; // ZP5_Item::index of the members is current
    std::vector<ZP5_Item*> items;
};

struct Reference
{
    std::uint16_t id = 0;
    std::uint16_t keyVid = 0;
    std::uint16_t targetTid = 0;
    std::vector<std::uint8_t> key; // the target's key value when last seen
    ZP5_Item* target = nullptr;    // same session; checked for detachment on use
};

// A bump allocator of nodes with stable addresses. mark()/rollback() undo the
// nodes made by a failed operation (a damaged file read into the session).
template <class T>
class Pool
{
public:
    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool() { rollback(0); }

    template <class... Args>
    T* make(Args&&... args)
    {
        std::size_t chunk = count_ / kChunk;
        if (chunk == chunks_.size())
            chunks_.emplace_back(static_cast<T*>(::operator new(sizeof(T) * kChunk)));
        T* slot = chunks_[chunk] + count_ % kChunk;
        new (slot) T(std::forward<Args>(args)...);
        ++count_;
        return slot;
    }
    std::size_t mark() const { return count_; }
    void rollback(std::size_t mark)
    {
        while (count_ > mark) {
            --count_;
            (chunks_[count_ / kChunk] + count_ % kChunk)->~T();
        }
        while (chunks_.size() > (count_ + kChunk - 1) / kChunk) {
            ::operator delete(chunks_.back());
            chunks_.pop_back();
        }
    }

private:
    static constexpr std::size_t kChunk = 1024;
    std::vector<T*> chunks_;
    std::size_t count_ = 0;
};

} // namespace zephrin5

struct ZP5_Value
{
    std::uint16_t vid = 0;
    zephrin5::TextKind kind = zephrin5::TextKind::Bytes;
    zephrin5::Storage storage = zephrin5::Storage::Inline;
    ZP5_Item* owner = nullptr;
    std::uint64_t size = 0;
    union {
        std::uint8_t bytes[zephrin5::kInlineBytes];
        std::uint8_t* heap;
        zephrin5::Extent* extent;
    } u{};

    ZP5_Value() = default;
    ZP5_Value(const ZP5_Value&) = delete;
    ZP5_Value& operator=(const ZP5_Value&) = delete;
    ~ZP5_Value() { release(); }
    void release();                     // frees the payload; the node becomes Dead
    const std::uint8_t* memory() const; // null for extents and dead values
};

struct ZP5_Item
{
    ZP5_Session* session = nullptr;
    ZP5_Item* parent = nullptr;
    std::uint32_t index = 0; // among the parent's children of the same tid
    std::uint16_t tid = 0;
    std::uint16_t depth = 0;
    bool detached = false;
    std::uint32_t ordinal = 0;           // scratch of the writer: preorder number + 1
    std::vector<ZP5_Value*> values;      // sorted by vid
    std::vector<zephrin5::Group> groups; // sorted by tid, none empty
    std::unique_ptr<std::vector<zephrin5::Reference>> references; // sorted by id
};

struct ZP5_Session
{
    ZP5_Session();
    ~ZP5_Session();
    ZP5_Session(const ZP5_Session&) = delete;
    ZP5_Session& operator=(const ZP5_Session&) = delete;

    std::atomic<int> references{0};
    zephrin5::Pool<ZP5_Item> items;
    zephrin5::Pool<ZP5_Value> values;
    ZP5_Item* root = nullptr;
    std::uint64_t liveItems = 0;
    std::vector<ZP5_Item*> bookmarks; // null: free slot
    std::vector<std::int32_t> freeBookmarks;
    std::shared_ptr<zephrin5::FileRef> backing; // the file of a streamed store
    std::shared_ptr<zephrin5::FileRef> spill;   // large ZP5_allocData values
    bool streamed = false;
    std::uint16_t fileType = ZP5_FILE_TYPE_STANDARD;
    int lastError = 0;
    std::string lastErrorText;
};

struct ZP5_Stream
{
    ZP5_Session* session = nullptr;
};

namespace zephrin5 {

// Outcome of an operation: a result code and, on failure, a text for
// ZP5_lastErrorString.
struct Status
{
    int code = ZP5_OK;
    std::string text;
    bool ok() const { return code == ZP5_OK; }
};
Status fail(int code, std::string text);
std::string errnoText(const char* what, const std::string& subject, int error);

// ---- tree (Tree.cpp) ----
ZP5_Item* newItem(ZP5_Session& session, ZP5_Item* parent, std::uint16_t tid);
Group* findGroup(ZP5_Item& item, std::uint16_t tid);
Group& groupFor(ZP5_Item& item, std::uint16_t tid);
void renumber(Group& group);
// Takes the item out of its parent and releases everything below it.
void detach(ZP5_Item& item);
void detachChildren(ZP5_Item& item, std::uint16_t tid);
// Copies the values, references and children of `source` into `destination`
// (children appended after the existing ones), also across sessions.
Status copyContents(ZP5_Item& source, ZP5_Item& destination);
Status copyItem(ZP5_Item& source, ZP5_Item& destinationParent, ZP5_Item** copy);
ZP5_Item* resolveReference(ZP5_Item& from, Reference& reference);
// Adds or replaces the reference with the same id.
void putReference(ZP5_Item& item, Reference reference);
Reference* findReference(ZP5_Item& item, std::uint16_t id);
// Removes the reference with the id; false when the item holds none.
bool removeReference(ZP5_Item& item, std::uint16_t id);
void refreshKey(Reference& reference);

// ---- values (Values.cpp) ----
// Memory of Heap payloads.
std::uint8_t* allocPayload(std::uint64_t size, bool zeroed);
void freePayload(std::uint8_t* payload, std::uint64_t size);
ZP5_Value* findValue(const ZP5_Item& item, std::uint16_t vid);
// The node for vid, made empty (payload released) or created.
ZP5_Value* resetValue(ZP5_Item& item, std::uint16_t vid);
Status setBytes(ZP5_Item& item, std::uint16_t vid, const void* data, std::uint64_t size,
                TextKind kind);
void removeValue(ZP5_Item& item, std::uint16_t vid);
Status readBytes(const ZP5_Value& value, std::uint64_t offset, void* buffer, std::uint64_t length);
Status readFile(const FileRef& file, std::uint64_t offset, void* buffer, std::uint64_t length);
// The whole value in memory (moved there from its file when needed).
Status materialize(ZP5_Value& value);
Status copyValueInto(const ZP5_Value& source, ZP5_Item& destination);
Status valuesEqual(const ZP5_Value& a, const ZP5_Value& b, bool& equal);
Status valueEquals(const ZP5_Value& value, const void* data, std::uint64_t size, bool& equal);
Status textAsUtf16(const ZP5_Value& value, std::u16string& text);
Status textAsUtf8(const ZP5_Value& value, std::string& text);
Status allocData(ZP5_Item& item, std::uint16_t vid, std::uint64_t size, ZP5_Value** value);
Status writeBytes(ZP5_Value& value, std::uint64_t offset, const void* data, std::uint64_t size);
Status insertData(ZP5_Item& item, const ZP5_DataSource& source, std::uint64_t offset,
                  std::uint64_t length);
void setTempFolder(std::string folder);

// ---- text (Text.cpp) ----
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);
bool pathFromUtf16(const char16_t* path, std::string& out);

// ---- the file format (Format.cpp) ----
struct Protection
{
    bool protect = false;
    std::string key;
};
Status parseOptions(const ZP5_IoOptions& io, Protection& protection);
Status openStore(ZP5_Session& session, const ZP5_IoOptions& source);
Status saveStore(ZP5_Session& session, const ZP5_IoOptions& target);
Status imageSize(ZP5_Session& session, std::uint64_t& size);
Status moveToRam(ZP5_Session& session);

// CRC-32 (IEEE 802.3, reflected, as zlib computes it) of the bytes,
// continuing from `crc` (0 starts a new one).
std::uint32_t crc32(const void* data, std::size_t size, std::uint32_t crc = 0);

} // namespace zephrin5
