#include "ecu/objects/VdfArchive.h"

#include "core/runtime/crypto/Blowfish.h"
#include "core/runtime/crypto/Digest.h"
#include "core/runtime/files/ReplacingFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

namespace vellora {
namespace {

// Numbers are read and written in place: the files are little-endian.
static_assert(std::endian::native == std::endian::little);

// The seed of the definition key. The key is the seed after a per-byte
// mixing step; both are part of the file format (FORMAT.md), the same in
// every build that reads the same files.
constexpr std::uint8_t kVdfKeySeed[16] = {0x4B, 0x6F, 0x72, 0x72, 0x56, 0x64, 0x66, 0x53,
                                          0x69, 0x67, 0x6E, 0x21, 0x33, 0x31, 0x2E, 0x30};

// UTF-8 text; ASCII (most names and units) without the general decoder.
korr::String utf8Text(const std::uint8_t* bytes, std::size_t length)
{
    std::wstring wide(length, L'\0');
    for (std::size_t i = 0; i < length; ++i) {
        if (bytes[i] >= 0x80) {
            korr::String text =
                korr::String::fromUtf8(reinterpret_cast<const char*>(bytes),
                                       reinterpret_cast<const char*>(bytes) + length);
            // The general converter takes a last NUL byte for a terminator and
            // drops it; the text keeps every character it stores.
            if (bytes[length - 1] == 0)
                text += L'\0';
            return text;
        }
        wide[i] = wchar_t(bytes[i]);
    }
    return korr::String(wide);
}

korr::String latin1Text(const std::uint8_t* bytes, std::size_t length)
{
    std::wstring wide(length, L'\0');
    for (std::size_t i = 0; i < length; ++i)
        wide[i] = wchar_t(bytes[i]);
    return korr::String(wide);
}

bool isAscii(const std::uint8_t* bytes, std::size_t length)
{
    std::uint8_t any = 0;
    for (std::size_t i = 0; i < length; ++i)
        any |= bytes[i];
    return any < 0x80;
}

// Texts up to this many characters are widened on the stack.
constexpr std::size_t kShortText = 256;

// Each byte widened to one character, straight into `value`: a definition
// holds tens of thousands of short texts, and a temporary wide string for
// each (allocated, copied, freed) costs more than reading the record.
void assignWidened(korr::String& value, const std::uint8_t* bytes, std::size_t length)
{
    if (length > kShortText) {
        value = latin1Text(bytes, length);
        return;
    }
    wchar_t wide[kShortText];
    for (std::size_t i = 0; i < length; ++i)
        wide[i] = wchar_t(bytes[i]);
    value.assign(wide, length);
}

// The text's characters as Latin-1 bytes ('?' for those beyond it).
std::string latin1Bytes(const korr::String& text)
{
    std::string out;
    out.reserve(text.length());
    for (wxUniChar ch : text) {
        const auto code = static_cast<std::uint32_t>(ch.GetValue());
        out.push_back(code <= 0xFF ? char(code) : '?');
    }
    return out;
}

bool fitsLatin1(const korr::String& text)
{
    for (wxUniChar ch : text)
        if (static_cast<std::uint32_t>(ch.GetValue()) > 0xFF)
            return false;
    return true;
}

} // namespace

VdfArchive::VdfArchive(std::int32_t version) : warnings_(std::make_shared<WarningSignal>())
{
    resetForWriting(version);
}

VdfArchive::VdfArchive(const korr::String& path, std::int32_t mode, std::int32_t version)
    : warnings_(std::make_shared<WarningSignal>())
{
    if (mode & kReading) {
        std::ifstream in(path.toStdString(), std::ios::binary | std::ios::ate);
        if (!in)
            throw korr::ArchiveInvalidFileException(
                korr::String(korr::translate("Failed to open \"%1\" for reading")).arg(path));
        const std::streamoff length = in.tellg();
        in.seekg(0);
        ownedData_.resize(length > 0 ? std::size_t(length) : 0);
        if (!ownedData_.empty() &&
            !in.read(reinterpret_cast<char*>(ownedData_.data()), std::streamsize(length)))
            throw korr::ArchiveReadFailException();
        readData_ = ownedData_.data();
        readSize_ = ownedData_.size();
        mode_ = mode;
        setVersion(version);
    } else {
        resetForWriting(version);
        mode_ = mode | kWriting;
    }
    path_ = path;
}

VdfArchive::~VdfArchive() = default;

void VdfArchive::resetForWriting(std::int32_t version)
{
    mode_ = kWriting;
    position_ = 0;
    writeBuffer_.clear();
    ownedData_.clear();
    readData_ = nullptr;
    readSize_ = 0;
    path_.clear();
    recordStart_ = 0;
    setVersion(version);
}

void VdfArchive::resetForReading(const std::uint8_t* data, std::size_t size, std::int32_t mode)
{
    mode_ = (mode & ~kWriting) | kReading;
    readData_ = data;
    readSize_ = size;
    position_ = 0;
    writeBuffer_.clear();
    path_.clear();
    recordStart_ = 0;
}

void VdfArchive::openEnciphered(const Bytes& image, const Bytes& key, std::int32_t mode)
{
    Bytes plain(image.size() / korr::Blowfish::kBlockSize * korr::Blowfish::kBlockSize);
    if (!plain.empty()) {
        korr::Blowfish cipher;
        cipher.setKey(key.data(), key.size());
        cipher.decrypt(image.data(), plain.data(), plain.size());
    }
    ownedData_ = std::move(plain);
    resetForReading(ownedData_.data(), ownedData_.size(), mode);
}

VdfArchive::Bytes VdfArchive::encipheredImage(const Bytes& key)
{
    // The zero padding comes first so that the digest covers the bytes the
    // reader deciphers; signed and then padded, no image would verify.
    writeBuffer_.resize((writeBuffer_.size() + 7) / 8 * 8, 0);
    sign();
    Bytes image = writeBuffer_;
    if (!image.empty()) {
        korr::Blowfish cipher;
        cipher.setKey(key.data(), key.size());
        cipher.encryptInPlace(image.data(), image.size());
    }
    return image;
}

void VdfArchive::save(const korr::String& path)
{
    const korr::String target = path.empty() ? path_ : path;
    sign();
    try {
        korr::ReplacingFileStream out;
        out.openFor(target, korr::TFileStream::ModeCreate);
        std::size_t done = 0;
        while (done < writeBuffer_.size()) {
            const std::size_t chunk = std::min<std::size_t>(writeBuffer_.size() - done, 1u << 30);
            out.write(writeBuffer_.data() + done, std::uint32_t(chunk));
            done += chunk;
        }
        out.commit();
    } catch (const korr::Exception& e) {
        throw korr::ArchiveWriteFailException(
            korr::String(korr::translate("Failed to save \"%1\": %2"))
                .arg(target)
                .arg(e.message()));
    }
}

void VdfArchive::setVersion(std::int32_t version)
{
    version_ = version;
    if (version >= vdfversion::kFirstUtf8) {
        utf8Strings_ = true;
        codePage_ = 65001;
    } else {
        utf8Strings_ = false;
    }
}

const std::uint8_t* VdfArchive::data() const
{
    return !writeBuffer_.empty() ? writeBuffer_.data() : readData_;
}

std::size_t VdfArchive::size() const
{
    return !writeBuffer_.empty() ? writeBuffer_.size() : readSize_;
}

std::size_t VdfArchive::remaining() const
{
    if (!loading())
        return 0;
    return position_ <= readSize_ ? readSize_ - position_ : 0;
}

void VdfArchive::padLegacyRecord()
{
    const std::uint32_t end = recordStart_ + legacySize_;
    if (position_ < end)
        zeroFill(end - position_);
}

void VdfArchive::warn(const korr::String& text)
{
    warnings_->emit(text);
}

void VdfArchive::corrupted()
{
    throw VdfArchiveCorruptedException();
}

void VdfArchive::need(std::size_t count) const
{
    if (count > remaining())
        throw korr::ArchiveReadFailException();
}

std::uint8_t* VdfArchive::grow(std::size_t count)
{
    const std::size_t end = std::size_t(position_) + count;
    if (end > 0xFFFFFFFFu)
        throw korr::ArchiveWriteFailException();
    if (writeBuffer_.size() < end) {
        if (writeBuffer_.capacity() < end)
            writeBuffer_.reserve(std::max(end, writeBuffer_.capacity() * 2));
        writeBuffer_.resize(end);
    }
    std::uint8_t* out = writeBuffer_.data() + position_;
    position_ = std::uint32_t(end);
    return out;
}

void VdfArchive::bytes(void* buffer, std::size_t count)
{
    if (count == 0)
        return;
    if (loading()) {
        need(count);
        std::memcpy(buffer, readData_ + position_, count);
        position_ += std::uint32_t(count);
    } else if (position_ == writeBuffer_.size() && position_ + count <= 0xFFFFFFFFu) {
        // Appending, the usual case: no zero fill first.
        const auto* p = static_cast<const std::uint8_t*>(buffer);
        writeBuffer_.insert(writeBuffer_.end(), p, p + count);
        position_ += std::uint32_t(count);
    } else {
        std::memcpy(grow(count), buffer, count);
    }
}

void VdfArchive::reserve(std::size_t bytes)
{
    writeBuffer_.reserve(bytes);
}

void VdfArchive::unsigned16(std::int32_t& value)
{
    std::uint16_t v = std::uint16_t(value);
    uint16(v);
    value = v;
}

void VdfArchive::signed16(std::int32_t& value)
{
    std::int16_t v = std::int16_t(std::uint16_t(value));
    int16(v);
    value = v;
}

void VdfArchive::floatAsDouble(double& value)
{
    // Doubles beyond the range of a float become its infinities (the
    // conversion itself would be undefined).
    float f = std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()
                  ? (value > 0 ? std::numeric_limits<float>::infinity()
                               : -std::numeric_limits<float>::infinity())
                  : float(value);
    float32(f);
    value = f;
}

void VdfArchive::int32AsFloat(std::int32_t& value)
{
    float f = float(value);
    float32(f);
    if (loading())
        value = truncateToInt32(f);
}

void VdfArchive::text(korr::String& value)
{
    if (utf8Strings_) {
        if (loading()) {
            std::uint32_t length = 0;
            uint32(length);
            if (length > kMaxTextLength || length > remaining())
                corrupted();
            const std::uint8_t* p = readData_ + position_;
            if (isAscii(p, length))
                assignWidened(value, p, length);
            else
                value = utf8Text(p, length);
            position_ += length;
        } else {
            // ASCII (most names and units) without the general encoder.
            std::string utf8;
            utf8.reserve(value.length());
            for (wxUniChar ch : value) {
                const auto code = static_cast<std::uint32_t>(ch.GetValue());
                if (code >= 0x80) {
                    utf8 = value.toUtf8();
                    break;
                }
                utf8.push_back(char(code));
            }
            std::uint32_t length = std::uint32_t(utf8.size());
            uint32(length);
            bytes(utf8.data(), utf8.size());
        }
        return;
    }
    if (loading()) {
        std::uint32_t length = 0;
        std::uint8_t wide = 0;
        uint32(length);
        byte(wide);
        const std::uint64_t unit = wide ? 2 : 1;
        if (length > kMaxTextLength || std::uint64_t(length) * unit > remaining())
            corrupted();
        if (wide) {
            std::u16string units(length, u'\0');
            for (std::uint32_t i = 0; i < length; ++i) {
                const std::uint8_t* p = readData_ + position_ + 2 * i;
                units[i] = char16_t(p[0] | (p[1] << 8));
            }
            value = korr::String::fromUtf16(units.data(), units.size());
        } else {
            assignWidened(value, readData_ + position_, length);
        }
        position_ += std::uint32_t(length * unit);
        return;
    }
    if (fitsLatin1(value)) {
        const std::string narrow = latin1Bytes(value);
        std::uint32_t length = std::uint32_t(narrow.size());
        std::uint8_t wide = 0;
        uint32(length);
        byte(wide);
        bytes(const_cast<char*>(narrow.data()), narrow.size());
    } else {
        const std::u16string units = value.toUtf16();
        std::uint32_t length = std::uint32_t(units.size());
        std::uint8_t wide = 1;
        uint32(length);
        byte(wide);
        std::uint8_t* out = grow(units.size() * 2);
        for (char16_t u : units) {
            *out++ = std::uint8_t(u & 0xFF);
            *out++ = std::uint8_t(u >> 8);
        }
    }
}

void VdfArchive::fixedText(korr::String& value, int n)
{
    if (utf8Strings_) {
        text(value);
        return;
    }
    if (n <= 0)
        return;
    const std::size_t width = std::size_t(n);
    if (loading()) {
        need(width);
        const std::uint8_t* p = readData_ + position_;
        const std::size_t length = std::find(p, p + width, std::uint8_t(0)) - p;
        assignWidened(value, p, length);
        position_ += std::uint32_t(width);
    } else {
        const std::string narrow = latin1Bytes(value);
        std::uint8_t* out = grow(width);
        const std::size_t copied = std::min(width, narrow.size());
        std::memcpy(out, narrow.data(), copied);
        std::memset(out + copied, 0, width - copied);
    }
}

void VdfArchive::typedVar(Var& value)
{
    std::uint16_t code = std::uint16_t(value.code());
    uint16(code);
    const unsigned size = code & VarType::SizeMask;
    if (size > 8)
        corrupted();
    if (loading()) {
        // The low `size` bytes of the payload, in place (little-endian, as
        // the file).
        need(size);
        std::uint64_t payload = 0;
        std::memcpy(&payload, readData_ + position_, size);
        position_ += size;
        if ((code & VarType::SignedBit) && !(code & VarType::FloatingBit) && size > 0 && size < 8 &&
            (payload >> (8 * size - 1)) & 1)
            payload |= ~std::uint64_t(0) << (8 * size);
        value = Var(payload, code);
        return;
    }
    std::uint8_t raw[8] = {};
    const std::uint64_t payload = value.payload();
    for (unsigned i = 0; i < 8; ++i)
        raw[i] = std::uint8_t(payload >> (8 * i));
    bytes(raw, size);
}

void VdfArchive::versionedVar(Var& value)
{
    if (version_ > vdfversion::v3(29)) {
        typedVar(value);
        return;
    }
    double d = value.isUndefined() ? 0.0 : value.toDouble();
    float64(d);
    if (loading())
        value = Var::ofDouble(d);
}

void VdfArchive::units(UnitsRecord& value)
{
    if (version_ > vdfversion::v3(23)) {
        text(value.unit);
        text(value.quantity);
        return;
    }
    if (loading())
        value = UnitsRecord();
    fixedText(value.unit, 6);
}

void VdfArchive::zeroFill(std::size_t n)
{
    if (loading()) {
        need(n);
        position_ += std::uint32_t(n);
    } else if (n) {
        std::memset(grow(n), 0, n);
    }
}

void VdfArchive::count(std::uint32_t& value, std::size_t minimumItemBytes)
{
    uint32(value);
    if (loading() && minimumItemBytes > 0 && value > remaining() / minimumItemBytes)
        corrupted();
}

void VdfArchive::indexList(std::vector<std::int32_t>& values)
{
    std::uint32_t n = std::uint32_t(values.size());
    count(n, 4);
    if (loading())
        values.assign(n, 0);
    for (std::int32_t& v : values)
        int32(v);
}

void VdfArchive::uint32List(std::vector<std::uint32_t>& values)
{
    std::uint32_t n = std::uint32_t(values.size());
    count(n, 4);
    if (loading())
        values.assign(n, 0);
    for (std::uint32_t& v : values)
        uint32(v);
}

void VdfArchive::byteList(std::vector<std::uint8_t>& values)
{
    std::uint32_t n = std::uint32_t(values.size());
    count(n, 1);
    if (loading())
        values.assign(n, 0);
    bytes(values.data(), values.size());
}

void VdfArchive::uint64Pair(std::pair<std::uint64_t, std::uint64_t>& value)
{
    uint64(value.first);
    uint64(value.second);
}

void VdfArchive::textList(std::vector<korr::String>& values)
{
    std::uint32_t n = std::uint32_t(values.size());
    count(n, utf8Strings_ ? 4 : 5);
    if (loading())
        values.assign(n, korr::String());
    for (korr::String& v : values)
        text(v);
}

void VdfArchive::attributeMap(std::map<korr::String, korr::String>& values)
{
    std::uint32_t n = std::uint32_t(values.size());
    count(n, utf8Strings_ ? 8 : 10);
    if (loading()) {
        values.clear();
        // Files hold the keys in order: each goes in at the end, without a
        // search, and its value is read into its place; a repeated key keeps
        // the value read last.
        for (std::uint32_t i = 0; i < n; ++i) {
            korr::String key;
            text(key);
            text(values.try_emplace(values.end(), std::move(key))->second);
        }
        return;
    }
    for (auto& [key, value] : values) {
        korr::String k = key;
        korr::String v = value;
        text(k);
        text(v);
    }
}

void VdfArchive::readHeader()
{
    readHeaderUnchecked();
    position_ = 0;
    verifySignature();
    position_ = kHeaderSize;
}

void VdfArchive::readHeaderUnchecked()
{
    position_ = 0;
    need(kHeaderSize);
    const char* header = reinterpret_cast<const char*>(readData_);
    const std::int32_t id = identifyVdfVersion(header, kHeaderSize);
    if (id == -2)
        throw VdfArchiveZephrinNotSupportedException();
    if (id < 0) {
        std::string found(header, kHeaderSize);
        const std::size_t end = found.find_last_not_of(" \0", std::string::npos, 2);
        found.resize(end == std::string::npos ? 0 : end + 1);
        throw VdfArchiveVersionNotSupportedException(
            vdfHeaderString(reinterpret_cast<const std::uint8_t*>(found.data()), found.size()));
    }
    setVersion(id);
    position_ = kHeaderSize;
}

bool VdfArchive::checksSignature() const
{
    return version_ >= vdfversion::kFirstSigned && !(mode_ & kNoVerify);
}

void VdfArchive::writeHeader()
{
    const std::optional<std::string> text = vdfHeaderText(version_);
    if (!text)
        throw korr::ArchiveException(
            korr::String(korr::translate("VDF file version not supported (%1)")).arg(version_));
    std::uint8_t header[kHeaderSize];
    std::memset(header, ' ', kHeaderSize);
    std::memcpy(header, text->data(), std::min(text->size(), kHeaderSize));
    bytes(header, kHeaderSize);
}

VdfArchive::Bytes VdfArchive::peekHeader() const
{
    const std::uint8_t* p = data();
    const std::size_t n = std::min(size(), kHeaderSize);
    return p ? Bytes(p, p + n) : Bytes();
}

void VdfArchive::verifySignature() const
{
    if (checksSignature() && !signatureMatches(data(), size()))
        throw VdfArchiveSignatureException();
}

bool VdfArchive::signatureMatches(const std::uint8_t* data, std::size_t size)
{
    const Bytes expected = digestOf(data, size);
    return expected.size() == kSignatureSize && size >= kHeaderSize + kSignatureSize &&
           std::memcmp(data + kHeaderSize, expected.data(), kSignatureSize) == 0;
}

void VdfArchive::sign()
{
    if (writeBuffer_.size() < kHeaderSize + kSignatureSize)
        return;
    const std::int32_t id =
        identifyVdfVersion(reinterpret_cast<const char*>(writeBuffer_.data()), kHeaderSize);
    const bool current = std::memcmp(writeBuffer_.data(), "KORR INI File V4.00", 19) == 0;
    if (id < vdfversion::kFirstSigned && !current)
        return;
    const Bytes d = digest();
    std::memcpy(writeBuffer_.data() + kHeaderSize, d.data(), kSignatureSize);
}

std::array<std::uint8_t, 16> VdfArchive::signatureKey()
{
    std::array<std::uint8_t, 16> key{};
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = std::uint8_t(
            (std::uint8_t(kVdfKeySeed[i] ^ std::uint8_t(0xA5 + 7 * i)) * 0x3B + 0x11) & 0xFF);
    return key;
}

VdfArchive::Bytes VdfArchive::digest() const
{
    return digestOf(data(), size());
}

VdfArchive::Bytes VdfArchive::digestOf(const std::uint8_t* p, std::size_t n)
{
    if (!p || n < kHeaderSize + kSignatureSize)
        return {};
    const std::array<std::uint8_t, 16> key = signatureKey();
    korr::sha256::Context ctx;
    korr::sha256::HmacKeyState keyState;
    korr::sha256::hmacKey(ctx, key.data(), key.size(), keyState);
    korr::sha256::update(ctx, p, kHeaderSize);
    korr::sha256::update(ctx, p + kHeaderSize + kSignatureSize, n - kHeaderSize - kSignatureSize);
    Bytes out(kSignatureSize);
    korr::sha256::hmacFinal(ctx, keyState, out.data());
    return out;
}

} // namespace vellora
