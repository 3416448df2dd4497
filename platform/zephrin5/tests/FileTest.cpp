#include "platform/zephrin5/Store.h"
#include "platform/zephrin5/tests/StoreSupport.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <numeric>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zp5test;
namespace fs = std::filesystem;

namespace {

const std::string kAccessKey = "3F2504E04F8911D39A0C0305E82C3301ABCDEF01";

std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return bytes;
}

// A store with every kind of content: texts, numbers, inline and data-area
// values, an empty value, nesting and references.
void buildSample(ZP5_Session* session, std::size_t blockSize = 100000)
{
    ZP5_Item* root = ZP5_getRoot(session);
    ZP5_setUtf16(root, 2014, u"cal");
    ZP5_setValue(root, 2020, "KORR", 0);
    ZP5_Item* identity = append(root, 170);
    ZP5_setUtf8(identity, 1135, "{\"Name\":\"M1\",\"Version\":\"01.02\"}");
    ZP5_setValue(identity, 1003, "01.02", 5);
    for (std::uint32_t r = 0; r < 3; ++r) {
        ZP5_Item* region = append(root, 146);
        ZP5_setUtf16(region, 1002, (u"region " + std::u16string(1, char16_t(u'A' + r))).c_str());
        setU32(region, 10043, 0x1000 * r);
        ZP5_Item* data = append(region, 135);
        std::vector<std::uint8_t> bytes = pattern(r == 1 ? blockSize : 64 + r, std::uint8_t(r));
        ZP5_DataSource source{ZP5_DATA_MEMORY, bytes.size(), bytes.data(), nullptr};
        ZP5_insertData(data, &source, 0, 0);
        std::vector<std::uint8_t> medium = pattern(300, 9);
        ZP5_setValue(append(region, 167), 1, medium.data(), medium.size());
    }
    ZP5_DataSource empty{ZP5_DATA_MEMORY, 0, "", nullptr};
    ZP5_insertData(append(root, 139), &empty, 0, 0);
    ZP5_Item* deep = root;
    for (int level = 0; level < 5; ++level) {
        deep = append(deep, 300);
        double d = level * 0.5;
        ZP5_setValue(deep, 1056, &d, 8);
    }
    ZP5_Item* slot = ZP5_getItem(root, 146, 2);
    ZP5_createReference(append(root, 107), 1, 1002, slot);
    ZP5_createReference(deep, 2, 0, identity);
}

struct Image
{
    explicit Image(ZP5_Session* session) : bytes(saveToMemory(session)) {}
    std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> varint(std::uint64_t v)
{
    std::vector<std::uint8_t> out;
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// A store file around hand-made sections, with correct checksums, so the
// reader's own checks are what refuses it.
std::vector<std::uint8_t> craft(const std::vector<std::uint8_t>& tree,
                                const std::vector<std::uint8_t>& data, std::uint32_t items,
                                std::uint16_t major = 1)
{
    std::vector<std::uint8_t> file(128);
    std::memcpy(file.data(), "ZEPHRIN v1.0\r\n\x1a\n", 16);
    auto put = [&](std::size_t at, std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(16, major, 2);
    put(20, 1, 2);
    put(24, 128, 8);
    put(32, data.size(), 8);
    put(40, 128 + data.size(), 8);
    put(48, tree.size(), 8);
    put(56, zephrin5::crc32(tree.data(), tree.size()), 4);
    put(60, items, 4);
    put(124, zephrin5::crc32(file.data(), 124), 4);
    file.insert(file.end(), data.begin(), data.end());
    file.insert(file.end(), tree.begin(), tree.end());
    return file;
}

std::vector<std::uint8_t> cat(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<std::string> folderListing(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(Zephrin5File, RoundTripThroughEveryTarget)
{
    korr::testing::TempDir dir;
    Session original;
    buildSample(original);
    const std::string expected = dump(original);
    ASSERT_NE(expected.find("ref1 -> 146[2] key 1002"), std::string::npos) << expected;

    enum Target
    {
        Path,
        Descriptor,
        Memory
    };
    struct Case
    {
        Target target;
        std::uint32_t openFlags;
    } cases[] = {{Path, 0},
                 {Path, ZP5_IO_STREAMED},
                 {Descriptor, 0},
                 {Descriptor, ZP5_IO_STREAMED},
                 {Memory, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.target << " flags " << c.openFlags);
        fs::path path = dir / ("store" + std::to_string(c.target) + ".zp5");
        Session reopened;
        std::vector<std::uint8_t> image;
        int fd = -1;
        if (c.target == Path) {
            ASSERT_EQ(saveTo(original, path), ZP5_OK) << ZP5_lastErrorString(original);
            ASSERT_EQ(openFrom(reopened, path, c.openFlags), ZP5_OK);
        } else if (c.target == Descriptor) {
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, "old content that is longer", 26), 26);
            ZP5_IoOptions io{};
            io.flags = ZP5_IO_FILE;
            io.fd = fd;
            ASSERT_EQ(ZP5_save(original, &io), ZP5_OK) << ZP5_lastErrorString(original);
            io.flags = ZP5_IO_FILE | c.openFlags;
            ASSERT_EQ(ZP5_open(reopened, &io), ZP5_OK) << ZP5_lastErrorString(reopened);
            ::close(fd); // a streamed session keeps its own descriptor
        } else {
            image = saveToMemory(original);
            ASSERT_FALSE(image.empty());
            ASSERT_EQ(openMemory(reopened, image), ZP5_OK);
            image.assign(image.size(), 0); // the session keeps no pointer into it
        }
        EXPECT_EQ(ZP5_isStreamed(reopened), c.openFlags == ZP5_IO_STREAMED ? 1 : 0);
        EXPECT_EQ(dump(reopened), expected);
        EXPECT_EQ(ZP5_fileType(reopened), ZP5_FILE_TYPE_STANDARD);
    }
}

TEST(Zephrin5File, HeaderAndSize)
{
    korr::testing::TempDir dir;
    Session s;
    buildSample(s);
    std::uint64_t size = ZP5_saveSize(s);
    ASSERT_EQ(saveTo(s, dir / "a.zp5"), ZP5_OK);
    std::vector<std::uint8_t> bytes = fileBytes(dir / "a.zp5");
    ASSERT_EQ(bytes.size(), size);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 12), "ZEPHRIN v1.0");
    // Little-endian header fields: version 1, type 1, the data area at 128.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 16, bytes.begin() + 22),
              (std::vector<std::uint8_t>{1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 24, bytes.begin() + 32),
              (std::vector<std::uint8_t>{128, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Image(s).bytes.size(), size);

    std::vector<std::uint8_t> tiny(size - 1);
    ZP5_IoOptions io{};
    io.flags = ZP5_IO_MEMORY;
    io.buffer = tiny.data();
    io.size = tiny.size();
    EXPECT_EQ(ZP5_save(s, &io), ZP5_E_BUFFER_TOO_SMALL);
    io.flags = ZP5_IO_MEMORY | ZP5_IO_PATH;
    EXPECT_EQ(ZP5_save(s, &io), ZP5_E_INVALID_ARGUMENT);
}

TEST(Zephrin5File, StreamedSessionsReadOnDemand)
{
    korr::testing::TempDir dir;
    fs::path path = dir / "log.stf";
    const std::size_t blockSize = 8u << 20;
    {
        Session s;
        buildSample(s, blockSize);
        ASSERT_EQ(saveTo(s, path), ZP5_OK);
    }
    std::vector<std::uint8_t> expected = pattern(blockSize, 1);
    Session s;
    ASSERT_EQ(openFrom(s, path, ZP5_IO_STREAMED), ZP5_OK);
    ASSERT_EQ(ZP5_isStreamed(s), 1);
    ZP5_Item* block = ZP5_getItem(ZP5_getItem(s.root(), 146, 1), 135, 0);
    ZP5_Value* value = ZP5_valueHandle(block, ZP5_VID_DATA);
    ASSERT_NE(value, nullptr);

    // Copying a value that still lies in the file onto itself changes nothing.
    ASSERT_EQ(ZP5_copyValue(block, ZP5_VID_DATA, block), ZP5_OK);
    ASSERT_EQ(ZP5_valueHandle(block, ZP5_VID_DATA), value);

    // Readers on other threads, each with its own stream.
    std::vector<std::thread> readers;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            ZP5_Stream* stream = ZP5_createStream(s);
            std::vector<std::uint8_t> part(blockSize / 4);
            std::uint64_t offset = part.size() * static_cast<std::size_t>(t);
            if (ZP5_readStream(stream, value, offset, part.data(), part.size()) != part.size() ||
                !std::equal(part.begin(), part.end(), expected.begin() + offset))
                ++mismatches;
            ZP5_destroyStream(stream);
        });
    }
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(mismatches, 0);

    // A file cut short under a streamed session gives errors, not garbage.
    ASSERT_EQ(::truncate(path.c_str(), 200), 0);
    std::vector<std::uint8_t> part(4096);
    EXPECT_EQ(ZP5_readValue(s, value, blockSize - 4096, part.data(), part.size()), 0u);
    EXPECT_EQ(ZP5_lastError(s), ZP5_E_IO);
    EXPECT_EQ(ZP5_getValuePtr(block, ZP5_VID_DATA), nullptr);
    EXPECT_EQ(ZP5_moveToRam(s), ZP5_E_IO);
}

TEST(Zephrin5File, CopiesOfStreamedValuesOutliveTheirSession)
{
    korr::testing::TempDir dir;
    fs::path path = dir / "log.stf";
    {
        Session s;
        buildSample(s, 3u << 20);
        ASSERT_EQ(saveTo(s, path), ZP5_OK);
    }
    Session copy;
    {
        Session source;
        ASSERT_EQ(openFrom(source, path, ZP5_IO_STREAMED), ZP5_OK);
        ASSERT_NE(ZP5_copyItem(ZP5_getItem(source.root(), 146, 1), copy.root()), nullptr);
    }
    fs::remove(path);
    ZP5_Item* block = ZP5_getItem(ZP5_getItem(copy.root(), 146, 0), 135, 0);
    std::vector<std::uint8_t> bytes(3u << 20);
    ASSERT_EQ(ZP5_getValue(block, ZP5_VID_DATA, bytes.data(), bytes.size()), bytes.size());
    EXPECT_EQ(bytes, pattern(3u << 20, 1));
}

TEST(Zephrin5File, MovedToMemoryTheSessionNoLongerNeedsItsFile)
{
    korr::testing::TempDir dir;
    fs::path path = dir / "log.stf";
    {
        Session s;
        buildSample(s, 3u << 20);
        ASSERT_EQ(saveTo(s, path), ZP5_OK);
    }
    Session s;
    ASSERT_EQ(openFrom(s, path, ZP5_IO_STREAMED), ZP5_OK);
    const std::string expected = dump(s);
    ASSERT_EQ(ZP5_moveToRam(s), ZP5_OK);
    EXPECT_EQ(ZP5_isStreamed(s), 0);
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    EXPECT_EQ(dump(s), expected);
    ZP5_Item* block = ZP5_getItem(ZP5_getItem(s.root(), 146, 1), 135, 0);
    const auto* data = static_cast<const std::uint8_t*>(ZP5_getValuePtr(block, ZP5_VID_DATA));
    ASSERT_NE(data, nullptr);
    std::vector<std::uint8_t> expectedBytes = pattern(3u << 20, 1);
    EXPECT_TRUE(std::equal(expectedBytes.begin(), expectedBytes.end(), data));
}

TEST(Zephrin5File, SavingOverTheFileASessionStreamsFrom)
{
    korr::testing::TempDir dir;
    fs::path path = dir / "setup.stf";
    {
        Session s;
        buildSample(s, 2u << 20);
        ASSERT_EQ(saveTo(s, path), ZP5_OK);
    }
    for (bool descriptor : {false, true}) {
        Session s;
        ASSERT_EQ(openFrom(s, path, ZP5_IO_STREAMED), ZP5_OK);
        ZP5_setUtf16(ZP5_getItem(s.root(), 170, 0), 1002, descriptor ? u"fd" : u"path");
        const std::string expected = dump(s);
        if (descriptor) {
            int fd = ::open(path.c_str(), O_RDWR);
            ZP5_IoOptions io{};
            io.flags = ZP5_IO_FILE;
            io.fd = fd;
            ASSERT_EQ(ZP5_save(s, &io), ZP5_OK) << ZP5_lastErrorString(s);
            ::close(fd);
        } else {
            ASSERT_EQ(saveTo(s, path), ZP5_OK);
        }
        EXPECT_EQ(dump(s), expected);
        Session reopened;
        ASSERT_EQ(openFrom(reopened, path), ZP5_OK);
        EXPECT_EQ(dump(reopened), expected);
    }
}

TEST(Zephrin5File, ProtectedStores)
{
    Session s;
    buildSample(s);
    ZP5_Option saveOptions[] = {{ZP5_OPTION_PROTECTED, 1, nullptr},
                                {ZP5_OPTION_ACCESS_KEY, kAccessKey.size(), kAccessKey.data()}};
    std::vector<std::uint8_t> image(ZP5_saveSize(s));
    ZP5_IoOptions io{};
    io.flags = ZP5_IO_MEMORY;
    io.buffer = image.data();
    io.size = image.size();
    io.optionCount = 1; // protected without a key
    io.options = saveOptions;
    EXPECT_EQ(ZP5_save(s, &io), ZP5_E_INVALID_ARGUMENT);
    io.optionCount = 2;
    ASSERT_EQ(ZP5_save(s, &io), ZP5_OK);
    EXPECT_EQ(ZP5_fileType(s), ZP5_FILE_TYPE_PROTECTED);

    // Only a salted hash is stored, never the key.
    std::string text(image.begin(), image.end());
    EXPECT_EQ(text.find(kAccessKey), std::string::npos);
    EXPECT_EQ(text.find(kAccessKey.substr(0, 8)), std::string::npos);

    struct Case
    {
        std::string key;
        int result;
    } cases[] = {{"", ZP5_E_ACCESS_DENIED},
                 {kAccessKey.substr(0, 39), ZP5_E_ACCESS_DENIED},
                 {kAccessKey + "0", ZP5_E_ACCESS_DENIED},
                 {kAccessKey, ZP5_OK}};
    for (const Case& c : cases) {
        Session reader;
        ZP5_Option key{ZP5_OPTION_ACCESS_KEY, c.key.size(), c.key.data()};
        ZP5_IoOptions in{};
        in.flags = ZP5_IO_MEMORY;
        in.buffer = image.data();
        in.size = image.size();
        in.optionCount = c.key.empty() ? 0 : 1;
        in.options = &key;
        EXPECT_EQ(ZP5_open(reader, &in), c.result) << c.key;
        if (c.result == ZP5_OK) {
            EXPECT_EQ(ZP5_fileType(reader), ZP5_FILE_TYPE_PROTECTED);
            EXPECT_EQ(dump(reader), dump(s));
        } else {
            EXPECT_EQ(ZP5_getItemCount(reader.root(), 146), 0u);
        }
    }

    // Saved again without the flag, the store is a standard one.
    Image plain(s);
    Session reader;
    ASSERT_EQ(openMemory(reader, plain.bytes), ZP5_OK);
    EXPECT_EQ(ZP5_fileType(reader), ZP5_FILE_TYPE_STANDARD);
    ZP5_Option unknown{9, 0, nullptr};
    io.optionCount = 1;
    io.options = &unknown;
    EXPECT_EQ(ZP5_save(s, &io), ZP5_E_INVALID_ARGUMENT);
}

TEST(Zephrin5File, DamagedFilesFailCleanly)
{
    Session s;
    buildSample(s, 5000);
    Image good(s);
    const std::size_t size = good.bytes.size();

    // Every shorter file is refused (each in a buffer of its own length, so
    // a read past its end is caught).
    for (std::size_t length = 0; length < size; ++length) {
        std::vector<std::uint8_t> cut(good.bytes.begin(), good.bytes.begin() + length);
        Session reader;
        int result = openMemory(reader, cut);
        ASSERT_EQ(result, ZP5_E_FORMAT) << "length " << length;
    }

    // Every changed byte of the header and the tree is refused; a changed data
    // byte only changes that value.
    std::uint64_t treeOffset = 0;
    for (int i = 0; i < 8; ++i)
        treeOffset |= std::uint64_t(good.bytes[40 + i]) << (8 * i);
    std::vector<std::uint8_t> bad = good.bytes;
    for (std::size_t at = 0; at < size; ++at) {
        bad[at] ^= 0x5A;
        Session reader;
        int result = openMemory(reader, bad);
        bad[at] ^= 0x5A;
        if (at < 128 || at >= treeOffset)
            ASSERT_NE(result, ZP5_OK) << "byte " << at;
        else
            ASSERT_EQ(result, ZP5_OK) << "byte " << at;
    }

    Session reader;
    std::vector<std::uint8_t> notAStore = {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(openMemory(reader, notAStore), ZP5_E_FORMAT);
    EXPECT_STREQ(ZP5_lastErrorString(reader), "not a zephrin5 store");
}

TEST(Zephrin5File, HostileTreesAreRefused)
{
    const std::vector<std::uint8_t> empty = {0, 0, 0, 0};
    std::vector<std::uint8_t> deep;
    deep.insert(deep.end(), {0, 0, 0, 1});
    for (int level = 0; level < 300; ++level)
        deep.insert(deep.end(), {1, 0, 0, std::uint8_t(level < 299 ? 1 : 0)});
    std::vector<std::uint8_t> wide = cat({{0, 0, 0}, varint(65536)});
    for (int i = 0; i < 65536; ++i)
        wide.insert(wide.end(), {1, 0, 0, 0});

    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> tree;
        std::vector<std::uint8_t> data;
        std::uint32_t items;
        int result;
    } cases[] = {
        {"an empty store", empty, {}, 1, ZP5_OK},
        {"child count beyond the tree", cat({{0, 0, 0}, varint(1ull << 40)}), {}, 1, ZP5_E_FORMAT},
        {"value count beyond the tree", cat({{0}, varint(1u << 30), {0, 0}}), {}, 1, ZP5_E_FORMAT},
        {"value longer than the tree", {0, 1, 5, 0, 0, 100, 'a', 0, 0}, {}, 1, ZP5_E_FORMAT},
        {"value beyond the data area",
         cat({{0, 1, 5, 0, 1}, varint(1ull << 62), {0, 0}}),
         {1, 2, 3},
         1,
         ZP5_E_FORMAT},
        {"data area not used up", {0, 0, 0, 0}, {1, 2, 3}, 1, ZP5_E_FORMAT},
        {"value ids out of order",
         {0, 2, 5, 0, 0, 1, 'a', 5, 0, 0, 1, 'b', 0, 0},
         {},
         1,
         ZP5_E_FORMAT},
        {"unknown value kind", {0, 1, 5, 7, 0, 1, 'a', 0, 0}, {}, 1, ZP5_E_FORMAT},
        {"root with a type id", {3, 0, 0, 0}, {}, 1, ZP5_E_FORMAT},
        {"child with type id 0", {0, 0, 0, 1, 0, 0, 0, 0}, {}, 2, ZP5_E_FORMAT},
        {"reference to a missing item", {0, 0, 1, 1, 0, 0, 0, 5, 0}, {}, 1, ZP5_E_FORMAT},
        {"reference key longer than the tree",
         {0, 0, 1, 1, 0, 0, 3, 'a', 'b'},
         {},
         1,
         ZP5_E_FORMAT},
        {"fewer items than counted", empty, {}, 2, ZP5_E_FORMAT},
        {"more items than counted", {0, 0, 0, 1, 1, 0, 0, 0}, {}, 1, ZP5_E_FORMAT},
        {"bytes after the tree", {0, 0, 0, 0, 0}, {}, 1, ZP5_E_FORMAT},
        {"overlong number",
         cat({{0, 0, 0}, std::vector<std::uint8_t>(10, 0x80), {0}}),
         {},
         1,
         ZP5_E_FORMAT},
        {"nested too deeply", deep, {}, 301, ZP5_E_LIMIT},
        {"too many children of one kind", wide, {}, 65537, ZP5_E_LIMIT},
        {"newer format", empty, {}, 1, ZP5_E_VERSION},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> file =
            craft(c.tree, c.data, c.items, std::string(c.name) == "newer format" ? 2 : 1);
        Session reader;
        EXPECT_EQ(openMemory(reader, file), c.result)
            << c.name << ": " << ZP5_lastErrorString(reader);
    }
}

TEST(Zephrin5File, FailedOpenKeepsTheSession)
{
    korr::testing::TempDir dir;
    Session s;
    buildSample(s);
    ZP5_Item* identity = ZP5_getItem(s.root(), 170, 0);
    std::int32_t mark = ZP5_createBookmark(identity);
    const std::string before = dump(s);

    std::vector<std::uint8_t> damaged = Image(s).bytes;
    damaged[damaged.size() - 3] ^= 1;
    EXPECT_EQ(openMemory(s, damaged), ZP5_E_FORMAT);
    EXPECT_EQ(openFrom(s, dir / "missing.zp5"), ZP5_E_IO);
    EXPECT_NE(std::string(ZP5_lastErrorString(s)).find("missing.zp5"), std::string::npos);
    EXPECT_EQ(dump(s), before);
    EXPECT_EQ(ZP5_getBookmark(s, mark), identity);

    // A successful open replaces the tree; handles of the old one are detached.
    Session other;
    Image replacement(other);
    ASSERT_EQ(openMemory(s, replacement.bytes), ZP5_OK);
    EXPECT_TRUE(ZP5_isItemDetached(identity));
    EXPECT_EQ(ZP5_getBookmark(s, mark), nullptr);
    EXPECT_EQ(ZP5_getItemCount(s.root(), 170), 0u);
}

TEST(Zephrin5File, FailedSaveLeavesTheOldFile)
{
    korr::testing::TempDir dir;
    const fs::path target = dir / "setup.lsf";
    struct Case
    {
        const char* name;
        std::function<void(ZP5_Session*)> prepare; // builds the new content, sets up the fault
        std::function<void()> cleanup;
        fs::path path;
    };
    rlimit oldLimit{};
    ::getrlimit(RLIMIT_FSIZE, &oldLimit);
    std::vector<Case> cases = {
        {"the disk fills up",
         [&](ZP5_Session* s) {
             buildSample(s, 4u << 20);
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit small{1u << 20, oldLimit.rlim_max};
             ::setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] { ::setrlimit(RLIMIT_FSIZE, &oldLimit); }, target},
        {"an inserted file shrinks before the save",
         [&](ZP5_Session* s) {
             writeFile(dir / "samples.bin", pattern(3u << 20, 4));
             std::u16string p = u16((dir / "samples.bin").string());
             ZP5_DataSource file{ZP5_DATA_FILE, 3u << 20, nullptr, p.c_str()};
             ASSERT_EQ(ZP5_insertData(append(ZP5_getRoot(s), 135), &file, 0, 0), ZP5_OK);
             ASSERT_EQ(::truncate((dir / "samples.bin").c_str(), 1000), 0);
         },
         [&] { fs::remove(dir / "samples.bin"); }, target},
        {"the target cannot be replaced",
         [&](ZP5_Session* s) {
             buildSample(s);
             fs::create_directory(dir / "folder");
             writeFile(dir / "folder" / "inside", {1});
         },
         [] {}, dir / "folder"},
        {"the folder does not exist", [&](ZP5_Session* s) { buildSample(s); }, [] {},
         dir / "nowhere" / "setup.lsf"},
    };

    Session old;
    ZP5_setUtf16(old.root(), 1002, u"old");
    ASSERT_EQ(saveTo(old, target), ZP5_OK);
    const std::vector<std::uint8_t> oldBytes = fileBytes(target);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        c.prepare(s);
        std::vector<std::string> before = folderListing(dir.path());
        int result = saveTo(s, c.path);
        std::vector<std::string> after = folderListing(dir.path());
        c.cleanup();
        EXPECT_EQ(result, ZP5_E_IO);
        EXPECT_FALSE(std::string(ZP5_lastErrorString(s)).empty());
        EXPECT_EQ(fileBytes(target), oldBytes);
        EXPECT_EQ(after, before) << "a temporary file was left behind";
    }
    Session reader;
    ASSERT_EQ(openFrom(reader, target), ZP5_OK);
    EXPECT_EQ(utf8Of(reader.root(), 1002), "old");
}

TEST(Zephrin5File, SaveKeepsLinksAndPermissions)
{
    korr::testing::TempDir dir;
    Session s;
    buildSample(s);
    ASSERT_EQ(saveTo(s, dir / "real.cal"), ZP5_OK);
    ::chmod((dir / "real.cal").c_str(), 0640);
    fs::create_symlink(dir / "real.cal", dir / "link.cal");

    ZP5_setUtf16(s.root(), 1002, u"second");
    ASSERT_EQ(saveTo(s, dir / "link.cal"), ZP5_OK);
    EXPECT_TRUE(fs::is_symlink(dir / "link.cal"));
    struct stat st
    {};
    ASSERT_EQ(::stat((dir / "real.cal").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    Session reader;
    ASSERT_EQ(openFrom(reader, dir / "real.cal"), ZP5_OK);
    EXPECT_EQ(utf8Of(reader.root(), 1002), "second");
}
