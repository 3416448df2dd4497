/*
 * Turns a recorded PC log into an STF store by resampling its streams at fixed periods. prepare()
 * looks at the start of the streams to propose rate codes; those settings go to the exporter,
 * whose run() wraps convert() and drops the reader afterwards. convert() checks rates and length
 * first, then appends items stream by stream through helpers that throw when the store refuses
 * something, and saves last. The resampler is handed the exporter's progress value and cancel
 * flag, so a long fill can report and be stopped.
 */
#include "app/logging/PCLoggingExporter.h"

#include "analysis/logs/QloChannelHeader.h"
#include "analysis/logs/QloChannelInfo.h"
#include "analysis/logs/QloFileReader.h"
#include "analysis/logs/QloReaderStream.h"
#include "analysis/logs/RateHistogram.h"
#include "app/logging/DataChannel.h"
#include "core/foundation/base/Exception.h"
#include "ecu/objects/BitString.h"
#include "ecu/values/DataTypes.h"
#include "ecu/values/StoreItems.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cstring>
#include <ctime>
#include <string>

namespace txcore {

namespace {

// The index into this table is the rate code, which convert() also writes to the store, so
// reordering entries would change what a code means. prepare() relies on the values ascending.
constexpr std::uint32_t kPeriods[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};

constexpr std::uint16_t kLogItem = 3;
constexpr std::uint16_t kEcuItem = 176;
constexpr std::uint16_t kSourceItem = 100;
constexpr std::uint16_t kDataItem = 135;
constexpr std::uint16_t kRateItem = 133;
constexpr std::uint16_t kOutputItem = 107;
constexpr std::uint16_t kMarkerItem = 137;
constexpr std::uint16_t kNotesItem = 138;
constexpr std::uint16_t kBitStringItem = 120;
constexpr std::uint16_t kFunctionStringItem = 132;
constexpr std::uint16_t kName = 1002;

const wchar_t* const kNoteMonths[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                      L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

// A wchar_t may hold a whole code point, so values above 0xFFFF are split into a surrogate pair:
// 0x1F600 less 0x10000 is 0xF600, whose upper ten bits give 0xD83D and lower ten 0xDE00. Where
// wchar_t has 16 bits, existing pairs pass through unchanged.
std::u16string utf16(const korr::String& text)
{
    const std::wstring wide = text.ToStdWstring();
    std::u16string out;
    out.reserve(wide.size());
    for (wchar_t c : wide) {
        const std::uint32_t u = static_cast<std::uint32_t>(c);
        if (u > 0xFFFF) {
            out.push_back(static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(u));
        }
    }
    return out;
}

// The store calls that build the file: a refusal ends the conversion.
[[noreturn]] void refused(const Zephrin5::Item& item)
{
    korr::String why = korr::String(item.lastErrorText());
    throw korr::Exception(korr::String(korr::translate("The STF file could not be built: ")) + why);
}

void check(int result, const Zephrin5::Item& item)
{
    if (result != ZP5_OK)
        refused(item);
}

Zephrin5::Item append(const Zephrin5::Item& parent, std::uint16_t key)
{
    Zephrin5::Item child = parent.appendChild(key);
    // A refused child has no handle to ask for an error text, so the parent's text is reported.
    if (!child.handle())
        refused(parent);
    return child;
}

// The stored width is sizeof T, so callers name T explicitly; without that, a literal such as 1
// would be written as an int.
template <class T>
void setValue(const Zephrin5::Item& item, std::uint16_t vid, T value)
{
    check(item.setBytes(vid, &value, sizeof value), item);
}

void setText(const Zephrin5::Item& item, std::uint16_t vid, const korr::String& text)
{
    check(item.setUtf16(vid, utf16(text)), item);
}

// The low byte of the type selects the reading: 72 is a double, 68 a float, and bit 0x80 marks a
// signed integer. The signed case casts the payload first, so 64 one-bits give -1.0 and not about
// 1.8e19.
double varAsDouble(const vellora::Var& v)
{
    const std::uint32_t code = v.type() & 0xFF;
    if (code == 72)
        return v.asDouble();
    if (code == 68)
        return v.asFloat();
    if (code & 0x80)
        return static_cast<double>(static_cast<std::int64_t>(v.payload()));
    return static_cast<double>(v.payload());
}

// Picks one conversion in a fixed order: bit strings, function string, function table, then plain
// scaling. An output that has several gets the first of them. The item is returned so that
// convert() can reference it from the output item.
Zephrin5::Item writeOutputConversion(const Zephrin5::Item& log, const lumo::QloChannelOutput& out)
{
    Zephrin5::Item item;
    if (!out.bitStrings.empty()) {
        item = append(log, kBitStringItem);
        setText(item, kName, out.name + "_BS");
        vellora::BitString bits;
        // The index in the list is the bit position, so the third text describes bit 2.
        for (std::size_t i = 0; i < out.bitStrings.size(); ++i)
            bits.appendBit(static_cast<unsigned>(i), out.bitStrings[i]);
        if (!bits.writeTo(item))
            refused(item);
    } else if (out.functionString) {
        item = append(log, kFunctionStringItem);
        setText(item, kName, out.name + "_Enum");
        if (!out.functionString->writeTo(item))
            refused(item);
    } else if (out.functionTable) {
        item = vellora::writeFunctionTableItem(log, out.name, *out.functionTable);
        if (!item.handle())
            refused(log);
    } else {
        // Raw to engineering value: the output's own scaling, then its
        // user scalar's adjustment (the description's adjusted factors).
        item = vellora::writeScalingItem(log, out.name, out.combinedScaling);
        if (!item.handle())
            refused(log);
    }
    if (out.endianSwap)
        setValue<std::uint8_t>(item, 6055, 1);
    if (out.bitmask != 0) {
        // The mask is stored at three widths, and a narrower one keeps just the low bits: 0x12345
        // becomes 0x2345 in the 16-bit value and stays whole in the other two. A zero mask writes
        // none of them.
        setValue<std::uint16_t>(item, 1048, static_cast<std::uint16_t>(out.bitmask));
        setValue<std::uint32_t>(item, 10016, static_cast<std::uint32_t>(out.bitmask));
        setValue<std::uint64_t>(item, 13500, out.bitmask);
    }
    setValue<double>(item, 1005, varAsDouble(out.minimum));
    setValue<double>(item, 1006, varAsDouble(out.maximum));
    // A double rounds large integers beyond 2^53, so an integer limit is also stored as its 64-bit
    // payload with a type code. Types with bit 0x40, which the codes 68 (0x44) and 72 (0x48) both
    // have, get the double alone. Minimum and maximum are tested separately because each carries
    // its own type.
    if (!(out.minimum.type() & 0x40)) {
        setValue<std::uint8_t>(item, 6059, vellora::storageTypeCode(out.minimum.type(), false));
        setValue<std::uint64_t>(item, 13503, out.minimum.payload());
    }
    if (!(out.maximum.type() & 0x40)) {
        setValue<std::uint8_t>(item, 6061, vellora::storageTypeCode(out.maximum.type(), false));
        setValue<std::uint64_t>(item, 13505, out.maximum.payload());
    }
    setValue<std::uint8_t>(item, 1009, out.isSigned ? 1 : 0);
    setValue<std::uint8_t>(item, 1010, out.size == 1 ? 1 : out.size == 2 ? 0 : 10);
    return item;
}

void writeMarker(const Zephrin5::Item& log, std::uint32_t t)
{
    Zephrin5::Item m = append(log, kMarkerItem);
    setValue<std::uint16_t>(m, 1073, 0);
    setValue<std::uint8_t>(m, 1072, 0);
    setValue<std::uint8_t>(m, 1071, 0);
    // Splits t, in milliseconds, into clock fields: 3723004 gives 1 hour, 2 minutes, 3 seconds and
    // 4 ms. Hours wrap at 24, so 90000000 (25 hours) gives 1, while value 1018 below keeps the
    // full count.
    setValue<std::uint8_t>(m, 1070, static_cast<std::uint8_t>(t / 3600000 % 24));
    setValue<std::uint8_t>(m, 1069, static_cast<std::uint8_t>(t / 60000 % 60));
    setValue<std::uint8_t>(m, 1068, static_cast<std::uint8_t>(t / 1000 % 60));
    setValue<std::uint16_t>(m, 1067, static_cast<std::uint16_t>(t % 1000));
    setValue<std::uint8_t>(m, 1074, 1);
    setValue<std::uint32_t>(m, 1018, t);
}

korr::String notesText(const korr::String& ecuName, const korr::String& ecuVersion,
                       const korr::String& sourceNotes)
{
    std::tm tm{};
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &tm);
    const korr::String date = korr::String("%1 %2 %3")
                                  .arg(tm.tm_mday)
                                  .arg(korr::String(kNoteMonths[tm.tm_mon % 12]))
                                  .arg(tm.tm_year + 1900);
    // Minutes are padded to two digits but hours are not: five past nine reads 9:05.
    const korr::String time = korr::String("%1:%2").arg(tm.tm_hour).arg(tm.tm_min, 2, 10, '0');
    korr::String text =
        korr::String(
            korr::translate(
                "PC log of ECU type '%1' version '%2'\r\nConverted to STF format on %3 at %4\r\n"))
            .arg(ecuName)
            .arg(ecuVersion)
            .arg(date)
            .arg(time);
    // Appended after the placeholders are filled, so a "%1" inside the source's own notes stays
    // plain text.
    return text + sourceNotes;
}

} // namespace

std::uint32_t exportPeriodMs(int rateCode)
{
    return rateCode >= 0 && rateCode <= 9 ? kPeriods[rateCode] : 0;
}

korr::String exportRateText(int rateCode)
{
    const std::uint32_t period = exportPeriodMs(rateCode);
    if (period == 0)
        return {};
    // The other codes divide: code 4 (20 ms) gives 50 Hz and code 9 (1000 ms) gives 1 Hz.
    if (rateCode == 0)
        return korr::String(korr::translate("%1 KHz")).arg(1);
    return korr::String(korr::translate("%1 Hz")).arg(1000.0 / period);
}

bool PCLoggingExportSettings::prepare()
{
    lumo::QloFileReader reader;
    if (!reader.open(sourcePath))
        return false;
    channels.resize(reader.channelCount());
    for (std::size_t i = 0; i < reader.channelCount(); ++i) {
        lumo::QloReaderStream& stream = reader.channel(i);
        const lumo::QloChannelInfo& info = stream.header().channelInfo();
        Channel& entry = channels[i];
        entry.streamName = info.sourceName;
        // A stream without outputs is labelled by its source name and not measured: its rateCode
        // stays as it was, 0 (1 ms) on a fresh entry. A described stream without samples skips the
        // measuring below in the same way.
        if (info.outputs.empty()) {
            entry.label = info.sourceName;
            continue;
        }
        for (const lumo::QloChannelOutput& out : info.outputs) {
            if (!entry.label.empty())
                entry.label += "\n";
            entry.label += out.name;
        }
        stream.seekTick(0);
        lumo::RateHistogram histogram;
        std::uint64_t previous = 0;
        if (!stream.nextSampleTime(previous))
            continue;
        std::uint64_t t = 0;
        // At most 2000 further samples are read, so a long stream need not be scanned to its end.
        // Repeated or backward stamps add no interval, yet previous still follows them, so the
        // next interval starts from the latest stamp.
        for (int n = 0; n < 2000 && stream.nextSampleTime(t); ++n) {
            if (t > previous)
                histogram.add((t - previous) / 1000);
            previous = t;
        }
        const int b = histogram.typicalBucket();
        int code = 9;
        // Takes the longest period not above 2^b ms: bucket 4 means 16 ms, 20 is the first period
        // above it, so the code is 3 (10 ms). For bucket 10, 1024 ms, no period is larger and code
        // 9 stands.
        for (int c = 0; c <= 9; ++c) {
            if (kPeriods[c] > (1u << b)) {
                code = c > 0 ? c - 1 : 0;
                break;
            }
        }
        entry.rateCode = code;
    }
    reader.close();
    return true;
}

PCLoggingExporterImpl::PCLoggingExporterImpl(PCLoggingExportSettings settings)
    : settings_(std::move(settings))
{}

PCLoggingExporterImpl::~PCLoggingExporterImpl() = default;

bool PCLoggingExporterImpl::run()
{
    // The local destructor releases the reader on every way out of convert(), a thrown exception
    // included. Calling convert() directly leaves reader_ set.
    struct ReaderRelease
    {
        std::unique_ptr<lumo::QloFileReader>& reader;
        ~ReaderRelease()
        {
            if (reader)
                reader->close();
            reader.reset();
        }
    } release{reader_};
    return convert();
}

void PCLoggingExporterImpl::throwWhenCancelled() const
{
    if (cancelled())
        throw korr::Exception(korr::String(korr::translate("Export cancelled.")));
}

bool PCLoggingExporterImpl::convert()
{
    reader_ = std::make_unique<lumo::QloFileReader>();
    if (!reader_->open(settings_.sourcePath))
        return false;
    const std::size_t n = reader_->channelCount();
    // Streams beyond the settings list keep these defaults, which must agree with each other: code
    // 4 is the 20 ms period. Surplus settings entries are ignored.
    std::vector<std::uint32_t> periods(n, 20);
    std::vector<std::uint8_t> codes(n, 4);
    for (std::size_t i = 0; i < settings_.channels.size() && i < n; ++i) {
        const std::int32_t code = settings_.channels[i].rateCode;
        if (code < 0 || code > 9)
            return false;
        codes[i] = static_cast<std::uint8_t>(code);
        periods[i] = kPeriods[code];
    }
    const std::int64_t start = 0;
    const std::int64_t end = static_cast<std::int64_t>(reader_->endTime());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t periodUs = std::uint64_t(periods[i]) * 1000;
        // The tick count is rounded up: 1000001 us at 20 ms gives (1000001 + 19999) / 20000 = 51.
        // All streams are checked before the store is created, so a refusal comes before any
        // resampling. A log with end 0 passes.
        if (end > 0 && (std::uint64_t(end) + periodUs - 1) / periodUs > tickLimit_)
            throw korr::Exception(
                korr::String(korr::translate("The log is too long to export at %1 ms per sample"))
                    .arg(periods[i]));
    }

    Zephrin5::Session session;
    Zephrin5::Item root(ZP5_getRoot(session.handle()));
    if (!root.handle())
        throw korr::Exception(korr::String(korr::translate("The STF file could not be built")));
    Zephrin5::Item log = append(root, kLogItem);
    setValue<std::uint8_t>(log, 6048, 1);

    Zephrin5::Item ecu = append(log, kEcuItem);
    setText(ecu, kName, reader_->ecuType());
    char version[5] = {};
    const std::string ansi = reader_->ecuVersion().toStdString();
    // Copies at most five characters. A shorter version is followed by zeros; one of five or more
    // has no terminator. All five bytes are stored either way.
    std::memcpy(version, ansi.data(), std::min<std::size_t>(ansi.size(), 5));
    check(ecu.setBytes(1003, version, 5), ecu);

    setValue<std::int32_t>(log, 1018, static_cast<std::int32_t>(end / 1000));

    std::vector<std::unique_ptr<DataChannel>> channels;
    streamCount_ = static_cast<std::uint32_t>(n);
    for (std::size_t i = 0; i < n; ++i) {
        throwWhenCancelled();
        streamIndex_ = static_cast<std::uint32_t>(i);
        lumo::QloReaderStream& stream = reader_->channel(i);
        const lumo::QloChannelInfo& info = stream.header().channelInfo();
        // The source, data and rate items share this name and no reference is created between them
        // here, so their three setText calls must keep using the same string.
        const korr::String name = info.sourceName + "_SRC";
        std::uint32_t type = stream.header().valueTypeCode();
        // Without a type code in the header the data size takes its place: a 4-byte stream gets
        // type 4.
        if (type == 0)
            type = stream.header().dataSize();
        const bool bigEndian = type == 2;

        Zephrin5::Item source = append(log, kSourceItem);
        setText(source, kName, name);
        setValue<std::uint16_t>(source, 1015, info.comcode);
        setValue<std::uint32_t>(source, 10030, info.comcode32);
        setValue<std::uint8_t>(source, 6050, vellora::storageTypeCode(type, bigEndian));

        Zephrin5::Item data = append(log, kDataItem);
        setText(data, kName, name);

        // A stream without a description ("size" 0) has its header's value
        // size.
        const std::uint32_t size = info.size != 0 ? info.size : stream.header().dataSize();
        unsigned width = 0;
        // The two floating-point codes fix the width themselves; other types go by the size. An
        // unhandled size ends the whole conversion, not just this stream.
        if (type == 0x44)
            width = 4;
        else if (type == 0x48)
            width = 8;
        else if (size == 1 || size == 2 || size == 3 || size == 4 || size == 8)
            width = size;
        else
            throw korr::Exception(
                korr::String(korr::translate("Unhandled element size (%0) for channel \"%1\""))
                    .arg(size)
                    .arg(info.sourceName));
        auto channel = std::make_unique<DataChannel>(width);
        ChannelResampler resampler(*channel, stream, start, end, periods[i], bigEndian);
        resampler.setProgress(&progress_, static_cast<std::uint32_t>(i),
                              static_cast<std::uint32_t>(n));
        resampler.setCancel(&cancel_);
        // When a cancel cuts the fill short, the exception leaves before the partial channel
        // reaches its data item.
        if (!resampler.fill())
            throwWhenCancelled();
        check(channel->write(data), data);
        // Channels are kept until the store is saved and closed, not freed per stream, so memory
        // use grows with the number of streams.
        channels.push_back(std::move(channel));

        Zephrin5::Item rate = append(log, kRateItem);
        setText(rate, kName, name);
        setValue<std::uint8_t>(rate, 1050, codes[i]);

        for (const lumo::QloChannelOutput& out : info.outputs) {
            Zephrin5::Item conversion = writeOutputConversion(log, out);
            Zephrin5::Item output = append(log, kOutputItem);
            setText(output, kName, out.name);
            setValue<std::uint8_t>(output, 1050, codes[i]);
            // References need live handles, so the source and the conversion are appended before
            // the output that points at them.
            check(ZP5_createReference(output.handle(), 1, kName, source.handle()), output);
            check(ZP5_createReference(output.handle(), 65, kName, conversion.handle()), output);
        }
    }

    for (const lumo::QloMarker& m : reader_->markers())
        writeMarker(log, static_cast<std::uint32_t>(m.time));

    Zephrin5::Item notes = append(root, kNotesItem);
    setText(notes, 1135, notesText(reader_->ecuType(), reader_->ecuVersion(), reader_->notes()));

    // The last point at which a cancel counts; once the save has begun it runs to its end.
    throwWhenCancelled();
    bool saved;
    if (settings_.outputPath.empty()) {
        saved = session.saveToMemory(image_);
    } else {
        const std::u16string path = utf16(settings_.outputPath);
        saved = session.save(Zephrin5::Location::path(path)) == ZP5_OK;
    }
    session.close();
    // Set even when the save failed, so success is read from the return value and not from
    // progress().
    progress_.store(100, std::memory_order_relaxed);
    channels.clear();
    return saved;
}

} // namespace txcore
