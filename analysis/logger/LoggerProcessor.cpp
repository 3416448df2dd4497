#include "analysis/logger/LoggerProcessor.h"

#include "analysis/logger/DataReader.h"
#include "analysis/logger/FlashPageGeometry.h"
#include "analysis/logger/LoggerStoreOutput.h"
#include "analysis/logger/RecordTypes.h"
#include "analysis/logger/SourceLookup.h"
#include "analysis/logs/StfFormat.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/streams/Stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <string>

namespace lumo::logger {
namespace {

std::uint16_t word(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

// 64-bit results of products that may not fit: cut to the range.
std::int64_t clampToInt64(__int128 value)
{
    constexpr __int128 high = std::numeric_limits<std::int64_t>::max();
    constexpr __int128 low = std::numeric_limits<std::int64_t>::min();
    return std::int64_t(std::clamp(value, low, high));
}

std::uint64_t u64At(const std::uint8_t* p)
{
    std::uint64_t value = 0;
    for (unsigned i = 0; i < 8; ++i)
        value |= std::uint64_t(p[i]) << (8 * i);
    return value;
}

struct ViewCopy
{
    const void* view;
    std::size_t size;
    std::uint8_t* copy;
};

void copyView(void* context)
{
    const auto* c = static_cast<const ViewCopy*>(context);
    std::memcpy(c->copy, c->view, c->size);
}

struct SetupSignature
{
    std::uint8_t* setup;
    std::uint64_t size;
};

// Some loggers damage the first four bytes of the store signature
// ("ZEPHRIN"); the setup's view is mended, the file is not.
void mendSignature(void* context)
{
    const auto* s = static_cast<const SetupSignature*>(context);
    if (s->size >= 7 && std::memcmp(s->setup + 4, "RIN", 3) == 0)
        std::memcpy(s->setup, "ZEPH", 4);
}

} // namespace

bool copyMappedView(const void* view, std::size_t size, std::vector<std::uint8_t>& copy)
{
    copy.resize(size);
    if (size == 0)
        return true;
    ViewCopy context{view, size, copy.data()};
    return korr::MemoryMappedFile::guardedAccess(view, size, copyView, &context);
}

void writeEcuInfoItem(const Zephrin5::Item& loggerItem, const korr::String& name,
                      const korr::String& version, const korr::String& identity)
{
    if (name.empty() || loggerItem.isDetached())
        return;
    const Zephrin5::Item info = stf::childOrAppend(loggerItem, stf::TID_ECU_INFO);
    if (info.isDetached())
        return;
    ZP5_setUtf8(info.handle(), stf::VID_NAME, name.toUtf8().c_str());
    std::string fiveCharacters = version.mid(0, 5).toUtf8();
    fiveCharacters.resize(5, ' ');
    ZP5_setValue(info.handle(), stf::VID_VERSION, fiveCharacters.data(), 5);
    if (!identity.empty())
        ZP5_setUtf8(info.handle(), stf::VID_TEXT, identity.toUtf8().c_str());
    stf::writeExact<std::uint8_t>(loggerItem, stf::VID_ECU_LOG, 1);
}

// The source lookup of the processor: each step it may change goes through
// the processor's own operation.
class LoggerProcessor::Lookup : public SourceLookup
{
public:
    explicit Lookup(LoggerProcessor& processor)
        : SourceLookup(processor.rootItem(), processor.loggerType_, processor.tickPeriod_),
          processor_(&processor)
    {}

    void classify(RecordChannel& channel) const override { processor_->classify(channel); }
    void readSourceItem(const Zephrin5::Item& logger, const Zephrin5::Item& item,
                        RecordChannel& channel) const override
    {
        processor_->readSourceItem(logger, item, channel);
    }
    bool matchesId(const Zephrin5::Item& item, const RecordChannel& channel) const override
    {
        return processor_->matchesId(item, channel);
    }
    bool matchesType(const Zephrin5::Item& item, const RecordChannel& channel) const override
    {
        return processor_->matchesType(item, channel);
    }
    bool matchesMask(const Zephrin5::Item& item, const RecordChannel& channel) const override
    {
        return processor_->matchesMask(item, channel);
    }

private:
    LoggerProcessor* processor_;
};

LoggerProcessor::LoggerProcessor() : output_(std::make_unique<ProcessorStoreOutput>()) {}
LoggerProcessor::~LoggerProcessor() = default;

void LoggerProcessor::message(const korr::String& text)
{
    message(text, korr::logging::Level::Info);
}

void LoggerProcessor::message(const korr::String& text, korr::logging::Level level)
{
    messageSignal(text, level);
    if (level != korr::logging::Level::Error && level != korr::logging::Level::Warning)
        return;
    if (summaryFull_ || summary_.length() >= kMaxMessageSummary)
        return;
    if (!summary_.empty())
        summary_ += '\n';
    summary_ += korr::logging::levelName(static_cast<int>(level));
    summary_ += ": ";
    summary_ += text;
    if (summary_.length() >= kMaxMessageSummary) {
        summary_ += "\n\n";
        summary_ += kSummaryTruncatedText;
        summaryFull_ = true;
    }
}

void LoggerProcessor::setTickPeriod(korr::RationalU64 period)
{
    if (period.numerator == 0 || period.denominator == 0)
        checkTickPeriod(0);
    tickPeriod_ = period;
}

std::int64_t LoggerProcessor::scaled(std::int64_t cycles) const
{
    return decoder_ ? clampToInt64(__int128(cycles) * decoder_->ticksPerCycle()) : cycles;
}

std::int64_t LoggerProcessor::ms(std::int64_t ticks) const
{
    // |ticks| × numerator stays below 2^127; the factor 1000 may not.
    const __int128 product = __int128(ticks) * tickPeriod_.numerator;
    constexpr __int128 bound = (__int128(1) << 117); // 2^117 × 1000 < 2^127
    if (product > bound || product < -bound)
        return product > 0 ? std::numeric_limits<std::int64_t>::max()
                           : std::numeric_limits<std::int64_t>::min();
    return clampToInt64(product * 1000 / __int128(tickPeriod_.denominator));
}

std::int64_t LoggerProcessor::ticksFromMs(std::int64_t milliseconds) const
{
    // ms × denominator / (1000 × numerator), truncated once at the end: the
    // part of a second is not lost. Both products fit in 128 bits.
    return clampToInt64(__int128(milliseconds) * tickPeriod_.denominator /
                        (__int128(tickPeriod_.numerator) * 1000));
}

std::uint32_t LoggerProcessor::cycleCount() const
{
    return totalCycles_ + (decoder_ ? decoder_->completedCycles() : 0);
}

// ---- The whole processing ------------------------------------------------------

bool LoggerProcessor::run(const LoggerProcessArgs& args)
{
    bool result = false;
    try {
        closeSession();
        outputPath_ = args.outputFile;
        if (!args.loggerInfoFile.empty())
            readLoggerInfo(args.loggerInfoFile);
        if (args.setupFile.empty() && args.runFiles.size() == 1)
            return processCombinedFile(args.runFiles.front(), outputPath_);

        setupFile_.open(args.setupFile, korr::TFileStream::ModeRead | korr::TFileStream::ModeShare);
        void* view = setupFile_.mapAll(korr::MemoryMappedFile::MapCopyOnWrite);
        if (view == nullptr)
            throw korr::Exception(korr::translate("Failed to memory map setup file."));
        std::vector<std::uint8_t> setup;
        if (!copyMappedView(view, std::size_t(setupFile_.size()), setup))
            throw korr::Exception(korr::translate("Could not read the setup file."));
        setupFile_.close();
        openSetup(setup.data(), setup.size());
        if (!args.extraFile.empty())
            processExtraFile(args.extraFile);
        if (prepareSetup() && shouldContinue()) {
            totalCycles_ = 0;
            bool stopped = false;
            for (const korr::String& path : args.runFiles) {
                const bool done = processRunFile(path);
                if (!shouldContinue()) {
                    stopped = true;
                    break;
                }
                if (!done)
                    message(korr::String(korr::translate("Error processing log run: ")) + path);
            }
            if (!stopped && shouldContinue()) {
                writeChannels();
                result = writeFile();
            }
        }
    } catch (const std::exception& e) {
        message(korr::String(korr::translate("Error processing log: %0")).arg(korr::messageOf(e)));
        result = false;
    }
    closeSession();
    return result;
}

bool LoggerProcessor::processCombinedFile(const korr::String& path, const korr::String& outputPath)
{
    bool result = false;
    try {
        closeSession();
        outputPath_ = outputPath;
        result = processCombined(path);
    } catch (const std::exception& e) {
        message(korr::String(korr::translate("Error processing data: %0")).arg(korr::messageOf(e)));
        result = false;
    }
    closeSession();
    return result;
}

bool LoggerProcessor::processCombined(const korr::String& path)
{
    setupFile_.open(path, korr::TFileStream::ModeRead | korr::TFileStream::ModeShare);
    korr::TFileStream& file = setupFile_.stream();
    const std::uint64_t fileSize = file.size();
    std::uint8_t header[kCombinedHeaderSize];
    if (fileSize < kCombinedHeaderSize)
        throw korr::Exception(korr::translate("Invalid file (not a combined log + setup)."));
    file.seek(0, korr::TStream::FromStart);
    file.read(header, kCombinedHeaderSize);
    if (std::memcmp(header, kCombinedFileSignature, kCombinedSignatureSize) != 0)
        throw korr::Exception(korr::translate("Invalid file (not a combined log + setup)."));
    const std::uint64_t setupStart = u64At(header + 24);
    const std::uint64_t setupEnd = u64At(header + 36);
    // A setup area beyond the end of the file would be mapped past it.
    if (setupEnd <= setupStart || setupEnd > fileSize)
        throw korr::Exception(
            korr::translate("File does not appear to contain a valid setup area."));

    const std::uint64_t viewOffset = setupFile_.alignDown(setupStart);
    const std::uint64_t viewLength = setupEnd - viewOffset;
    if (viewLength > std::numeric_limits<std::size_t>::max())
        throw korr::Exception(korr::translate("Failed to memory map setup area in log binary."));
    void* view =
        setupFile_.map(viewOffset, std::size_t(viewLength), korr::MemoryMappedFile::MapCopyOnWrite);
    if (view == nullptr)
        throw korr::Exception(korr::translate("Failed to memory map setup area in log binary."));
    const std::uint64_t setupSize = setupEnd - setupStart;
    SetupSignature signature{static_cast<std::uint8_t*>(view) + (setupStart - viewOffset),
                             setupSize};
    std::vector<std::uint8_t> setup;
    if (!korr::MemoryMappedFile::guardedAccess(view, std::size_t(viewLength), mendSignature,
                                               &signature) ||
        !copyMappedView(signature.setup, std::size_t(setupSize), setup))
        throw korr::Exception(korr::translate("Could not read the setup area of the log binary."));
    setupFile_.unmap(view);
    openSetup(setup.data(), setup.size());
    setup = {};
    if (!prepareSetup())
        return false;

    totalCycles_ = 0;
    if (fileSize > setupEnd) {
        file.seek(std::int64_t(setupEnd), korr::TStream::FromStart);
        const bool done = containRun([&] { return processLogRun(file, fileSize - setupEnd); });
        if (!done && shouldContinue())
            message(korr::String(korr::translate("Error processing one of the log runs.")));
    }
    // A stop ended the run; what was decoded is saved all the same.
    writeChannels();
    return writeFile();
}

bool LoggerProcessor::prepareSetup()
{
    if (!checkLoggerType()) {
        message(korr::String(korr::translate("Error processing setup.")));
        return false;
    }
    collectChannels();
    return true;
}

void LoggerProcessor::closeSession()
{
    session_.close();
    setupFile_.close();
}

void LoggerProcessor::setLoggerInfo(const LoggerInfo& info)
{
    checkPageGeometry(info.pageSize, info.eccSize);
    loggerInfo_ = info;
    setPageGeometry(info.pageSize, info.eccSize);
    lumo::logger::writeLoggerNotes(notes_, application_, loggerType_, loggerInfo_);
}

void LoggerProcessor::writeLoggerNotes()
{
    const LoggerInfo info = loggerInfo_;
    setLoggerInfo(info);
}

void LoggerProcessor::openSetup(const void* data, std::uint64_t size)
{
    if (session_.open(data, size, StoreOpenMode::Update) != ZP5_OK)
        throw korr::Exception(korr::translate("Failed to open zephrin setup."));
}

void LoggerProcessor::readLoggerInfo(const korr::String& path)
{
    LoggerInfo info = loadLoggerInfo(path, *this);
    reportLoggerInfo(info, path, loggerType_, *this);
    setLoggerInfo(info);
}

void LoggerProcessor::processExtraFile(const korr::String&) {}

void LoggerProcessor::readSourceItem(const Zephrin5::Item& logger, const Zephrin5::Item& item,
                                     RecordChannel& channel)
{
    SourceLookup(rootItem(), loggerType_, tickPeriod_).readSourceItem(logger, item, channel);
}

bool LoggerProcessor::matchesId(const Zephrin5::Item& item, const RecordChannel& channel)
{
    return SourceLookup(rootItem(), loggerType_, tickPeriod_).matchesId(item, channel);
}

bool LoggerProcessor::matchesType(const Zephrin5::Item& item, const RecordChannel& channel)
{
    return SourceLookup(rootItem(), loggerType_, tickPeriod_).matchesType(item, channel);
}

bool LoggerProcessor::matchesMask(const Zephrin5::Item& item, const RecordChannel& channel)
{
    return SourceLookup(rootItem(), loggerType_, tickPeriod_).matchesMask(item, channel);
}

void LoggerProcessor::collectChannels()
{
    const Lookup lookup(*this);
    const std::vector<RecordChannel*> collected = lookup.collectChannels(recordChannels_);
    outputChannels_.insert(outputChannels_.end(), collected.begin(), collected.end());
}

void LoggerProcessor::writeRunBeacons()
{
    if (output_)
        output_->writeRunBeacons(*this);
}

void LoggerProcessor::writeChannels()
{
    if (output_)
        output_->writeChannels(*this);
}

bool LoggerProcessor::writeFile()
{
    message(korr::String(korr::translate("Writing file (this may take a moment)...")));
    const int result = session_.saveAs(outputPath_);
    progressSignal(1.0);
    const int error = session_.handle() ? ZP5_lastError(session_.handle()) : result;
    // A store write that failed earlier has posted its error: the file keeps
    // what was written, but the processing did not succeed.
    const bool outputFailed = output_ && output_->failed();
    if (result == ZP5_OK && error == ZP5_OK)
        return !outputFailed;
    korr::String text =
        korr::String::fromUtf8(session_.handle() ? ZP5_lastErrorString(session_.handle()) : "");
    if (text.empty())
        text = korr::String(std::to_string(result != ZP5_OK ? result : error));
    message(korr::String(korr::translate("Zephrin Error: %0")).arg(text));
    return false;
}

Zephrin5::Item LoggerProcessor::rootItem() const
{
    if (session_.handle() == nullptr)
        return Zephrin5::Item();
    return Zephrin5::Item(ZP5_getRoot(session_.handle()));
}

Zephrin5::Item LoggerProcessor::loggerItem() const
{
    const Zephrin5::Item root = rootItem();
    if (root.handle() == nullptr)
        return Zephrin5::Item();
    return stf::attachedChild(root, loggerType_);
}

bool LoggerProcessor::requireLoggerItem()
{
    if (!loggerItem().isDetached())
        return true;
    message(korr::String(korr::translate("Invalid logger type in setup file.")));
    return false;
}

void LoggerProcessor::writeEcuInfo()
{
    writeEcuInfoItem(loggerItem(), loggerInfo_.name, loggerInfo_.version, loggerInfo_.identity);
}

// ---- Runs ----------------------------------------------------------------------

void LoggerProcessor::startRun()
{
    runTimeBase_ = scaled(totalCycles_);
    lastRunId_.reset();
    partialFrameDone_ = false;
    runBeacons_.clear();
    beaconsSeen_ = 0;
    statusBeacon_.reset();
    statusRecordsOwed_ = 0;
    dataIndex_.reset();
}

bool LoggerProcessor::processLogRun(korr::TStream& source, std::uint64_t length)
{
    startRun();
    EccPageStream stream(source, pageSize_, eccSize_, length, this);
    const bool done = processRun(stream);
    writeRunBeacons();
    return done;
}

bool LoggerProcessor::processRunFile(const korr::String& path)
{
    return containRun([&] {
        korr::TFileStream file(path, korr::TFileStream::ModeRead | korr::TFileStream::ModeShare);
        return processLogRun(file, 0);
    });
}

bool LoggerProcessor::containRun(const std::function<bool()>& run)
{
    korr::String error;
    try {
        return run();
    } catch (const std::exception& e) {
        error = korr::messageOf(e);
    }
    message(error, korr::logging::Level::Error);
    endFailedRun();
    return false;
}

void LoggerProcessor::endFailedRun()
{
    // The error of one run file ends that run alone: what was decoded stays,
    // with its frame under way abandoned and its beacons, and the cycles
    // count on for the next run.
    if (!decoding_)
        return;
    decoding_ = false;
    decoder_->flush();
    totalCycles_ += decoder_->completedCycles();
    try {
        writeRunBeacons();
    } catch (const std::exception& e) {
        message(korr::messageOf(e), korr::logging::Level::Error);
    }
}

bool LoggerProcessor::processRun(EccPageStream& stream)
{
    if (!decoder_) {
        message(korr::String(korr::translate("Record sequence decoder was not created.")));
        return false;
    }
    decoder_->reset();
    decoding_ = true;
    std::uint64_t remaining = stream.dataLength();
    std::vector<std::uint8_t> page(stream.pageSize());
    while (remaining > 0) {
        const auto size = std::size_t(std::min<std::uint64_t>(remaining, page.size()));
        if (!stream.read(page.data(), size))
            throw korr::Exception(korr::String(korr::translate("Unrecoverable ECC error")));
        remaining -= size;
        processPage(page.data(), size);
        if (!shouldContinue())
            return false;
    }
    decoding_ = false;
    decoder_->flush();
    totalCycles_ += decoder_->completedCycles();
    return true;
}

void LoggerProcessor::processPage(const std::uint8_t* data, std::size_t size)
{
    DataReader page(data, size);
    std::uint8_t idBytes[2];
    page.readBytes(idBytes, 2);
    const std::uint16_t runId = word(idBytes);
    if (lastRunId_ && *lastRunId_ != runId) {
        decoder_->flush();
        runTimeBase_ = scaled(cycleCount());
    }
    lastRunId_ = runId;
    pageStartCycle_ = cycleCount();
    pageStartTick_ = decoder_->currentTick();

    // Status records owed by the last status beacon come first.
    readStatusRecords(page);

    while (page.remaining() >= Beacon::kSize && word(page.current()) != kEndOfBeacons) {
        Beacon beacon;
        page.readBytes(beacon.bytes.data(), Beacon::kSize);
        beacon.setTime(std::uint32_t(std::int64_t(beacon.time()) + ms(runTimeBase_)));
        switch (beacon.type()) {
        case kDataIndexBeacon:
            if (dataIndex_ && dataIndex_->dataIndexSequence() != beacon.dataIndexSequence()) {
                Beacon marker;
                marker.bytes[0] = kMarkerBeacon;
                marker.setTime(
                    std::uint32_t(ms(scaled(pageStartCycle_) + std::int64_t(pageStartTick_))));
                storeBeacon(marker);
            }
            dataIndex_ = beacon;
            break;
        case kStatusBeacon: {
            statusBeacon_ = beacon;
            statusRecordsOwed_ = beacon.bytes[2];
            readStatusRecords(page);
            // Bytes 2 and 3 hold the record count here; the stored copy takes
            // month and day from the beacon before it.
            Beacon stored = beacon;
            stored.bytes[2] = runBeacons_.empty() ? 1 : runBeacons_.back().bytes[2];
            stored.bytes[3] = runBeacons_.empty() ? 1 : runBeacons_.back().bytes[3];
            storeBeacon(stored);
            break;
        }
        default:
            storeBeacon(beacon);
            break;
        }
        if (!shouldContinue())
            return;
    }

    // Without the end word the page holds no frame data.
    if (page.remaining() < 2)
        return;
    std::uint8_t end[2];
    page.readBytes(end, 2);
    if (word(end) != kEndOfBeacons)
        return;
    if (!partialFrameDone_)
        skipPartialStartFrame(page);
    decoder_->decode(page);
}

void LoggerProcessor::storeBeacon(const Beacon& beacon)
{
    ++beaconsSeen_;
    if (runBeacons_.size() < kMaxStoredBeacons)
        runBeacons_.push_back(beacon);
}

void LoggerProcessor::skipPartialStartFrame(DataReader& page)
{
    if (!dataIndex_)
        return;
    const std::uint32_t offset = dataIndex_->dataIndexOffset();
    if (offset == 0) {
        partialFrameDone_ = true;
        return;
    }
    if (!decoder_)
        throw korr::Exception(korr::String("skipPartialStartFrame: null decoder_"));
    const std::uint32_t frameSize = decoder_->frameSize();
    if (offset > frameSize)
        throw korr::Exception(korr::String(
            korr::translate("Invalid offset in data index beacon (larger than frame size)")));
    const std::uint32_t rest = frameSize - offset;
    if (page.remaining() < rest) {
        // The partial frame goes on on the next page.
        page.skip(page.remaining());
        return;
    }
    page.skip(rest);
    partialFrameDone_ = true;
    runTimeBase_ = -(ticksFromMs(dataIndex_->time()) + decoder_->tickAtOffset(offset));
}

// ---- Status records ------------------------------------------------------------

void LoggerProcessor::readStatusRecords(DataReader& page)
{
    while (page.remaining() >= kStatusRecordSize && statusRecordsOwed_ > 0) {
        std::uint8_t record[kStatusRecordSize];
        page.readBytes(record, kStatusRecordSize);
        --statusRecordsOwed_;
        if (statusBeacon_ && statusBeacon_->bytes[1] == 0)
            readStatusRecord(record);
    }
}

void LoggerProcessor::readStatusRecord(const std::uint8_t* record)
{
    std::size_t at = 0;
    while (at + 2 <= kStatusRecordSize) {
        const std::uint16_t id = word(record + at);
        if (id == 0 || !isKnownRecordType(recordType(id)))
            return;
        const std::size_t length = recordDataLength(recordType(id));
        if (at + 2 + length > kStatusRecordSize)
            return;
        StatusChannelPair& pair = statusPair(id);
        pair.time->setSample(statusBeacon_->bytes.data() + 8, 4);
        pair.value->setSample(record + at + 2, length);
        at += 2 + length;
    }
}

StatusChannelPair& LoggerProcessor::statusPair(std::uint16_t recordId)
{
    auto found = statusPairs_.find(recordId);
    if (found != statusPairs_.end())
        return found->second;
    StatusChannelPair pair;
    const std::size_t length = recordDataLength(recordType(recordId));
    pair.value = std::make_unique<RecordChannel>(recordId, length);
    pair.value->setByteMask((1u << length) - 1);
    korr::String source;
    const auto channel = recordChannels_.find(recordId);
    if (channel != recordChannels_.end()) {
        source = channel->second->name();
    } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", unsigned(recordId));
        source = korr::String(hex);
    }
    pair.value->setName(korr::String("~Z:") + source);
    // The times are little-endian milliseconds, stored as they come.
    pair.time = std::make_unique<RecordChannel>(recordId, 4);
    pair.time->setReverse(false);
    pair.time->setName(korr::String("~T:") + pair.value->name());
    outputChannels_.push_back(pair.value.get());
    return statusPairs_.emplace(recordId, std::move(pair)).first->second;
}

} // namespace lumo::logger
