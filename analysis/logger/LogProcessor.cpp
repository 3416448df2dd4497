/*
 * Reads an ECU log and either validates its header or goes on to decode and write it. The entry
 * settings choose between the two; the file type then selects a header reader, which fills the
 * channel table, group counts and frame size, and from these the number of frames is worked out.
 * Frames are read only after that, as they depend on this layout. Bad headers leave as BadLogFile,
 * and a delegate that wants to stop ends the work through ProcessLogAborted, thrown from the
 * progress and abort checks along the way.
 */
#include "analysis/logger/LogProcessor.h"

#include "core/foundation/paths/Paths.h"
#include "core/foundation/streams/Stream.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/ICalibration.h"

#include <algorithm>
#include <array>
#include <limits>

namespace vellora {
namespace {

std::uint16_t le16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

std::uint16_t be16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] << 8 | p[1]);
}

// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit.
std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint8_t readU8(korr::TStream& stream)
{
    std::uint8_t b = 0;
    stream.read(&b, 1);
    return b;
}

std::uint16_t readLe16(korr::TStream& stream)
{
    std::uint8_t b[2];
    stream.read(b, 2);
    return le16(b);
}

std::uint16_t readBe16(korr::TStream& stream)
{
    std::uint8_t b[2];
    stream.read(b, 2);
    return be16(b);
}

// The channel code rule: high byte 0x7F a special item of one byte; else the
// low 13 bits are the item code, of no bytes when 0, of two when bit 13 is
// set and of one otherwise.
void applyCodeRule(LogProcessorChannel& channel)
{
    const std::uint16_t code = channel.channel;
    // Must be tested first: 0x7F00 has bit 13 set, so a special item would otherwise count as two
    // bytes. Of the other codes, 0x2005 takes two bytes, 0x0005 one, and 0x2000 none because its
    // low 13 bits are 0.
    if ((code >> 8) == 0x7F) {
        channel.recordSize = 1;
        channel.comCode = EcuComCode::decode16(code);
    } else if ((code & 0x1FFF) == 0) {
        channel.recordSize = 0;
        channel.comCode = EcuComCode();
    } else {
        channel.recordSize = (code & 0x2000) ? 2 : 1;
        channel.comCode = EcuComCode::decode16(code);
    }
}

// Adds the record sizes of `count` channels from `first`, stopping at the end of the table if the
// range runs past it.
std::uint32_t sizeSum(const std::vector<LogProcessorChannel>& channels, std::size_t first,
                      std::size_t count)
{
    std::uint32_t sum = 0;
    for (std::size_t i = first; i < first + count && i < channels.size(); ++i)
        sum += channels[i].recordSize;
    return sum;
}

} // namespace

LogProcessor::LogProcessor(int fileType, std::int64_t fileSize, ICalibration& calibration,
                           IProcessLogDelegate* delegate)
    : definition_(calibration.vdf()), fileType_(fileType), fileSize_(fileSize),
      calibration_(calibration), delegate_(delegate)
{
    // A calibration without a definition, or a definition without this object, leaves the
    // calibration's log rate unset, and the type 6 header then keeps the file's own rate.
    if (definition_)
        if (ComType* logRate = definition_->findValueObject("log rate"))
            calibrationLogRate_ = logRate->getReal(0, &calibration_).toInt32();
}

LogProcessor::~LogProcessor() = default;

void LogProcessor::message(const korr::String& text)
{
    report(text);
}

void LogProcessor::report(const korr::String& text)
{
    if (delegate_)
        delegate_->message(text);
}

void LogProcessor::progress(double fraction)
{
    if (delegate_)
        delegate_->progress(fraction);
    // Each progress report is thus also a point where the operation can be stopped.
    checkForAbort();
}

void LogProcessor::checkForAbort()
{
    // With no delegate there is nobody to ask, and the operation runs to its end.
    if (delegate_ && !delegate_->keepGoing())
        throw ProcessLogAborted();
}

void LogProcessor::validate(korr::TStream& stream)
{
    report(korr::translate("Validating File..."));
    // Set before read(), which consults it to stop after the header for types 1 to 7.
    validateOnly_ = true;
    read(stream);
    progress(0.1);
    report(korr::translate("Validated OK."));
}

void LogProcessor::process(korr::TStream& stream, const korr::String& inputPath,
                           const korr::String& outputPath)
{
    inputPath_ = inputPath;
    outputPath_ = outputPath;
    // Loaded ahead of the log, so the list is in place when the frames are read.
    readCorruptBlocks(inputPath + ".corrupt");
    report(korr::translate("Reading File..."));
    validateOnly_ = false;
    read(stream);
    // Skipped when a decoder has already produced the output itself.
    if (!writtenByDecoder_)
        write(outputPath);
}

void LogProcessor::read(korr::TStream& stream)
{
    progress(0.0);
    switch (fileType_) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        readMultiplexedHeader(stream);
        break;
    case 7:
        readLinearHeader(stream);
        break;
    case 8:
        readLogAndSetup(stream);
        // Type 8 returns here, passing by the frame reading below that the other types share.
        return;
    default:
        throw BadLogFile(korr::translate("Unrecognised file type"));
    }
    if (!validateOnly_)
        readFrames(stream);
}

void LogProcessor::setEntry(bool validateOnly, const korr::String& inputPath,
                            const korr::String& outputPath)
{
    entryValidateOnly_ = validateOnly;
    entryInputPath_ = inputPath;
    entryOutputPath_ = outputPath;
}

// Replaces the type and size given to the constructor, then takes the route chosen by setEntry(),
// which therefore has to be called first.
void LogProcessor::process(std::int32_t type, std::int64_t size, korr::TStream& stream)
{
    fileType_ = type;
    fileSize_ = size;
    if (entryValidateOnly_)
        validate(stream);
    else
        process(stream, entryInputPath_, entryOutputPath_);
}

// An absent text leaves the current one alone, while a present but empty one is still set. Both
// are in place before processing starts.
void LogProcessor::processWithTexts(std::int32_t type, std::int64_t size, korr::TStream& stream,
                                    const std::optional<korr::String>& description,
                                    const std::optional<korr::String>& notes)
{
    if (description)
        setDescription(*description);
    if (notes)
        setNotes(*notes);
    process(type, size, stream);
}

void LogProcessor::readCorruptBlocks(const korr::String& path)
{
    // Reset before the path is looked at, so a log without such a file starts with an empty list
    // rather than the previous log's.
    corruptBlockSize_ = 0;
    corruptBlocks_.clear();
    nextCorruptBlock_ = 0;
    if (!korr::pathExists(path) || korr::directoryExists(path))
        return;
    report(korr::translate("Reading corrupt blocks file..."));
    korr::TFileStream file(path, korr::TFileStream::ModeRead | korr::TFileStream::ModeShare |
                                     korr::TFileStream::ModeOpenRead);
    std::uint8_t b[4];
    file.read(b, 4);
    corruptBlockSize_ = le32(b);
    // After the block size come 32-bit little-endian entries. One to three bytes left at the end
    // are ignored: a 14-byte file gives the size, two entries and two unused bytes.
    while (file.size() - file.position() >= 4) {
        file.read(b, 4);
        corruptBlocks_.push_back(le32(b));
    }
    report(korr::String(korr::translate("%0 corrupted blocks."))
               .arg(static_cast<unsigned long long>(corruptBlocks_.size())));
}

// Reads the channel count, base tick, the data start from type 4 on, and four bytes per channel.
// Then it derives the group counts and the frame size from them.
void LogProcessor::readMultiplexedHeader(korr::TStream& stream)
{
    segments_.assign(1, LogSegment{});
    segmentCount_ = 1;
    channelCount_ = readU8(stream);
    baseTick_ = readLe16(stream);
    dataStart_ = 256;
    if (fileType_ >= 4)
        dataStart_ = readLe16(stream);

    std::vector<std::uint8_t> entries(std::size_t(channelCount_) * 4);
    if (!entries.empty())
        stream.read(entries.data(), std::uint32_t(entries.size()));
    progress(0.1);

    // These minimums keep the group arithmetic below from wrapping: type 3 subtracts 28 from the
    // count, and the default layout subtracts 8.
    const std::uint32_t needed = fileType_ == 3 ? 28 : fileType_ == 6 ? 44 : 8;
    if (channelCount_ < needed)
        throw BadLogFile(
            korr::String(
                korr::translate(
                    "Error in file - %0 channel entries, this log type needs at least %1."))
                .arg(unsigned(channelCount_))
                .arg(unsigned(needed)));

    // Type 6 gets one channel more than the file lists. With the minimum of 44 entries this makes
    // 45, matching its groups of 6, 8 and 31. The added channel has code 0 and so takes no bytes.
    const std::size_t records = channelCount_ + (fileType_ == 6 ? 1 : 0);
    channels_ = std::vector<LogProcessorChannel>(records);
    for (std::size_t i = 0; i < channelCount_; ++i) {
        const std::uint8_t* e = entries.data() + 4 * i;
        // Kept as the file holds it; swapped into a code below.
        channels_[i].channel = std::uint16_t(e[0] | e[1] << 8);
        channels_[i].spare = e[2];
        channels_[i].rateByte = e[3];
    }
    if (fileType_ == 6) {
        channels_.back().channel = 0;
        channels_.back().rateByte = 1;
    }

    logRate_ = channels_[0].rateByte;
    // Tested before the calibration's rate can replace it, so a zero in the file is refused for
    // type 6 as well.
    if (logRate_ == 0)
        throw BadLogFile(korr::translate("Error in file - log rate set to zero"));
    if (fileType_ == 6 && calibrationLogRate_ != 0)
        logRate_ = std::uint32_t(calibrationLogRate_);
    channels_[0].fallbackInterval = std::uint64_t(channels_[0].rateByte) * logRate_;

    for (std::size_t i = 0; i < channelCount_; ++i) {
        checkForAbort();
        LogProcessorChannel& c = channels_[i];
        // The first byte in the file is the code's high byte: bytes 20 05 were loaded as 0x0520
        // and become 0x2005 here. The code rule needs the swapped form.
        c.channel = std::uint16_t(c.channel >> 8 | c.channel << 8);
        applyCodeRule(c);
    }
    if (fileType_ == 6)
        applyCodeRule(channels_.back());

    switch (fileType_) {
    case 3: {
        fastCount_ = 14;
        slowCount_ = 14;
        verySlowCount_ = channelCount_ - 28u;
        const std::uint32_t fastBlock = sizeSum(channels_, 0, 14);
        std::uint32_t f1 = 0;
        // Seven rounds, each holding the whole fast block and two slow channels. With one byte per
        // channel that is 7 * (14 + 2) = 112.
        for (std::size_t s = 14; s < 28; s += 2)
            f1 += fastBlock + channels_[s].recordSize + channels_[s + 1].recordSize;
        if (verySlowCount_ == 0) {
            frameSize_ = f1;
        } else {
            frameSize_ = 0;
            // Each pair of very slow channels adds a full set of rounds, another fast block and
            // the pair itself. With one byte per channel, 30 channels give 112 + 14 + 2 = 128;
            // with 29 the last pair has a single member and the result is 127.
            for (std::size_t v = 28; v < channelCount_; v += 2)
                frameSize_ += f1 + fastBlock + channels_[v].recordSize +
                              (v + 1 < channelCount_ ? channels_[v + 1].recordSize : 0);
        }
        break;
    }
    case 6:
        fastCount_ = 6;
        slowCount_ = 8;
        verySlowCount_ = 31;
        // Fixed rather than summed from the channels; the two bytes added below make it 512.
        frameSize_ = 510;
        break;
    default:
        fastCount_ = channelCount_ - 8u;
        slowCount_ = 8;
        verySlowCount_ = 0;
        // The last 8 channels are slow and appear once per frame, while the fast ones appear 8
        // times. Ten channels of one byte give 8 * 2 + 8 = 24, or 26 for types 2, 4 and 5.
        frameSize_ = 8 * sizeSum(channels_, 0, fastCount_) + sizeSum(channels_, fastCount_, 8);
        break;
    }
    if (fileType_ == 2 || fileType_ == 4 || fileType_ == 5 || fileType_ == 6)
        frameSize_ += 2;
    setFrameCount();
}

// Unlike the multiplexed header, this one is big-endian and gives a bare 16-bit code per channel,
// with no rate bytes. All channels form the fast group and both rates are 1.
void LogProcessor::readLinearHeader(korr::TStream& stream)
{
    segments_.assign(1, LogSegment{});
    segmentCount_ = 1;
    channelCount_ = readBe16(stream);
    baseTick_ = std::uint32_t(readBe16(stream)) * 1000;
    dataStart_ = readBe16(stream);
    // Two words are read and dropped to bring the stream to the channel codes.
    readBe16(stream);
    readBe16(stream);
    if (channelCount_ == 0)
        throw BadLogFile(
            korr::String(
                korr::translate(
                    "Error in file - %0 channel entries, this log type needs at least %1."))
                .arg(0u)
                .arg(1u));
    // The codes are bounded by the file: a count the file cannot hold fails
    // the read before anything is made of it.
    std::vector<std::uint8_t> codes(std::size_t(channelCount_) * 2);
    stream.read(codes.data(), std::uint32_t(codes.size()));
    progress(0.1);
    channels_ = std::vector<LogProcessorChannel>(channelCount_);
    logRate_ = 1;
    for (std::size_t i = 0; i < channelCount_; ++i) {
        checkForAbort();
        channels_[i].channel = be16(codes.data() + 2 * i);
        channels_[i].rateByte = 1;
        applyCodeRule(channels_[i]);
    }
    channels_[0].fallbackInterval = std::uint64_t(channels_[0].rateByte) * logRate_;
    fastCount_ = channelCount_;
    slowCount_ = 0;
    verySlowCount_ = 0;
    // Two bytes per channel whatever the code rule gave as record size, plus two: 10 channels make
    // 22.
    frameSize_ = 2u * channelCount_ + 2;
    setFrameCount();
}

// Needs the file size, data start and frame size to be set already. A zero frame size is refused
// first because it is the divisor below.
void LogProcessor::setFrameCount()
{
    if (frameSize_ == 0)
        throw BadLogFile(korr::translate("Error in file - frame size is zero."));
    if (fileSize_ < std::int64_t(dataStart_))
        throw BadLogFile(
            korr::translate("Error in file - log start position exceeds the end of the file."));
    // A partial frame at the end is not counted: 1000 bytes with data from 256 and frames of 100
    // give 7. A data start equal to the file size passes with 0 frames.
    const std::int64_t count = (fileSize_ - std::int64_t(dataStart_)) / std::int64_t(frameSize_);
    frames_ =
        std::uint32_t(std::min<std::int64_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

void validateLogFile(const korr::String& path, ICalibration& calibration,
                     IProcessLogDelegate* delegate)
{
    LogProcessor processor(0, 0, calibration, delegate);
    // Validation writes nothing, so the output path is empty. The zero type and size above are
    // replaced once process() receives the real ones.
    processor.setEntry(true, path, korr::String());
    processLogFile(path, static_cast<ILogFileProcessor&>(processor));
}

void processLogFile(const korr::String& path, const korr::String& outputPath,
                    ICalibration& calibration, IProcessLogDelegate* delegate,
                    const std::optional<korr::String>& description,
                    const std::optional<korr::String>& notes)
{
    LogProcessor processor(0, 0, calibration, delegate);
    processor.setGenerateDescription(true);
    processor.setEntry(false, path, outputPath);
    // The cast selects the overload that takes an ILogFileProcessor, which differs from this
    // function.
    processLogFile(path, static_cast<ILogFileProcessor&>(processor), description, notes);
}

} // namespace vellora
