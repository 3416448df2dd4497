#include "core/foundation/archive/Archive.h"

#include "core/foundation/archive/ByteOrderMark.h"
#include "core/foundation/streams/Stream.h"
#include "core/foundation/base/StringToNumber.h"
#include "platform/codepage/CodePage.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <ostream>

namespace korr {

static_assert(std::endian::native == std::endian::little,
              "binary archives store values in the machine's byte order, little-endian");

namespace {

// Strings are read in pieces of this size, so that a damaged count meets the
// end of the data before much is allocated for it.
constexpr std::size_t kReadChunk = 0x100000;

template <class T>
void writeRaw(Archive& archive, T value)
{
    archive.writeBytes(&value, sizeof value);
}

template <class T>
T readRaw(Archive& archive)
{
    T value{};
    archive.readBytes(&value, sizeof value);
    return value;
}

template <class T>
String integerText(T value)
{
    return String(std::to_string(value));
}

// The shortest text that reads back as the same value, in the classic form
// ("0.1", "1e+06", "-2.5"), whatever the process locale.
template <class T>
String floatText(T value)
{
    if (std::isnan(value))
        return String(L"nan");
    if (std::isinf(value))
        return String(value < 0 ? L"-inf" : L"inf");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return String(std::string(buffer, result.ptr));
}

double parseFloating(const String& text, bool single)
{
    if (text.empty())
        return 0.0;
    const String t = text.trimmed().lower();
    if (t == L"nan")
        return std::numeric_limits<double>::quiet_NaN();
    if (t == L"inf" || t == L"+inf")
        return std::numeric_limits<double>::infinity();
    if (t == L"-inf")
        return -std::numeric_limits<double>::infinity();
    return single ? text.toFloat() : text.toDouble();
}

} // namespace

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------
Archive::Archive(std::int32_t mode)
    : mode_(mode), loading_((mode & ArchiveRead) != 0), binary_((mode & ArchiveText) == 0),
      reportSignal_(std::make_shared<ReportSignal>())
{}

Archive::Archive(std::istream& input, std::int32_t mode) : Archive(mode)
{
    input_ = &input;
}

Archive::Archive(std::ostream& output, std::int32_t mode) : Archive(mode)
{
    output_ = &output;
}

Archive::Archive(const Archive& other)
    : mode_(other.mode_), loading_(other.loading_), binary_(other.binary_),
      codePage_(other.codePage_), reportSignal_(other.reportSignal_), fileName_(other.fileName_),
      wideText_(other.wideText_), ids_(other.ids_), objects_(other.objects_),
      lastId_(other.lastId_), version_(other.version_), itemLimit_(other.itemLimit_)
{
    if (!other.ownedStream_) {
        input_ = other.input_;
        output_ = other.output_;
    }
}

Archive::~Archive() = default;

std::istream& Archive::input() const
{
    if (!input_)
        throw ArchiveException(translate("Attempted to get invalid input stream"));
    return *input_;
}

std::ostream& Archive::output() const
{
    if (!output_)
        throw ArchiveException(translate("Attempted to get invalid output stream"));
    return *output_;
}

void Archive::setOwnedStream(std::unique_ptr<std::ios> stream)
{
    ownedStream_ = std::move(stream);
}

void Archive::releaseOwnedStream()
{
    if (ownedStream_.get() == static_cast<std::ios*>(input_))
        input_ = nullptr;
    if (ownedStream_.get() == static_cast<std::ios*>(output_))
        output_ = nullptr;
    ownedStream_.reset();
}

std::int64_t Archive::inputRemaining() const
{
    if (!input_)
        return -1;
    std::istream& in = *input_;
    const std::streampos here = in.tellg();
    if (here == std::streampos(-1))
        return -1;
    in.seekg(0, std::ios::end);
    const std::streampos end = in.tellg();
    in.clear();
    in.seekg(here);
    if (end == std::streampos(-1) || end < here)
        return -1;
    return static_cast<std::int64_t>(end - here);
}

std::uint64_t Archive::itemLimit() const
{
    if (!binary_)
        return itemLimit_;
    const std::int64_t remaining = inputRemaining();
    if (remaining < 0)
        return itemLimit_;
    return std::max<std::uint64_t>(static_cast<std::uint64_t>(remaining), 4096);
}

void Archive::popContext()
{
    if (!context_.empty())
        context_.pop_back();
}

// ---------------------------------------------------------------------------
// Raw data and texts
// ---------------------------------------------------------------------------
void Archive::readBytes(void* buffer, std::size_t count)
{
    std::istream& in = input();
    in.read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
    if (in.fail())
        throw ArchiveReadFailException();
}

void Archive::writeBytes(const void* buffer, std::size_t count)
{
    std::ostream& out = output();
    out.write(static_cast<const char*>(buffer), static_cast<std::streamsize>(count));
    if (out.fail())
        throw ArchiveWriteFailException();
}

void Archive::writeText(const String& text)
{
    if (wideText_) {
        const std::u16string units = text.toUtf16();
        writeRaw(*this, static_cast<std::uint32_t>(units.size()));
        writeRaw(*this, std::uint8_t(1));
        if (!units.empty())
            writeBytes(units.data(), units.size() * 2);
    } else {
        const std::string bytes =
            platform::wideToMultiByte(platform::CP_1252, text.wc_str(), text.length());
        writeRaw(*this, static_cast<std::uint32_t>(bytes.size()));
        writeRaw(*this, std::uint8_t(0));
        if (!bytes.empty())
            writeBytes(bytes.data(), bytes.size());
    }
}

void Archive::readText(String& text)
{
    text.clear();
    const auto count = readRaw<std::uint32_t>(*this);
    const bool wide = readRaw<std::uint8_t>(*this) != 0;
    if (count == 0)
        return;
    const std::uint64_t size = wide ? std::uint64_t(count) * 2 : count;
    // A count beyond what the input can still deliver is damage, not text.
    const std::int64_t remaining = inputRemaining();
    if (remaining >= 0 && size > static_cast<std::uint64_t>(remaining))
        throw ArchiveReadFailException();
    std::string bytes;
    for (std::uint64_t done = 0; done < size;) {
        const std::size_t piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(size - done, kReadChunk));
        bytes.resize(static_cast<std::size_t>(done) + piece);
        readBytes(bytes.data() + done, piece);
        done += piece;
    }
    if (wide) {
        std::u16string units(count, u'\0');
        std::copy_n(bytes.data(), size, reinterpret_cast<char*>(units.data()));
        text = String::fromUtf16(units.data(), units.size());
    } else {
        text = String(platform::multiByteToWide(platform::CP_1252, bytes.data(), bytes.size()));
    }
}

void Archive::readWideString(std::wstring& text)
{
    String s;
    readText(s);
    text = s.toStdWString();
}

void Archive::writeWideString(const std::wstring& text)
{
    writeText(String(text));
}

void Archive::readUtf8(std::string& text)
{
    String s;
    readText(s);
    text = s.toUtf8();
}

void Archive::writeUtf8(const std::string& text)
{
    // Every byte counts, a trailing NUL included.
    writeText(String(platform::multiByteToWide(platform::CP_UTF8, text.data(), text.size())));
}

void Archive::writeComment(const String&) {}

// ---------------------------------------------------------------------------
// Typed values
// ---------------------------------------------------------------------------
void Archive::writeBool(bool value)
{
    if (binary_)
        writeRaw(*this, std::uint8_t(value ? 1 : 0));
    else
        writeText(String(value ? L"1" : L"0"));
}

void Archive::writeChar(char value)
{
    if (binary_) {
        writeRaw(*this, value);
        return;
    }
    // Bytes 0x80 to 0xFF travel sign-extended to 16 bits, as stored files have them.
    const auto unit =
        static_cast<wchar_t>(static_cast<std::uint16_t>(static_cast<signed char>(value)));
    writeText(String(1, unit));
}

void Archive::writeInt8(std::int8_t value)
{
    if (binary_)
        writeRaw(*this, value);
    else
        writeText(integerText(int(value)));
}

void Archive::writeUInt8(std::uint8_t value)
{
    if (binary_)
        writeRaw(*this, value);
    else
        writeText(integerText(unsigned(value)));
}

void Archive::writeInt16(std::int16_t value)
{
    if (binary_)
        writeRaw(*this, value);
    else
        writeText(integerText(int(value)));
}

void Archive::writeUInt16(std::uint16_t value)
{
    if (binary_)
        writeRaw(*this, value);
    else
        writeText(integerText(unsigned(value)));
}

void Archive::writeInt32(std::int32_t value)
{
    if (binary_)
        writeRaw(*this, value);
    else
        writeText(integerText(value));
}

void Archive::writeUInt32(std::uint32_t value)
{
    if (binary_)
        writeRaw(*this, value);
    else
        writeText(integerText(value));
}

void Archive::writeInt64(std::int64_t value)
{
    if (binary_)
        writeRaw(*this, value);
    else
        writeText(integerText(value));
}

void Archive::writeUInt64(std::uint64_t value)
{
    if (binary_)
        writeRaw(*this, value);
    else
        writeText(integerText(value));
}

void Archive::writeLong(long value)
{
    writeInt32(static_cast<std::int32_t>(value));
}

void Archive::writeULong(unsigned long value)
{
    writeUInt32(static_cast<std::uint32_t>(value));
}

void Archive::writeFloat(float value)
{
    if (binary_)
        writeRaw(*this, value);
    else
        writeText(floatText(value));
}

void Archive::writeDouble(double value)
{
    if (binary_)
        writeRaw(*this, value);
    else
        writeText(floatText(value));
}

void Archive::writeLongDouble(long double value)
{
    writeDouble(static_cast<double>(value));
}

void Archive::readBool(bool& value)
{
    if (binary_) {
        value = readRaw<std::uint8_t>(*this) != 0;
        return;
    }
    readText(scratch_);
    value = parseBool(scratch_);
}

void Archive::readChar(char& value)
{
    if (binary_) {
        value = readRaw<char>(*this);
        return;
    }
    readText(scratch_);
    // A single character is the character written (its low byte, which also
    // undoes the sign extension); other texts are numbers.
    if (scratch_.length() == 1) {
        value = static_cast<char>(static_cast<unsigned>(scratch_[0]) & 0xFF);
        return;
    }
    value = static_cast<char>(scratch_.toInt(nullptr, -1));
}

void Archive::readInt8(std::int8_t& value)
{
    if (binary_) {
        value = readRaw<std::int8_t>(*this);
        return;
    }
    readText(scratch_);
    value = static_cast<std::int8_t>(scratch_.toInt(nullptr, -1));
}

void Archive::readUInt8(std::uint8_t& value)
{
    if (binary_) {
        value = readRaw<std::uint8_t>(*this);
        return;
    }
    readText(scratch_);
    value = static_cast<std::uint8_t>(scratch_.toInt(nullptr, -1));
}

void Archive::readInt16(std::int16_t& value)
{
    if (binary_) {
        value = readRaw<std::int16_t>(*this);
        return;
    }
    readText(scratch_);
    value = static_cast<std::int16_t>(scratch_.toInt(nullptr, -1));
}

void Archive::readUInt16(std::uint16_t& value)
{
    if (binary_) {
        value = readRaw<std::uint16_t>(*this);
        return;
    }
    readText(scratch_);
    value = static_cast<std::uint16_t>(scratch_.toInt(nullptr, -1));
}

void Archive::readInt32(std::int32_t& value)
{
    if (binary_) {
        value = readRaw<std::int32_t>(*this);
        return;
    }
    readText(scratch_);
    value = scratch_.toInt(nullptr, -1);
}

void Archive::readUInt32(std::uint32_t& value)
{
    if (binary_) {
        value = readRaw<std::uint32_t>(*this);
        return;
    }
    readText(scratch_);
    value = scratch_.toUInt(nullptr, -1);
}

void Archive::readInt64(std::int64_t& value)
{
    if (binary_) {
        value = readRaw<std::int64_t>(*this);
        return;
    }
    readText(scratch_);
    value = scratch_.toInt64(nullptr, -1);
}

void Archive::readUInt64(std::uint64_t& value)
{
    if (binary_) {
        value = readRaw<std::uint64_t>(*this);
        return;
    }
    readText(scratch_);
    value = scratch_.toUInt64(nullptr, -1);
}

void Archive::readLong(long& value)
{
    std::int32_t v = 0;
    readInt32(v);
    value = v;
}

// Read as unsigned, so that values from 2^31 up come back as written.
void Archive::readULong(unsigned long& value)
{
    std::uint32_t v = 0;
    readUInt32(v);
    value = v;
}

void Archive::readFloat(float& value)
{
    if (binary_) {
        value = readRaw<float>(*this);
        return;
    }
    readText(scratch_);
    value = static_cast<float>(parseFloating(scratch_, true));
}

void Archive::readDouble(double& value)
{
    if (binary_) {
        value = readRaw<double>(*this);
        return;
    }
    readText(scratch_);
    value = parseFloating(scratch_, false);
}

void Archive::readLongDouble(long double& value)
{
    double v = 0;
    readDouble(v);
    value = v;
}

// ---------------------------------------------------------------------------
// Structure: the binary archive has none
// ---------------------------------------------------------------------------
bool Archive::isText() const
{
    return false;
}
bool Archive::beginElement(const wchar_t*)
{
    return false;
}
void Archive::endElement() {}
bool Archive::hasElement(const wchar_t*)
{
    return true;
}
bool Archive::beginCData()
{
    return false;
}
void Archive::endCData() {}
bool Archive::beginAttribute(const wchar_t*)
{
    return false;
}
bool Archive::inAttribute() const
{
    return false;
}
void Archive::endAttribute() {}
bool Archive::hasAttribute(const wchar_t*)
{
    return true;
}

void Archive::report(const String& text)
{
    reportSignal_->emit(text);
}

RCPtr<ArchiveMemento> Archive::createMemento()
{
    return RCPtr<ArchiveMemento>();
}

bool Archive::beginFirstChild()
{
    return false;
}
bool Archive::beginNextChild()
{
    return false;
}
String Archive::elementName()
{
    return String();
}
void Archive::setVersion(std::int32_t version)
{
    version_ = version;
}

String ArchiveMemento::toString()
{
    return String();
}

// ---------------------------------------------------------------------------
// Byte-order marks
// ---------------------------------------------------------------------------
std::int32_t Archive::readByteOrderMark(TStream& stream)
{
    return korr::readByteOrderMark(stream);
}

std::int32_t Archive::readByteOrderMark(std::istream& stream)
{
    const std::streampos start = stream.tellg();
    if (start != std::streampos(0)) {
        stream.clear();
        if (start != std::streampos(-1))
            stream.seekg(start);
        throw ArchiveException(
            translate("Byte order mark may only be read when stream is at start position"));
    }
    // No mark is longer than four bytes.
    char head[4] = {};
    stream.read(head, sizeof head);
    const auto got = static_cast<std::uint32_t>(stream.gcount());
    stream.clear();
    std::size_t length = 0;
    const std::int32_t codePage =
        matchByteOrderMark(reinterpret_cast<const std::uint8_t*>(head), got, length);
    stream.seekg(static_cast<std::streamoff>(length));
    return codePage;
}

void Archive::readByteOrderMark()
{
    codePage_ = readByteOrderMark(input());
}

void Archive::writeByteOrderMark()
{
    if (mode_ & ArchiveNoByteOrderMark)
        return;
    std::ostream& out = output();
    const std::streampos position = out.tellp();
    if (input_)
        input_->seekg(0);
    if (position != std::streampos(0))
        throw ArchiveException(
            translate("Byte order mark may only be written when stream is at start position"));
    out.seekp(0);
    if (codePage_ == kCodePageLatin1)
        return;
    const std::span<const std::uint8_t> mark = byteOrderMarkBytes(codePage_);
    if (mark.empty())
        throw ArchiveException(translate("Unsupported encoding when writing byte order mark"));
    writeBytes(mark.data(), mark.size());
}

// ---------------------------------------------------------------------------
// Pointer tracking
// ---------------------------------------------------------------------------
std::int32_t Archive::trackedId(const ArchiveTrackedType& wrapper)
{
    const void* object = wrapper.object();
    if (!object)
        return 0;
    auto it = ids_.find(object);
    if (it != ids_.end())
        return it->second;
    const std::int32_t id = ++lastId_;
    ids_.emplace(object, id);
    objects_[id] = wrapper.clone();
    return id;
}

void Archive::registerTracked(const ArchiveTrackedType& wrapper, std::int32_t id)
{
    if (objects_.count(id))
        throw ArchiveExceptionDuplicatePtr(id);
    ids_[wrapper.object()] = id;
    objects_[id] = wrapper.clone();
    lastId_ = std::max(lastId_, id);
}

ArchiveTrackedType* Archive::findTracked(std::int32_t id) const
{
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : it->second.get();
}

namespace {

// The id of a tracked object: an attribute in text archives, an int32 in
// binary ones. False when a text archive has no such attribute.
bool transferId(Archive& archive, const wchar_t* name, std::int32_t& id)
{
    if (archive.binary()) {
        transfer(archive, id);
        return true;
    }
    return transferAttribute(archive, name, id);
}

} // namespace

void transferObject(Archive& archive, ArchiveTrackedType& wrapper, const wchar_t* name)
{
    if (!archive.loading()) {
        std::int32_t id = archive.trackedId(wrapper);
        transferId(archive, name, id);
        return;
    }
    std::int32_t id = 0;
    if (!transferId(archive, name, id) || id == 0)
        return;
    archive.registerTracked(wrapper, id);
}

void transferPointer(Archive& archive, ArchiveTrackedType& wrapper, const wchar_t* name,
                     bool mustExist)
{
    if (!archive.loading()) {
        std::int32_t id = archive.trackedId(wrapper);
        transferId(archive, name, id);
        return;
    }
    std::int32_t id = 0;
    if (!transferId(archive, name, id))
        return;
    if (id == 0) {
        wrapper.setObject(nullptr);
        return;
    }
    ArchiveTrackedType* found = archive.findTracked(id);
    if (!found) {
        if (mustExist)
            throw ArchivePointerNotFoundException(id);
        wrapper.setObject(nullptr);
        return;
    }
    wrapper.setObject(wrapper.cast(found, id)->object());
}

// ---------------------------------------------------------------------------
// Scopes
// ---------------------------------------------------------------------------
namespace {
const wchar_t* nameOrEmpty(const wchar_t* name)
{
    return name ? name : L"";
}
} // namespace

ArchiveElement::ArchiveElement(const wchar_t* name, Archive& archive)
    : archive_(archive), entered_(archive.beginElement(nameOrEmpty(name)))
{
    if (!entered_)
        archive_.endElement();
}

ArchiveElement::~ArchiveElement()
{
    if (entered_)
        archive_.endElement();
}

ArchiveAttribute::ArchiveAttribute(const wchar_t* name, Archive& archive)
    : archive_(archive), present_(archive.beginAttribute(nameOrEmpty(name)))
{}

ArchiveAttribute::~ArchiveAttribute()
{
    archive_.endAttribute();
}

ArchiveElementIterator::ArchiveElementIterator(const wchar_t* name, Archive& archive)
    : name_(nameOrEmpty(name)), archive_(archive)
{}

ArchiveElementIterator::~ArchiveElementIterator()
{
    if (open_)
        archive_.endElement();
}

bool ArchiveElementIterator::next()
{
    if (open_)
        archive_.endElement();
    open_ = archive_.beginElement(name_.wc_str());
    if (open_)
        ++count_;
    else
        archive_.endElement();
    return open_;
}

ArchiveSessionScope::ArchiveSessionScope(Archive& archive, const void* session)
    : archive_(archive), session_(session)
{
    archive_.pushContext(Variant(session));
}

ArchiveSessionScope::~ArchiveSessionScope()
{
    const auto& context = archive_.context();
    if (!context.empty() && context.back().isPointer() && context.back().toPointer() == session_)
        archive_.popContext();
}

void* ArchiveSessionScope::current(const Archive& archive)
{
    const auto& context = archive.context();
    for (auto it = context.rbegin(); it != context.rend(); ++it)
        if (it->isPointer())
            return it->toPointer();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Containers of texts
// ---------------------------------------------------------------------------
void transferMap(Archive& archive, std::map<String, String>& map)
{
    if (archive.isText()) {
        if (archive.loading()) {
            map.clear();
            for (ArchiveElementIterator it(L"item", archive); it.next();) {
                String key;
                transferElement(archive, L"key", key);
                transferElement(archive, L"value", map[key]);
            }
        } else {
            for (auto& [key, value] : map) {
                ArchiveElement item(L"item", archive);
                if (!item)
                    continue;
                String k = key;
                transferElement(archive, L"key", k);
                transferElement(archive, L"value", value);
            }
        }
        return;
    }
    std::uint32_t count = static_cast<std::uint32_t>(map.size());
    transfer(archive, count);
    if (archive.loading()) {
        map.clear();
        for (std::uint32_t i = 0; i < count; ++i) {
            String key;
            archive.readText(key);
            archive.readText(map[key]);
        }
    } else {
        for (const auto& [key, value] : map) {
            archive.writeText(key);
            archive.writeText(value);
        }
    }
}

void transferList(Archive& archive, std::list<String>& list)
{
    if (archive.isText()) {
        if (archive.loading()) {
            list.clear();
            for (ArchiveElementIterator it(L"item", archive); it.next();) {
                list.emplace_back();
                archive.readText(list.back());
            }
        } else {
            for (const String& entry : list) {
                ArchiveElement item(L"item", archive);
                if (item)
                    archive.writeText(entry);
            }
        }
        return;
    }
    std::uint32_t count = static_cast<std::uint32_t>(list.size());
    transfer(archive, count);
    if (archive.loading()) {
        list.clear();
        for (std::uint32_t i = 0; i < count; ++i) {
            list.emplace_back();
            archive.readText(list.back());
        }
    } else {
        for (const String& entry : list)
            archive.writeText(entry);
    }
}

} // namespace korr
