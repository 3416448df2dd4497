// The store output of a processed ECU log: a new store whose root holds the
// log item (type 3: run time, the ECU definition's item 176, per channel a
// source 100, samples 135, rate 133, scaling and channel 107 items, the
// segment and beacon marks 137), the enciphered calibration copy (146) and
// the description with the notes (138). EcuLogStoreItems.h has the pieces.
#include "analysis/logger/EcuLogStoreItems.h"
#include "analysis/logger/LogProcessor.h"
#include "analysis/logger/LoggerStoreOutput.h"
#include "analysis/logs/StfChannels.h"
#include "analysis/logs/StfFormat.h"
#include "analysis/logs/StfRates.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/ICalibration.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

namespace vellora {
namespace {

using lumo::stf::writeExact;

constexpr std::uint16_t kTidCalibrationCopy = 146;
constexpr std::uint8_t kEcuLogMark = 1;
constexpr std::size_t kVersionBytes = 5;
constexpr std::uint16_t kDisplayHexadecimal = 1;

// What a store call that should not fail reports when it does.
[[noreturn]] void storeFailed(const Zephrin5::Session& session)
{
    throw ProcessLogException(korr::String(korr::translate("Failed to write zephrin file [%0]"))
                                  .arg(ZP5_lastError(session.handle())));
}

class StoreWriter
{
public:
    explicit StoreWriter(const Zephrin5::Session& session) : session_(session) {}

    Zephrin5::Item append(const Zephrin5::Item& parent, std::uint16_t tid) const
    {
        const Zephrin5::Item item = parent.appendChild(tid);
        if (!item.handle())
            storeFailed(session_);
        return item;
    }
    void check(bool ok) const
    {
        if (!ok)
            storeFailed(session_);
    }
    void text(const Zephrin5::Item& item, std::uint16_t vid, const korr::String& value) const
    {
        check(item.setUtf16(vid, value.toUtf16()) == ZP5_OK);
    }
    void reference(const Zephrin5::Item& from, std::uint16_t id, const Zephrin5::Item& to) const
    {
        check(ZP5_createReference(from.handle(), id, lumo::stf::VID_NAME, to.handle()) == ZP5_OK);
    }

private:
    const Zephrin5::Session& session_;
};

// The period in microseconds of a channel that has one, else its rate code.
void writeRate(const StoreWriter& out, const Zephrin5::Item& item,
               const LogProcessorChannel& channel)
{
    if (channel.interval != 0)
        out.check(writeExact(item, lumo::stf::VID_RATE_MICROSECONDS,
                             std::uint32_t(std::min<std::uint64_t>(channel.interval, 0x7FFFFFFF))));
    else
        out.check(writeExact(item, lumo::stf::VID_RATE_TABLE, channel.rateCode));
}

// The samples of a channel as the data block of its item 135: the resampled
// samples, else the sink's file, else the sink's memory, piece by piece.
void writeSamples(const StoreWriter& out, const Zephrin5::Session& session,
                  const Zephrin5::Item& item, LogProcessorChannel& channel)
{
    if (!channel.resampled.empty()) {
        out.check(item.insertData(channel.resampled.data(), channel.resampled.size()) == ZP5_OK);
        return;
    }
    DiskBufferedChannel& sink = channel.samples;
    sink.close();
    const std::uint64_t bytes = sink.byteCount();
    if (!sink.fileName().empty() && bytes != 0) {
        const std::u16string path = sink.fileName().toUtf16();
        ZP5_DataSource source{};
        source.kind = ZP5_DATA_FILE;
        source.size = bytes;
        source.path = path.c_str();
        out.check(ZP5_insertData(item.handle(), &source, 0, bytes) == ZP5_OK);
        return;
    }
    ZP5_Value* value = ZP5_allocData(item.handle(), ZP5_VID_DATA, bytes);
    out.check(value != nullptr);
    std::uint64_t offset = 0;
    for (const std::vector<std::uint8_t>& chunk : sink.memoryChunks()) {
        if (chunk.empty())
            continue;
        out.check(ZP5_writeValue(session.handle(), value, offset, chunk.data(), chunk.size()) ==
                  ZP5_OK);
        offset += chunk.size();
    }
    out.check(writeExact(item, lumo::stf::VID_DATA_SIZE, std::uint32_t(bytes)));
}

// The local time, or UTC when the local conversion fails.
korr::DateTime localNowOrUtc()
{
    try {
        return korr::localNow();
    } catch (const std::runtime_error&) {
        return korr::utcNow();
    }
}

EcuDataRef channelRecord(const LogProcessorChannel& channel)
{
    if (channel.recordSize == 0 || !channel.comCode.isValid() || channel.comCode.isEmpty())
        return EcuDataRef{EcuDataRef::kNoAddress, 0, 0};
    return channel.comCode.toDataRef();
}

// The contexts of the object scaling items written, by name. Channels of
// one object share its items' name; a channel that logs other bytes of it
// needs other values, and its item another name, as channels find their
// scaling item by name once the store is read again.
using ScalingNames = std::vector<std::pair<korr::String, LogScalingContext>>;

korr::String distinctScalingName(ScalingNames& written, const korr::String& name,
                                 const LogScalingContext& context, std::uint32_t duplicate)
{
    korr::String candidate = name;
    for (std::uint32_t n = std::max<std::uint32_t>(duplicate, 1);; ++n) {
        const auto found = std::find_if(written.begin(), written.end(), [&](const auto& entry) {
            return entry.first == candidate;
        });
        if (found == written.end()) {
            written.emplace_back(candidate, context);
            return candidate;
        }
        if (found->second.flag == context.flag && found->second.factor == context.factor)
            return candidate;
        candidate = logChannelName(name, n);
    }
}

} // namespace

void LogProcessor::resolveChannelObjects()
{
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        LogProcessorChannel& channel = channels_[i];
        channel.index = -1;
        if (definition_) {
            const std::vector<LogChannelObject> objects =
                logChannelObjects(*definition_, channelRecord(channel));
            if (!objects.empty())
                channel.index = std::int32_t(objects.front().index);
        }
        channel.duplicate = 0;
        for (std::size_t j = 0; j < i; ++j) {
            const LogProcessorChannel& earlier = channels_[j];
            if (channel.index >= 0 ? earlier.index == channel.index
                                   : earlier.index < 0 && earlier.channel == channel.channel)
                ++channel.duplicate;
        }
    }
}

void LogProcessor::write(const korr::String& outputPath)
{
    report(korr::translate("Writing File..."));
    progress(0.0);
    if (resample_)
        resample();
    else if (runTime_ == 0)
        // A log read at its own periods without a single whole frame.
        throw BadLogFile(korr::translate("Error in log file: Zero run time"));
    progress(0.1);
    resolveChannelObjects();
    progress(0.2);

    std::optional<Zephrin5::LegacySession> made;
    try {
        made.emplace();
    } catch (const Zephrin5::Exception& e) {
        // Not of the program's own family: the caller hears a write failure.
        throw ProcessLogException(korr::String::fromUtf8(e.what()));
    }
    Zephrin5::LegacySession& session = *made;
    const StoreWriter out(session);
    const Zephrin5::Item root(ZP5_getRoot(session.handle()));
    out.check(root.handle() != nullptr);
    const Zephrin5::Item log = out.append(root, rootItemType_);
    out.check(writeExact(log, lumo::stf::VID_RUN_TIME, runTime_));
    out.check(writeExact(log, lumo::stf::VID_ECU_LOG, kEcuLogMark));

    if (definition_) {
        const Zephrin5::Item info = out.append(log, lumo::stf::TID_ECU_INFO);
        out.text(info, lumo::stf::VID_NAME, definition_->name());
        std::string version = definition_->version().mid(0, kVersionBytes).toUtf8();
        version.resize(kVersionBytes, '\0');
        out.check(ZP5_setValue(info.handle(), lumo::stf::VID_VERSION, version.data(),
                               kVersionBytes) == ZP5_OK);
        out.check(ZP5_setUtf8(info.handle(), lumo::stf::VID_TEXT,
                              definition_->identity().toJson().c_str()) == ZP5_OK);
    }

    ScalingNames scalings;
    // The record type 6 appends lies beyond the channel count and is not
    // written.
    const std::size_t count = std::min<std::size_t>(channelCount_, channels_.size());
    for (std::size_t i = 0; i < count; ++i) {
        progress(0.2 + 0.6 * double(i) / double(count));
        LogProcessorChannel& channel = channels_[i];
        ComType* own =
            definition_ && channel.index >= 0 ? definition_->valueObjectAt(channel.index) : nullptr;
        const korr::String name =
            logChannelBaseName(channel.channel, own ? own->name() : korr::String());
        const korr::String sourceName = logSourceName(name, i);

        const Zephrin5::Item source = out.append(log, lumo::stf::TID_SOURCE);
        out.text(source, lumo::stf::VID_NAME, sourceName);
        out.check(writeExact(source, lumo::stf::VID_COMMS_CODE, channel.channel));
        // The sample width: without it a reader takes every byte for a
        // sample of its own.
        out.check(writeExact(source, lumo::stf::VID_BYTE_LENGTH,
                             std::uint8_t(std::max<std::uint32_t>(channel.recordSize, 1))));

        const Zephrin5::Item data = out.append(log, lumo::stf::TID_DATA);
        out.text(data, lumo::stf::VID_NAME, sourceName);
        writeSamples(out, session, data, channel);
        // The store holds its own copy from here; a long log need not be held
        // twice while the other channels are written.
        std::vector<std::uint8_t>().swap(channel.resampled);

        const Zephrin5::Item rate = out.append(log, lumo::stf::TID_CHANNEL_PROPERTIES);
        out.text(rate, lumo::stf::VID_NAME, sourceName);
        writeRate(out, rate, channel);

        const std::vector<LogChannelObject> objects =
            definition_ ? logChannelObjects(*definition_, channelRecord(channel))
                        : std::vector<LogChannelObject>();
        if (objects.empty()) {
            const LogScalingContext context = logScalingContext(channel.recordSize, false);
            const Zephrin5::Item scaling = writePlainScalingItem(
                log, logScalingName(name, LogScalingKind::Scalar, channel.duplicate),
                channel.recordSize);
            out.check(scaling.handle() != nullptr);
            out.check(writeExact(rate, lumo::stf::VID_ADDRESS_BYTE, context.flag));
            const Zephrin5::Item output = out.append(log, lumo::stf::TID_OUTPUT);
            out.text(output, lumo::stf::VID_NAME, logChannelName(name, channel.duplicate));
            writeRate(out, output, channel);
            out.reference(output, lumo::stf::REF_SOURCE, source);
            out.reference(output, lumo::stf::REF_MATH, scaling);
            continue;
        }
        for (const LogChannelObject& match : objects) {
            ComType& object = *match.object;
            const korr::String objectName = object.name();
            const LogScalingContext context = logScalingContext(channel.recordSize, match.highByte);
            const korr::String scalingName = distinctScalingName(
                scalings,
                logScalingName(objectName, logScalingKind(object, calibration_), match.index),
                context, channel.duplicate);
            const Zephrin5::Item scaling =
                writeObjectScalingItem(log, object, calibration_, scalingName, context);
            out.check(scaling.handle() != nullptr);
            out.check(writeExact(rate, lumo::stf::VID_ADDRESS_BYTE, context.flag));
            const Zephrin5::Item output = out.append(log, lumo::stf::TID_OUTPUT);
            out.text(output, lumo::stf::VID_NAME, logChannelName(objectName, channel.duplicate));
            const korr::String units = object.units(&calibration_);
            if (!units.empty())
                out.text(output, lumo::stf::VID_UNITS, units);
            writeRate(out, output, channel);
            korr::String format = object.formatText(&calibration_);
            if (format.empty() && std::uint16_t(object.displayBase()) == kDisplayHexadecimal)
                format = korr::String("X");
            if (!format.empty())
                out.text(output, lumo::stf::VID_FORMAT, format);
            out.reference(output, lumo::stf::REF_SOURCE, source);
            out.reference(output, lumo::stf::REF_MATH, scaling);
        }
    }

    if (fileType_ == 2 || (fileType_ >= 4 && fileType_ <= 7))
        for (const LogSegment& segment : segments_) {
            if (segment.startTime == -1)
                continue;
            out.check(writeSegmentMark(out.append(log, lumo::stf::TID_MARKER),
                                       std::uint32_t(segment.startTime), segment.frameTag,
                                       segment.wrap != 0));
        }
    for (const Beacon& beacon : beacons_)
        out.check(lumo::logger::writeBeaconMark(out.append(log, lumo::stf::TID_MARKER), beacon));
    checkForAbort();

    const korr::String description =
        generateDescription_
            ? logDescription(definition_ ? definition_->identity().displayNameOrUnknown()
                                         : korr::String("Unknown"),
                             clock_ ? clock_() : localNowOrUtc(), segmentCount_, description_)
            : description_;
    if (const std::optional<std::vector<std::uint8_t>> image = serialiseCalibration(calibration_))
        if (const std::optional<std::vector<std::uint8_t>> packed =
                encipherCalibrationImage(*image)) {
            const Zephrin5::Item copy = out.append(root, kTidCalibrationCopy);
            out.check(copy.insertData(packed->data(), packed->size()) == ZP5_OK);
        }
    const Zephrin5::Item notes = out.append(root, lumo::stf::TID_NOTES);
    out.text(notes, lumo::stf::VID_TEXT, description);
    if (!notes_.empty())
        out.text(out.append(notes, lumo::stf::TID_NOTES), lumo::stf::VID_TEXT, notes_);

    checkForAbort();
    progress(0.9);
    if (session.save(Zephrin5::Location::path(outputPath.toUtf16())) != ZP5_OK)
        throw ProcessLogException(korr::String(korr::translate("Failed to write zephrin file [%0]"))
                                      .arg(ZP5_lastError(session.handle())));
    progress(1.0);
}

} // namespace vellora
