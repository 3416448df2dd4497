#pragma once
// Stands in for the Win32 COM port calls (CreateFile on a port name,
// SetCommState, ReadFile and WriteFile with COMMTIMEOUTS, PurgeComm,
// ClearCommError, EscapeCommFunction): a tty opened without blocking and set
// up with termios. The port is claimed with an exclusive lock, so that a
// second user finds it in use as on Windows. Time-outs are kept with poll.
// Pseudo-terminal pairs stand in for real lines in the tests.
#include <cstddef>
#include <cstdint>
#include <string>

namespace korr::platform::serial {

enum class OpenResult
{
    Ok,
    NotFound, // no such device, or not a terminal
    InUse,    // locked by another user, busy, or access refused
    Failed,
};

enum class ConfigResult
{
    Ok,
    Unsupported, // the device does not keep the parity asked for
    Failed,      // a setting was refused (baud rate 0, an unknown rate, ...)
};

enum class Parity
{
    None,
    Odd,
    Even,
    Mark,
    Space
};
enum class StopBits
{
    One,
    OneAndHalf, // only with 5 data bits, where a UART's two stop bits are one and a half
    Two
};
enum class FlowControl
{
    None,
    Hardware, // RTS/CTS
    Software  // XON/XOFF
};

struct LineSettings
{
    std::uint32_t baudRate = 0;
    int dataBits = 8; // 5..8
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    FlowControl flowControl = FlowControl::None;
    bool ignoreParityErrors = false;
};

// The Windows line error flags (CE_RXOVER 0x1, CE_OVERRUN 0x2, CE_RXPARITY
// 0x4, CE_FRAME 0x8, CE_BREAK 0x10).
constexpr unsigned kLineOverflow = 0x1;
constexpr unsigned kLineOverrun = 0x2;
constexpr unsigned kLineParity = 0x4;
constexpr unsigned kLineFraming = 0x8;
constexpr unsigned kLineBreak = 0x10;

// An eventfd that interrupts a wait of another thread.
class Waker
{
public:
    Waker();
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;
    bool isValid() const { return fd_ >= 0; }
    void wake();
    void clear();
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// What a wait found (bits).
constexpr unsigned kReadable = 1;
constexpr unsigned kWritable = 2;
constexpr unsigned kWoken = 4;
constexpr unsigned kWaitFailed = 8; // poll failed or the device hung up

class Device
{
public:
    Device() = default;
    ~Device() { close(); }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    OpenResult open(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Raw mode with the given line; the read-back is compared with the request.
    // A pseudo terminal has no line and keeps no parity: its answer is taken
    // for any parity (character size, stop bits and rate still must match).
    ConfigResult configure(const LineSettings& settings);

    // Bytes that are there, waiting up to timeoutMs (negative: no limit) for
    // the first. 0 on time-out, -1 on failure (last error set).
    long read(void* buffer, std::size_t size, int timeoutMs);
    // Bytes the driver took, waiting up to timeoutMs for room; -1 on failure.
    long write(const void* data, std::size_t size, int timeoutMs);

    // Waits for the device (reading, writing or both) or the waker.
    unsigned wait(bool forReading, bool forWriting, const Waker* waker, int timeoutMs) const;

    // Drops what the driver holds in both directions.
    bool purge();
    // Bytes received and not yet read (0 when the driver cannot tell).
    std::size_t bytesPending() const;
    // The line errors counted by the driver since the last call (0 where it
    // keeps no counts, as pseudo terminals).
    unsigned takeLineErrors();
    // Raises or lowers RTS; false where the line has none.
    bool setRts(bool on);

private:
    int fd_ = -1;
    bool haveCounts_ = false;
    int frame_ = 0, overrun_ = 0, parity_ = 0, brk_ = 0, bufOverrun_ = 0;
};

// A pseudo-terminal pair: the port opens the slave by its path, the test
// plays the other end of the line through the master.
class PseudoTerminal
{
public:
    PseudoTerminal() = default;
    ~PseudoTerminal() { close(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool open();
    void close();
    const std::string& slavePath() const { return slavePath_; }
    // All bytes, or false.
    bool write(const void* data, std::size_t size);
    // What arrives within timeoutMs (up to size bytes); -1 on failure.
    long read(void* buffer, std::size_t size, int timeoutMs);

private:
    int master_ = -1;
    int slave_ = -1; // kept open so that the master never sees a hang-up
    std::string slavePath_;
};

} // namespace korr::platform::serial
