// Reading and writing the store file (layout in FORMAT.md). The reader trusts
// nothing: every count and length is checked against the bytes that are left,
// and a failed read leaves the session as it was.
#include "platform/zephrin5/Store.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <unordered_map>

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zephrin5 {
namespace {

// There is no terminating zero, so code must use sizeof and memcmp here, not string functions. The
// line-ending bytes at the tail change when a transfer translates line endings, and then the full
// comparison in decodeHeader fails.
constexpr char kMagic[16] = {'Z', 'E', 'P', 'H', 'R',  'I',  'N',    ' ',
                             'v', '1', '.', '0', '\r', '\n', '\x1a', '\n'};
// This prefix is compared on its own, so that a foreign file can be told from a damaged store or
// one whose version text differs.
constexpr std::size_t kSignatureLength = 9; // "ZEPHRIN v"
constexpr std::size_t kHeaderSize = 128;
constexpr std::uint16_t kMajorVersion = 1;
constexpr std::uint16_t kMinorVersion = 0;
// Both sides apply this limit: makePlan refuses to write a larger tree, and decodeHeader refuses
// one before readStore allocates memory for it.
constexpr std::uint64_t kMaxTreeBytes = 1ull << 30;
// The limit is inclusive: a value of 4096 bytes is written into the tree, one of 4097 bytes goes
// to the data area. The reader does not apply it; it goes by the place byte stored with the value.
constexpr std::uint64_t kInlineLimit = 4096; // larger values go to the data area
constexpr std::size_t kMaxKeyLength = 4096;
constexpr std::uint32_t kMaxOptions = 64;
// Each of the four is a varint of at least one byte, so a tree of 40 bytes can hold at most 10
// items. decodeHeader and the child count check use this to refuse impossible counts early.
constexpr std::size_t kMinItemBytes = 4; // tid, value, reference and child counts

// The in-memory form of the header. It is not copied to disk as a struct: encodeHeader and
// decodeHeader place each field at a fixed offset, so padding and the byte order of the machine do
// not matter. A field added here needs a place in both functions.
struct Header
{
    std::uint16_t major = kMajorVersion;
    std::uint16_t minor = kMinorVersion;
    std::uint16_t fileType = ZP5_FILE_TYPE_STANDARD;
    std::uint64_t dataOffset = kHeaderSize;
    std::uint64_t dataSize = 0;
    std::uint64_t treeOffset = kHeaderSize;
    std::uint64_t treeSize = 0;
    std::uint32_t treeCrc = 0;
    std::uint32_t itemCount = 0;
    std::uint8_t salt[16] = {};
    std::uint8_t keyHash[32] = {};
};

// The put and get helpers store the low byte first on any machine: 0x1234 becomes the bytes 34 12.
// They work byte by byte, so the pointer needs no alignment.
void put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put64(std::uint8_t* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint16_t get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t get32(const std::uint8_t* p)
{
    // The casts come before the shifts because a byte promotes to int, and shifting a high top
    // byte left by 24 would run into its sign bit.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint64_t get64(const std::uint8_t* p)
{
    return std::uint64_t(get32(p)) | std::uint64_t(get32(p + 4)) << 32;
}

// Writes exactly kHeaderSize bytes to `out`. Offsets must match those in decodeHeader.
void encodeHeader(const Header& h, std::uint8_t* out)
{
    // Bytes 22 to 23 and 112 to 123 belong to no field. Clearing the block first gives them a
    // fixed value, which matters because the checksum covers them too.
    std::memset(out, 0, kHeaderSize);
    std::memcpy(out, kMagic, sizeof kMagic);
    put16(out + 16, h.major);
    put16(out + 18, h.minor);
    put16(out + 20, h.fileType);
    put64(out + 24, h.dataOffset);
    put64(out + 32, h.dataSize);
    put64(out + 40, h.treeOffset);
    put64(out + 48, h.treeSize);
    put32(out + 56, h.treeCrc);
    put32(out + 60, h.itemCount);
    std::memcpy(out + 64, h.salt, sizeof h.salt);
    std::memcpy(out + 80, h.keyHash, sizeof h.keyHash);
    // Must stay the last step: the checksum covers the 124 bytes before it, so a field stored
    // later would make the header read as damaged.
    put32(out + 124, crc32(out, 124));
}

// Expects kHeaderSize readable bytes at `in`. The fields are filled in as the checks go on, so `h`
// is usable only when the status is ok.
Status decodeHeader(const std::uint8_t* in, std::uint64_t fileSize, Header& h)
{
    if (std::memcmp(in, kMagic, kSignatureLength) != 0)
        return fail(ZP5_E_FORMAT, "not a zephrin5 store");
    h.major = get16(in + 16);
    h.minor = get16(in + 18);
    // The version is read before this test so that a newer store gets its own error. With a valid
    // checksum and a major version of 2, the result is ZP5_E_VERSION even if the magic text
    // differs; with a bad checksum the version number cannot be relied on and the header counts as
    // damaged.
    if (std::memcmp(in, kMagic, sizeof kMagic) != 0 || get32(in + 124) != crc32(in, 124)) {
        // A newer major version may change the text, never the binary version field.
        if (h.major > kMajorVersion && get32(in + 124) == crc32(in, 124))
            return fail(ZP5_E_VERSION,
                        "store of a newer format version " + std::to_string(h.major));
        return fail(ZP5_E_FORMAT, "damaged store header");
    }
    if (h.major != kMajorVersion)
        return fail(ZP5_E_VERSION, "store of format version " + std::to_string(h.major));
    h.fileType = get16(in + 20);
    h.dataOffset = get64(in + 24);
    h.dataSize = get64(in + 32);
    h.treeOffset = get64(in + 40);
    h.treeSize = get64(in + 48);
    h.treeCrc = get32(in + 56);
    h.itemCount = get32(in + 60);
    std::memcpy(h.salt, in + 64, sizeof h.salt);
    std::memcpy(h.keyHash, in + 80, sizeof h.keyHash);
    if (h.fileType != ZP5_FILE_TYPE_STANDARD && h.fileType != ZP5_FILE_TYPE_PROTECTED)
        return fail(ZP5_E_FORMAT, "unknown store file type " + std::to_string(h.fileType));
    // The sections must follow each other without gaps and end at the end of the file. With 1000
    // data bytes and 200 tree bytes, the tree starts at 128 + 1000 = 1128 and the file has 1328
    // bytes. Each size is compared with the file size before the sums are used, so a huge stored
    // size is refused instead of wrapping around into a plausible sum.
    if (h.dataOffset != kHeaderSize || h.dataSize > fileSize ||
        h.treeOffset != h.dataOffset + h.dataSize || h.treeSize > fileSize ||
        h.treeOffset + h.treeSize != fileSize)
        return fail(ZP5_E_FORMAT, "store sections do not match the file size");
    if (h.treeSize > kMaxTreeBytes)
        return fail(ZP5_E_LIMIT, "store tree too large");
    // The root is an item too, so even an empty store counts one.
    if (h.itemCount == 0 || h.itemCount > kMaxItems || h.itemCount > h.treeSize / kMinItemBytes)
        return fail(ZP5_E_FORMAT, "implausible item count");
    return {};
}

// Computes SHA-256 over the 16 salt bytes followed by the key; `out` needs room for 32 bytes. The
// chain stops at the first step that fails, and freeing a null context is allowed, so there is one
// exit for all cases.
bool keyHash(const std::uint8_t* salt, const std::string& key, std::uint8_t* out)
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    bool ok = context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
              EVP_DigestUpdate(context, salt, 16) == 1 &&
              EVP_DigestUpdate(context, key.data(), key.size()) == 1 &&
              EVP_DigestFinal_ex(context, out, nullptr) == 1;
    EVP_MD_CTX_free(context);
    return ok;
}

// ---- writing ----

void putVarint(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    // Seven bits go into each byte, lowest first, with the top bit set on all but the last. 300
    // becomes AC 02: the low seven bits 2C with the top bit added, then 300 >> 7 = 2. Zero takes
    // one byte.
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

// All that a save needs besides the header. It points at values owned by the session, so the
// session's values must stay in place until the image is written.
struct Plan
{
    std::vector<std::uint8_t> tree;
    // The tree does not store where these values lie. The reader finds them by adding up sizes in
    // tree order, so this order must be the one in which planItem meets them.
    std::vector<const ZP5_Value*> external; // the data area, in order
    std::uint64_t dataSize = 0;
    std::uint32_t itemCount = 0;
};

// Gives the items ordinals in preorder, starting at 1, which leaves 0 free to mean "no target".
// This needs a pass of its own before planItem, since a reference may point to an item that is
// written later.
void number(ZP5_Item& root, std::uint32_t& count)
{
    std::vector<ZP5_Item*> stack{&root};
    while (!stack.empty()) {
        ZP5_Item* item = stack.back();
        stack.pop_back();
        item->ordinal = ++count;
        // Groups and their items are pushed in reverse because the stack hands back the last one
        // first. With groups {a, b} and {c}, the push order is c, b, a and the visit order a, b,
        // c, the same as in planItem. If the two orders differed, saved references would point to
        // the wrong items.
        for (auto group = item->groups.rbegin(); group != item->groups.rend(); ++group)
            stack.insert(stack.end(), group->items.rbegin(), group->items.rend());
    }
}

// Appends one item and, by recursion, everything below it. The field order is a contract with
// TreeReader::item and TreeReader::value: type id, values, references, children. After a failure
// the tree is left half written and the plan must be dropped.
Status planItem(ZP5_Item& item, Plan& plan)
{
    std::vector<std::uint8_t>& out = plan.tree;
    // Type id 0 marks the root; the reader refuses it on any other item.
    putVarint(out, item.parent ? item.tid : 0);
    putVarint(out, item.values.size());
    for (const ZP5_Value* value : item.values) {
        putVarint(out, value->vid);
        out.push_back(static_cast<std::uint8_t>(value->kind));
        bool inlined = value->size <= kInlineLimit;
        out.push_back(inlined ? 0 : 1);
        putVarint(out, value->size);
        if (inlined) {
            // The position is kept as an index because resize may move the buffer. The payload is
            // then read straight into its final place without a second copy.
            std::size_t at = out.size();
            out.resize(at + static_cast<std::size_t>(value->size));
            Status status = readBytes(*value, 0, out.data() + at, value->size);
            if (!status.ok())
                return status;
        } else {
            plan.external.push_back(value);
            plan.dataSize += value->size;
        }
    }
    std::size_t referenceCount = item.references ? item.references->size() : 0;
    putVarint(out, referenceCount);
    for (std::size_t i = 0; i < referenceCount; ++i) {
        Reference& reference = (*item.references)[i];
        // Resolving and refreshing come before anything of the reference is written, so the stored
        // key, its length and the ordinal all reflect the state after both calls.
        ZP5_Item* target = resolveReference(item, reference);
        refreshKey(reference);
        putVarint(out, reference.id);
        putVarint(out, reference.keyVid);
        putVarint(out, reference.targetTid);
        putVarint(out, reference.key.size());
        out.insert(out.end(), reference.key.begin(), reference.key.end());
        // An unresolved reference is written with ordinal 0, together with its key, and reads back
        // with a null target.
        putVarint(out, target ? target->ordinal : 0);
    }
    // One count covers all groups. The type id at the start of each child is enough for the reader
    // to sort it into its group again.
    std::uint64_t children = 0;
    for (const Group& group : item.groups)
        children += group.items.size();
    putVarint(out, children);
    for (const Group& group : item.groups)
        for (ZP5_Item* child : group.items) {
            Status status = planItem(*child, plan);
            if (!status.ok())
                return status;
        }
    return {};
}

// Numbers the items, then serializes the tree into memory. saveStore and imageSize both start
// here, so the announced size and the saved size come from the same code. The reserve is only an
// estimate of 16 bytes per item; the vector grows if that is too little.
Status makePlan(ZP5_Session& session, Plan& plan)
{
    number(*session.root, plan.itemCount);
    plan.tree.reserve(static_cast<std::size_t>(plan.itemCount) * 16);
    Status status = planItem(*session.root, plan);
    if (status.ok() && plan.tree.size() > kMaxTreeBytes)
        return fail(ZP5_E_LIMIT, "store tree too large to save");
    return status;
}

// Where an image goes: a file descriptor or a memory block.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual Status put(const void* data, std::size_t size) = 0;
    // Separate from put so that a sink can move a value which lies in a file without first loading
    // it whole.
    virtual Status putValue(const ZP5_Value& value) = 0;
    // writeImage calls this once after the last put. A sink that buffers must write out the rest
    // here and report any error.
    virtual Status finish() { return {}; }
};

// Does no bounds check of its own: saveStore compares the size of the caller's buffer with the
// full image size before it creates this sink.
class MemorySink : public Sink
{
public:
    explicit MemorySink(std::uint8_t* out) : out_(out) {}
    Status put(const void* data, std::size_t size) override
    {
        std::memcpy(out_ + pos_, data, size);
        pos_ += size;
        return {};
    }
    Status putValue(const ZP5_Value& value) override
    {
        Status status = readBytes(value, 0, out_ + pos_, value.size);
        pos_ += value.size;
        return status;
    }

private:
    std::uint8_t* out_;
    std::uint64_t pos_ = 0;
};

// Collects small pieces in a buffer and writes at explicit offsets from 0, without using or moving
// the descriptor's own file position. `pos_` counts the bytes already written, so the logical end
// of the image is `pos_` plus the buffered bytes.
class FileSink : public Sink
{
public:
    explicit FileSink(int fd) : fd_(fd) { buffer_.reserve(kBuffer); }
    Status put(const void* data, std::size_t size) override
    {
        // Buffered bytes must go out before a block that does not fit, or the image would be out
        // of order. A block of kBuffer bytes or more then skips the buffer, which is empty at that
        // point: either it was just flushed, or it held nothing and the block has exactly kBuffer
        // bytes.
        if (buffer_.size() + size > kBuffer) {
            Status status = flush();
            if (!status.ok())
                return status;
        }
        if (size >= kBuffer)
            return write(data, size);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        buffer_.insert(buffer_.end(), bytes, bytes + size);
        return {};
    }
    Status putValue(const ZP5_Value& value) override
    {
        if (const std::uint8_t* memory = value.memory())
            return put(memory, static_cast<std::size_t>(value.size));
        // A value that is neither in memory nor in a file extent has no bytes to save, so the save
        // stops instead of writing an image with a hole.
        if (value.storage != Storage::Extent)
            return fail(ZP5_E_NOT_FOUND, "a value vanished while saving");
        // copyExtent writes directly at `pos_`, so the bytes buffered before this value have to be
        // on their way first.
        Status status = flush();
        if (!status.ok())
            return status;
        return copyExtent(*value.u.extent, value.size);
    }
    Status finish() override { return flush(); }

private:
    static constexpr std::size_t kBuffer = 4u << 20;

    Status flush()
    {
        Status status = write(buffer_.data(), buffer_.size());
        // Cleared on failure too. The error ends the save, so the bytes are not needed again.
        buffer_.clear();
        return status;
    }
    Status write(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // pwrite may write less than asked, so the loop goes on from where it stopped. An
        // interrupted call is repeated, and a call that writes nothing counts as an error, which
        // keeps the loop from spinning.
        while (size > 0) {
            ssize_t n = ::pwrite(fd_, bytes, std::min<std::size_t>(size, 1u << 30),
                                 static_cast<off_t>(pos_));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return fail(ZP5_E_IO, errnoText("cannot write the store", "", errno));
            bytes += n;
            size -= static_cast<std::size_t>(n);
            pos_ += static_cast<std::uint64_t>(n);
        }
        return {};
    }
    // Lets the kernel copy file to file as far as it can, then finishes by reading and writing in
    // chunks. Both loops share `in`, `left` and `pos_`, so the second resumes where the first
    // stopped. If the kernel copies 6 of 15 MiB, the remaining 9 go in rounds of 4, 4 and 1 MiB.
    Status copyExtent(const Extent& extent, std::uint64_t size)
    {
        loff_t in = static_cast<loff_t>(extent.offset);
        std::uint64_t left = size;
        while (left > 0) {
            // `out` is rebuilt from `pos_` in each round, so `pos_` stays the one record of the
            // write position. With explicit offsets the file positions of both descriptors are
            // left alone.
            loff_t out = static_cast<loff_t>(pos_);
            ssize_t n = ::copy_file_range(extent.file->fd, &in, fd_, &out,
                                          std::min<std::uint64_t>(left, 1u << 30), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // not possible between these files, or the source ended
            pos_ += static_cast<std::uint64_t>(n);
            left -= static_cast<std::uint64_t>(n);
        }
        // What the kernel could not copy goes through memory.
        std::vector<std::uint8_t> chunk(std::min<std::uint64_t>(left, kBuffer));
        // If the kernel copied everything, the chunk is empty and this loop does not run.
        while (left > 0) {
            std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
            Status status = readFile(*extent.file, static_cast<std::uint64_t>(in), chunk.data(), n);
            if (!status.ok())
                return status;
            status = write(chunk.data(), n);
            if (!status.ok())
                return status;
            in += static_cast<loff_t>(n);
            left -= n;
        }
        return {};
    }

    int fd_;
    std::uint64_t pos_ = 0;
    std::vector<std::uint8_t> buffer_;
};

// Header, data area, tree: the order that the offsets in the header describe. The header is
// complete before writing starts, since the sizes and the tree checksum come from the finished
// plan. The first error stops the rest.
Status writeImage(Sink& sink, const std::uint8_t* header, const Plan& plan)
{
    Status status = sink.put(header, kHeaderSize);
    for (const ZP5_Value* value : plan.external) {
        if (!status.ok())
            return status;
        status = sink.putValue(*value);
    }
    if (status.ok())
        status = sink.put(plan.tree.data(), plan.tree.size());
    if (status.ok())
        status = sink.finish();
    return status;
}

bool syncFile(int fd)
{
    // EINVAL and EROFS mean that the descriptor's target does not support syncing, as with some
    // special files. That is not a failed write, so the save still succeeds.
    return ::fdatasync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

// "store" gives ".", "/store" gives "/", and "/a/store" gives "/a". The result is used both to
// place the temporary file and to sync the directory.
std::string folderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that saving to `path` replaces: a symbolic link's target, so the
// link survives.
std::string resolveTarget(const std::string& path)
{
    struct stat st
    {};
    // lstat looks at the link itself, where stat would follow it. If realpath fails, as it does
    // for a link to nothing, the path is returned unchanged.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved))
            return resolved;
    }
    return path;
}

// Atomic, so that saves running at the same time in one process get different temporary names.
std::atomic<unsigned> tempCounter{0};

// Writes a temporary file and renames it over the target, so a failure up to the rename leaves the
// old file as it was. The temporary file sits in the target's own folder because rename does not
// work across file systems.
Status saveToPath(const std::string& requested, const std::uint8_t* header, const Plan& plan)
{
    std::string path = resolveTarget(requested);
    std::string folder = folderOf(path);
    std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    std::string temp;
    int fd = -1;
    // A name collision is the one error worth another attempt with a new name. O_EXCL makes open
    // report it instead of reusing an existing file; other errors, such as a missing folder, end
    // the loop at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        unsigned random = 0;
        RAND_bytes(reinterpret_cast<unsigned char*>(&random), sizeof random);
        temp = folder + "/." + base + ".zp5-" + std::to_string(::getpid()) + "-" +
               std::to_string(tempCounter++) + "-" + std::to_string(random);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(ZP5_E_IO, errnoText("cannot create a file in", folder, errno));

    FileSink sink(fd);
    Status status = writeImage(sink, header, plan);
    struct stat old
    {};
    if (status.ok() && ::stat(path.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777); // the replaced file's permissions carry over
    // The data must reach the disk before the rename. Otherwise a crash could leave the target
    // name pointing at a file whose contents were not yet written.
    if (status.ok() && !syncFile(fd))
        status = fail(ZP5_E_IO, errnoText("cannot flush", temp, errno));
    // close stands first in the condition so that the descriptor is closed after an earlier
    // failure as well, while the first error is the one reported.
    if (::close(fd) != 0 && status.ok())
        status = fail(ZP5_E_IO, errnoText("cannot close", temp, errno));
    // Replaces the target in one step. A session that streams from the old file can go on reading
    // it, because an open descriptor keeps the replaced file's contents alive.
    if (status.ok() && ::rename(temp.c_str(), path.c_str()) != 0)
        status = fail(ZP5_E_IO, errnoText("cannot replace", path, errno));
    if (!status.ok()) {
        ::unlink(temp.c_str());
        return status;
    }
    // The new store is already in place here, so failing to open or sync the folder does not turn
    // the save into an error.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir); // makes the rename itself durable
        ::close(dir);
    }
    return {};
}

// Values read from the file that a descriptor save overwrites must be in
// memory before the first byte is written.
Status detachFromFile(int fd, Plan& plan)
{
    struct stat target
    {};
    if (::fstat(fd, &target) != 0)
        return fail(ZP5_E_IO, errnoText("cannot inspect the target file", "", errno));
    // Remembers the answer for each source file, so a thousand values from one file cost one
    // fstat.
    std::unordered_map<const FileRef*, bool> same;
    // Checking the external values is enough: the inline ones were copied into the plan's tree
    // when it was made.
    for (const ZP5_Value* value : plan.external) {
        if (value->storage != Storage::Extent)
            continue;
        const FileRef* file = value->u.extent->file.get();
        auto it = same.find(file);
        if (it == same.end()) {
            struct stat st
            {};
            // Files are compared by device and inode, since the same file can be open under
            // different descriptors or paths.
            bool match = ::fstat(file->fd, &st) == 0 && st.st_dev == target.st_dev &&
                         st.st_ino == target.st_ino;
            it = same.emplace(file, match).first;
        }
        if (it->second) {
            // The plan holds const pointers, but the values belong to the session passed to
            // saveStore, which is not const. Loading a value changes where its bytes are kept, not
            // what they are.
            Status status = materialize(const_cast<ZP5_Value&>(*value));
            if (!status.ok())
                return status;
        }
    }
    return {};
}

Status saveToDescriptor(int fd, const std::uint8_t* header, Plan& plan, std::uint64_t size)
{
    Status status = detachFromFile(fd, plan);
    if (!status.ok())
        return status;
    FileSink sink(fd);
    status = writeImage(sink, header, plan);
    // The image overwrites the file from the start, so a longer old file would keep its tail: 5000
    // old bytes under an image of 1328 must be cut to 1328, as the reader requires the sections to
    // end at the end of the file.
    if (status.ok() && ::ftruncate(fd, static_cast<off_t>(size)) != 0)
        status = fail(ZP5_E_IO, errnoText("cannot set the size of the target file", "", errno));
    if (status.ok() && !syncFile(fd))
        status = fail(ZP5_E_IO, errnoText("cannot flush the target file", "", errno));
    return status;
}

// ---- reading ----

class Source
{
public:
    Source(const std::uint8_t* memory, std::uint64_t size) : memory_(memory), size_(size) {}
    Source(std::shared_ptr<FileRef> file, std::uint64_t size) : file_(std::move(file)), size_(size)
    {}
    std::uint64_t size() const { return size_; }
    const std::shared_ptr<FileRef>& file() const { return file_; }
    Status read(std::uint64_t offset, void* out, std::uint64_t length) const
    {
        // Written as a subtraction because offset + length could overflow. With a size of 100 and
        // an offset of 90, a length of 20 fails as 20 > 10. The first test keeps the subtraction
        // from wrapping.
        if (offset > size_ || length > size_ - offset)
            return fail(ZP5_E_FORMAT, "store shorter than its sections");
        if (memory_) {
            std::memcpy(out, memory_ + offset, length);
            return {};
        }
        return readFile(*file_, offset, out, length);
    }

private:
    const std::uint8_t* memory_ = nullptr;
    std::shared_ptr<FileRef> file_;
    std::uint64_t size_;
};

// Rebuilds the items in one forward pass over the tree bytes. It keeps references to the header
// and source and pointers into the tree, so all three must outlive it. A failure can leave items
// and values half built in the session; readStore rolls them back.
class TreeReader
{
public:
    TreeReader(ZP5_Session& session, const Header& header, const Source& source, bool streamed,
               const std::vector<std::uint8_t>& tree)
        : session_(session), header_(header), source_(source), streamed_(streamed), p_(tree.data()),
          end_(tree.data() + tree.size()), dataCursor_(header.dataOffset)
    {
        ordinals_.reserve(header.itemCount);
    }

    // The three checks after the pass demand that the tree, the item count and the data area are
    // used up exactly, so a leftover in any of them counts as damage. References are resolved
    // last, when all items exist, because a target may come after the item that refers to it.
    Status read(ZP5_Item*& root)
    {
        Status status = item(nullptr, 0, root);
        if (!status.ok())
            return status;
        if (p_ != end_)
            return fail(ZP5_E_FORMAT, "unexpected bytes after the store tree");
        if (ordinals_.size() != header_.itemCount)
            return fail(ZP5_E_FORMAT, "item count does not match the store header");
        if (dataCursor_ != header_.treeOffset)
            return fail(ZP5_E_FORMAT, "data area does not match the values of the tree");
        for (auto& [reference, ordinal] : targets_) {
            if (ordinal > ordinals_.size())
                return fail(ZP5_E_FORMAT, "reference to an item that does not exist");
            // Ordinals start at 1 and the vector at 0, hence the minus one; ordinal 0 gives a null
            // target.
            reference->target = ordinal ? ordinals_[ordinal - 1] : nullptr;
        }
        return {};
    }

private:
    Status damaged(const char* what) const
    {
        return fail(ZP5_E_FORMAT, std::string("damaged store tree: ") + what);
    }

    bool varint(std::uint64_t& v)
    {
        v = 0;
        // A 64-bit number takes at most ten bytes. Nine of them supply 63 bits, so the tenth may
        // hold just 0 or 1; a larger byte would overflow or claim an eleventh.
        for (int shift = 0; shift < 64; shift += 7) {
            if (p_ == end_)
                return false;
            std::uint8_t b = *p_++;
            if (shift == 63 && b > 1)
                return false;
            v |= std::uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80))
                return true;
        }
        return false;
    }
    bool varint(std::uint64_t& v, std::uint64_t max) { return varint(v) && v <= max; }
    // A count or length that the bytes after it must be able to hold, `unit` each.
    bool varintWithin(std::uint64_t& v, std::uint64_t max, std::uint64_t unit)
    {
        // Dividing the remaining bytes avoids the overflow that multiplying the count could cause.
        // With 20 bytes left and a unit of 5, a count of 4 passes and 5 fails. Callers can
        // therefore reserve memory for the count before reading the entries.
        return varint(v) && v <= max && v <= left() / unit;
    }
    std::uint64_t left() const { return static_cast<std::uint64_t>(end_ - p_); }

    // Reads one item and its subtree in the order that planItem writes. `result` is set before the
    // contents are read, so it may point to an incomplete item when the status is an error.
    Status item(ZP5_Item* parent, unsigned depth, ZP5_Item*& result)
    {
        std::uint64_t tid = 0;
        if (!varint(tid, 0xFFFF))
            return damaged("type id");
        if ((parent == nullptr) != (tid == 0))
            return damaged("type id 0 belongs to the root alone");
        if (ordinals_.size() >= header_.itemCount)
            return damaged("more items than the header counts");
        if (parent) {
            // Checked before newItem, while the group does not yet include the new child.
            Group* group = findGroup(*parent, static_cast<std::uint16_t>(tid));
            if (group && group->items.size() >= kMaxChildrenPerType)
                return fail(ZP5_E_LIMIT, "too many children of one type id");
        }
        ZP5_Item* item = newItem(session_, parent, static_cast<std::uint16_t>(tid));
        item->depth = static_cast<std::uint16_t>(depth);
        // Items are entered here in preorder, so the position in this list plus one is the ordinal
        // that number() gave at saving.
        ordinals_.push_back(item);
        result = item;

        std::uint64_t count = 0;
        // The unit is 4 because a value takes at least four bytes: id, kind, place and size.
        if (!varintWithin(count, 0x10000, 4))
            return damaged("value count");
        item->values.reserve(static_cast<std::size_t>(count));
        for (std::uint64_t i = 0; i < count; ++i) {
            Status status = value(*item);
            if (!status.ok())
                return status;
        }

        // The unit is 5: id, key value id, target type id, key length and target take at least one
        // byte each.
        if (!varintWithin(count, 0x10000, 5))
            return damaged("reference count");
        if (count) {
            item->references = std::make_unique<std::vector<Reference>>();
            // Reserving the full count is required for correctness, not just speed: `targets_`
            // keeps pointers to the elements, and a reallocation during the loop would leave them
            // dangling.
            item->references->reserve(static_cast<std::size_t>(count));
        }
        for (std::uint64_t i = 0; i < count; ++i) {
            Reference r;
            std::uint64_t id, keyVid, targetTid, keySize, target;
            if (!varint(id, 0xFFFF) || !varint(keyVid, 0xFFFF) || !varint(targetTid, 0xFFFF) ||
                !varintWithin(keySize, 0xFFFF, 1))
                return damaged("reference");
            // Ids must rise strictly, which also rules out duplicates.
            if (!item->references->empty() && item->references->back().id >= id)
                return damaged("reference ids out of order");
            r.id = static_cast<std::uint16_t>(id);
            r.keyVid = static_cast<std::uint16_t>(keyVid);
            r.targetTid = static_cast<std::uint16_t>(targetTid);
            r.key.assign(p_, p_ + keySize);
            p_ += keySize;
            if (!varint(target, header_.itemCount))
                return damaged("reference target");
            item->references->push_back(std::move(r));
            targets_.emplace_back(&item->references->back(), target);
        }

        if (!varintWithin(count, UINT64_MAX, kMinItemBytes))
            return damaged("child count");
        // An item at depth kMaxDepth may exist but may not have children. This also bounds the
        // recursion, however the tree bytes look.
        if (count && depth >= kMaxDepth)
            return fail(ZP5_E_LIMIT, "items nested too deeply");
        for (std::uint64_t i = 0; i < count; ++i) {
            ZP5_Item* child = nullptr;
            Status status = this->item(item, depth + 1, child);
            if (!status.ok())
                return status;
            if (i == 0) // most items have children of one kind: size that list once
                item->groups.front().items.reserve(
                    static_cast<std::size_t>(std::min<std::uint64_t>(count, 4096)));
        }
        return {};
    }

    Status value(ZP5_Item& item)
    {
        std::uint64_t vid, size;
        // The two bytes checked for here are the kind and place bytes read next without a further
        // test.
        if (!varint(vid, 0xFFFF) || left() < 2)
            return damaged("value id");
        std::uint8_t kind = *p_++;
        std::uint8_t place = *p_++;
        if (kind > static_cast<std::uint8_t>(TextKind::Utf16) || place > 1)
            return damaged("value kind");
        if (!item.values.empty() && item.values.back()->vid >= vid)
            return damaged("value ids out of order");
        if (!varint(size))
            return damaged("value size");

        ZP5_Value* value = session_.values.make();
        value->vid = static_cast<std::uint16_t>(vid);
        value->owner = &item;
        value->kind = static_cast<TextKind>(kind);
        // Attached to its item before the payload is read. If a later step fails, the value is
        // undone by the rollback in readStore along with the rest.
        item.values.push_back(value);

        if (place == 0) {
            if (size > left())
                return damaged("value longer than the tree");
            // kInlineBytes is about memory, not the file: a payload this small is kept inside the
            // value itself, while a larger one from the tree gets a heap block.
            if (size <= kInlineBytes) {
                std::memcpy(value->u.bytes, p_, size);
            } else {
                std::uint8_t* heap = allocPayload(size, false);
                if (!heap)
                    return fail(ZP5_E_NO_MEMORY, "out of memory reading a store");
                value->size = size;
                value->storage = Storage::Heap;
                value->u.heap = heap;
                std::memcpy(heap, p_, size);
            }
            value->size = size;
            p_ += size;
            return {};
        }

        // An external value is never empty and must fit between the cursor and the tree. The
        // cursor starts at the data area and moves only by sizes that passed this test, so the
        // subtraction cannot wrap.
        if (size == 0 || size > header_.treeOffset - dataCursor_)
            return damaged("value beyond the data area");
        // Offsets are derived, not stored. For sizes 5000 and 6000 the values lie at 128 and 5128,
        // and the cursor ends at 11128, which read() compares with the tree offset.
        std::uint64_t offset = dataCursor_;
        dataCursor_ += size;
        if (streamed_) {
            // A streamed value records just its place. The extent shares ownership of the file, so
            // the file object lives as long as a value refers to it.
            value->storage = Storage::Extent;
            value->u.extent = new Extent{source_.file(), offset};
            value->size = size;
            return {};
        }
        std::uint8_t* heap = allocPayload(size, false);
        if (!heap)
            return fail(ZP5_E_NO_MEMORY, "out of memory reading a store");
        // The block is handed to the value before the read, so a failed read leaves it with an
        // owner.
        value->storage = Storage::Heap;
        value->u.heap = heap;
        value->size = size;
        return source_.read(offset, heap, size);
    }

    ZP5_Session& session_;
    const Header& header_;
    const Source& source_;
    bool streamed_;
    const std::uint8_t* p_;
    const std::uint8_t* end_;
    std::uint64_t dataCursor_;
    std::vector<ZP5_Item*> ordinals_;
    // Pairs each reference with the ordinal of its target until read() can look it up.
    std::vector<std::pair<Reference*, std::uint64_t>> targets_;
};

// Checks run from cheap to costly: signature, header, access key, tree checksum, and only then the
// parsing of the tree. The session's root and settings change after all of them have passed.
Status readStore(ZP5_Session& session, const Source& source, bool streamed,
                 const Protection& protection)
{
    // Returning here also keeps an empty memory source with a null buffer from being read at all.
    if (source.size() < kSignatureLength)
        return fail(ZP5_E_FORMAT, "not a zephrin5 store (too short)");
    std::uint8_t bytes[kHeaderSize] = {};
    Status status = source.read(0, bytes, std::min<std::uint64_t>(source.size(), kHeaderSize));
    if (!status.ok())
        return status;
    // Tested before the length, so a short file of another kind is reported as no store, while a
    // truncated store is reported as damaged.
    if (std::memcmp(bytes, kMagic, kSignatureLength) != 0)
        return fail(ZP5_E_FORMAT, "not a zephrin5 store");
    if (source.size() < kHeaderSize)
        return fail(ZP5_E_FORMAT, "damaged store header (file too short)");
    Header header;
    status = decodeHeader(bytes, source.size(), header);
    if (!status.ok())
        return status;

    if (header.fileType == ZP5_FILE_TYPE_PROTECTED) {
        std::uint8_t hash[32];
        // An empty key counts as no key. CRYPTO_memcmp takes the same time wherever the hashes
        // differ, so timing does not tell how much of a guess matched. For a standard store the
        // key is ignored.
        if (protection.key.empty() || !keyHash(header.salt, protection.key, hash) ||
            CRYPTO_memcmp(hash, header.keyHash, sizeof hash) != 0)
            return fail(ZP5_E_ACCESS_DENIED, "protected store: access key missing or wrong");
    }

    std::vector<std::uint8_t> tree(static_cast<std::size_t>(header.treeSize));
    status = source.read(header.treeOffset, tree.data(), header.treeSize);
    if (!status.ok())
        return status;
    if (crc32(tree.data(), tree.size()) != header.treeCrc)
        return fail(ZP5_E_FORMAT, "damaged store tree (checksum)");

    // Everything made while reading is undone when the store turns out damaged.
    std::size_t itemMark = session.items.mark();
    std::size_t valueMark = session.values.mark();
    std::uint64_t liveItems = session.liveItems;
    ZP5_Item* root = nullptr;
    TreeReader reader(session, header, source, streamed, tree);
    status = reader.read(root);
    if (!status.ok()) {
        session.values.rollback(valueMark);
        session.items.rollback(itemMark);
        // The live item count is kept outside the two pools, so it is restored by hand.
        session.liveItems = liveItems;
        return status;
    }

    // The old tree is let go only now that the new one is complete; until this point both exist
    // side by side in the session.
    if (session.root)
        detach(*session.root);
    session.root = root;
    session.streamed = streamed;
    session.backing = streamed ? source.file() : nullptr;
    session.fileType = header.fileType;
    return {};
}

// Returns the one target flag that is set, or 0 when there is none, more than one, or an unknown
// flag. ZP5_IO_PATH | ZP5_IO_MEMORY equals none of the three single flags and so gives 0.
int ioTarget(const ZP5_IoOptions& io)
{
    std::uint32_t kinds = io.flags & (ZP5_IO_PATH | ZP5_IO_FILE | ZP5_IO_MEMORY);
    if (kinds != ZP5_IO_PATH && kinds != ZP5_IO_FILE && kinds != ZP5_IO_MEMORY)
        return 0;
    if (io.flags & ~std::uint32_t(ZP5_IO_PATH | ZP5_IO_FILE | ZP5_IO_MEMORY | ZP5_IO_STREAMED))
        return 0;
    return static_cast<int>(kinds);
}

} // namespace

// For the access key, `value` is a length in bytes; for the protect option it is a yes or no. If
// an option is repeated, the last one counts. A key of length 0 is accepted here but later treated
// as missing.
Status parseOptions(const ZP5_IoOptions& io, Protection& protection)
{
    if (io.optionCount > kMaxOptions || (io.optionCount && !io.options))
        return fail(ZP5_E_INVALID_ARGUMENT, "bad option list");
    for (std::uint32_t i = 0; i < io.optionCount; ++i) {
        const ZP5_Option& option = io.options[i];
        if (option.id == ZP5_OPTION_ACCESS_KEY) {
            if (option.value > kMaxKeyLength || (option.value && !option.data))
                return fail(ZP5_E_INVALID_ARGUMENT, "bad access key option");
            protection.key.assign(static_cast<const char*>(option.data),
                                  static_cast<std::size_t>(option.value));
        } else if (option.id == ZP5_OPTION_PROTECTED) {
            protection.protect = option.value != 0;
        } else {
            return fail(ZP5_E_INVALID_ARGUMENT, "unknown option " + std::to_string(option.id));
        }
    }
    return {};
}

Status openStore(ZP5_Session& session, const ZP5_IoOptions& io)
{
    Protection protection;
    Status status = parseOptions(io, protection);
    if (!status.ok())
        return status;
    bool streamed = (io.flags & ZP5_IO_STREAMED) != 0;
    switch (ioTarget(io)) {
    case ZP5_IO_MEMORY:
        if (!io.buffer && io.size)
            return fail(ZP5_E_INVALID_ARGUMENT, "memory source without a buffer");
        // Streaming needs a file to read from later, so a memory source is loaded in full whatever
        // the streamed flag says.
        return readStore(session, Source(static_cast<const std::uint8_t*>(io.buffer), io.size),
                         false, protection);
    case ZP5_IO_FILE:
    case ZP5_IO_PATH: {
        std::string path;
        int fd;
        if (ioTarget(io) == ZP5_IO_PATH) {
            if (!pathFromUtf16(io.path, path))
                return fail(ZP5_E_INVALID_ARGUMENT, "no usable path");
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return fail(ZP5_E_IO, errnoText("cannot open", path, errno));
        } else {
            // Works on a duplicate, so the caller's descriptor stays the caller's to close.
            fd = io.fd < 0 ? -1 : ::fcntl(io.fd, F_DUPFD_CLOEXEC, 0);
            if (fd < 0)
                return fail(ZP5_E_INVALID_ARGUMENT, "no usable file descriptor");
        }
        auto file = std::make_shared<FileRef>(fd);
        struct stat st
        {};
        if (::fstat(fd, &st) != 0)
            return fail(ZP5_E_IO, errnoText("cannot inspect", path, errno));
        // The size from fstat and reads at arbitrary offsets are relied on below, which a pipe or
        // a device does not offer.
        if (!S_ISREG(st.st_mode))
            return fail(ZP5_E_IO, "not a regular file: '" + path + "'");
        return readStore(session, Source(file, static_cast<std::uint64_t>(st.st_size)), streamed,
                         protection);
    }
    default:
        return fail(ZP5_E_INVALID_ARGUMENT, "open needs exactly one of path, file or memory");
    }
}

// Checks the arguments first, then plans, then writes, so a bad request fails before the tree is
// built. The plan is finished before the first byte goes out, because the header at the front
// needs the sizes and checksum of what follows.
Status saveStore(ZP5_Session& session, const ZP5_IoOptions& io)
{
    Protection protection;
    Status status = parseOptions(io, protection);
    if (!status.ok())
        return status;
    int target = ioTarget(io);
    if (!target || (io.flags & ZP5_IO_STREAMED))
        return fail(ZP5_E_INVALID_ARGUMENT, "save needs exactly one of path, file or memory");
    if (protection.protect && protection.key.empty())
        return fail(ZP5_E_INVALID_ARGUMENT, "a protected store needs an access key");
    std::string path;
    if (target == ZP5_IO_PATH && !pathFromUtf16(io.path, path))
        return fail(ZP5_E_INVALID_ARGUMENT, "no usable path");
    if (target == ZP5_IO_FILE && io.fd < 0)
        return fail(ZP5_E_INVALID_ARGUMENT, "no usable file descriptor");

    Plan plan;
    status = makePlan(session, plan);
    if (!status.ok())
        return status;
    Header header;
    header.dataSize = plan.dataSize;
    header.treeOffset = kHeaderSize + plan.dataSize;
    header.treeSize = plan.tree.size();
    header.treeCrc = crc32(plan.tree.data(), plan.tree.size());
    header.itemCount = plan.itemCount;
    if (protection.protect) {
        header.fileType = ZP5_FILE_TYPE_PROTECTED;
        // Each protected save draws a new salt, so the same key gives a different hash every time.
        if (RAND_bytes(header.salt, sizeof header.salt) != 1 ||
            !keyHash(header.salt, protection.key, header.keyHash))
            return fail(ZP5_E_IO, "cannot hash the access key");
    }
    std::uint8_t bytes[kHeaderSize];
    encodeHeader(header, bytes);
    std::uint64_t size = header.treeOffset + header.treeSize;

    switch (target) {
    case ZP5_IO_MEMORY: {
        // Tested before writing, so a buffer that is too small stays untouched. The message names
        // the size needed, the same that imageSize returns.
        if (!io.buffer || io.size < size)
            return fail(ZP5_E_BUFFER_TOO_SMALL, "memory target smaller than the store (" +
                                                    std::to_string(size) + " bytes)");
        MemorySink sink(static_cast<std::uint8_t*>(io.buffer));
        status = writeImage(sink, bytes, plan);
        break;
    }
    case ZP5_IO_FILE:
        status = saveToDescriptor(io.fd, bytes, plan, size);
        break;
    default:
        status = saveToPath(path, bytes, plan);
        break;
    }
    // The session takes on the new file type only after the store was written.
    if (status.ok())
        session.fileType = header.fileType;
    return status;
}

// Builds a full plan, so it costs about as much as a save without the writing. Protection needs no
// parameter, as salt and hash have fixed places in the header and do not change the size. `size`
// is left alone on failure.
Status imageSize(ZP5_Session& session, std::uint64_t& size)
{
    Plan plan;
    Status status = makePlan(session, plan);
    if (status.ok())
        size = kHeaderSize + plan.dataSize + plan.tree.size();
    return status;
}

// Loads the payloads that still lie in a store file, so the session no longer depends on it. Items
// are visited in no particular order, as nothing here depends on it. If one value fails, those
// already loaded stay in memory and the session remains streamed.
Status moveToRam(ZP5_Session& session)
{
    std::vector<ZP5_Item*> stack{session.root};
    while (!stack.empty()) {
        ZP5_Item* item = stack.back();
        stack.pop_back();
        for (ZP5_Value* value : item->values) {
            // Extents in the session's own spill file are left there; they do not depend on the
            // opened store.
            if (value->storage == Storage::Extent && value->u.extent->file != session.spill) {
                Status status = materialize(*value);
                if (!status.ok())
                    return status;
            }
        }
        for (const Group& group : item->groups)
            stack.insert(stack.end(), group.items.begin(), group.items.end());
    }
    // Done after the loop, when no value reached from the root needs the store file any more.
    session.backing.reset();
    session.streamed = false;
    return {};
}

} // namespace zephrin5
