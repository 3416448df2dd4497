#pragma once
// Several named, independently growing byte streams in one file. The file is
// a chain of fixed-size blocks: each stream is a linked list of blocks, the
// file only grows at its end, and a directory stream at the start names the
// streams. Lengths rewritten in place are stored three times and read by
// majority, so a write cut short in the middle of a length leaves a readable
// file. A file is opened either for creating and writing or for reading.
//
// Layout (little-endian; offsets absolute): every block starts with the file
// offset of the stream's next block (0 for the last), followed by payload.
// Block 0 is the directory's first block (4096 bytes); the directory payload
// starts with its length (three copies), its block size and the signature
// "KORR COMPOUND FILE v01.00\x1A", then one entry per stream: first block
// (all bits set until one exists), length (three copies), block size, record
// size, name length, name and zero padding that keeps the next entry's
// 32-byte head inside one block.
#include "core/foundation/base/Exception.h"
#include "core/foundation/streams/Stream.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korr {

class CompoundFile;

// A stream failure: the error code of the file and the system's error.
class CompoundFileException : public Exception
{
public:
    CompoundFileException(std::int32_t code, std::uint32_t systemError);
    CompoundFileException(const CompoundFileException&) = default;
    std::int32_t code() const { return code_; }
    std::uint32_t systemError() const { return systemError_; }

private:
    std::int32_t code_;
    std::uint32_t systemError_;
};

// Appends to (or overwrites within) one stream. The block being written is
// held in memory and written whole when the writer moves on, so a stream
// costs one file write per block. Its length reaches the directory when the
// writer is finished.
class CompoundFileWriter
{
public:
    CompoundFileWriter(const CompoundFileWriter&) = delete;
    CompoundFileWriter& operator=(const CompoundFileWriter&) = delete;
    ~CompoundFileWriter();

    bool write(const void* data, std::size_t size);
    // Moves within the bytes already written.
    bool seek(std::uint64_t position);
    bool seekToEnd();
    std::uint64_t position() const { return position_; }
    std::uint64_t length() const { return highWater_; }
    // Writes the held block and records the length in the directory. When
    // the block cannot be written, the length of the blocks before it, which
    // are on the disk, is recorded, and the answer is false.
    bool finish();
    // Hands the writer back to its file, which finishes and deletes it.
    void close();

private:
    friend class CompoundFile;
    static constexpr std::uint64_t kNoBlock = ~std::uint64_t(0);

    CompoundFileWriter(CompoundFile& file, std::uint32_t blockSize, std::uint64_t entryPosition,
                       bool directory);
    bool enterBlock(std::uint64_t index);
    void startFreshBlock(std::uint64_t offset, std::uint64_t index);
    bool writeBlock();
    bool completeBlock(std::size_t offset, const std::uint8_t* rest);
    bool linkFirstBlock(std::uint64_t offset);
    // Writes `length` into the stream's entry (when it differs from the one
    // there) and the directory's block to the disk.
    bool recordLength(std::uint64_t length);
    // Overwrites bytes already written, keeping the position.
    bool overwrite(std::uint64_t position, const void* data, std::size_t size);
    std::uint64_t nextLink() const;

    CompoundFile* file_;
    std::uint32_t blockSize_;
    std::uint32_t payloadSize_;
    bool directory_;
    std::uint64_t entryPosition_; // of the entry in the directory stream
    std::uint64_t firstBlock_ = kNoBlock;
    std::uint64_t position_ = 0;
    std::uint64_t highWater_ = 0;
    std::uint64_t lengthOnDisk_ = 0;
    std::uint64_t blockIndex_ = 0;
    std::uint64_t blockOffset_ = kNoBlock;
    std::vector<std::uint8_t> block_; // the current block: link, then payload
    bool dirty_ = false;
    bool appending_ = false; // the current block was started by this writer
    std::size_t held_ = 0;   // payload bytes of the buffer that are the block's
};

// Reads one stream; reads past its length or along a broken chain fail.
class CompoundFileReader
{
public:
    CompoundFileReader(const CompoundFileReader&) = delete;
    CompoundFileReader& operator=(const CompoundFileReader&) = delete;

    bool read(void* data, std::size_t size);
    // Any position below the length; the length itself and beyond fail and
    // leave the position alone.
    bool seek(std::uint64_t position);
    std::uint64_t position() const { return position_; }
    std::uint64_t length() const { return length_; }
    bool atEnd() const;
    // Hands the reader back to its file, which deletes it.
    void close();

private:
    friend class CompoundFile;
    static constexpr std::uint64_t kNoBlock = ~std::uint64_t(0);

    CompoundFileReader(CompoundFile& file, std::uint64_t firstBlock, std::uint64_t length,
                       std::uint32_t blockSize, bool blockIndex);
    bool enterBlock(std::uint64_t index, std::size_t ahead);
    // Follows the links towards block `index` through the file's view, up
    // to the block before it or to a link the walk by reads must judge.
    void walkThroughView(std::uint64_t index);
    bool load(std::uint64_t offset, std::size_t size);
    bool inWindow(std::uint64_t offset, std::size_t size) const;

    CompoundFile* file_;
    std::uint32_t blockSize_;
    std::uint32_t payloadSize_;
    std::uint64_t length_;
    std::uint64_t firstBlock_;
    std::uint64_t position_ = 0;
    std::uint64_t blockIndex_ = 0;
    std::uint64_t blockOffset_ = kNoBlock;
    std::uint64_t nextLink_ = kNoBlock;
    // The offsets of blocks 0, 1, ... as far as the chain has been walked,
    // so a move back starts there instead of at the first block.
    bool indexBlocks_;
    std::vector<std::uint64_t> blockOffsets_;
    // File bytes read ahead in one call, from the current block on; only
    // its first windowLength_ bytes are ever read, so it is not zeroed. Made
    // on the first read and grown up to kReadWindow as reads need.
    std::unique_ptr<std::uint8_t[]> window_;
    std::size_t windowCapacity_ = 0;
    std::uint64_t windowOffset_ = 0;
    std::size_t windowLength_ = 0;
};

class CompoundFile
{
public:
    enum ErrorCode : std::int32_t
    {
        NoError = 0,
        OpenFailed = 1,
        SeekFailed = 2,
        PositionFailed = 3,
        FlushFailed = 4,
        ReadFailed = 5,
        WriteFailed = 6,
        StreamNotFound = 7,
        StreamExists = 8,
    };
    static constexpr std::uint32_t kDirectoryBlockSize = 4096;

    CompoundFile() = default;
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;
    ~CompoundFile();

    // Creates (or empties) the file for writing; false (error 1) when it
    // cannot be opened.
    bool create(const String& path);
    // Opens for reading; false when the file cannot be opened, is no compound
    // file or its directory is damaged.
    bool open(const String& path);
    bool isOpen() const { return file_.isOpen(); }
    bool readOnly() const { return readOnly_; }

    // A new stream of blocks of `blockSize` bytes (more than 8); none (error
    // 8) when a stream of that name exists: its data could never be read.
    CompoundFileWriter* createStream(const String& name, std::uint32_t blockSize);
    // The stream of that exact name (byte for byte); none (error 7) when the
    // file has none. Only files opened for reading have streams to open.
    CompoundFileReader* openStream(const String& name);
    // The streams of a file opened for reading, in directory order; names
    // are the directory's bytes (UTF-8).
    std::size_t streamCount() const { return entries_.size(); }
    const std::string& streamName(std::size_t index) const { return entries_.at(index).name; }
    void closeStream(CompoundFileWriter* writer);
    void closeStream(CompoundFileReader* reader);

    // Writes the held blocks and hands the file to the disk.
    bool flush();
    // Finishes every writer and the directory, flushes and closes; false
    // when anything written since the file was opened or created did not
    // reach the disk. It never throws: a writer that fails does not keep
    // the others and the directory from being finished, so every stream
    // keeps the length of the bytes that did reach the disk.
    bool close();

    std::int32_t errorCode() const { return errorCode_; }
    std::uint32_t systemError() const { return systemError_; }
    static String errorText(std::int32_t code);
    // Whether readers opened from now on remember the block offsets they
    // pass (on by default), so a move to a block seen before costs no walk
    // along the chain (back: from its first block). Results are the same
    // either way.
    void setReaderBlockIndex(bool on) { readerBlockIndex_ = on; }
    // Whether readers follow the links of the blocks they pass on the way to
    // a far block, and take the bytes they read ahead, through one
    // read-only view of the file (on by default) instead of one read each.
    // Results are the same either way, but for a file cut short while it is
    // open: through the view a read finds zeros in the rest of the page the
    // cut falls in (reads fail there), and past that page the file is read
    // by reads from then on.
    void setReaderLinkView(bool on) { readerLinkView_ = on; }
    // A reader and the byte position it is about to read.
    struct ReaderTarget
    {
        CompoundFileReader* reader;
        std::uint64_t position;
    };
    // Follows the chains of readers of this file that have entered no block
    // yet towards the blocks holding their positions, all in step through
    // the file's view: one link of each chain, then the next of each, so
    // the loads of different chains overlap and the view's pages are met
    // in about the order of the file. Each reader is left where the walk of
    // its own next read there would leave it (the block before the one
    // wanted, whose bytes that read brings). Results are the same as
    // without it; other readers, positions in a stream's first two blocks
    // and links the walk by reads must judge are left to the reads, and a
    // view that loses bytes stops it where it got to.
    void walkReadersTowards(const std::vector<ReaderTarget>& targets);
    bool throwOnError() const { return throwOnError_; }
    void setThrowOnError(bool value) { throwOnError_ = value; }

private:
    friend class CompoundFileWriter;
    friend class CompoundFileReader;

    struct Entry
    {
        std::uint64_t firstBlock;
        std::uint64_t length;
        std::uint32_t blockSize;
        std::string name;
    };

    // Fails with `code` and the thread's last system error; throws for the
    // codes that throw when throwOnError is set.
    bool fail(std::int32_t code);
    bool fail(std::int32_t code, std::uint32_t systemError);
    bool seekTo(std::uint64_t offset);
    // The bytes read (fewer at the end of the file), or -1 after fail().
    long readAt(std::uint64_t offset, void* data, std::size_t size);
    // readAt for the readers: copied from the view of the file where it
    // holds the bytes (no call into the system for each block), else read.
    // A view that loses pages under the copy is dropped and the bytes read.
    long readForReader(std::uint64_t offset, void* data, std::size_t size);
    bool writeAt(std::uint64_t offset, const void* data, std::size_t size);
    std::uint64_t allocateBlock(std::uint32_t blockSize);
    bool readDirectory();
    void indexNames();
    void reset();
    // The view of the whole file for walking links, made on first use;
    // null when it is off, cannot be made or failed once.
    const std::uint8_t* linkView();
    void dropLinkView();

    TFileStream file_;
    String path_;
    std::list<std::unique_ptr<CompoundFileWriter>> writers_;
    std::list<std::unique_ptr<CompoundFileReader>> readers_;
    std::unique_ptr<CompoundFileWriter> directory_;
    std::vector<Entry> entries_; // read by open
    // Each name's first entry (the one openStream finds), so opening the
    // streams of a file of many costs no search of the directory each.
    std::unordered_map<std::string_view, std::size_t> firstEntry_;
    std::vector<std::string> created_; // names of the streams created
    static constexpr std::uint64_t kUnknownPosition = ~std::uint64_t(0);
    std::uint64_t filePosition_ = kUnknownPosition; // of the descriptor
    std::uint64_t fileEnd_ = 0;
    std::uint64_t fileSize_ = 0;
    std::int32_t errorCode_ = NoError;
    std::uint32_t systemError_ = 0;
    bool throwOnError_ = true;
    bool readOnly_ = false;
    bool readerBlockIndex_ = true;
    bool readerLinkView_ = true;
    bool linkViewTried_ = false;
    const std::uint8_t* linkView_ = nullptr;
    std::uint64_t linkViewLength_ = 0;
};

} // namespace korr
