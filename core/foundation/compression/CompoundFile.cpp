#include "core/foundation/compression/CompoundFile.h"

#include "core/foundation/base/WinApiException.h"
#include "platform/errors/WinError.h"
#include "platform/fileio/FileIo.h"
#include "platform/mmap/MappedMemory.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace korr {

namespace {

constexpr char kSignature[26] = {'K', 'O', 'R', 'R', ' ', 'C', 'O', 'M', 'P', 'O', 'U', 'N', 'D',
                                 ' ', 'F', 'I', 'L', 'E', ' ', 'v', '0', '1', '.', '0', '0', 0x1A};
constexpr std::uint32_t kHeaderSize = 54;     // three lengths, block size, signature
constexpr std::uint32_t kEntryFixedSize = 44; // up to and including the name length
constexpr std::uint32_t kEntryHeadSize = 32;  // rewritten in place: never split by a block end
constexpr std::uint32_t kMaxRecordSize = 0x10000000;
constexpr std::size_t kReadWindow = 64 * 1024; // file bytes a reader reads ahead
constexpr std::size_t kDirectRead = 16 * 1024; // requests this large skip the window

std::uint64_t load64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

std::uint32_t load32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

template <class T>
void append(std::vector<std::uint8_t>& out, T value)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

// Of three copies, the one at least two agree on (else the second).
std::uint64_t vote(std::uint64_t a, std::uint64_t b, std::uint64_t c)
{
    return (a == b || a == c) ? a : b;
}

} // namespace

// ---------------------------------------------------------------------------
// CompoundFileException
// ---------------------------------------------------------------------------
CompoundFileException::CompoundFileException(std::int32_t code, std::uint32_t systemError)
    : Exception(code == CompoundFile::NoError
                    ? CompoundFile::errorText(code)
                    : CompoundFile::errorText(code) + String(translate(".  System error: ")) +
                          winErrorText(systemError)),
      code_(code), systemError_(systemError)
{}

// ---------------------------------------------------------------------------
// CompoundFileWriter
// ---------------------------------------------------------------------------
CompoundFileWriter::CompoundFileWriter(CompoundFile& file, std::uint32_t blockSize,
                                       std::uint64_t entryPosition, bool directory)
    : file_(&file), blockSize_(blockSize), payloadSize_(blockSize - 8), directory_(directory),
      entryPosition_(entryPosition), block_(blockSize, 0)
{
    if (directory_) {
        // Block 0 is the directory's and exists from the start.
        firstBlock_ = 0;
        startFreshBlock(0, 0);
    }
}

CompoundFileWriter::~CompoundFileWriter() = default;

std::uint64_t CompoundFileWriter::nextLink() const
{
    return load64(block_.data());
}

void CompoundFileWriter::startFreshBlock(std::uint64_t offset, std::uint64_t index)
{
    blockOffset_ = offset;
    blockIndex_ = index;
    dirty_ = true; // a new block reaches the file even when nothing is put in it
    appending_ = true;
    held_ = 0;
    std::memset(block_.data(), 0, 8); // no next block yet
}

bool CompoundFileWriter::writeBlock()
{
    if (!dirty_ || blockOffset_ == kNoBlock)
        return true;
    // A new block's payload is zero beyond the bytes put in; zeroed only now,
    // as a block filled straight from the caller's bytes never needs it.
    if (held_ < payloadSize_) {
        std::memset(block_.data() + 8 + held_, 0, payloadSize_ - held_);
        held_ = payloadSize_;
    }
    if (!file_->writeAt(blockOffset_, block_.data(), blockSize_))
        return false;
    dirty_ = false;
    return true;
}

bool CompoundFileWriter::linkFirstBlock(std::uint64_t offset)
{
    return file_->directory_->overwrite(entryPosition_, &offset, sizeof offset);
}

bool CompoundFileWriter::enterBlock(std::uint64_t index)
{
    if (blockOffset_ != kNoBlock && blockIndex_ == index)
        return true;

    // Appending after the current block: link it to a new one at the end of
    // the file and write it out whole.
    if (blockOffset_ != kNoBlock && index == blockIndex_ + 1 && nextLink() == 0) {
        const std::uint64_t offset = file_->allocateBlock(blockSize_);
        std::memcpy(block_.data(), &offset, sizeof offset);
        dirty_ = true;
        if (!writeBlock())
            return false;
        startFreshBlock(offset, index);
        return true;
    }

    if (!writeBlock())
        return false;
    if (firstBlock_ == kNoBlock) {
        const std::uint64_t offset = file_->allocateBlock(blockSize_);
        if (!linkFirstBlock(offset))
            return false;
        firstBlock_ = offset;
        startFreshBlock(offset, 0);
        return true;
    }

    // Follow the chain, from the current block when the target lies after it.
    std::uint64_t offset, at, link;
    if (blockOffset_ != kNoBlock && blockIndex_ < index) {
        offset = blockOffset_;
        at = blockIndex_;
        link = nextLink();
    } else {
        offset = firstBlock_;
        at = 0;
        if (file_->readAt(offset, &link, sizeof link) != sizeof link)
            return file_->fail(CompoundFile::ReadFailed);
    }
    bool grown = false;
    while (at < index) {
        if (link == 0) {
            // The chain ends at the end of the written bytes: grow it.
            const std::uint64_t next = file_->allocateBlock(blockSize_);
            if (!file_->writeAt(offset, &next, sizeof next))
                return false;
            offset = next;
            grown = true;
        } else {
            offset = link;
            if (file_->readAt(offset, &link, sizeof link) != sizeof link)
                return file_->fail(CompoundFile::ReadFailed);
        }
        ++at;
    }
    if (grown) {
        startFreshBlock(offset, index);
        return true;
    }
    if (file_->readAt(offset, block_.data(), blockSize_) != static_cast<long>(blockSize_)) {
        blockOffset_ = kNoBlock;
        return file_->fail(CompoundFile::ReadFailed);
    }
    blockOffset_ = offset;
    blockIndex_ = index;
    dirty_ = false;
    appending_ = false;
    held_ = payloadSize_;
    return true;
}

bool CompoundFileWriter::completeBlock(std::size_t offset, const std::uint8_t* rest)
{
    // The caller's bytes fill the new block to its end: its successor is
    // allocated now, and the block goes out as the part held (link and
    // earlier bytes) followed by the caller's bytes, without copying them.
    const std::uint64_t next = file_->allocateBlock(blockSize_);
    std::memcpy(block_.data(), &next, sizeof next);
    if (!file_->writeAt(blockOffset_, block_.data(), 8 + offset) ||
        !file_->writeAt(blockOffset_ + 8 + offset, rest, payloadSize_ - offset))
        return false;
    startFreshBlock(next, blockIndex_ + 1);
    return true;
}

bool CompoundFileWriter::write(const void* data, std::size_t size)
{
    // Pieces this large cost more to copy into the block than one more write.
    constexpr std::size_t kDirectPiece = 16 * 1024;
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const std::uint64_t index = position_ / payloadSize_;
        const std::size_t offset = static_cast<std::size_t>(position_ % payloadSize_);
        if (!enterBlock(index))
            return false;
        const std::size_t n = std::min<std::size_t>(size, payloadSize_ - offset);
        if (appending_ && position_ == highWater_ && offset + n == payloadSize_ &&
            n >= kDirectPiece) {
            if (!completeBlock(offset, p))
                return false;
        } else {
            std::memcpy(block_.data() + 8 + offset, p, n);
            held_ = std::max(held_, offset + n);
            dirty_ = true;
        }
        p += n;
        size -= n;
        position_ += n;
        highWater_ = std::max(highWater_, position_);
    }
    return true;
}

bool CompoundFileWriter::seek(std::uint64_t position)
{
    if (position > highWater_)
        return false;
    position_ = position;
    return true;
}

bool CompoundFileWriter::seekToEnd()
{
    position_ = highWater_;
    return true;
}

bool CompoundFileWriter::overwrite(std::uint64_t position, const void* data, std::size_t size)
{
    const std::uint64_t saved = position_;
    position_ = position;
    const bool ok = write(data, size);
    position_ = saved;
    return ok;
}

bool CompoundFileWriter::finish()
{
    if (!writeBlock()) {
        // The held block did not reach the disk, but every block before it
        // did (a writer only moves on once its block is written): the
        // stream keeps those bytes. Reached only when failures are answered
        // rather than thrown.
        const std::uint64_t whole = std::min<std::uint64_t>(highWater_, blockIndex_ * payloadSize_);
        if (!directory_ && blockOffset_ != kNoBlock && whole > lengthOnDisk_)
            recordLength(whole);
        return false;
    }
    return recordLength(highWater_);
}

bool CompoundFileWriter::recordLength(std::uint64_t length)
{
    CompoundFileWriter* directory = directory_ ? this : file_->directory_.get();
    if (length != lengthOnDisk_) {
        const std::uint64_t copies[3] = {length, length, length};
        const std::uint64_t at = directory_ ? 0 : entryPosition_ + 8;
        if (!directory->overwrite(at, copies, sizeof copies))
            return false;
        lengthOnDisk_ = length;
    }
    return directory->writeBlock();
}

void CompoundFileWriter::close()
{
    file_->closeStream(this);
}

// ---------------------------------------------------------------------------
// CompoundFileReader
// ---------------------------------------------------------------------------
CompoundFileReader::CompoundFileReader(CompoundFile& file, std::uint64_t firstBlock,
                                       std::uint64_t length, std::uint32_t blockSize,
                                       bool blockIndex)
    : file_(&file), blockSize_(blockSize), payloadSize_(blockSize - 8), length_(length),
      firstBlock_(firstBlock), indexBlocks_(blockIndex)
{}

bool CompoundFileReader::load(std::uint64_t offset, std::size_t size)
{
    windowOffset_ = offset;
    windowLength_ = 0;
    if (offset >= file_->fileSize_)
        return true;
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>(file_->fileSize_ - offset, std::min(size, kReadWindow)));
    if (want > windowCapacity_) {
        // Grown as reads ask for more: a stream of many open at once that
        // is read near one place holds a few pages, not the whole window.
        std::size_t capacity = 4096;
        while (capacity < want)
            capacity *= 2;
        window_.reset(new std::uint8_t[capacity]);
        windowCapacity_ = capacity;
    }
    const long n = file_->readForReader(offset, window_.get(), want);
    if (n < 0)
        return false;
    windowLength_ = static_cast<std::size_t>(n);
    return true;
}

bool CompoundFileReader::inWindow(std::uint64_t offset, std::size_t size) const
{
    return offset >= windowOffset_ && offset - windowOffset_ + size <= windowLength_;
}

bool CompoundFileReader::enterBlock(std::uint64_t index, std::size_t ahead)
{
    if (blockOffset_ != kNoBlock && blockIndex_ == index)
        return true;
    // Enters block `at` at `offset`: reads its link and, unless the window
    // holds it already, more bytes from the block's start with it: `ahead`
    // for the block wanted; for a block passed on the way only the link,
    // unless the chain runs on to the adjacent block, where reading ahead
    // brings the next links too. The stream's last block has no block of
    // its own after it: no more than the block itself.
    auto enter = [this, ahead, index](std::uint64_t offset, std::uint64_t at) {
        const std::uint64_t from = blockOffset_;
        const bool adjacent = from != kNoBlock && offset == from + blockSize_;
        blockOffset_ = kNoBlock;
        if (offset >= file_->fileSize_)
            return false;
        std::size_t want = at == index || adjacent ? std::max<std::size_t>(ahead, 8) : 8;
        // Reached by a link that jumps: the stream's blocks lie between
        // others' (streams written side by side), and the bytes ahead would
        // mostly be theirs. The block alone, then.
        if (!adjacent && from != kNoBlock)
            want = std::min<std::size_t>(want, std::max<std::uint32_t>(blockSize_, 8));
        if (length_ > 0 && at == (length_ - 1) / payloadSize_)
            want = std::min<std::size_t>(want, std::max<std::uint32_t>(blockSize_, 8));
        if (!inWindow(offset, 8) && (!load(offset, want) || windowLength_ < 8))
            return false;
        nextLink_ = load64(window_.get() + (offset - windowOffset_));
        blockOffset_ = offset;
        blockIndex_ = at;
        if (indexBlocks_ && at == blockOffsets_.size())
            blockOffsets_.push_back(offset);
        return true;
    };
    if (index < blockOffsets_.size()) {
        // A block seen before, in either direction: the walk would pass the
        // same links again.
        return enter(blockOffsets_[index], index);
    }
    if (blockOffset_ == kNoBlock || index < blockIndex_) {
        // From the last block seen, else from the first: the walk from there
        // passes the same links as from the first block.
        if (!blockOffsets_.empty()) {
            const std::uint64_t at = std::min<std::uint64_t>(index, blockOffsets_.size() - 1);
            if (!enter(blockOffsets_[at], at))
                return false;
        } else if (firstBlock_ == kNoBlock || !enter(firstBlock_, 0)) {
            return false;
        }
    }
    if (blockIndex_ + 1 < index)
        walkThroughView(index);
    while (blockIndex_ < index) {
        // A link must point forward, so a damaged chain cannot loop.
        if (nextLink_ == 0 || nextLink_ <= blockOffset_ || !enter(nextLink_, blockIndex_ + 1)) {
            blockOffset_ = kNoBlock;
            return false;
        }
    }
    return true;
}

void CompoundFileReader::walkThroughView(std::uint64_t index)
{
    const std::uint8_t* view = file_->linkView();
    if (!view)
        return;
    // Only the blocks passed on the way: the block wanted is entered by a
    // read, which brings its bytes. A link the walk by reads would refuse
    // (back, off the file, cut short) is left to it, so errors stay its own.
    // Each stretch of the walk runs on copies and is taken over once it is
    // done, so a stretch cut off by a lost page changes nothing; its body
    // allocates nothing.
    constexpr std::size_t kStretch = 4096;
    struct Walk
    {
        const std::uint8_t* view;
        std::uint64_t viewLength;
        std::uint64_t fileSize;
        std::uint64_t offset; // of the block at `at`
        std::uint64_t link;   // its link
        std::uint64_t at;
        std::uint64_t last; // the block to stop at
        std::uint64_t* passed;
        std::size_t count;
    };
    std::vector<std::uint64_t> passed(kStretch);
    while (blockIndex_ + 1 < index) {
        Walk walk{view,
                  file_->linkViewLength_,
                  file_->fileSize_,
                  blockOffset_,
                  nextLink_,
                  blockIndex_,
                  std::min<std::uint64_t>(index - 1, blockIndex_ + kStretch),
                  passed.data(),
                  0};
        const bool whole = platform::guardMappedAccess(
            view, static_cast<std::size_t>(walk.viewLength),
            [](void* context) {
                Walk& w = *static_cast<Walk*>(context);
                while (w.at < w.last) {
                    const std::uint64_t offset = w.link;
                    if (offset == 0 || offset <= w.offset || offset >= w.fileSize ||
                        offset > w.viewLength - 8)
                        return;
                    w.link = load64(w.view + offset);
                    w.offset = offset;
                    ++w.at;
                    w.passed[w.count++] = offset;
                }
            },
            &walk);
        if (!whole) {
            file_->dropLinkView();
            return;
        }
        for (std::size_t k = 0; k < walk.count; ++k)
            if (indexBlocks_ && blockIndex_ + 1 + k == blockOffsets_.size())
                blockOffsets_.push_back(passed[k]);
        if (walk.count == 0)
            return;
        blockOffset_ = walk.offset;
        nextLink_ = walk.link;
        blockIndex_ = walk.at;
    }
}

void CompoundFile::walkReadersTowards(const std::vector<ReaderTarget>& targets)
{
    const std::uint8_t* view = linkView();
    if (!view)
        return;
    struct Chain
    {
        CompoundFileReader* reader;
        std::uint64_t offset; // of the block at `at`
        std::uint64_t link;   // its link
        std::uint64_t at;
        std::uint64_t last; // the block to stop at
        std::size_t count;  // blocks passed in this round
        std::uint64_t firstLink;
        bool entered; // the first block's link is read
        bool running;
    };
    std::vector<Chain> chains;
    for (const ReaderTarget& target : targets) {
        CompoundFileReader* r = target.reader;
        if (!r || r->file_ != this || r->blockOffset_ != CompoundFileReader::kNoBlock ||
            !r->blockOffsets_.empty() || r->firstBlock_ == CompoundFileReader::kNoBlock ||
            target.position >= r->length_)
            continue;
        const std::uint64_t index = target.position / r->payloadSize_;
        // The first block is entered by a read unless the view holds its
        // link; a block within two of the first takes no walk of the view.
        if (index < 2 || r->firstBlock_ >= fileSize_ || r->firstBlock_ > linkViewLength_ - 8)
            continue;
        chains.push_back({r, r->firstBlock_, 0, 0, index - 1, 0, 0, false, true});
    }
    if (chains.empty())
        return;
    // Rounds of a few links of every chain, each on copies taken over once
    // it is done, so a round cut off by a lost page changes nothing; its
    // body allocates nothing.
    constexpr std::size_t kRound = 64;
    std::vector<std::uint64_t> passed(chains.size() * kRound);
    struct Walk
    {
        const std::uint8_t* view;
        std::uint64_t viewLength;
        std::uint64_t fileSize;
        Chain* chains;
        std::size_t chainCount;
        std::uint64_t* passed;
        bool running;
    } walk{view, linkViewLength_, fileSize_, chains.data(), chains.size(), passed.data(), true};
    for (bool first = true; walk.running; first = false) {
        const bool whole = platform::guardMappedAccess(
            view, static_cast<std::size_t>(walk.viewLength),
            [](void* context) {
                Walk& w = *static_cast<Walk*>(context);
                w.running = false;
                for (std::size_t c = 0; c < w.chainCount; ++c) {
                    Chain& chain = w.chains[c];
                    chain.count = 0;
                    if (!chain.entered) {
                        chain.link = chain.firstLink = load64(w.view + chain.offset);
                        chain.entered = true;
                    }
                }
                for (std::size_t step = 0; step < kRound; ++step) {
                    bool any = false;
                    for (std::size_t c = 0; c < w.chainCount; ++c) {
                        Chain& chain = w.chains[c];
                        if (!chain.running)
                            continue;
                        const std::uint64_t offset = chain.link;
                        if (chain.at >= chain.last || offset == 0 || offset <= chain.offset ||
                            offset >= w.fileSize || offset > w.viewLength - 8) {
                            chain.running = false;
                            continue;
                        }
                        chain.link = load64(w.view + offset);
                        chain.offset = offset;
                        ++chain.at;
                        w.passed[c * kRound + chain.count++] = offset;
                        any = true;
                    }
                    if (!any)
                        return;
                }
                w.running = true;
            },
            &walk);
        if (!whole) {
            dropLinkView();
            return;
        }
        for (std::size_t c = 0; c < chains.size(); ++c) {
            Chain& chain = chains[c];
            CompoundFileReader& r = *chain.reader;
            if (first) {
                // The first block, entered as a read enters it.
                r.blockOffset_ = r.firstBlock_;
                r.nextLink_ = chain.firstLink;
                r.blockIndex_ = 0;
                if (r.indexBlocks_ && r.blockOffsets_.empty())
                    r.blockOffsets_.push_back(r.firstBlock_);
            }
            for (std::size_t k = 0; k < chain.count; ++k)
                if (r.indexBlocks_ && r.blockIndex_ + 1 + k == r.blockOffsets_.size())
                    r.blockOffsets_.push_back(passed[c * kRound + k]);
            if (chain.count == 0)
                continue;
            r.blockOffset_ = chain.offset;
            r.nextLink_ = chain.link;
            r.blockIndex_ = chain.at;
        }
    }
}

bool CompoundFileReader::read(void* data, std::size_t size)
{
    if (size > length_ - position_)
        return false;
    // Small requests read the file ahead through the window, so neighbouring
    // blocks come in one call. Large requests go straight into the caller's
    // buffer, block by block, and entering a block reads its link with no more
    // than the bytes wanted from it.
    const bool large = size >= kDirectRead;
    auto* p = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        const std::uint64_t offset = position_ % payloadSize_;
        const std::size_t piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(size, payloadSize_ - offset));
        std::size_t ahead = kReadWindow;
        if (large)
            ahead = piece >= kDirectRead ? 8 : static_cast<std::size_t>(8 + offset + piece);
        if (!enterBlock(position_ / payloadSize_, ahead))
            return false;
        const std::uint64_t at = blockOffset_ + 8 + offset;
        std::size_t n = piece;
        if (inWindow(at, 1)) {
            n = static_cast<std::size_t>(
                std::min<std::uint64_t>(n, windowOffset_ + windowLength_ - at));
            std::memcpy(p, window_.get() + (at - windowOffset_), n);
        } else if (large) {
            // Straight into the caller's buffer.
            if (file_->readForReader(at, p, n) != static_cast<long>(n))
                return false; // the file ends inside the stream
        } else {
            if (!load(at, kReadWindow) || windowLength_ == 0)
                return false;
            n = std::min(n, windowLength_);
            std::memcpy(p, window_.get(), n);
        }
        p += n;
        size -= n;
        position_ += n;
    }
    return true;
}

bool CompoundFileReader::seek(std::uint64_t position)
{
    // The length itself is no position to read from: a seek there fails and
    // leaves the position where it was.
    if (position >= length_)
        return false;
    position_ = position;
    return true;
}

bool CompoundFileReader::atEnd() const
{
    return firstBlock_ == kNoBlock || position_ >= length_;
}

void CompoundFileReader::close()
{
    file_->closeStream(this);
}

// ---------------------------------------------------------------------------
// CompoundFile
// ---------------------------------------------------------------------------
CompoundFile::~CompoundFile()
{
    try {
        close();
    } catch (...) {
    }
    reset();
}

String CompoundFile::errorText(std::int32_t code)
{
    switch (code) {
    case NoError:
        return translate("No error");
    case SeekFailed:
        return translate("Failed to seek to specified file offset");
    case PositionFailed:
        return translate("Failed to obtain current file offset");
    case FlushFailed:
        return translate("Failed to flush file buffers");
    case ReadFailed:
        return translate("Read failure");
    case WriteFailed:
        return translate("Write failure");
    case StreamNotFound:
        return translate("Failed to find stream");
    case StreamExists:
        return translate("Stream already exists");
    default:
        return translate("Unknown Error");
    }
}

bool CompoundFile::fail(std::int32_t code)
{
    return fail(code, platform::lastError());
}

bool CompoundFile::fail(std::int32_t code, std::uint32_t systemError)
{
    errorCode_ = code;
    systemError_ = systemError;
    if (throwOnError_ && code >= PositionFailed && code <= WriteFailed)
        throw CompoundFileException(code, systemError);
    return false;
}

bool CompoundFile::seekTo(std::uint64_t offset)
{
    // Blocks written or read one after another need no positioning between.
    if (offset == filePosition_)
        return true;
    filePosition_ = kUnknownPosition;
    if (offset > static_cast<std::uint64_t>(INT64_MAX) ||
        !platform::seekFile(file_.handle().fd(), static_cast<std::int64_t>(offset), 0, nullptr))
        return fail(SeekFailed);
    filePosition_ = offset;
    return true;
}

long CompoundFile::readAt(std::uint64_t offset, void* data, std::size_t size)
{
    // One call, leaving the descriptor's position to the writes.
    const long n =
        platform::readFullyAt(file_.handle().fd(), offset, data, static_cast<std::uint32_t>(size));
    if (n < 0) {
        fail(offset > static_cast<std::uint64_t>(INT64_MAX) ? SeekFailed : ReadFailed);
        return -1;
    }
    return n;
}

long CompoundFile::readForReader(std::uint64_t offset, void* data, std::size_t size)
{
    const std::uint8_t* view = linkView();
    if (view && offset <= linkViewLength_ && size <= linkViewLength_ - offset &&
        size <= static_cast<std::size_t>(std::numeric_limits<long>::max())) {
        struct Copy
        {
            void* to;
            const std::uint8_t* from;
            std::size_t size;
        } copy{data, view + offset, size};
        if (platform::guardMappedAccess(
                view, static_cast<std::size_t>(linkViewLength_),
                [](void* context) {
                    const Copy& c = *static_cast<const Copy*>(context);
                    std::memcpy(c.to, c.from, c.size);
                },
                &copy))
            return static_cast<long>(size);
        // The file lost bytes under the view: reads tell how many are left.
        dropLinkView();
    }
    return readAt(offset, data, size);
}

bool CompoundFile::writeAt(std::uint64_t offset, const void* data, std::size_t size)
{
    if (!seekTo(offset))
        return false;
    const long n =
        platform::writeFully(file_.handle().fd(), data, static_cast<std::uint32_t>(size));
    if (n < 0 || static_cast<std::size_t>(n) != size) {
        filePosition_ = kUnknownPosition;
        return n < 0 ? fail(WriteFailed) : fail(WriteFailed, platform::ERROR_WRITE_FAULT);
    }
    filePosition_ += size;
    return true;
}

std::uint64_t CompoundFile::allocateBlock(std::uint32_t blockSize)
{
    // The block reaches the disk whole when its writer moves on; until then
    // the file may end before it, which reads as zeros.
    const std::uint64_t offset = fileEnd_;
    fileEnd_ += blockSize;
    return offset;
}

bool CompoundFile::create(const String& path)
{
    close();
    readOnly_ = false;
    errorCode_ = NoError;
    try {
        file_.open(path, TFileStream::ModeRead | TFileStream::ModeWrite | TFileStream::ModeCreate);
    } catch (const WinApiException& e) {
        errorCode_ = OpenFailed;
        systemError_ = e.errorCode();
        return false;
    }
    path_ = path;
    fileEnd_ = kDirectoryBlockSize;
    directory_.reset(new CompoundFileWriter(*this, kDirectoryBlockSize, 0, true));
    std::vector<std::uint8_t> header;
    for (int i = 0; i < 3; ++i)
        append<std::uint64_t>(header, 0);
    append<std::uint32_t>(header, kDirectoryBlockSize);
    header.insert(header.end(), kSignature, kSignature + sizeof kSignature);
    return directory_->write(header.data(), header.size()) && directory_->finish();
}

bool CompoundFile::open(const String& path)
{
    close();
    readOnly_ = true;
    errorCode_ = NoError;
    try {
        file_.open(path,
                   TFileStream::ModeRead | TFileStream::ModeShare | TFileStream::ModeOpenRead);
    } catch (const WinApiException& e) {
        errorCode_ = OpenFailed;
        systemError_ = e.errorCode();
        return false;
    }
    path_ = path;
    bool ok = platform::fileSize(file_.handle().fd(), fileSize_) || fail(ReadFailed);
    try {
        ok = ok && readDirectory();
    } catch (...) {
        reset();
        throw;
    }
    if (!ok)
        reset();
    return ok;
}

bool CompoundFile::readDirectory()
{
    std::uint8_t header[kHeaderSize];
    if (readAt(8, header, sizeof header) != static_cast<long>(sizeof header))
        return false;
    if (std::memcmp(header + 28, kSignature, sizeof kSignature) != 0)
        return false;
    const std::uint32_t blockSize = load32(header + 24);
    const std::uint64_t length = vote(load64(header), load64(header + 8), load64(header + 16));
    // The header lies in block 0 and the length counts it.
    if (blockSize < 8 + kHeaderSize || length < kHeaderSize)
        return false;

    if (length == kHeaderSize)
        return true; // no streams yet
    CompoundFileReader directory(*this, 0, length, blockSize, false);
    directory.seek(kHeaderSize);
    while (!directory.atEnd()) {
        std::uint8_t head[kEntryFixedSize];
        if (!directory.read(head, sizeof head))
            return false;
        const std::uint32_t recordSize = load32(head + 36);
        const std::uint32_t nameLength = load32(head + 40);
        const std::uint64_t left = directory.length() - directory.position();
        if (recordSize > kMaxRecordSize ||
            std::uint64_t(recordSize) < std::uint64_t(nameLength) + 4 || recordSize - 4 > left ||
            nameLength > fileSize_)
            return false;
        Entry entry;
        entry.firstBlock = load64(head);
        entry.length = vote(load64(head + 8), load64(head + 16), load64(head + 24));
        entry.blockSize = load32(head + 32);
        if (entry.blockSize <= 8)
            return false;
        entry.name.resize(nameLength);
        if (nameLength && !directory.read(entry.name.data(), nameLength))
            return false;
        entries_.push_back(std::move(entry));
        // The last entry's padding may run to the directory's end, which is no
        // seek target.
        const std::uint64_t next = directory.position() + (recordSize - 4 - nameLength);
        if (next == directory.length())
            break;
        if (!directory.seek(next))
            return false;
    }
    indexNames();
    return true;
}

void CompoundFile::indexNames()
{
    // The names' storage stays put: entries_ is complete before the keys
    // point into it.
    firstEntry_.clear();
    firstEntry_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i)
        firstEntry_.emplace(entries_[i].name, i);
}

CompoundFileWriter* CompoundFile::createStream(const String& name, std::uint32_t blockSize)
{
    if (!isOpen() || readOnly_ || !directory_)
        return nullptr;
    if (blockSize <= 8)
        throw InternalException("CompoundFile::createStream: Invalid block size");
    const std::string narrow = name.toStdString();
    // A second stream of the same name could never be opened.
    if (std::find(created_.begin(), created_.end(), narrow) != created_.end()) {
        errorCode_ = StreamExists;
        systemError_ = 0;
        return nullptr;
    }

    const std::uint64_t entryPosition = directory_->length();
    const std::uint32_t payload = kDirectoryBlockSize - 8;
    const std::uint64_t end = entryPosition + kEntryFixedSize + narrow.size();
    const std::uint32_t rest = static_cast<std::uint32_t>(end % payload);
    const std::uint32_t padding =
        (rest != 0 && payload - rest < kEntryHeadSize) ? payload - rest : 0;

    std::vector<std::uint8_t> entry;
    append<std::uint64_t>(entry, CompoundFileWriter::kNoBlock);
    for (int i = 0; i < 3; ++i)
        append<std::uint64_t>(entry, 0);
    append<std::uint32_t>(entry, blockSize);
    append<std::uint32_t>(entry, static_cast<std::uint32_t>(narrow.size()) + padding + 4);
    append<std::uint32_t>(entry, static_cast<std::uint32_t>(narrow.size()));
    entry.insert(entry.end(), narrow.begin(), narrow.end());
    entry.resize(entry.size() + padding, 0);
    directory_->seekToEnd();
    if (!directory_->write(entry.data(), entry.size()) || !directory_->finish())
        return nullptr;

    created_.push_back(narrow);
    writers_.push_back(std::unique_ptr<CompoundFileWriter>(
        new CompoundFileWriter(*this, blockSize, entryPosition, false)));
    return writers_.back().get();
}

CompoundFileReader* CompoundFile::openStream(const String& name)
{
    const std::string narrow = name.toStdString();
    const auto found = firstEntry_.find(narrow);
    if (!isOpen() || found == firstEntry_.end()) {
        errorCode_ = StreamNotFound;
        systemError_ = 0;
        return nullptr;
    }
    const Entry* it = &entries_[found->second];
    readers_.push_back(std::unique_ptr<CompoundFileReader>(new CompoundFileReader(
        *this, it->firstBlock, it->length, it->blockSize, readerBlockIndex_)));
    return readers_.back().get();
}

void CompoundFile::closeStream(CompoundFileWriter* writer)
{
    auto it = std::find_if(writers_.begin(), writers_.end(),
                           [writer](const auto& w) { return w.get() == writer; });
    if (it == writers_.end())
        return;
    std::unique_ptr<CompoundFileWriter> owned = std::move(*it);
    writers_.erase(it);
    owned->finish();
}

void CompoundFile::closeStream(CompoundFileReader* reader)
{
    // From the newest: a reader opened for a short look is closed while the
    // long-lived ones opened before it stay.
    for (auto it = readers_.rbegin(); it != readers_.rend(); ++it)
        if (it->get() == reader) {
            readers_.erase(std::next(it).base());
            return;
        }
}

bool CompoundFile::flush()
{
    if (readOnly_ || !isOpen())
        return true;
    for (auto& writer : writers_)
        if (!writer->writeBlock())
            return false;
    if (directory_ && !directory_->writeBlock())
        return false;
    if (!platform::flushFile(file_.handle().fd()))
        return fail(FlushFailed);
    return true;
}

bool CompoundFile::close()
{
    if (!isOpen()) {
        reset();
        return true;
    }
    // Every writer and the directory are finished even when one of them
    // fails: a stream left unfinished would lose the length of what it did
    // write. The failures are answered, not thrown.
    struct ResetOnExit
    {
        CompoundFile* file;
        bool throwOnError;
        ~ResetOnExit()
        {
            file->reset();
            file->throwOnError_ = throwOnError;
        }
    } resetOnExit{this, throwOnError_};
    if (readOnly_)
        return true;
    throwOnError_ = false;
    // Streams first: finishing them updates the directory.
    bool written = true;
    while (!writers_.empty()) {
        std::unique_ptr<CompoundFileWriter> writer = std::move(writers_.front());
        writers_.pop_front();
        written = writer->finish() && written;
    }
    if (directory_)
        written = directory_->finish() && written;
    written = flush() && written;
    // A write that failed earlier left a hole the caller may not have seen.
    return written && !(errorCode_ >= SeekFailed && errorCode_ <= WriteFailed);
}

const std::uint8_t* CompoundFile::linkView()
{
    if (linkView_ || linkViewTried_ || !readerLinkView_ || !readOnly_ || !file_.isOpen())
        return linkView_;
    linkViewTried_ = true;
    const int fd = file_.handle().fd();
    if (fileSize_ < 8 || fileSize_ > std::numeric_limits<std::size_t>::max() ||
        !platform::createMapping(fd, false))
        return nullptr;
    linkView_ = static_cast<const std::uint8_t*>(platform::mapView(
        fd, 0, static_cast<std::size_t>(fileSize_), fileSize_, platform::ViewAccess::Read));
    linkViewLength_ = linkView_ ? fileSize_ : 0;
    return linkView_;
}

void CompoundFile::dropLinkView()
{
    if (linkView_)
        platform::unmapView(const_cast<std::uint8_t*>(linkView_),
                            static_cast<std::size_t>(linkViewLength_), false);
    linkView_ = nullptr;
    linkViewLength_ = 0;
}

void CompoundFile::reset()
{
    dropLinkView();
    linkViewTried_ = false;
    writers_.clear();
    readers_.clear();
    directory_.reset();
    firstEntry_.clear();
    entries_.clear();
    created_.clear();
    file_.close();
    path_.clear();
    filePosition_ = kUnknownPosition;
    fileEnd_ = 0;
    fileSize_ = 0;
}

} // namespace korr
