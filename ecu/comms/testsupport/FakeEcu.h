#pragma once
// vellora::commstest::FakeEcu: an ECU in the test process. It takes request
// bytes as they arrive on a line, cuts them into frames and answers each the
// way a unit of this system does:
//
//   - short 13-bit reads and writes (0xC0 / 0x80 frames) and the extended
//     memory frames (0x2n / 0x3n, power-of-two sizes, XOR checksum) on a
//     64 KiB memory image;
//   - the short command 0x60 | n: the values of the data-list table from
//     entry n to the end (the table lives in memory, see setDataList);
//   - the long-address block frames (0x02 / 0x03 with a 4-bit selector):
//     selector 0 reaches the memory image, any other selector a blob area
//     of its own (erased: 0xFF);
//   - register behaviour through read scripts (successive values a read of
//     an address answers before the memory does: COMOK, PCTL, SECSTAT) and
//     write hooks (PCTL's commit sets PACK);
//   - injected faults on the replies: lost, bad checksum, wrong tag.
//
// Further frame forms (the block-transfer letters and their replies) come
// in as extensions: an extension is asked first about every frame and may
// take it (see FakeEcuExtension). Extensions live in files of their own.
//
// Not thread-safe: the line that owns it (scripted port or pty runner)
// serialises feed and the test's look at memory under its own lock.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

namespace vellora::commstest {

using Bytes = std::vector<std::uint8_t>;

class FakeEcu;

// A frame form that the base ECU does not know, or answers differently.
class FakeEcuExtension
{
public:
    static constexpr std::size_t kNotMine = 0;
    static constexpr std::size_t kNeedMore = ~std::size_t(0);

    virtual ~FakeEcuExtension() = default;
    // The length of the frame at the start of `pending` when the extension
    // takes it, kNeedMore while more bytes must arrive first, or kNotMine.
    virtual std::size_t frameLength(const FakeEcu& ecu, std::span<const std::uint8_t> pending) = 0;
    // Appends the reply of a frame it took (nothing: no reply).
    virtual void answer(FakeEcu& ecu, std::span<const std::uint8_t> frame, Bytes& out) = 0;
};

class FakeEcu
{
public:
    enum class Fault
    {
        None,
        Lost,        // the reply never comes
        BadChecksum, // its last byte is flipped
        WrongTag,    // its first byte (the echoed command) is changed
    };

    // The data-list table: `capacity` entries of `width` bytes at `address`;
    // an entry holds the short read code of a value (bit 13: two bytes, the
    // low 13 bits its address) in `bigEndian` order or little-endian.
    struct DataList
    {
        std::uint32_t address = 0;
        std::uint32_t width = 2;
        std::uint32_t capacity = 0;
        bool bigEndian = false;
    };

    FakeEcu();

    // Takes request bytes; appends the replies of the complete frames.
    void feed(const std::uint8_t* bytes, std::size_t n, Bytes& replies);
    Bytes feed(const Bytes& bytes)
    {
        Bytes out;
        feed(bytes.data(), bytes.size(), out);
        return out;
    }

    // The memory image (64 KiB; addresses wrap).
    std::vector<std::uint8_t> memory;
    // Frames answered (or refused by a fault).
    int frames = 0;
    // Reads of this address go unanswered.
    std::uint32_t deafTo = 0xFFFFFFFF;

    // A read of the address answers these values first, one per read (the
    // byte at the address; a 2-byte read gets the value in its low byte).
    void scriptReads(std::uint32_t address, std::vector<std::uint8_t> values);
    // Called after a write has stored its bytes (address, bytes).
    void onWrite(std::uint32_t address, std::function<void(FakeEcu&, const Bytes&)> hook);
    // The program-control pair: a write of 0x80 to PCTL stores `packValue`
    // into PACK and leaves PCTL reading `busyReads` times 0x80, then 0.
    void setProgramControl(std::uint32_t pctl, std::uint32_t pack, std::uint8_t packValue = 0x80,
                           int busyReads = 1);
    void setDataList(const DataList& list) { dataList_ = list; }
    const DataList& dataList() const { return dataList_; }

    // Blob areas by selector (1 to 15), erased to 0xFF on first use.
    Bytes& blob(unsigned selector, std::size_t size = 0);

    // The next replies meet these faults, one each (None passes one).
    void injectFaults(std::initializer_list<Fault> faults);
    void injectFault(Fault fault, int count);
    // Only replies to frames this accepts meet the injected faults.
    std::function<bool(std::span<const std::uint8_t> frame)> faultFilter;
    // Every fault after the queue: for frames the filter accepts, always.
    Fault standingFault = Fault::None;

    void addExtension(std::shared_ptr<FakeEcuExtension> extension);

    // Every frame taken, in order (request bytes).
    std::vector<Bytes> received;
    bool keepFrames = true;

    // Memory access for extensions and tests.
    std::uint8_t byteAt(std::uint32_t address) const { return memory[address & 0xFFFF]; }
    void storeByte(std::uint32_t address, std::uint8_t value) { memory[address & 0xFFFF] = value; }

private:
    std::size_t frameLength(std::span<const std::uint8_t> pending, FakeEcuExtension*& owner);
    void answer(std::span<const std::uint8_t> f, Bytes& out);
    void answerShort(std::span<const std::uint8_t> f, Bytes& out);
    void answerExtended(std::span<const std::uint8_t> f, Bytes& out);
    void answerDataList(std::span<const std::uint8_t> f, Bytes& out);
    void answerBlock(std::span<const std::uint8_t> f, Bytes& out);
    std::uint8_t readByte(std::uint32_t address);
    void wrote(std::uint32_t address, const Bytes& bytes);
    void applyFault(std::span<const std::uint8_t> frame, Bytes& out, std::size_t start);

    Bytes pending_;
    std::map<std::uint32_t, std::deque<std::uint8_t>> scripts_;
    std::map<std::uint32_t, std::function<void(FakeEcu&, const Bytes&)>> writeHooks_;
    std::map<unsigned, Bytes> blobs_;
    std::deque<Fault> faults_;
    DataList dataList_;
    std::vector<std::shared_ptr<FakeEcuExtension>> extensions_;
};

// XOR of the bytes (the check byte of the extended and block frames).
std::uint8_t fakeEcuXor(std::span<const std::uint8_t> bytes);

} // namespace vellora::commstest
