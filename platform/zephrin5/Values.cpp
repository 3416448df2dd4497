// Values of items: bytes held in the node, on the heap or in a file (a streamed
// store, an inserted file, or the session's spill file for very large values).
#include "platform/zephrin5/Store.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zephrin5 {
namespace {

// Guards tempFolder, which is shared by the whole process.
std::mutex tempMutex;
std::string tempFolder;

// Returns a copy, so the caller can use the name after the lock is gone. An explicitly set folder
// wins over TMPDIR, and an empty TMPDIR counts as unset.
std::string currentTempFolder()
{
    std::lock_guard<std::mutex> lock(tempMutex);
    if (!tempFolder.empty())
        return tempFolder;
    const char* env = std::getenv("TMPDIR");
    return env && *env ? env : "/tmp";
}

// Reads exactly length bytes or fails, going on after short reads and signals. The explicit offset
// leaves the descriptor's file position alone, so values sharing one file do not disturb each
// other.
bool preadAll(int fd, void* buffer, std::uint64_t length, std::uint64_t offset)
{
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (length > 0) {
        std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(length, 1u << 30));
        ssize_t n = ::pread(fd, out, chunk, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        // pread does not set errno at end of file; the zero lets readFile tell a short file from a
        // system error.
        if (n == 0)
            errno = 0; // end of file: the file is shorter than it should be
        if (n <= 0)
            return false;
        out += n;
        offset += static_cast<std::uint64_t>(n);
        length -= static_cast<std::uint64_t>(n);
    }
    return true;
}

bool pwriteAll(int fd, const void* buffer, std::uint64_t length, std::uint64_t offset)
{
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    while (length > 0) {
        std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(length, 1u << 30));
        ssize_t n = ::pwrite(fd, in, chunk, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that makes no progress counts as a failure, otherwise the loop might never end.
        if (n <= 0)
            return false;
        in += n;
        offset += static_cast<std::uint64_t>(n);
        length -= static_cast<std::uint64_t>(n);
    }
    return true;
}

// Creates the spill file on first need, so sessions without very large values never touch the
// temporary folder.
Status ensureSpill(ZP5_Session& session)
{
    if (session.spill)
        return {};
    std::string folder = currentTempFolder();
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // File systems without unnamed temporary files: a named one, unlinked at once.
        std::string name = folder + "/zephrin5-spill-XXXXXX";
        // mkostemp writes the chosen name back into the buffer, so the unlink below removes the
        // right file. The open descriptor keeps the contents alive.
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(name.c_str());
    }
    if (fd < 0)
        return fail(ZP5_E_IO, errnoText("cannot create a temporary file in", folder, errno));
    // Shared ownership: extents hold the file too, so it is closed when the last of them and the
    // session have let go.
    session.spill = std::make_shared<FileRef>(fd, true);
    return {};
}

// A fresh, zero-filled region of `size` bytes in the session's spill file.
Status spillRegion(ZP5_Session& session, std::uint64_t size, std::uint64_t& offset)
{
    Status status = ensureSpill(session);
    if (!status.ok())
        return status;
    FileRef& spill = *session.spill;
    // Rounds up to a multiple of 4096: an end of 5000 gives an offset of 8192. Regions thus share
    // no 4096-byte block, and punching one out can free its blocks.
    offset = (spill.spillEnd + 4095) & ~std::uint64_t(4095);
    // The first test catches wrap-around of the sum. Growing a file with ftruncate makes the new
    // part read as zeros, which is where the zero fill comes from.
    if (offset + size < offset || ::ftruncate(spill.fd, static_cast<off_t>(offset + size)) != 0)
        return fail(ZP5_E_IO,
                    errnoText("cannot grow the temporary file to", std::to_string(size), errno));
    spill.spillEnd = offset + size;
    return {};
}

// Takes ownership of heap, and frees it at once when the bytes fit into the node. The old payload
// must have been released before, since its fields are simply overwritten.
void installHeap(ZP5_Value& value, std::uint8_t* heap, std::uint64_t size)
{
    value.size = size;
    if (size <= kInlineBytes) {
        value.storage = Storage::Inline;
        if (size)
            std::memcpy(value.u.bytes, heap, size);
        freePayload(heap, size);
    } else {
        value.storage = Storage::Heap;
        value.u.heap = heap;
    }
}

// Moves an extent that is not the session's own spill region into one, so it
// can be written in place.
Status toSpill(ZP5_Value& value)
{
    ZP5_Session& session = *value.owner->session;
    std::uint64_t offset = 0;
    Status status = spillRegion(session, value.size, offset);
    if (!status.ok())
        return status;
    // Copying in pieces of at most 4 MiB keeps memory use small however large the value is.
    std::vector<std::uint8_t> chunk(std::min<std::uint64_t>(value.size, 4u << 20));
    for (std::uint64_t done = 0; done < value.size;) {
        std::uint64_t n = std::min<std::uint64_t>(chunk.size(), value.size - done);
        status = readBytes(value, done, chunk.data(), n);
        if (!status.ok())
            return status;
        if (!pwriteAll(session.spill->fd, chunk.data(), n, offset + done))
            return fail(ZP5_E_IO, errnoText("cannot write the temporary file", "", errno));
        done += n;
    }
    // release() sets the size to 0, so it is saved first. The old extent goes away after the full
    // copy has succeeded; on an earlier error the value still reads as before.
    std::uint64_t size = value.size;
    value.release();
    value.storage = Storage::Extent;
    value.size = size;
    value.u.extent = new Extent{session.spill, offset};
    return {};
}

// True if the value may be written in place. A region in another file, or in another session's
// spill, fails the test and has to be moved first.
bool isOwnSpill(const ZP5_Value& value)
{
    return value.storage == Storage::Extent && value.u.extent->file->writable &&
           value.u.extent->file == value.owner->session->spill;
}

Status readAll(const ZP5_Value& value, std::string& bytes)
{
    bytes.resize(static_cast<std::size_t>(value.size));
    return readBytes(value, 0, bytes.data(), value.size);
}

// Stored text may carry a terminator and bytes after it: "ab", NUL, "cd" gives "ab".
std::string_view cutAtNul(std::string_view text)
{
    std::size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

std::u16string utf16FromBytes(std::string_view bytes)
{
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // Writing the test as i + 1 < size ignores an odd last byte and also avoids size - 1, which
    // would wrap for empty input.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Low byte first: 3D D8 becomes 0xD83D. The casts to unsigned char stop sign extension
        // from spoiling the upper half.
        auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (unit == 0)
            break;
        text += unit;
    }
    return text;
}

} // namespace

// Returns null on failure alone, as a size of 0 still asks for one byte. Free the result with
// freePayload.
std::uint8_t* allocPayload(std::uint64_t size, bool zeroed)
{
    // Matters where size_t is narrower than 64 bits; the cast below would otherwise cut the size
    // and allocate too little.
    if (size > SIZE_MAX)
        return nullptr;
    std::size_t n = static_cast<std::size_t>(std::max<std::uint64_t>(size, 1));
    return static_cast<std::uint8_t*>(zeroed ? std::calloc(n, 1) : std::malloc(n));
}

void freePayload(std::uint8_t* payload, std::uint64_t)
{
    std::free(payload);
}

FileRef::~FileRef()
{
    if (fd >= 0)
        ::close(fd);
}

void setTempFolder(std::string folder)
{
    std::lock_guard<std::mutex> lock(tempMutex);
    tempFolder = std::move(folder);
}

} // namespace zephrin5

// Frees the payload but not the node, which stays behind as Dead with size 0. A second call does
// nothing. The kind is left as it was, which toSpill and materialize depend on.
void ZP5_Value::release()
{
    if (storage == zephrin5::Storage::Heap) {
        zephrin5::freePayload(u.heap, size);
    } else if (storage == zephrin5::Storage::Extent) {
        zephrin5::Extent* e = u.extent;
        // Keeping the file size leaves the other regions and spillEnd in place. The result is
        // ignored, since a file system that cannot punch holes just keeps the space in use.
        if (e->file->writable) // give the spill region back to the file system
            ::fallocate(e->file->fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                        static_cast<off_t>(e->offset), static_cast<off_t>(size));
        // Comes after the hole is punched, because this may drop the last hold on the file and
        // close it.
        delete e;
    }
    storage = zephrin5::Storage::Dead;
    size = 0;
}

// Null means the bytes are not in memory: an extent has to be read with readBytes, and a dead
// value has none. The pointer ends with the next reset, release or storage change of the value.
const std::uint8_t* ZP5_Value::memory() const
{
    if (storage == zephrin5::Storage::Inline)
        return u.bytes;
    if (storage == zephrin5::Storage::Heap)
        return u.heap;
    return nullptr;
}

namespace zephrin5 {

// Binary search; resetValue inserts in vid order to keep it valid.
ZP5_Value* findValue(const ZP5_Item& item, std::uint16_t vid)
{
    auto it = std::lower_bound(item.values.begin(), item.values.end(), vid,
                               [](const ZP5_Value* v, std::uint16_t id) { return v->vid < id; });
    return it != item.values.end() && (*it)->vid == vid ? *it : nullptr;
}

// Gives an empty inline value of kind Bytes under vid. An existing node is reused, so pointers to
// it survive while its payload does not. Callers therefore finish everything that can fail, and
// copy what they need from the old bytes, before calling this.
ZP5_Value* resetValue(ZP5_Item& item, std::uint16_t vid)
{
    auto it = std::lower_bound(item.values.begin(), item.values.end(), vid,
                               [](const ZP5_Value* v, std::uint16_t id) { return v->vid < id; });
    ZP5_Value* value;
    if (it != item.values.end() && (*it)->vid == vid) {
        value = *it;
        value->release();
    } else {
        value = item.session->values.make();
        value->vid = vid;
        value->owner = &item;
        if (item.values.empty()) {
            item.values.reserve(4); // most items hold a few values: one allocation
            // Not an insert at it, because the reserve above has invalidated that iterator.
            item.values.push_back(value);
        } else {
            item.values.insert(it, value);
        }
    }
    value->storage = Storage::Inline;
    value->kind = TextKind::Bytes;
    value->size = 0;
    return value;
}

Status setBytes(ZP5_Item& item, std::uint16_t vid, const void* data, std::uint64_t size,
                TextKind kind)
{
    // The new payload is prepared before the old one goes: `data` may point into it.
    std::uint8_t* heap = nullptr;
    if (size > kInlineBytes) {
        // Returning here leaves the old value untouched, since the node is not reset yet.
        if (!(heap = allocPayload(size, false)))
            return fail(ZP5_E_NO_MEMORY,
                        "out of memory for a value of " + std::to_string(size) + " bytes");
        std::memcpy(heap, data, size);
    }
    // Small data takes a detour through the stack for the same reason: it may lie in the old heap
    // payload, which resetValue frees, or in the node's own bytes, where memcpy would overlap.
    std::uint8_t small[kInlineBytes];
    if (size && size <= kInlineBytes)
        std::memcpy(small, data, size);
    ZP5_Value* value = resetValue(item, vid);
    value->kind = kind;
    value->size = size;
    if (heap) {
        value->storage = Storage::Heap;
        value->u.heap = heap;
    } else if (size) {
        std::memcpy(value->u.bytes, small, size);
    }
    return {};
}

void removeValue(ZP5_Item& item, std::uint16_t vid)
{
    auto it = std::lower_bound(item.values.begin(), item.values.end(), vid,
                               [](const ZP5_Value* v, std::uint16_t id) { return v->vid < id; });
    if (it != item.values.end() && (*it)->vid == vid) {
        (*it)->release();
        // Only the list entry goes; the node remains in the session marked Dead, so a pointer
        // still held finds that state instead of freed memory. A missing vid is ignored.
        item.values.erase(it);
    }
}

Status readBytes(const ZP5_Value& value, std::uint64_t offset, void* buffer, std::uint64_t length)
{
    // Tested first, so an empty read succeeds in every state and may come with a null buffer.
    if (length == 0)
        return {};
    if (value.storage == Storage::Dead)
        return fail(ZP5_E_NOT_FOUND, "the value was deleted");
    // Subtracting after the first test cannot wrap, unlike offset + length. With size 10 and
    // offset 8, a length of 4 is refused because 2 bytes are left.
    if (offset > value.size || length > value.size - offset)
        return fail(ZP5_E_RANGE, "read beyond the end of a value");
    if (const std::uint8_t* memory = value.memory()) {
        std::memcpy(buffer, memory + offset, length);
        return {};
    }
    const Extent& e = *value.u.extent;
    // Two offsets add up: where the value starts in its file and where the read starts in the
    // value.
    return readFile(*e.file, e.offset + offset, buffer, length);
}

Status readFile(const FileRef& file, std::uint64_t offset, void* buffer, std::uint64_t length)
{
    // An errno of 0 is preadAll's sign for end of file, which gets its own message.
    if (!preadAll(file.fd, buffer, length, offset))
        return fail(ZP5_E_IO, errno ? errnoText("cannot read from the file of a store", "", errno)
                                    : "a file is shorter than the values it should hold");
    return {};
}

// Brings a value from a file into memory and does nothing for the other kinds of storage. On
// failure the value keeps its extent and stays readable.
Status materialize(ZP5_Value& value)
{
    if (value.storage != Storage::Extent)
        return {};
    std::uint8_t* heap = allocPayload(value.size, false);
    if (!heap)
        return fail(ZP5_E_NO_MEMORY,
                    "out of memory for a value of " + std::to_string(value.size) + " bytes");
    Status status = readBytes(value, 0, heap, value.size);
    if (!status.ok()) {
        freePayload(heap, value.size);
        return status;
    }
    // Saved because release() zeroes it. By now the bytes are in heap, so the extent can go.
    std::uint64_t size = value.size;
    value.release();
    installHeap(value, heap, size);
    return {};
}

// Stores a copy under the same vid in destination, which may belong to another session. How it
// copies depends on where the bytes are: shared file, spill region or memory.
Status copyValueInto(const ZP5_Value& source, ZP5_Item& destination)
{
    if (source.owner == &destination)
        return {}; // already there; resetting the node would lose the source
    if (source.storage == Storage::Dead)
        return fail(ZP5_E_NOT_FOUND, "the value was deleted");
    if (source.storage == Storage::Extent && !source.u.extent->file->writable) {
        // Read-only files are shared: the copy reads the same bytes on demand.
        ZP5_Value* value = resetValue(destination, source.vid);
        // Set after the reset, which has put the kind back to Bytes.
        value->kind = source.kind;
        value->size = source.size;
        value->storage = Storage::Extent;
        // The file is shared but the Extent is not, as each value deletes its own on release.
        value->u.extent = new Extent{source.u.extent->file, source.u.extent->offset};
        return {};
    }
    if (source.storage == Storage::Extent) {
        // A spill region belongs to one value; the copy gets its own.
        ZP5_Value* value = nullptr;
        // Below the spill threshold allocData hands back memory instead of a region; writeBytes
        // copes with both, so the loop need not care.
        Status status = allocData(destination, source.vid, source.size, &value);
        if (!status.ok())
            return status;
        value->kind = source.kind;
        std::vector<std::uint8_t> chunk(std::min<std::uint64_t>(source.size, 4u << 20));
        for (std::uint64_t done = 0; done < source.size;) {
            std::uint64_t n = std::min<std::uint64_t>(chunk.size(), source.size - done);
            status = readBytes(source, done, chunk.data(), n);
            if (status.ok())
                status = writeBytes(*value, done, chunk.data(), n);
            if (!status.ok())
                return status;
            done += n;
        }
        return {};
    }
    // What is left is inline or heap storage, so memory() is not null here. setBytes makes its own
    // copy of the bytes.
    return setBytes(destination, source.vid, source.memory(), source.size, source.kind);
}

// Compares bytes and ignores the text kind. equal is false until the whole comparison has
// succeeded, so it means something only together with an ok status.
Status valueEquals(const ZP5_Value& value, const void* data, std::uint64_t size, bool& equal)
{
    equal = false;
    if (value.size != size)
        return {};
    if (const std::uint8_t* memory = value.memory()) {
        // memcmp is skipped for size 0, where data may be null.
        equal = size == 0 || std::memcmp(memory, data, size) == 0;
        return {};
    }
    // Values in files are compared in pieces of at most 1 MiB, so an early difference ends the
    // reading soon.
    std::vector<std::uint8_t> chunk(std::min<std::uint64_t>(size, 1u << 20));
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::uint64_t done = 0; done < size;) {
        std::uint64_t n = std::min<std::uint64_t>(chunk.size(), size - done);
        Status status = readBytes(value, done, chunk.data(), n);
        if (!status.ok())
            return status;
        if (std::memcmp(chunk.data(), bytes + done, n) != 0)
            return {};
        done += n;
    }
    equal = true;
    return {};
}

Status valuesEqual(const ZP5_Value& a, const ZP5_Value& b, bool& equal)
{
    equal = false;
    if (a.size != b.size)
        return {};
    // If either side is in memory, it serves as the reference and just the other may need its
    // file. The two-buffer loop below is left for two values in files.
    if (const std::uint8_t* memory = a.memory())
        return valueEquals(b, memory, a.size, equal);
    if (const std::uint8_t* memory = b.memory())
        return valueEquals(a, memory, b.size, equal);
    std::vector<std::uint8_t> x(std::min<std::uint64_t>(a.size, 1u << 20)), y(x.size());
    for (std::uint64_t done = 0; done < a.size;) {
        std::uint64_t n = std::min<std::uint64_t>(x.size(), a.size - done);
        Status status = readBytes(a, done, x.data(), n);
        if (status.ok())
            status = readBytes(b, done, y.data(), n);
        if (!status.ok())
            return status;
        if (std::memcmp(x.data(), y.data(), n) != 0)
            return {};
        done += n;
    }
    equal = true;
    return {};
}

// Narrow text is converted, while a value of another kind, Bytes included, is taken as UTF-16 code
// units. textAsUtf8 leans the other way, so raw bytes are read in the encoding the caller asks
// for.
Status textAsUtf16(const ZP5_Value& value, std::u16string& text)
{
    std::string bytes;
    Status status = readAll(value, bytes);
    if (!status.ok())
        return status;
    if (value.kind == TextKind::Narrow)
        text = utf8ToUtf16(cutAtNul(bytes));
    else
        text = utf16FromBytes(bytes);
    return {};
}

Status textAsUtf8(const ZP5_Value& value, std::string& text)
{
    std::string bytes;
    Status status = readAll(value, bytes);
    if (!status.ok())
        return status;
    // Narrow text and raw bytes pass through unconverted up to the first NUL, so malformed UTF-8
    // in them is not replaced here.
    if (value.kind == TextKind::Utf16)
        text = utf16ToUtf8(utf16FromBytes(bytes));
    else
        text = std::string(cutAtNul(bytes));
    return {};
}

// Makes a zero-filled value of fixed size for writeBytes to fill. Space is obtained before
// resetValue, so on failure the old value survives and result is not written.
Status allocData(ZP5_Item& item, std::uint16_t vid, std::uint64_t size, ZP5_Value** result)
{
    if (size >= kSpillThreshold) {
        std::uint64_t offset = 0;
        Status status = spillRegion(*item.session, size, offset);
        if (!status.ok())
            return status;
        // The reset may punch out the old value's region; the new one was taken from beyond
        // spillEnd, so the two cannot overlap.
        ZP5_Value* value = resetValue(item, vid);
        value->storage = Storage::Extent;
        value->size = size;
        value->u.extent = new Extent{item.session->spill, offset};
        *result = value;
        return {};
    }
    std::uint8_t* heap = nullptr;
    if (size > kInlineBytes && !(heap = allocPayload(size, true)))
        return fail(ZP5_E_NO_MEMORY,
                    "out of memory for a value of " + std::to_string(size) + " bytes");
    ZP5_Value* value = resetValue(item, vid);
    value->size = size;
    if (heap) {
        value->storage = Storage::Heap;
        value->u.heap = heap;
    } else {
        // Needed because a reused node still holds its earlier inline bytes.
        std::memset(value->u.bytes, 0, sizeof value->u.bytes);
    }
    *result = value;
    return {};
}

// Overwrites part of a value and never grows it; the size is fixed by allocData or whichever call
// created the value.
Status writeBytes(ZP5_Value& value, std::uint64_t offset, const void* data, std::uint64_t size)
{
    if (value.storage == Storage::Dead)
        return fail(ZP5_E_NOT_FOUND, "the value was deleted");
    if (offset > value.size || size > value.size - offset)
        return fail(ZP5_E_RANGE, "write beyond the end of a value");
    if (size == 0)
        return {};
    if (value.storage == Storage::Extent && !isOwnSpill(value)) {
        // Bytes in a file that is not the session's own spill are moved before the first write, so
        // the source file and values sharing it stay unchanged. Large values go to the spill file,
        // smaller ones into memory.
        Status status = value.size >= kSpillThreshold ? toSpill(value) : materialize(value);
        if (!status.ok())
            return status;
    }
    // The storage is tested again, because the move above may have left the value inline, on the
    // heap or in the spill file.
    if (value.storage == Storage::Extent) {
        const Extent& e = *value.u.extent;
        if (!pwriteAll(e.file->fd, data, size, e.offset + offset))
            return fail(ZP5_E_IO, errnoText("cannot write the temporary file", "", errno));
        return {};
    }
    std::uint8_t* memory = value.storage == Storage::Inline ? value.u.bytes : value.u.heap;
    std::memcpy(memory + offset, data, size);
    return {};
}

// Stores one block as two values: the bytes under ZP5_VID_DATA and their length under
// ZP5_VID_DATA_SIZE.
Status insertData(ZP5_Item& item, const ZP5_DataSource& source, std::uint64_t offset,
                  std::uint64_t length)
{
    if (offset > source.size)
        return fail(ZP5_E_RANGE, "data block offset beyond the end of its source");
    // A length of 0 means the rest of the source: size 100 and offset 40 give 60. The check above
    // must come first, or the subtraction could wrap.
    if (length == 0)
        length = source.size - offset;
    // With the same numbers a length of 70 is refused, since 60 bytes remain.
    if (length > source.size - offset)
        return fail(ZP5_E_RANGE, "data block beyond the end of its source");

    Status status;
    if (source.kind == ZP5_DATA_MEMORY) {
        if (!source.data && length)
            return fail(ZP5_E_INVALID_ARGUMENT, "data block without data");
        status =
            setBytes(item, ZP5_VID_DATA, static_cast<const std::uint8_t*>(source.data) + offset,
                     length, TextKind::Bytes);
    } else if (source.kind == ZP5_DATA_FILE) {
        std::string path;
        if (!pathFromUtf16(source.path, path))
            return fail(ZP5_E_INVALID_ARGUMENT, "data block without a file path");
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return fail(ZP5_E_IO, errnoText("cannot open", path, errno));
        // Takes over the descriptor before the checks that follow, so their early returns close it
        // too.
        auto file = std::make_shared<FileRef>(fd);
        struct stat st
        {};
        // For a pipe or device st_size does not tell how many bytes can be read, and the next
        // check relies on it.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
            return fail(ZP5_E_IO, "not a regular file: '" + path + "'");
        // The sum cannot overflow, since offset + length was shown above to be within source.size.
        if (static_cast<std::uint64_t>(st.st_size) < offset + length)
            return fail(ZP5_E_IO, "file shorter than its data block: '" + path + "'");
        // Small files are copied right away, so the descriptor closes on return and later changes
        // to the file have no effect.
        if (length <= kReadAtOnce) {
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
            if (!preadAll(fd, bytes.data(), length, offset))
                return fail(ZP5_E_IO, errnoText("cannot read", path, errno));
            status = setBytes(item, ZP5_VID_DATA, bytes.data(), length, TextKind::Bytes);
        } else {
            // Large files are read when the store is saved; the open descriptor
            // keeps them readable even when the caller removes the file first.
            ZP5_Value* value = resetValue(item, ZP5_VID_DATA);
            value->storage = Storage::Extent;
            value->size = length;
            value->u.extent = new Extent{file, offset};
        }
    } else {
        return fail(ZP5_E_INVALID_ARGUMENT,
                    "unknown data block kind " + std::to_string(source.kind));
    }
    // The size is stored after the data, so a failed block does not leave a new size beside old
    // data.
    if (!status.ok())
        return status;
    std::uint8_t size[8];
    // Lowest byte first: a length of 300 gives 2C 01 00 00.
    for (int i = 0; i < 8; ++i)
        size[i] = static_cast<std::uint8_t>(length >> (8 * i));
    // Four bytes are enough up to 0xFFFFFFFF; longer blocks store eight, so a reader has to look
    // at the value's size to know the width.
    return setBytes(item, ZP5_VID_DATA_SIZE, size, length <= 0xFFFFFFFFu ? 4 : 8, TextKind::Bytes);
}

} // namespace zephrin5
