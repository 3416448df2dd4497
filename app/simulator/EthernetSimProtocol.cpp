#include "app/simulator/EthernetSimProtocol.h"

#include "core/foundation/paths/NativePath.h"
#include "ecu/calibration/EngineHistoryLog.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace ethsim {

namespace {

std::uint16_t getU16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t getU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
std::uint64_t getU64(const std::uint8_t* p)
{
    return std::uint64_t(getU32(p)) | (std::uint64_t(getU32(p + 4)) << 32);
}
void putU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
void putU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}
void putU64(std::uint8_t* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

void putPadded(std::uint8_t* out, std::size_t width, const std::string& text)
{
    for (std::size_t i = 0; i < width; ++i)
        out[i] = i < text.size() ? std::uint8_t(text[i]) : std::uint8_t(' ');
}

constexpr std::uint8_t kFlagPayload = 0x80;
constexpr std::uint8_t kFlagSequenced = 0x01;
constexpr std::uint8_t kFlagStream = 0x02;
constexpr std::uint8_t kFlagData = 0x04;
constexpr std::uint8_t kFlagEcuData = 0xFF;

// Minimum datagram length of stream commands 0-7.
constexpr std::size_t kMinimumLength[8] = {10, 14, 10, 18, 14, 11, 9, 16};

std::filesystem::path fsPath(const korr::String& path) { return korr::native_path::toPath(path); }

} // namespace

std::uint8_t headerXor(const std::uint8_t* datagram)
{
    std::uint8_t x = 0;
    for (int i = 0; i < 7; ++i)
        x ^= datagram[i];
    return x;
}

Beacon makeBeacon(const std::string& name, const std::string& version, bool qlsVersion,
                  const std::vector<std::uint8_t>& serialBytes, std::uint32_t address)
{
    Beacon beacon{};
    if (name.empty())
        return beacon;
    std::memcpy(beacon.data(), "VELLORA", 7);
    putPadded(beacon.data() + 7, 8, name);
    putPadded(beacon.data() + 15, 5, version);
    beacon[20] = qlsVersion ? 1 : 0;
    setBeaconSerial(beacon, serialBytes);
    setBeaconAddress(beacon, address);
    return beacon;
}

void setBeaconSerial(Beacon& beacon, const std::vector<std::uint8_t>& serialBytes)
{
    std::uint32_t serial = 0;
    for (std::size_t i = 0; i < 4; ++i)
        serial = (serial << 8) | (i < serialBytes.size() ? serialBytes[i] : 0);
    putU32(beacon.data() + 21, serial);
}

void setBeaconAddress(Beacon& beacon, std::uint32_t address) { putU32(beacon.data() + 25, address); }

// ---------------------------------------------------------------------------
// Upload window.

UploadWindow::ChunkStatus UploadWindow::receive(std::uint64_t index, const std::uint8_t* data,
                                                std::size_t size)
{
    if (index < base)
        return ChunkStatus::OutsideWindow;
    const std::uint64_t count = chunkCount();
    if (index >= count)
        return ChunkStatus::Refused;
    const bool last = index + 1 == count;
    const std::uint64_t expected = last ? total - index * kChunkBytes : kChunkBytes;
    if ((!last && size != kChunkBytes) || (last && size < expected))
        return ChunkStatus::Refused;
    if (index - base >= 32)
        return ChunkStatus::OutsideWindow;
    const std::uint32_t bit = std::uint32_t(1) << (index - base);
    if (mask & bit)
        return ChunkStatus::Accepted; // a duplicate: received already, not written again
    if (sink) {
        sink->clear();
        sink->seekp(std::streamoff(index * kChunkBytes));
        sink->write(reinterpret_cast<const char*>(data), std::streamsize(expected));
        if (!*sink)
            return ChunkStatus::Refused;
    }
    mask |= bit;
    if (mask == 0xFFFFFFFFu) {
        mask = 0;
        base += 32;
    }
    return ChunkStatus::Accepted;
}

bool UploadWindow::complete() const
{
    const std::uint64_t count = chunkCount();
    if (count < base)
        return false;
    const std::uint64_t k = count - base;
    if (k > 32)
        return false;
    if (k == 32)
        return mask == 0xFFFFFFFFu;
    return mask == (std::uint32_t(1) << k) - 1;
}

// ---------------------------------------------------------------------------

EthernetSimProtocol::EthernetSimProtocol(Hooks hooks) : hooks_(std::move(hooks))
{
    reply_.reserve(kDatagramBytes);
    reply_.resize(kHeaderBytes);
}

EthernetSimProtocol::~EthernetSimProtocol() = default;

std::size_t EthernetSimProtocol::takeInput(std::vector<std::uint8_t>& buffer, std::size_t count)
{
    const std::size_t n = std::min(count, input_.size());
    buffer.insert(buffer.end(), input_.begin(), input_.begin() + std::ptrdiff_t(n));
    input_.erase(input_.begin(), input_.begin() + std::ptrdiff_t(n));
    return n;
}

void EthernetSimProtocol::queueReply(const std::vector<std::uint8_t>& bytes)
{
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        // A reply that would outgrow one datagram leaves in parts.
        if (reply_.size() == kDatagramBytes)
            flushReply();
        const std::size_t n = std::min(bytes.size() - offset, kDatagramBytes - reply_.size());
        reply_.insert(reply_.end(), bytes.begin() + std::ptrdiff_t(offset),
                      bytes.begin() + std::ptrdiff_t(offset + n));
        offset += n;
    }
    if (input_.empty())
        flushReply();
}

void EthernetSimProtocol::flushReply()
{
    if (reply_.size() <= kHeaderBytes)
        return;
    reply_[0] = kFlagEcuData;
    putU16(&reply_[1], std::uint16_t(reply_.size() - kHeaderBytes));
    putU32(&reply_[3], lastSequence_);
    reply_[7] = headerXor(reply_.data());
    if (hooks_.send)
        hooks_.send(reply_.data(), reply_.size());
    reply_.resize(kHeaderBytes);
}

void EthernetSimProtocol::setDefinition(const korr::String& definitionPath, const std::string& infoText)
{
    streams_.erase(kStreamDefinition);
    streams_.erase(kStreamInfo);
    input_.clear();
    definitionPath_ = definitionPath;
    infoText_ = infoText;
}

void EthernetSimProtocol::sendBack(std::uint8_t* datagram, std::size_t size)
{
    if (!(datagram[0] & kFlagPayload)) {
        putU16(datagram + 1, 0);
        size = kHeaderBytes;
    }
    datagram[7] = headerXor(datagram);
    if (hooks_.send)
        hooks_.send(datagram, size);
}

void EthernetSimProtocol::sendSeparate(const std::uint8_t* header, const std::uint8_t* payload,
                                       std::size_t payloadSize)
{
    std::uint8_t out[kHeaderBytes + 8];
    std::memcpy(out, header, kHeaderBytes);
    putU16(out + 1, std::uint16_t(payloadSize));
    std::memcpy(out + kHeaderBytes, payload, payloadSize);
    out[7] = headerXor(out);
    if (hooks_.send)
        hooks_.send(out, kHeaderBytes + payloadSize);
}

void EthernetSimProtocol::onDatagram(const std::uint8_t* bytes, std::size_t size)
{
    if (size < kHeaderBytes || size > kDatagramBytes)
        return;
    if (bytes[7] != headerXor(bytes) || !(bytes[0] & kFlagPayload))
        return;
    std::uint8_t datagram[kDatagramBytes];
    std::memcpy(datagram, bytes, size);
    const std::uint8_t flags = datagram[0];

    if (flags & kFlagSequenced) {
        const std::uint32_t sequence = getU32(datagram + 3);
        if (sequence == lastSequence_ || std::uint32_t(sequence - lastSequence_) > 0xFFFFFFu) {
            datagram[0] = std::uint8_t(flags & ~kFlagPayload);
            sendBack(datagram, kHeaderBytes);
            return;
        }
    }
    lastSequence_ = getU32(datagram + 3);

    if (!(flags & kFlagStream)) {
        if (size < 10) {
            datagram[0] = std::uint8_t(flags & ~kFlagPayload);
            sendBack(datagram, kHeaderBytes);
            return;
        }
        const std::uint16_t word = getU16(datagram + 8);
        if (word != lastControlWord_) {
            lastControlWord_ = word;
            if (hooks_.reopenSocket)
                hooks_.reopenSocket();
        }
        sendBack(datagram, size);
        return;
    }
    if (!(flags & kFlagData)) {
        streamCommand(datagram, size);
        return;
    }
    if (flags == kFlagEcuData) {
        input_.insert(input_.end(), datagram + kHeaderBytes, datagram + size);
        return;
    }
    if (flags & kFlagSequenced)
        datagram[0] = std::uint8_t(flags & ~kFlagPayload);
    sendBack(datagram, size);
}

// ---------------------------------------------------------------------------
// Stream commands.

void EthernetSimProtocol::streamCommand(std::uint8_t* datagram, std::size_t size)
{
    bool ok = size >= 9;
    const int command = ok ? datagram[8] : -1;
    const int kind = size >= 10 ? datagram[9] : -1;
    ok = ok && command >= 0 && command <= 7 && size >= kMinimumLength[command];
    if (ok) {
        switch (command) {
        case 0: ok = commandSize(datagram, size, kind); break;
        case 1: ok = commandRead(datagram, size, kind); break;
        case 2:
            datagram[8] = 0;
            putU16(datagram + 1, 1);
            size = kHeaderBytes + 1;
            break;
        case 3: ok = commandBeginUpload(datagram, size, kind); break;
        case 4: ok = commandWrite(datagram, size, kind); break;
        case 5: ok = commandEndUpload(datagram, size, kind); break;
        case 6: {
            const std::uint8_t one = 1;
            sendSeparate(datagram, &one, 1);
            break;
        }
        case 7:
            if (commandReadMany(datagram, size, kind))
                return; // the chunks were the answer
            ok = false;
            break;
        }
    }
    if (!ok)
        datagram[0] = std::uint8_t(datagram[0] & ~kFlagPayload);
    sendBack(datagram, size);
}

EthernetSimProtocol::Stream* EthernetSimProtocol::openStream(int kind)
{
    auto found = streams_.find(kind);
    if (found != streams_.end())
        return &found->second;
    Stream stream;
    if (kind == kStreamInfo) {
        stream.inMemory = true;
        stream.memory.assign(infoText_.begin(), infoText_.end());
    } else if (kind == kStreamEngineHistoryLog) {
        const korr::String path = hooks_.streamPath ? hooks_.streamPath(kind) : korr::String();
        if (path.empty())
            return nullptr;
        try {
            vellora::EngineHistoryLog log(hooks_.services ? hooks_.services() : nullptr);
            log.load(path, vellora::EngineHistoryLog::kDataOnly);
            stream.memory = log.data();
        } catch (...) {
            return nullptr;
        }
        stream.inMemory = true;
    } else {
        korr::String path;
        if (kind == kStreamDefinition)
            path = definitionPath_;
        else if (hooks_.streamPath && ((kind >= 0 && kind <= 4) || (kind >= 10 && kind <= 14)))
            path = hooks_.streamPath(kind);
        if (path.empty())
            return nullptr;
        std::error_code error;
        if (!std::filesystem::is_regular_file(fsPath(path), error))
            return nullptr;
        auto file = std::make_unique<std::ifstream>(fsPath(path), std::ios::binary);
        if (!*file)
            return nullptr;
        file->seekg(0, std::ios::end);
        const std::streamoff end = file->tellg();
        if (end < 0)
            return nullptr;
        stream.size = std::uint64_t(end);
        stream.file = std::move(file);
    }
    if (stream.inMemory)
        stream.size = stream.memory.size();
    return &streams_.emplace(kind, std::move(stream)).first->second;
}

bool EthernetSimProtocol::readStream(Stream& stream, std::uint64_t offset, std::uint8_t* out, std::size_t n)
{
    if (stream.inMemory) {
        if (offset > stream.memory.size() || n > stream.memory.size() - offset)
            return false;
        std::memcpy(out, stream.memory.data() + offset, n);
        return true;
    }
    stream.file->clear();
    stream.file->seekg(std::streamoff(offset));
    if (!*stream.file)
        return false;
    stream.file->read(reinterpret_cast<char*>(out), std::streamsize(n));
    return std::size_t(stream.file->gcount()) == n;
}

void EthernetSimProtocol::afterRead(int kind, std::uint64_t end)
{
    auto found = streams_.find(kind);
    if (found == streams_.end())
        return;
    if (end >= found->second.size) {
        readingStream_ = false;
        if (kind == kStreamRawLog)
            streams_.erase(found);
    } else {
        readingStream_ = true;
    }
}

bool EthernetSimProtocol::commandSize(std::uint8_t* datagram, std::size_t& size, int kind)
{
    Stream* stream = openStream(kind);
    const std::uint64_t total = stream ? stream->size : 0;
    std::memset(datagram + 8, 0, 14);
    putU64(datagram + 8, total);
    putU32(datagram + 16, std::uint32_t(std::min<std::uint64_t>(total, kChunkBytes)));
    putU16(datagram + 1, 14);
    size = kHeaderBytes + 14;
    return true;
}

bool EthernetSimProtocol::commandRead(std::uint8_t* datagram, std::size_t& size, int kind)
{
    Stream* stream = openStream(kind);
    if (!stream)
        return false;
    const std::uint64_t offset = std::uint64_t(getU32(datagram + 10)) * kChunkBytes;
    if (offset >= stream->size)
        return false;
    const std::size_t n = std::size_t(std::min<std::uint64_t>(stream->size - offset, kChunkBytes));
    if (n + kHeaderBytes > kDatagramBytes || !readStream(*stream, offset, datagram + 8, n))
        return false;
    putU16(datagram + 1, std::uint16_t(n));
    size = kHeaderBytes + n;
    afterRead(kind, offset + n);
    return true;
}

bool EthernetSimProtocol::commandReadMany(std::uint8_t* datagram, std::size_t size, int kind)
{
    (void)size;
    Stream* stream = openStream(kind);
    if (!stream)
        return false;
    const std::uint64_t first = getU32(datagram + 10);
    const std::uint16_t count = getU16(datagram + 14);
    if (count == 0 || first * kChunkBytes >= stream->size)
        return false;
    std::uint8_t out[kDatagramBytes];
    std::memcpy(out, datagram, kHeaderBytes);
    for (std::uint64_t index = first; index < first + count; ++index) {
        const std::uint64_t offset = index * kChunkBytes;
        if (offset >= stream->size)
            break;
        const std::size_t n = std::size_t(std::min<std::uint64_t>(stream->size - offset, kChunkBytes));
        if (n + 12 > kDatagramBytes || !readStream(*stream, offset, out + 12, n))
            break;
        putU16(out + 1, std::uint16_t(n + 4));
        putU32(out + 8, std::uint32_t(index));
        out[7] = headerXor(out);
        if (hooks_.send)
            hooks_.send(out, 12 + n);
        afterRead(kind, offset + n);
        if (streams_.find(kind) == streams_.end())
            break; // the Raw Log stream was dropped after its last byte
    }
    return true;
}

bool EthernetSimProtocol::commandBeginUpload(std::uint8_t* datagram, std::size_t size, int kind)
{
    (void)size;
    const std::uint64_t total = getU64(datagram + 10);
    if (total > kMaxUploadBytes)
        return false;
    // A window begun again without its end starts afresh.
    UploadWindow& window = uploads_[kind];
    window = UploadWindow{};
    window.total = total;
    std::uint8_t reply[4];
    putU32(reply, kChunkBytes);
    sendSeparate(datagram, reply, 4);
    return true;
}

bool EthernetSimProtocol::commandWrite(std::uint8_t* datagram, std::size_t size, int kind)
{
    const std::uint32_t index = getU32(datagram + 10);
    std::uint8_t status = 2;
    bool allowed = kind != kStreamEngineHistoryLog || !hooks_.ehlWriteAllowed || hooks_.ehlWriteAllowed();
    auto found = uploads_.find(kind);
    if (allowed && found != uploads_.end()) {
        UploadWindow& window = found->second;
        if (kind == kStreamCoProFirmware && !window.sink && window.base == 0 && window.mask == 0) {
            const korr::String path = hooks_.coProSinkPath ? hooks_.coProSinkPath() : korr::String();
            if (!path.empty()) {
                auto sink = std::make_unique<std::fstream>(
                    fsPath(path), std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
                if (*sink)
                    window.sink = std::move(sink);
            }
        }
        status = std::uint8_t(window.receive(index, datagram + 14, size - 14));
    }
    std::uint8_t reply[5];
    putU32(reply, index);
    reply[4] = status;
    sendSeparate(datagram, reply, 5);
    return true;
}

bool EthernetSimProtocol::commandEndUpload(std::uint8_t* datagram, std::size_t size, int kind)
{
    (void)size;
    const bool abort = datagram[10] == 0;
    std::uint8_t status = 1;
    auto found = uploads_.find(kind);
    if (found != uploads_.end()) {
        UploadWindow window = std::move(found->second);
        uploads_.erase(found);
        const bool hadSink = window.sink != nullptr;
        if (window.sink) {
            window.sink->flush();
            window.sink.reset();
        }
        status = abort ? 0 : (window.complete() ? 0 : 1);
        if (!abort && status == 0 && kind == kStreamCoProFirmware && hadSink && hooks_.coProUploadComplete)
            hooks_.coProUploadComplete();
    } else if (abort) {
        status = 0;
    }
    sendSeparate(datagram, &status, 1);
    return true;
}

} // namespace ethsim
