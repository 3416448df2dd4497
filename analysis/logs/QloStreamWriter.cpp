#include "analysis/logs/QloStreamWriter.h"

#include "analysis/logs/QloFormat.h"
#include "core/foundation/compression/CompoundFile.h"

#include <cstring>
#include <limits>
#include <vector>

namespace lumo {

namespace {

template <class T>
void append(std::vector<std::uint8_t>& out, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
}

} // namespace

QloStreamWriter::QloStreamWriter(const QloChannelFormat& format)
    : format_(format), dataSize_(qloDataSize(format.valueTypeCode))
{}

QloStreamWriter::~QloStreamWriter()
{
    try {
        close();
    } catch (...) {
    }
}

bool QloStreamWriter::open(korr::CompoundFile& file)
{
    return open(file, korr::Uuid(korr::Uuid::CreateNew));
}

bool QloStreamWriter::open(korr::CompoundFile& file, const korr::Uuid& id)
{
    close();
    const std::uint8_t width = format_.offsetWidth;
    if (!isQloValueTypeCode(format_.valueTypeCode) || (width != 255 && !isQloOffsetWidth(width)))
        return false;
    format_.tick.normalise();
    if (format_.tick.numerator == 0 || format_.tick.denominator == 0)
        return false;
    if (width == 255)
        format_.offsetWidth = format_.tick.denominator <= 1000 ? 2 : 4;
    largestOffset_ = qloLargestOffset(format_.offsetWidth);

    id_ = id.toPackedString();
    header_ = file.createStream(korr::String(id_ + kQloHeaderExtension), kQloBlockSize);
    data_ =
        header_ ? file.createStream(korr::String(id_ + kQloDataExtension), kQloBlockSize) : nullptr;
    file_ = &file;
    if (!header_ || !data_ || !writeHeader()) {
        // The entries stay in the file (a directory only grows) but get no
        // samples.
        if (header_)
            file.closeStream(header_);
        if (data_)
            file.closeStream(data_);
        header_ = data_ = nullptr;
        file_ = nullptr;
        return false;
    }
    blockOpen_ = false;
    blockPending_ = true;
    blockTick_ = 0;
    if (format_.offsetWidth == 0) {
        // A fixed-rate channel is a single block.
        if (!beginBlock(0, data_->length()))
            return false;
        blockPending_ = false;
    }
    return true;
}

bool QloStreamWriter::writeHeader()
{
    const korr::RationalU64& tick = format_.tick;
    const bool shortForm = tick.numerator == 1 &&
                           tick.denominator <= std::numeric_limits<std::uint32_t>::max() &&
                           format_.offsetWidth != 0;
    std::vector<std::uint8_t> bytes(kQloChannelMagic, kQloChannelMagic + kQloChannelMagicSize);
    append<std::uint32_t>(bytes, shortForm ? 1 : 2);
    if (!header_->write(bytes.data(), bytes.size()) ||
        !writeWideText(*header_, format_.description))
        return false;
    bytes.clear();
    append<std::uint32_t>(bytes, format_.valueTypeCode);
    append<std::uint32_t>(bytes, shortForm ? kQloShortStructureSize : kQloLongStructureSize);
    append<std::uint32_t>(bytes, static_cast<std::uint32_t>(tick.denominator));
    append<std::uint32_t>(bytes, format_.offsetWidth);
    append<std::uint32_t>(bytes, dataSize_);
    if (!shortForm) {
        append<std::uint64_t>(bytes, tick.numerator);
        append<std::uint64_t>(bytes, tick.denominator);
    }
    append<std::uint32_t>(bytes, 0); // position record version
    return header_->write(bytes.data(), bytes.size()) && header_->finish();
}

std::uint64_t QloStreamWriter::offsetFor(std::uint64_t tick, bool& newBlock) const
{
    std::uint64_t offset = 0;
    newBlock = blockPending_;
    if (!blockPending_ && format_.offsetWidth != 0) {
        offset = tick >= blockTick_ ? tick - blockTick_ : 0;
        if (offset > largestOffset_) {
            offset = 0;
            newBlock = true;
        }
    }
    return offset;
}

bool QloStreamWriter::writeSamples(std::size_t count, const std::uint64_t* ticks,
                                   const void* values, std::size_t stride)
{
    if (!isOpen())
        return false;
    const unsigned width = format_.offsetWidth;
    const std::size_t record = width + dataSize_;
    constexpr std::size_t kPiece = 16 * 1024;
    std::uint8_t piece[kPiece + 16];
    std::size_t held = 0;
    const auto* tickBytes = reinterpret_cast<const std::uint8_t*>(ticks);
    const auto* valueBytes = static_cast<const std::uint8_t*>(values);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t tick;
        std::memcpy(&tick, tickBytes + i * stride, sizeof tick);
        bool newBlock;
        const std::uint64_t offset = offsetFor(tick, newBlock);
        if (newBlock) {
            // The block's position is where the bytes so far end.
            if (held != 0 && !data_->write(piece, held))
                return false;
            held = 0;
            if (!beginBlock(tick, data_->length()))
                return false;
            blockPending_ = false;
        }
        std::uint8_t* out = piece + held;
        for (unsigned b = 0; b < width; ++b)
            out[b] = static_cast<std::uint8_t>(offset >> (8 * b));
        std::memcpy(out + width, valueBytes + i * stride, dataSize_);
        held += record;
        if (held >= kPiece) {
            if (!data_->write(piece, held))
                return false;
            held = 0;
        }
    }
    return held == 0 || data_->write(piece, held);
}

bool QloStreamWriter::writeSample(std::uint64_t tick, const void* value)
{
    if (!isOpen())
        return false;
    const unsigned width = format_.offsetWidth;
    bool newBlock;
    const std::uint64_t offset = offsetFor(tick, newBlock);
    if (newBlock && !beginBlock(tick, data_->length()))
        return false;
    blockPending_ = false;
    std::uint8_t bytes[16];
    for (unsigned i = 0; i < width; ++i)
        bytes[i] = static_cast<std::uint8_t>(offset >> (8 * i));
    std::memcpy(bytes + width, value, dataSize_);
    return data_->write(bytes, width + dataSize_);
}

bool QloStreamWriter::beginBlock(std::uint64_t tick, std::uint64_t position)
{
    if (!isOpen() || !endBlock())
        return false;
    std::vector<std::uint8_t> bytes;
    append<std::uint64_t>(bytes, tick);
    append<std::uint64_t>(bytes, position);
    if (!header_->write(bytes.data(), bytes.size()))
        return false;
    blockTick_ = tick;
    blockOpen_ = true;
    return header_->finish();
}

bool QloStreamWriter::endBlock()
{
    if (!isOpen() || !blockOpen_)
        return true;
    std::vector<std::uint8_t> bytes;
    append<std::uint16_t>(bytes, 0xFFFF);
    append<std::uint16_t>(bytes, 0x0000);
    append<std::uint16_t>(bytes, 0xFFFF);
    append<std::uint16_t>(bytes, 0x0000);
    if (!header_->write(bytes.data(), bytes.size()))
        return false;
    blockOpen_ = false;
    return data_->finish() && header_->finish();
}

void QloStreamWriter::close()
{
    if (!isOpen())
        return;
    // The entries go back to the file even when the last words fail.
    auto release = [this] {
        korr::CompoundFile* file = file_;
        korr::CompoundFileWriter* header = header_;
        korr::CompoundFileWriter* data = data_;
        header_ = data_ = nullptr;
        file_ = nullptr;
        file->closeStream(header);
        file->closeStream(data);
    };
    try {
        endBlock();
    } catch (...) {
        release();
        throw;
    }
    release();
}

} // namespace lumo
