#include "core/foundation/compression/CompoundFile.h"
#include "testing/FileSizeLimit.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

using namespace korr;
using korr::testing::pathText;
using korr::testing::readFile;
using korr::testing::writeFile;

namespace {

std::uint64_t u64(const std::string& bytes, std::size_t at)
{
    std::uint64_t v;
    std::memcpy(&v, bytes.data() + at, 8);
    return v;
}

void put64(std::string& bytes, std::size_t at, std::uint64_t v)
{
    std::memcpy(bytes.data() + at, &v, 8);
}

std::string pattern(std::size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + seed * 7) % 251);
    return bytes;
}

// Equal byte strings, or where they first differ (they can be long).
::testing::AssertionResult same(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                         << ", first difference at " << at;
}

// Reads a whole stream of an opened file; "<none>" when it cannot be opened.
std::string readStream(CompoundFile& file, const char* name)
{
    CompoundFileReader* reader = file.openStream(name);
    if (!reader)
        return "<none>";
    std::string bytes(reader->length(), '\0');
    EXPECT_TRUE(reader->read(bytes.data(), bytes.size()));
    EXPECT_TRUE(reader->atEnd());
    reader->close();
    return bytes;
}

// The shape of a file of random interleaved streams: how many streams, and
// the bounds of their block sizes (16 bytes more), lengths and writes.
struct InterleavedShape
{
    unsigned maxStreams;
    unsigned blockSizes;
    std::size_t lengths;
    std::size_t writes;
};

class CompoundFileTest : public ::testing::Test
{
protected:
    std::filesystem::path path() const { return dir_ / "file.cmp"; }

    // Writes the file: streams "s0", "s1"... of random patterns, written a
    // random piece of each in turn so that their blocks interleave. Returns
    // what each stream holds.
    std::vector<std::string> writeInterleaved(std::mt19937_64& random,
                                              const InterleavedShape& shape)
    {
        const int streams = 1 + static_cast<int>(random() % shape.maxStreams);
        std::vector<std::string> data;
        CompoundFile file;
        EXPECT_TRUE(file.create(pathText(path())));
        std::vector<CompoundFileWriter*> writers;
        for (int k = 0; k < streams; ++k) {
            const std::uint32_t blockSize =
                16 + static_cast<std::uint32_t>(random() % shape.blockSizes);
            writers.push_back(file.createStream(("s" + std::to_string(k)).c_str(), blockSize));
            data.push_back(pattern(random() % shape.lengths, static_cast<unsigned>(random())));
        }
        std::vector<std::size_t> written(streams, 0);
        for (bool more = true; more;) {
            more = false;
            for (int k = 0; k < streams; ++k) {
                const std::size_t n =
                    std::min<std::size_t>(random() % shape.writes, data[k].size() - written[k]);
                EXPECT_TRUE(writers[k]->write(data[k].data() + written[k], n));
                written[k] += n;
                more = more || written[k] < data[k].size();
            }
        }
        return data;
    }

    // A few links anywhere past the directory: back, forward, off the file.
    void damageLinks(std::mt19937_64& random)
    {
        std::string bytes = readFile(path());
        for (int k = 0; k < 4 && bytes.size() > 4200; ++k) {
            const std::size_t at = 4096 + random() % (bytes.size() - 4104);
            put64(bytes, at, random() % 3 == 0 ? random() : random() % bytes.size());
        }
        writeFile(path(), bytes);
    }

    korr::testing::TempDir dir_;
};

} // namespace

TEST_F(CompoundFileTest, NewFileIsOneDirectoryBlockAndReopens)
{
    CompoundFile file;
    ASSERT_TRUE(file.create(pathText(path())));
    file.close();

    const std::string bytes = readFile(path());
    ASSERT_EQ(bytes.size(), 4096u);
    EXPECT_EQ(u64(bytes, 0), 0u); // no next block
    EXPECT_EQ(u64(bytes, 8), 54u);
    EXPECT_EQ(u64(bytes, 16), 54u);
    EXPECT_EQ(u64(bytes, 24), 54u);
    EXPECT_EQ(bytes.substr(32, 4), std::string("\x00\x10\x00\x00", 4));
    EXPECT_EQ(bytes.substr(36, 26), std::string("KORR COMPOUND FILE v01.00\x1A"));
    EXPECT_EQ(bytes.find_first_not_of('\0', 62), std::string::npos);

    // A file without streams opens, and has none.
    ASSERT_TRUE(file.open(pathText(path())));
    EXPECT_EQ(file.openStream("data"), nullptr);
    EXPECT_EQ(file.errorCode(), CompoundFile::StreamNotFound);
}

TEST_F(CompoundFileTest, InterleavedStreamsRoundTrip)
{
    const std::string data = pattern(100000, 1), notes = pattern(777, 2), small = pattern(5, 3);
    {
        CompoundFile file;
        ASSERT_TRUE(file.create(pathText(path())));
        CompoundFileWriter* a = file.createStream("data", 4096);
        CompoundFileWriter* b = file.createStream("notes", 64);
        CompoundFileWriter* c = file.createStream("small", 1 << 16);
        ASSERT_TRUE(a && b && c);
        // Pieces of uneven sizes, the streams taking turns.
        std::size_t atA = 0, atB = 0;
        for (std::size_t step = 1; atA < data.size() || atB < notes.size(); ++step) {
            const std::size_t n = std::min(data.size() - atA, step * 37);
            ASSERT_TRUE(a->write(data.data() + atA, n));
            atA += n;
            const std::size_t m = std::min(notes.size() - atB, step % 50);
            ASSERT_TRUE(b->write(notes.data() + atB, m));
            atB += m;
        }
        ASSERT_TRUE(c->write(small.data(), small.size()));
        b->close();
    } // the rest are finished by the file

    CompoundFile file;
    ASSERT_TRUE(file.open(pathText(path())));
    EXPECT_TRUE(same(readStream(file, "data"), data));
    EXPECT_TRUE(same(readStream(file, "notes"), notes));
    EXPECT_TRUE(same(readStream(file, "small"), small));
    EXPECT_EQ(readStream(file, "Data"), "<none>"); // names match byte for byte

    CompoundFileReader* reader = file.openStream("data");
    ASSERT_TRUE(reader);
    char buffer[100];
    ASSERT_TRUE(reader->seek(50000));
    ASSERT_TRUE(reader->read(buffer, 100));
    EXPECT_EQ(std::string(buffer, 100), data.substr(50000, 100));
    ASSERT_TRUE(reader->seek(10)); // backwards: along the chain from the start
    ASSERT_TRUE(reader->read(buffer, 100));
    EXPECT_EQ(std::string(buffer, 100), data.substr(10, 100));
    EXPECT_EQ(reader->position(), 110u);
    ASSERT_TRUE(reader->seek(data.size() - 10));
    EXPECT_FALSE(reader->read(buffer, 11)); // past the length
    EXPECT_TRUE(reader->read(buffer, 10));
    EXPECT_TRUE(reader->seek(data.size() - 1));
    // Only positions below the length are seek targets; a refused seek stays put.
    EXPECT_FALSE(reader->seek(data.size()));
    EXPECT_FALSE(reader->seek(data.size() + 1));
    EXPECT_EQ(reader->position(), data.size() - 1);
}

TEST_F(CompoundFileTest, BackwardSeeksReadTheSameWithAndWithoutTheBlockIndex)
{
    // Two streams taking turns, so neither's blocks follow each other.
    const std::string data = pattern(200000, 4), other = pattern(50000, 5);
    {
        CompoundFile file;
        ASSERT_TRUE(file.create(pathText(path())));
        CompoundFileWriter* a = file.createStream("data", 512);
        CompoundFileWriter* b = file.createStream("other", 512);
        for (std::size_t at = 0; at < data.size(); at += 1000) {
            ASSERT_TRUE(a->write(data.data() + at, 1000));
            ASSERT_TRUE(b->write(other.data() + at / 4, 250));
        }
    }
    // Far back, just back into the previous block, forward past blocks not
    // seen yet, and back to the first block.
    const std::uint64_t positions[] = {150000, 3000, 199990, 100000, 99999, 504,
                                       503,    0,    180000, 7,      120000};
    for (bool index : {true, false}) {
        SCOPED_TRACE(index ? "with the index" : "walking from the first block");
        CompoundFile file;
        ASSERT_TRUE(file.open(pathText(path())));
        file.setReaderBlockIndex(index);
        CompoundFileReader* reader = file.openStream("data");
        ASSERT_TRUE(reader);
        for (std::uint64_t position : positions) {
            SCOPED_TRACE(position);
            char buffer[10];
            const std::size_t n = std::min<std::uint64_t>(sizeof buffer, data.size() - position);
            ASSERT_TRUE(reader->seek(position));
            ASSERT_TRUE(reader->read(buffer, n));
            EXPECT_EQ(std::string(buffer, n), data.substr(position, n));
        }
    }
}

// Readers that follow links through the file's view read what readers that
// read each link read, block index on or off: random interleaved streams,
// random seeks, and the same files with random links damaged.
TEST_F(CompoundFileTest, LinksThroughTheViewReadAsLinksReadOneByOne)
{
    std::mt19937_64 random(134);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const std::vector<std::string> data = writeInterleaved(random, {5, 600, 60000, 700});
        ASSERT_FALSE(HasFailure());
        const int streams = static_cast<int>(data.size());
        if (round % 3 == 2)
            damageLinks(random);
        std::vector<std::pair<int, std::uint64_t>> moves;
        for (int m = 0; m < 300; ++m) {
            const int k = static_cast<int>(random() % streams);
            moves.emplace_back(k, data[k].empty() ? 0 : random() % data[k].size());
        }
        auto readAll = [&](bool view, bool index) {
            CompoundFile file;
            file.setThrowOnError(false);
            std::string out;
            if (!file.open(pathText(path())))
                return std::string("<no open>");
            file.setReaderLinkView(view);
            file.setReaderBlockIndex(index);
            std::vector<CompoundFileReader*> readers;
            for (int k = 0; k < streams; ++k)
                readers.push_back(file.openStream(("s" + std::to_string(k)).c_str()));
            for (const auto& [k, position] : moves) {
                CompoundFileReader* reader = readers[k];
                if (!reader) {
                    out += "<none>";
                    continue;
                }
                char buffer[300];
                const std::size_t n = std::min<std::uint64_t>(
                    1 + position % sizeof buffer,
                    reader->length() - std::min(position, reader->length()));
                if (!reader->seek(position)) {
                    out += "<no seek>";
                } else if (!reader->read(buffer, n)) {
                    out += "<no read>";
                } else {
                    out.append(buffer, n);
                }
            }
            return out;
        };
        const std::string expected = readAll(false, true);
        if (round % 3 != 2) {
            std::string plain;
            for (const auto& [k, position] : moves)
                plain +=
                    data[k].empty() ? "<no seek>" : data[k].substr(position, 1 + position % 300);
            EXPECT_TRUE(same(expected, plain));
        }
        EXPECT_TRUE(same(readAll(true, true), expected));
        EXPECT_TRUE(same(readAll(true, false), expected));
        EXPECT_TRUE(same(readAll(false, false), expected));
    }
}

// A file cut short at a page while it is open reads through the view as
// through reads: the bytes still there, and a failed read where a stream's
// blocks are gone, never a fault. Each stream is read a little before the
// cut, so the view is made over the whole file, then read on in pieces.
TEST_F(CompoundFileTest, AFileCutShortUnderTheViewReadsAsByReads)
{
    std::mt19937_64 random(178);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const std::vector<std::string> data = writeInterleaved(random, {4, 900, 90000, 5000});
        ASSERT_FALSE(HasFailure());
        const std::string whole = readFile(path());
        const std::uint64_t cut = 4096 * (1 + random() % (whole.size() / 4096));
        auto readAll = [&](bool view) {
            writeFile(path(), whole);
            CompoundFile file;
            file.setThrowOnError(false);
            if (!file.open(pathText(path())))
                return std::string("<no open>");
            file.setReaderLinkView(view);
            std::vector<CompoundFileReader*> readers;
            std::string out;
            char buffer[20000];
            for (std::size_t k = 0; k < data.size(); ++k) {
                readers.push_back(file.openStream(("s" + std::to_string(k)).c_str()));
                if (readers.back() && readers.back()->length() > 0 &&
                    readers.back()->read(buffer, 1))
                    out.append(buffer, 1);
            }
            std::filesystem::resize_file(path(), cut);
            std::mt19937_64 pieces(cut);
            for (CompoundFileReader* reader : readers) {
                while (reader && !reader->atEnd()) {
                    const std::size_t n = std::min<std::uint64_t>(
                        1 + pieces() % sizeof buffer, reader->length() - reader->position());
                    if (!reader->read(buffer, n)) {
                        out += "<no read>";
                        break;
                    }
                    out.append(buffer, n);
                }
                out += "|";
            }
            return out;
        };
        const std::string expected = readAll(false);
        EXPECT_TRUE(same(readAll(true), expected));
    }
}

// Readers walked all together towards their next positions read what
// readers that walk alone read: random interleaved streams, some with
// damaged links, each reader walked towards a random position (in its
// first blocks, far in, past its end), then read there and at random
// places after, block index on or off; readers that moved before the walk
// are left alone.
TEST_F(CompoundFileTest, ReadersWalkedTogetherReadAsReadersWalkedAlone)
{
    std::mt19937_64 random(135);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const std::vector<std::string> data = writeInterleaved(random, {8, 300, 40000, 500});
        ASSERT_FALSE(HasFailure());
        const int streams = static_cast<int>(data.size());
        if (round % 3 == 2)
            damageLinks(random);
        std::vector<std::uint64_t> targets;
        for (int k = 0; k < streams; ++k) {
            const std::uint64_t size = data[k].size();
            const int kind = static_cast<int>(random() % 4);
            targets.push_back(kind == 0   ? random() % 600
                              : kind == 3 ? size + random() % 3
                                          : (size ? random() % size : 0));
        }
        const bool moveFirst = round % 4 == 1; // stream 0 reads before the walk
        std::vector<std::pair<int, std::uint64_t>> moves;
        for (int m = 0; m < 60; ++m) {
            const int k = static_cast<int>(random() % streams);
            moves.emplace_back(k, data[k].empty() ? 0 : random() % data[k].size());
        }
        auto readAll = [&](bool together, bool view, bool index) {
            CompoundFile file;
            file.setThrowOnError(false);
            if (!file.open(pathText(path())))
                return std::string("<no open>");
            file.setReaderLinkView(view);
            file.setReaderBlockIndex(index);
            std::vector<CompoundFileReader*> readers;
            for (int k = 0; k < streams; ++k)
                readers.push_back(file.openStream(("s" + std::to_string(k)).c_str()));
            std::string out;
            auto readAt = [&](int k, std::uint64_t position) {
                CompoundFileReader* reader = readers[k];
                char buffer[300];
                const std::size_t n = std::min<std::uint64_t>(
                    1 + position % sizeof buffer,
                    reader->length() - std::min(position, reader->length()));
                if (!reader->seek(position))
                    out += "<no seek>";
                else if (!reader->read(buffer, n))
                    out += "<no read>";
                else
                    out.append(buffer, n);
            };
            if (moveFirst)
                readAt(0, data[0].size() / 2);
            if (together) {
                std::vector<CompoundFile::ReaderTarget> walk;
                for (int k = 0; k < streams; ++k)
                    walk.push_back({readers[k], targets[k]});
                file.walkReadersTowards(walk);
            }
            for (int k = 0; k < streams; ++k)
                readAt(k, targets[k]);
            for (const auto& [k, position] : moves)
                readAt(k, position);
            return out;
        };
        const std::string expected = readAll(false, false, true);
        EXPECT_TRUE(same(readAll(false, true, true), expected));
        EXPECT_TRUE(same(readAll(true, true, true), expected));
        EXPECT_TRUE(same(readAll(true, true, false), expected));
        EXPECT_TRUE(same(readAll(true, false, true), expected));
    }
}

// A stream's last block is read without the bytes after it, which belong
// to other streams or to nothing: reads at random positions, most of them
// in or around the last block, of random interleaved streams give the bytes
// written, and so do reads back from there.
TEST_F(CompoundFileTest, ReadsAroundALastBlockGiveTheBytesWritten)
{
    std::mt19937_64 random(134);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const std::size_t streams = 1 + random() % 4;
        std::vector<std::string> data(streams);
        for (std::size_t k = 0; k < streams; ++k)
            data[k] = pattern(1 + random() % 60000, static_cast<unsigned>(random()));
        {
            CompoundFile file;
            ASSERT_TRUE(file.create(pathText(path())));
            std::vector<CompoundFileWriter*> writers;
            for (std::size_t k = 0; k < streams; ++k) {
                writers.push_back(
                    file.createStream(String("s" + std::to_string(k)), 64u << (random() % 7)));
                ASSERT_TRUE(writers.back());
            }
            std::vector<std::size_t> at(streams, 0);
            for (bool more = true; more;) {
                more = false;
                for (std::size_t k = 0; k < streams; ++k) {
                    const std::size_t n =
                        std::min<std::size_t>(data[k].size() - at[k], 1 + random() % 3000);
                    ASSERT_TRUE(writers[k]->write(data[k].data() + at[k], n));
                    at[k] += n;
                    more = more || at[k] < data[k].size();
                }
            }
        }
        for (const bool index : {true, false}) {
            CompoundFile file;
            ASSERT_TRUE(file.open(pathText(path())));
            file.setReaderBlockIndex(index);
            for (std::size_t k = 0; k < streams; ++k) {
                CompoundFileReader* reader = file.openStream(String("s" + std::to_string(k)));
                ASSERT_TRUE(reader);
                const std::string& expected = data[k];
                for (int r = 0; r < 40; ++r) {
                    const std::uint64_t near = std::min<std::uint64_t>(expected.size(), 9000);
                    const std::uint64_t position = r % 4 == 3
                                                       ? random() % expected.size()
                                                       : expected.size() - 1 - random() % near;
                    const std::size_t n =
                        1 + static_cast<std::size_t>(random() % (expected.size() - position));
                    std::string buffer(n, '\0');
                    ASSERT_TRUE(reader->seek(position));
                    ASSERT_TRUE(reader->read(buffer.data(), n)) << position << " " << n;
                    ASSERT_EQ(buffer, expected.substr(position, n)) << position << " " << n;
                }
            }
        }
    }
}

TEST_F(CompoundFileTest, ABrokenChainFailsAgainAfterAMoveBack)
{
    // Four blocks of 64 bytes (56 payload); the third's link points back.
    const std::string data = pattern(220, 6);
    {
        CompoundFile file;
        ASSERT_TRUE(file.create(pathText(path())));
        ASSERT_TRUE(file.createStream("data", 64)->write(data.data(), data.size()));
    }
    std::string bytes = readFile(path());
    const std::uint64_t first = 4096, third = first + 2 * 64;
    ASSERT_EQ(u64(bytes, first + 64), third);
    put64(bytes, third, first);
    writeFile(path(), bytes);

    CompoundFile file;
    ASSERT_TRUE(file.open(pathText(path())));
    CompoundFileReader* reader = file.openStream("data");
    ASSERT_TRUE(reader);
    char buffer[8];
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(reader->seek(120)); // the third block
        EXPECT_TRUE(reader->read(buffer, 8));
        EXPECT_EQ(std::string(buffer, 8), data.substr(120, 8));
        ASSERT_TRUE(reader->seek(170)); // the fourth, behind the broken link
        EXPECT_FALSE(reader->read(buffer, 8));
        ASSERT_TRUE(reader->seek(60)); // back: the second block reads
        EXPECT_TRUE(reader->read(buffer, 8));
        EXPECT_EQ(std::string(buffer, 8), data.substr(60, 8));
    }
}

TEST_F(CompoundFileTest, ByteOverflowGoesToALinkedSecondBlock)
{
    const std::string data = pattern(4089, 4);
    {
        CompoundFile file;
        ASSERT_TRUE(file.create(pathText(path())));
        CompoundFileWriter* w = file.createStream("s", 4096);
        ASSERT_TRUE(w->write(data.data(), data.size()));
    }
    const std::string bytes = readFile(path());
    const std::size_t entry = 8 + 54; // the first entry follows the header
    const std::uint64_t first = u64(bytes, entry);
    EXPECT_EQ(u64(bytes, entry + 8), 4089u);
    EXPECT_EQ(u64(bytes, entry + 16), 4089u);
    EXPECT_EQ(u64(bytes, entry + 24), 4089u);
    ASSERT_GE(first, 4096u);
    EXPECT_EQ(bytes.substr(first + 8, 4088), data.substr(0, 4088));
    const std::uint64_t second = u64(bytes, first);
    ASSERT_GT(second, first);
    EXPECT_EQ(u64(bytes, second), 0u);
    EXPECT_EQ(bytes[second + 8], data[4088]);
    EXPECT_EQ(bytes.size(), second + 4096);
}

TEST_F(CompoundFileTest, UnwrittenStreamIsEmpty)
{
    {
        CompoundFile file;
        ASSERT_TRUE(file.create(pathText(path())));
        ASSERT_TRUE(file.createStream("empty", 512));
    }
    EXPECT_EQ(u64(readFile(path()), 8 + 54), ~std::uint64_t(0));
    CompoundFile file;
    ASSERT_TRUE(file.open(pathText(path())));
    CompoundFileReader* reader = file.openStream("empty");
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->atEnd());
    char byte;
    EXPECT_FALSE(reader->read(&byte, 1));
}

TEST_F(CompoundFileTest, DuplicateNamesAreRefused)
{
    {
        CompoundFile file;
        ASSERT_TRUE(file.create(pathText(path())));
        CompoundFileWriter* first = file.createStream("log", 256);
        ASSERT_TRUE(first);
        EXPECT_EQ(file.createStream("log", 256), nullptr);
        EXPECT_EQ(file.errorCode(), CompoundFile::StreamExists);
        ASSERT_TRUE(file.createStream("LOG", 256)); // another name
        ASSERT_TRUE(first->write("abc", 3));
    }
    CompoundFile file;
    ASSERT_TRUE(file.open(pathText(path())));
    EXPECT_EQ(readStream(file, "log"), "abc");
    EXPECT_EQ(readStream(file, "LOG"), "");
}

// The writer refuses a second stream of a name, but a damaged or foreign
// file may hold one: a name opens its first stream in directory order, and
// only an exact name opens anything.
TEST_F(CompoundFileTest, ANameOpensItsFirstStreamInTheDirectory)
{
    {
        CompoundFile file;
        ASSERT_TRUE(file.create(pathText(path())));
        const char* names[] = {"alpha", "gamma", "beta", "gamma2"};
        const char* contents[] = {"first", "second", "third", "fourth"};
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(file.createStream(names[k], 64)->write(contents[k], 5 + k % 2));
    }
    std::string bytes = readFile(path());
    const std::size_t at = bytes.find("gamma");
    ASSERT_LT(at, 4096u);
    bytes.replace(at, 5, "alpha"); // the second stream is now a second "alpha"
    writeFile(path(), bytes);

    CompoundFile file;
    ASSERT_TRUE(file.open(pathText(path())));
    ASSERT_EQ(file.streamCount(), 4u);
    EXPECT_EQ(file.streamName(1), "alpha");
    const struct
    {
        const char* name;
        const char* expected;
    } cases[] = {{"alpha", "first"},  {"beta", "third"},  {"gamma2", "fourth"},
                 {"gamma", "<none>"}, {"alph", "<none>"}, {"alphaa", "<none>"},
                 {"ALPHA", "<none>"}, {"", "<none>"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readStream(file, c.name), c.expected);
        if (std::string(c.expected) == "<none>")
            EXPECT_EQ(file.errorCode(), CompoundFile::StreamNotFound);
    }
    // Opened again, the same file finds the same streams.
    ASSERT_TRUE(file.open(pathText(path())));
    EXPECT_EQ(readStream(file, "alpha"), "first");
    EXPECT_EQ(readStream(file, "gamma"), "<none>");
}

TEST_F(CompoundFileTest, OneDamagedLengthCopyIsOutvoted)
{
    const std::string data = pattern(3000, 5);
    {
        CompoundFile file;
        ASSERT_TRUE(file.create(pathText(path())));
        ASSERT_TRUE(file.createStream("s", 1024)->write(data.data(), data.size()));
    }
    const std::string good = readFile(path());
    // Copies of the directory length (file offsets 8, 16, 24) and of the
    // stream's length (after its first-block field).
    for (std::size_t at : {8u, 16u, 24u, 70u, 78u, 86u}) {
        SCOPED_TRACE(at);
        std::string bytes = good;
        put64(bytes, at, 0xDEADBEEF);
        writeFile(path(), bytes);
        CompoundFile file;
        ASSERT_TRUE(file.open(pathText(path())));
        EXPECT_TRUE(same(readStream(file, "s"), data));
    }
}

TEST_F(CompoundFileTest, EntryHeadNeverCrossesADirectoryBlock)
{
    // The first entry ends 10 bytes before the end of the directory's first
    // payload: it is padded, and the second entry starts in the next block.
    const std::string longName(4088 - 54 - 44 - 10, 'n');
    {
        CompoundFile file;
        ASSERT_TRUE(file.create(pathText(path())));
        ASSERT_TRUE(file.createStream(String(longName), 128)->write("first", 5));
        ASSERT_TRUE(file.createStream("second", 128)->write("2nd", 3));
    }
    const std::string bytes = readFile(path());
    EXPECT_EQ(u64(bytes, 8), 4088u + 44 + 6); // the directory's length
    const std::size_t entry = 8 + 54;
    std::uint32_t record;
    std::memcpy(&record, bytes.data() + entry + 36, 4);
    EXPECT_EQ(record, longName.size() + 10 + 4);
    const std::uint64_t next = u64(bytes, 0); // the directory's second block
    ASSERT_GT(next, 0u);
    EXPECT_EQ(bytes.substr(next + 8 + 44, 6), "second");

    CompoundFile file;
    ASSERT_TRUE(file.open(pathText(path())));
    EXPECT_EQ(readStream(file, longName.c_str()), "first");
    EXPECT_EQ(readStream(file, "second"), "2nd");
    file.close();

    // A padded last entry runs to the directory's very end.
    {
        CompoundFile only;
        ASSERT_TRUE(only.create(pathText(path())));
        ASSERT_TRUE(only.createStream(String(longName), 128)->write("alone", 5));
    }
    EXPECT_EQ(u64(readFile(path()), 8), 4088u);
    ASSERT_TRUE(file.open(pathText(path())));
    EXPECT_EQ(readStream(file, longName.c_str()), "alone");
}

TEST_F(CompoundFileTest, WriterSeeksBackAndOverwrites)
{
    // 40 whole payloads: the appended tail needs a new block after seeking back.
    std::string expected = pattern(40 * 248, 6);
    const std::string patch = "overwritten across a block end";
    {
        CompoundFile file;
        ASSERT_TRUE(file.create(pathText(path())));
        CompoundFileWriter* w = file.createStream("s", 256);
        CompoundFileWriter* other = file.createStream("t", 256);
        ASSERT_TRUE(w->write(expected.data(), expected.size()));
        ASSERT_TRUE(other->write("x", 1)); // blocks of another stream in between
        ASSERT_TRUE(w->seek(240 - 10));    // payloads are 248 bytes
        ASSERT_TRUE(w->write(patch.data(), patch.size()));
        ASSERT_TRUE(w->seek(5)); // back into the first block
        ASSERT_TRUE(w->write("Z", 1));
        EXPECT_FALSE(w->seek(expected.size() + 1));
        ASSERT_TRUE(w->seekToEnd());
        ASSERT_TRUE(w->write("tail", 4));
        EXPECT_EQ(w->length(), expected.size() + 4);
    }
    expected.replace(240 - 10, patch.size(), patch);
    expected[5] = 'Z';
    expected += "tail";
    CompoundFile file;
    ASSERT_TRUE(file.open(pathText(path())));
    EXPECT_TRUE(same(readStream(file, "s"), expected));
    EXPECT_EQ(readStream(file, "t"), "x");
}

TEST_F(CompoundFileTest, LengthOnDiskIsTheLastFinished)
{
    const std::filesystem::path copy = dir_ / "copy.cmp";
    const std::string data = pattern(9000, 7);
    CompoundFile file;
    ASSERT_TRUE(file.create(pathText(path())));
    CompoundFileWriter* w = file.createStream("s", 4096);
    ASSERT_TRUE(w->write(data.data(), 5000));
    ASSERT_TRUE(w->finish());
    ASSERT_TRUE(w->write(data.data() + 5000, 4000));
    ASSERT_TRUE(file.flush()); // the bytes reach the file, the length does not
    std::filesystem::copy_file(path(), copy);

    CompoundFile reader;
    ASSERT_TRUE(reader.open(pathText(copy)));
    EXPECT_TRUE(same(readStream(reader, "s"), data.substr(0, 5000)));
}

// The disk fills under a stream ("a") while another ("b") holds a block
// of its own: the write that fails throws, closing answers false without
// throwing, and the file keeps the blocks of "a" that were written before
// the failure and all of "b".
TEST_F(CompoundFileTest, AFullDiskKeepsTheBlocksWrittenBeforeIt)
{
    constexpr std::size_t payload = 4096 - 8;
    const std::string a = pattern(20 * payload, 3);
    const std::string b = pattern(50, 5);
    std::size_t written = 0;
    bool thrown = false;
    bool closed = true;
    {
        CompoundFile file;
        ASSERT_TRUE(file.create(pathText(path())));
        CompoundFileWriter* wa = file.createStream("a", 4096);
        CompoundFileWriter* wb = file.createStream("b", 4096);
        // Blocks a0 and a1 reach the file; a2 (at 12288) and b0 (at 16384)
        // are held.
        ASSERT_TRUE(wa->write(a.data(), 2 * payload + 100));
        written = 2 * payload + 100;
        ASSERT_TRUE(wb->write(b.data(), b.size()));
        // Room for a2 and b0, not for a3 (at 20480).
        korr::testing::FileSizeLimit limit(20480);
        try {
            while (written + 1000 <= a.size()) {
                ASSERT_TRUE(wa->write(a.data() + written, 1000));
                written += 1000;
            }
        } catch (const CompoundFileException& e) {
            thrown = true;
            EXPECT_EQ(e.code(), CompoundFile::WriteFailed);
        }
        EXPECT_NO_THROW(closed = file.close());
        EXPECT_TRUE(file.throwOnError()); // as it was before the close
    }
    EXPECT_TRUE(thrown);
    EXPECT_FALSE(closed);
    EXPECT_GT(written, 3 * payload); // a3 was being filled

    CompoundFile reader;
    ASSERT_TRUE(reader.open(pathText(path())));
    EXPECT_TRUE(same(readStream(reader, "a"), a.substr(0, 3 * payload)));
    EXPECT_TRUE(same(readStream(reader, "b"), b));
}

TEST_F(CompoundFileTest, DamagedFilesFailCleanly)
{
    {
        CompoundFile file;
        ASSERT_TRUE(file.create(pathText(path())));
        CompoundFileWriter* w = file.createStream("s", 64);
        const std::string data = pattern(1000, 8);
        ASSERT_TRUE(w->write(data.data(), data.size()));
    }
    const std::string good = readFile(path());
    const std::size_t entry = 8 + 54;
    const std::uint64_t first = u64(good, entry);

    struct Damage
    {
        const char* what;
        std::function<void(std::string&)> apply;
        bool opens;
    };
    const Damage cases[] = {
        {"signature", [](std::string& b) { b[40] = 'X'; }, false},
        {"too short for a header", [](std::string& b) { b.resize(50); }, false},
        {"record size huge", [&](std::string& b) { std::memset(b.data() + entry + 36, 0x7F, 4); },
         false},
        {"record shorter than its name",
         [&](std::string& b) { std::memset(b.data() + entry + 36, 0, 4); }, false},
        {"directory longer than its chain",
         [](std::string& b) {
             for (std::size_t at : {8u, 16u, 24u})
                 put64(b, at, 100000);
         },
         false},
        {"link pointing back", [&](std::string& b) { put64(b, first, first); }, true},
        {"link beyond the file", [&](std::string& b) { put64(b, first, 1ull << 62); }, true},
        {"file cut inside the stream", [&](std::string& b) { b.resize(first + 64 * 3); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.apply(bytes);
        writeFile(path(), bytes);
        CompoundFile file;
        ASSERT_EQ(file.open(pathText(path())), c.opens);
        if (!c.opens)
            continue;
        CompoundFileReader* reader = file.openStream("s");
        ASSERT_TRUE(reader);
        std::string all(reader->length(), '\0');
        EXPECT_FALSE(reader->read(all.data(), all.size()));
    }

    CompoundFile file;
    EXPECT_FALSE(file.open(pathText(dir_ / "missing")));
    EXPECT_EQ(file.errorCode(), CompoundFile::OpenFailed);
    EXPECT_EQ(file.systemError(), 2u); // file not found
}

TEST(CompoundFileErrors, MessagesCarryTheSystemError)
{
    EXPECT_EQ(CompoundFile::errorText(3), String(L"Failed to obtain current file offset"));
    EXPECT_EQ(CompoundFile::errorText(42), String(L"Unknown Error"));
    const String message = CompoundFileException(CompoundFile::ReadFailed, 5).message();
    EXPECT_TRUE(message.StartsWith(L"Read failure.  System error: ")) << message;
    EXPECT_GT(message.length(), 30u);
    EXPECT_EQ(CompoundFileException(0, 5).message(), String(L"No error"));
}

// ---------------------------------------------------------------------------
// Files assembled byte by byte, independent of the writer.
// ---------------------------------------------------------------------------
namespace {

void put32(std::string& bytes, std::size_t at, std::uint32_t v)
{
    std::memcpy(bytes.data() + at, &v, 4);
}

// Three directory records in a directory of 128-byte blocks (120 payload
// bytes), spread over two blocks with other streams' blocks between them:
//   0    directory block 0, linked to 256
//   128  "alpha" block 0 (32-byte blocks), linked to 384
//   160  "beta.qcf" block 0 (64-byte blocks), the last
//   256  directory block 1, the last
//   384  "alpha" block 1, the last
// "alpha" is padded to the end of the first directory block (17 bytes would
// remain, fewer than 32), "beta.qcf" is not, and the last record, "z", is
// padded to the directory's end and has no block.
struct AssembledFile
{
    std::uint64_t directoryLength[3] = {1, 240, 2}; // all differ: copy B
    std::uint64_t alphaLength[3] = {30, 7, 30};
    std::uint64_t alphaLink = 384;
    std::uint32_t alphaTail = 26;
    std::uint32_t alphaNameLength = 5;
    std::string magic = std::string("KORR COMPOUND FILE v01.00\x1A", 26);

    static constexpr std::size_t kDirectoryBlocks[2] = {0, 256};
    static std::size_t directoryAt(std::size_t logical)
    {
        return kDirectoryBlocks[logical / 120] + 8 + logical % 120;
    }

    std::string bytes() const
    {
        std::string b(384 + 32, '\0');
        put64(b, 0, 256);
        for (int i = 0; i < 3; ++i)
            put64(b, 8 + 8 * i, directoryLength[i]);
        put32(b, 32, 128);
        b.replace(36, magic.size(), magic);

        auto record = [&](std::size_t logical, std::uint64_t first, const std::uint64_t* lengths,
                          std::uint32_t blockSize, std::uint32_t tail, std::uint32_t nameLength,
                          const std::string& name) {
            const std::size_t at = directoryAt(logical);
            put64(b, at, first);
            for (int i = 0; i < 3; ++i)
                put64(b, at + 8 + 8 * i, lengths[i]);
            put32(b, at + 32, blockSize);
            put32(b, at + 36, tail);
            put32(b, at + 40, nameLength);
            b.replace(at + 44, name.size(), name);
        };
        const std::uint64_t betaLength[3] = {10, 10, 3};
        const std::uint64_t none[3] = {0, 0, 0};
        record(54, 128, alphaLength, 32, alphaTail, alphaNameLength, "alpha");
        record(120, 160, betaLength, 64, 12, 8, "beta.qcf");
        record(172, ~std::uint64_t(0), none, 4096, 28, 1, "z");

        const std::string alpha = "abcdefghijklmnopqrstuvwxyz0123";
        put64(b, 128, alphaLink);
        b.replace(136, 24, alpha.substr(0, 24));
        b.replace(392, 6, alpha.substr(24));
        b.replace(168, 10, "0123456789");
        return b;
    }
};

} // namespace

TEST_F(CompoundFileTest, AssembledFileReadsByItsLayout)
{
    writeFile(path(), AssembledFile().bytes());
    CompoundFile file;
    ASSERT_TRUE(file.open(pathText(path())));
    ASSERT_EQ(file.streamCount(), 3u);
    EXPECT_EQ(file.streamName(0), "alpha");
    EXPECT_EQ(file.streamName(1), "beta.qcf");
    EXPECT_EQ(file.streamName(2), "z");
    EXPECT_EQ(readStream(file, "alpha"), "abcdefghijklmnopqrstuvwxyz0123");
    EXPECT_EQ(readStream(file, "beta.qcf"), "0123456789");
    EXPECT_EQ(readStream(file, "z"), "");
}

TEST_F(CompoundFileTest, AssembledLengthsAreReadByMajority)
{
    // Copy A when it equals copy B or copy C, else copy B.
    struct Case
    {
        std::uint64_t a, b, c, expected;
    };
    const Case cases[] = {
        {30, 30, 1, 30}, {30, 1, 30, 30}, {1, 30, 30, 30}, {7, 30, 1, 30}, {30, 12, 28, 12},
    };
    const std::string alpha = "abcdefghijklmnopqrstuvwxyz0123";
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << " " << c.b << " " << c.c);
        AssembledFile assembled;
        assembled.alphaLength[0] = c.a;
        assembled.alphaLength[1] = c.b;
        assembled.alphaLength[2] = c.c;
        writeFile(path(), assembled.bytes());
        CompoundFile file;
        ASSERT_TRUE(file.open(pathText(path())));
        EXPECT_EQ(readStream(file, "alpha"), alpha.substr(0, c.expected));
    }

    // The directory length too: with copy B taken, the three records are read;
    // with copy A (equal to C) only the header is.
    AssembledFile assembled;
    assembled.directoryLength[2] = 1;
    writeFile(path(), assembled.bytes());
    CompoundFile file;
    ASSERT_FALSE(file.open(pathText(path()))); // 1 byte is shorter than the header
    assembled.directoryLength[0] = assembled.directoryLength[2] = 54;
    writeFile(path(), assembled.bytes());
    ASSERT_TRUE(file.open(pathText(path())));
    EXPECT_EQ(file.streamCount(), 0u);
}

TEST_F(CompoundFileTest, AssembledMagicIsComparedWhole)
{
    const std::string good = AssembledFile().magic;
    const std::string damaged[] = {
        good.substr(0, 25) + '\x1B', "k" + good.substr(1),
        " " + good.substr(0, 25), // one byte late
    };
    for (const std::string& magic : damaged) {
        AssembledFile assembled;
        assembled.magic = magic;
        writeFile(path(), assembled.bytes());
        CompoundFile file;
        EXPECT_FALSE(file.open(pathText(path())));
    }
}

TEST_F(CompoundFileTest, AssembledLinksOnlyPointForward)
{
    struct Case
    {
        std::uint64_t link;
        bool reads;
    };
    const Case cases[] = {
        {384, true},       // forward, past blocks of other streams
        {128, false},      // the block itself
        {0, false},        // the chain ends before the length
        {64, false},       // backward
        {1u << 20, false}, // beyond the file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        AssembledFile assembled;
        assembled.alphaLink = c.link;
        writeFile(path(), assembled.bytes());
        CompoundFile file;
        ASSERT_TRUE(file.open(pathText(path())));
        CompoundFileReader* reader = file.openStream("alpha");
        ASSERT_TRUE(reader);
        char all[30];
        EXPECT_TRUE(reader->read(all, 24)); // the first block reads either way
        EXPECT_EQ(reader->read(all + 24, 6), c.reads);
    }
}

TEST_F(CompoundFileTest, AssembledDirectoryTailsAreCheckedAgainstTheDirectory)
{
    struct Case
    {
        const char* what;
        std::uint32_t tail, nameLength;
        bool opens;
    };
    const Case cases[] = {
        {"as laid out", 26, 5, true},
        {"tail above 0x10000000", 0x10000001, 5, false},
        {"tail below the name length", 4, 5, false},
        {"tail without room for its own length field", 8, 5, false},
        {"tail past the directory's end", 240, 5, false},
        {"name longer than the directory", 26, 0xFFFFFFF0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AssembledFile assembled;
        assembled.alphaTail = c.tail;
        assembled.alphaNameLength = c.nameLength;
        writeFile(path(), assembled.bytes());
        CompoundFile file;
        EXPECT_EQ(file.open(pathText(path())), c.opens);
    }

    // A directory that ends inside a record's fixed part.
    AssembledFile cut;
    for (auto& copy : cut.directoryLength)
        copy = 54 + 30;
    writeFile(path(), cut.bytes());
    CompoundFile file;
    EXPECT_FALSE(file.open(pathText(path())));
}

TEST_F(CompoundFileTest, WriterPadsOnlyWhenFewerThan32BytesWouldRemain)
{
    // The first record starts at directory byte 54; with a name of L bytes it
    // ends at 98 + L, leaving 4088 - 98 - L bytes of the first block.
    struct Case
    {
        std::uint32_t remaining, padding;
    };
    const Case cases[] = {{31, 31}, {1, 1}, {32, 0}, {33, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remaining);
        const std::string name(4088 - 98 - c.remaining, 'n');
        {
            CompoundFile file;
            ASSERT_TRUE(file.create(pathText(path())));
            ASSERT_TRUE(file.createStream(String(name), 128));
            ASSERT_TRUE(file.createStream("next", 128));
        }
        const std::string bytes = readFile(path());
        std::uint32_t tail;
        std::memcpy(&tail, bytes.data() + 62 + 36, 4);
        EXPECT_EQ(tail, name.size() + c.padding + 4);
        CompoundFile file;
        ASSERT_TRUE(file.open(pathText(path())));
        ASSERT_EQ(file.streamCount(), 2u);
        EXPECT_EQ(file.streamName(1), "next");
    }
}
