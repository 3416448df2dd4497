#pragma once
// The definition the request tests simulate, and helpers that speak to the
// simulator as a host does.
//
// Layout (bank 0):
//   region 0 "CAL"  0x4000..0x40FF, a 2-byte sum checksum at 0x40FE (MSB
//                   first); the six password characters at 0x4020..0x4025
//   region 1 "DATA" 0x5000..0x503F
//   0x6000 "secstat" (bit 7: secured), 0x6001 "comok", 0x6002 "FTR_ACK",
//   0x6003 "ISP Enable Code", 0x6004 "Run Time" (2 bytes)
//   0x6010 system object 0 (1 byte), 0x6012 system object 1 (1 byte)
//   0x6020 the sixth ECU string (8 bytes)
//   0x6100 the log table: 4 entries of 2 bytes, little-endian
//   blobs: 1 "CFG" 16 bytes, 3 "BIG" 64 bytes
// The protocol of the "COM" port is the extended one.
#include "app/simulator/EcuSimulation.h"
#include "core/ports/PortCanRunChecker.h"
#include "ecu/comms/PortProxy.h"
#include "ecu/definition/ProtocolSpec.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuLogBuffer.h"
#include "ecu/objects/EcuRegister.h"
#include "ecu/objects/EcuString.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/SecurityChar.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace simtest {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kCalStart = 0x4000;
constexpr std::uint32_t kCalSize = 0x100;
constexpr std::uint32_t kChecksumAddress = 0x40FE;
constexpr std::uint32_t kPasswordAddress = 0x4020;
constexpr std::uint32_t kDataStart = 0x5000;
constexpr std::uint32_t kDataSize = 0x40;
constexpr std::uint32_t kSecstat = 0x6000;
constexpr std::uint32_t kComok = 0x6001;
constexpr std::uint32_t kFtrAck = 0x6002;
constexpr std::uint32_t kIspEnable = 0x6003;
constexpr std::uint32_t kRunTime = 0x6004;
constexpr std::uint32_t kSystem0 = 0x6010;
constexpr std::uint32_t kSystem1 = 0x6012;
constexpr std::uint32_t kEcuString5 = 0x6020;
constexpr std::uint32_t kLogTable = 0x6100;
constexpr std::uint16_t kLogEntries = 4;
constexpr const char* kPassword = "KORR42";

inline korr::String field32(const std::string& text)
{
    std::string padded = text;
    padded.resize(32, ' ');
    return korr::String::fromUtf8(padded);
}

inline korr::String blobRecord(const std::string& name, unsigned size, unsigned number)
{
    korr::String record = field32("BLOB");
    record += field32(name);
    record += field32(std::to_string(size));
    record += field32(std::to_string(number));
    return record;
}

struct Options
{
    bool withSecstat = true;
    bool withComok = true;
    bool withFtrAck = true;
    bool withIspEnable = true;
    vellora::ProtocolKind protocolKind = vellora::ProtocolKind::KorrExtended;
    std::uint32_t calSize = kCalSize;
    // The second region ("DATA").
    bool withDataRegion = true;
};

inline vellora::Parameter* addParameter(vellora::Vdf& vdf, const char* name, std::uint32_t address,
                                        std::uint32_t size)
{
    vellora::Parameter* p = vdf.createParameter();
    p->setName(korr::String(name));
    p->setAddress(address, size);
    p->setDataType(size == 1 ? 11 : 7);
    return p;
}

inline std::shared_ptr<vellora::Vdf> makeDefinition(const Options& options = Options())
{
    using namespace vellora;
    auto vdf = std::make_shared<Vdf>();
    vdf->setIdentity(
        EcuIdentity::fromJson(R"({"Name":"SIMTEST","Version":"1.00","DefinitionType":"vdf"})"));
    vdf->setName(korr::String("SIMTEST"));
    vdf->setEndianMode(EndianMode::LittleEndian);
    vdf->setProtocolForPort(korr::String("COM"), protocolSpecForKind(options.protocolKind));
    vdf->setDefaultProtocol(protocolSpecForKind(options.protocolKind));

    Region* cal = vdf->createRegion();
    cal->setName(korr::String("CAL"));
    cal->setRange(kCalStart, options.calSize);
    cal->setPresent(true);
    if (options.calSize == kCalSize) {
        cal->setTailLength(2);
        Region::Checksum checksum;
        checksum.kind = Region::ChecksumKind::Sum;
        checksum.size = 2;
        checksum.byteOrder = EndianMode::BigEndian;
        checksum.address = kChecksumAddress;
        cal->setChecksum(checksum);
    }
    if (options.withDataRegion) {
        Region* data = vdf->createRegion();
        data->setName(korr::String("DATA"));
        data->setRange(kDataStart, kDataSize);
        data->setPresent(true);
    }

    if (options.withSecstat)
        addParameter(*vdf, "secstat", kSecstat, 1);
    if (options.withComok)
        addParameter(*vdf, "comok", kComok, 1);
    if (options.withFtrAck)
        addParameter(*vdf, "FTR_ACK", kFtrAck, 1);
    if (options.withIspEnable)
        addParameter(*vdf, "ISP Enable Code", kIspEnable, 1);
    addParameter(*vdf, "Run Time", kRunTime, 2);
    for (int i = 0; i < Vdf::kSecurityCharCount; ++i)
        vdf->securityCharAt(i)->setAddress(kPasswordAddress + std::uint32_t(i), 1);
    vdf->registerAt(0)->setAddress(kSystem0, 1);
    vdf->registerAt(1)->setAddress(kSystem1, 1);
    for (int i = 0; i < 6; ++i) {
        EcuString* s = vdf->createEcuString();
        s->setName(korr::String::fromUtf8("String" + std::to_string(i)));
        s->setAddress(i == 5 ? kEcuString5 : 0x6040 + 8 * std::uint32_t(i), 8);
    }
    vdf->logBuffer()->setAddress(kLogTable, 2);
    vdf->logBufferSize = kLogEntries;
    vdf->addTextRecord(blobRecord("CFG", 16, 1));
    vdf->addTextRecord(blobRecord("BIG", 64, 3));
    return vdf;
}

// The 21-byte identity header: name, version, flags byte 20 and the
// block-size code in byte 18.
inline std::array<std::uint8_t, EcuSimulation::kIdentityHeaderSize>
makeHeader(std::uint8_t flags, std::uint8_t sizeCode)
{
    std::array<std::uint8_t, EcuSimulation::kIdentityHeaderSize> h{};
    const char name[] = "SIMTEST";
    const char version[] = "1.00";
    std::copy(name, name + 7, h.begin());
    std::copy(version, version + 4, h.begin() + 8);
    h[13] = 0x00;
    h[14] = 0x20;
    h[18] = sizeCode;
    h[20] = flags;
    return h;
}

// The host side of the simulator's in-process port.
class Host
{
public:
    explicit Host(EcuSimulation& sim) : port_(&sim) {}

    void send(const Bytes& bytes) { port_.write(bytes); }
    // Up to `count` bytes, waiting up to `ms` for them.
    Bytes receive(std::size_t count, int ms = 3000)
    {
        Bytes out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::vector<std::uint8_t> part(count - out.size());
            std::size_t got = 0;
            korr::PortCanRunCheckerAlways checker;
            port_.read(part.data(), std::min<std::size_t>(part.size(), 4), got, checker);
            out.insert(out.end(), part.begin(), part.begin() + std::ptrdiff_t(got));
        }
        return out;
    }
    Bytes exchange(const Bytes& request, std::size_t replyLength)
    {
        send(request);
        return receive(replyLength);
    }
    vellora::comms::PortProxy& port() { return port_; }

private:
    vellora::comms::PortProxy port_;
};

inline std::uint8_t xorOf(const Bytes& bytes)
{
    std::uint8_t x = 0;
    for (std::uint8_t b : bytes)
        x ^= b;
    return x;
}

// Appends the XOR of the bytes so far.
inline Bytes withXor(Bytes bytes)
{
    bytes.push_back(xorOf(bytes));
    return bytes;
}

// The refusal the simulator answers with.
// Raw memory access of the simulated ECU, as the tests set and check it.
inline void pokeMemory(EcuSimulation& sim, std::uint32_t address, const Bytes& bytes)
{
    sim.writeMemory(address, 0, bytes.data(), bytes.size());
}
inline Bytes peekMemory(EcuSimulation& sim, std::uint32_t address, std::size_t size)
{
    Bytes out(size);
    sim.readMemory(address, 0, out.data(), size);
    return out;
}

inline const Bytes kError{0xFF, 0xFF, 0xFF, 0xFF};

// n bytes that differ from their neighbours, from a seed.
inline Bytes pattern(std::size_t n, std::uint8_t seed)
{
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = std::uint8_t(seed + i * 7);
    return out;
}

inline std::uint8_t sum8(const std::uint8_t* data, std::size_t n)
{
    unsigned s = 0;
    for (std::size_t i = 0; i < n; ++i)
        s += data[i];
    return std::uint8_t(s);
}

} // namespace simtest
