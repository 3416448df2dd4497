// The Ethernet ECU file streams fed arbitrary replies: file sizes and block
// sizes, burst replies of any length and index, single blocks that come back
// short or fail. A read must never deliver more than asked or than the file
// holds, never write outside the caller's buffer, and always end.
#include "core/ports/PortCanRunChecker.h"
#include "ecu/ethernet/ZEthernetFileChannel.h"
#include "ecu/ethernet/ZEthernetPortFileIStream.h"
#include "ecu/ethernet/ZEthernetPortFileOStream.h"
#include "ecu/ethernet/ZEthernetPortLogAndSetupIStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A cursor over the fuzz input, shared by reference between the scripted ECU and the loops that
// drive the streams, so the order of their calls decides which byte serves what. Once n is 0,
// byte() gives 0 and p stays put.
struct Input
{
    const std::uint8_t* p;
    std::size_t n;
    std::uint8_t byte() { return n ? (--n, *p++) : 0; }
    // Little-endian: the bytes 01 02 00 00 give 0x201. Bytes missing at the end of the input count
    // as zero.
    std::uint32_t u32()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t(byte()) << (8 * i);
        return v;
    }
};

// Every answer comes from the input; an exhausted input times out.
class ScriptedEcu : public vellora::ZEthernetFileChannel
{
public:
    explicit ScriptedEcu(Input& in) : in_(in) {}

    vellora::EcuError fileInfo(std::uint8_t, std::uint64_t& size, std::uint32_t& blockSize) override
    {
        if (!in_.n)
            return 0x4002000;
        // Mostly small files, so that reads reach their ends.
        const std::uint8_t shape = in_.byte();
        // With the top bit of shape set, a 32-bit number is shifted left by 0 to 7, so sizes
        // beyond 32 bits occur; otherwise the size stays below 65536.
        size = shape & 0x80 ? (std::uint64_t(in_.u32()) << (shape & 7)) : in_.u32() & 0xFFFF;
        // Either any 32-bit value, zero included, or a multiple of 4 from 4 to 1024.
        blockSize = shape & 0x40 ? in_.u32() : (in_.byte() + 1) * 4;
        return 0;
    }
    vellora::EcuError readFileBlock(std::uint8_t, std::uint32_t, std::uint8_t* data,
                                    std::uint32_t length, std::uint32_t& got) override
    {
        got = 0;
        if (!in_.n || (in_.byte() & 7) == 0)
            return 0x4002000;
        // An odd byte fills the whole request; an even one takes the next byte as the length, cut
        // to the request. That may be 0, so success without data occurs too.
        got = std::min<std::uint32_t>(length, in_.byte() & 1 ? length : in_.byte());
        std::memset(data, 0xA5, got);
        return 0;
    }
    vellora::EcuError fileStatus(std::uint8_t, std::uint8_t& status) override
    {
        status = in_.byte();
        return status ? 17 : 0;
    }
    vellora::EcuError beginFileWrite(std::uint8_t, std::uint64_t, std::uint32_t& blockSize) override
    {
        blockSize = in_.byte() & 1 ? in_.u32() : in_.byte();
        return 0;
    }
    vellora::EcuError writeFileBlock(std::uint8_t, std::uint32_t, const std::uint8_t*,
                                     std::uint32_t length) override
    {
        // This checks the stream, not the input: whatever block size beginFileWrite announced, a
        // block must hold 1 to kMaxBlockSize bytes.
        if (length == 0 || length > kMaxBlockSize)
            std::abort();
        return in_.n && (in_.byte() & 15) == 0 ? 28 : 0;
    }
    vellora::EcuError endFileWrite(std::uint8_t, std::uint8_t) override { return 0; }
    vellora::EcuError requestFileBlocks(std::uint8_t, std::uint32_t, std::uint16_t count,
                                        std::uint32_t length) override
    {
        if (count == 0 || count > 16 || length == 0 || length > kMaxBlockSize)
            std::abort();
        return in_.n && (in_.byte() & 31) == 0 ? 18 : 0;
    }
    vellora::EcuError readReply(std::uint8_t* data, std::uint32_t capacity,
                                std::uint32_t& got) override
    {
        got = 0;
        if (!in_.n)
            return 0x4002000;
        // A datagram: its length, then its bytes.
        const std::uint32_t length =
            std::min<std::uint32_t>(capacity, in_.byte() | (in_.byte() & 7) << 8);
        // A datagram whose announced length, at most 2047, passes the end of the input arrives
        // shortened, and got tells its real length.
        for (; got < length && in_.n; ++got)
            data[got] = in_.byte();
        return 0;
    }
    std::uint32_t timeout() const override { return timeout_; }
    void setTimeout(std::uint32_t ms) override { timeout_ = ms; }

private:
    Input& in_;
    std::uint32_t timeout_ = 100;
};

// Differs from the 0xA5 that readFileBlock writes, so a block written too far shows.
constexpr std::uint8_t kCanary = 0x5C;

void readSome(vellora::comms::PortCustomFileIStream& s, Input& in)
{
    korr::PortCanRunCheckerAlways go;
    std::uint64_t size = 0;
    if (s.open(size, go) != 0)
        return;
    // The remainder keeps the position below size; for an empty file the position is 0, which
    // avoids a division by zero.
    if (in.byte() & 1)
        s.seek(size ? in.u32() % size : 0, go);
    std::uint64_t total = 0;
    std::vector<std::uint8_t> buffer;
    for (int step = 0; step < 64 && in.n > 0; ++step) {
        const std::uint32_t length = 1 + in.byte() * 64u;
        // Filled anew for each read, with 16 guard bytes behind the length asked: for a length of
        // 65, offsets 65 to 80 must still hold the canary afterwards.
        buffer.assign(length + 16, kCanary);
        std::uint32_t got = 0;
        // The error is ignored because a read may fail; got has to keep its bounds even then.
        s.read(buffer.data(), length, got, go);
        if (got > length)
            std::abort();
        for (std::size_t i = length; i < buffer.size(); ++i)
            if (buffer[i] != kCanary)
                std::abort();
        total += got;
        if (total > size)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vellora;
    // ScriptedEcu keeps a reference to this object, so it is declared first and outlives the ECU.
    Input in{data, size};
    auto ecu = std::make_shared<ScriptedEcu>(in);
    const std::uint8_t which = in.byte() % 3;
    if (which == 0) {
        ZEthernetPortFileIStream s(ecu, std::uint8_t(2 + in.byte() % 13));
        readSome(s, in);
    } else if (which == 1) {
        ZEthernetPortLogAndSetupIStream s(ecu);
        readSome(s, in);
    } else {
        korr::PortCanRunCheckerAlways go;
        ZEthernetPortFileOStream s(ecu, 5);
        const std::uint64_t total = in.u32() & 0xFFFFF;
        std::uint32_t blockSize = 0;
        if (s.open(total, blockSize, go) != 0)
            return 0;
        std::vector<std::uint8_t> bytes(std::size_t(in.byte()) * 16 + 1, 1);
        // Failed writes do not end the loop, and neither does reaching the announced total, so
        // writes after an error and beyond a small total are tried as well.
        for (int step = 0; step < 256 && in.n > 0; ++step) {
            std::uint32_t written = 0;
            // Stays within the vector: with 17 bytes and an input byte of 40, n is 1 + 6 = 7.
            const auto n = std::uint32_t(1 + in.byte() % bytes.size());
            s.write(bytes.data(), std::min<std::uint32_t>(n, std::uint32_t(bytes.size())), written,
                    go);
            if (written > n)
                std::abort();
        }
        s.close(go);
    }
    return 0;
}
