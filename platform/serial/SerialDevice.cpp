#include "platform/serial/SerialDevice.h"

#include "platform/errors/WinError.h"
#include "platform/serial/SerialBaud.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace korr::platform::serial {
namespace {

struct BaudEntry
{
    std::uint32_t rate;
    speed_t constant;
};

constexpr BaudEntry kBaudTable[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

bool standardSpeed(std::uint32_t rate, speed_t& constant)
{
    for (const BaudEntry& e : kBaudTable)
        if (e.rate == rate) {
            constant = e.constant;
            return true;
        }
    return false;
}

std::uint32_t rateOf(speed_t constant)
{
    for (const BaudEntry& e : kBaudTable)
        if (e.constant == constant)
            return e.rate;
    return 0;
}

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

Clock::time_point deadlineAfter(int timeoutMs)
{
    return Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
}

// poll that restarts after signals; returns the revents of the one descriptor.
int pollOne(int fd, short events, int timeoutMs)
{
    const bool forever = timeoutMs < 0;
    const auto deadline = deadlineAfter(timeoutMs);
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, forever ? -1 : remainingMs(deadline));
        if (r > 0)
            return p.revents;
        if (r == 0)
            return 0;
        if (errno != EINTR)
            return POLLERR;
    }
}

constexpr tcflag_t kParityBits = PARENB | PARODD | CMSPAR;

// The slave side of a pseudo terminal (majors 136 to 143). It has no line and
// so no parity: its driver clears the parity enable bit of every setting.
bool isPseudoTerminalSlave(int fd)
{
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    const unsigned m = major(st.st_rdev);
    return m >= 136 && m <= 143;
}

} // namespace

// --- Waker -----------------------------------------------------------------

Waker::Waker() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Waker::~Waker()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void Waker::wake()
{
    const std::uint64_t one = 1;
    if (fd_ >= 0) [[maybe_unused]]
        auto n = ::write(fd_, &one, sizeof one);
}

void Waker::clear()
{
    std::uint64_t value = 0;
    if (fd_ >= 0) [[maybe_unused]]
        auto n = ::read(fd_, &value, sizeof value);
}

// --- Device ----------------------------------------------------------------

OpenResult Device::open(const std::string& path)
{
    close();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        setLastErrorFromErrno();
        switch (err) {
        case ENOENT:
        case ENXIO:
        case ENODEV:
        case ENOTDIR:
            return OpenResult::NotFound;
        case EBUSY:
        case EACCES:
        case EPERM:
            return OpenResult::InUse;
        default:
            return OpenResult::Failed;
        }
    }
    if (!::isatty(fd)) {
        ::close(fd);
        setLastError(ERROR_FILE_NOT_FOUND);
        return OpenResult::NotFound;
    }
    // Windows opens a COM port for one user only; a lock gives the same
    // answer to every process that opens the line through this layer, and
    // TIOCEXCL keeps out other programs that do not lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        setLastError(ERROR_ACCESS_DENIED);
        return OpenResult::InUse;
    }
    ::ioctl(fd, TIOCEXCL);
    fd_ = fd;
    haveCounts_ = false;
    takeLineErrors(); // the counts start now
    return OpenResult::Ok;
}

void Device::close()
{
    if (fd_ < 0)
        return;
    ::ioctl(fd_, TIOCNXCL);
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

ConfigResult Device::configure(const LineSettings& s)
{
    if (fd_ < 0) {
        setLastError(ERROR_INVALID_HANDLE);
        return ConfigResult::Failed;
    }
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) {
        setLastErrorFromErrno();
        return ConfigResult::Failed;
    }
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSIZE | kParityBits | CSTOPB | CRTSCTS);
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;

    switch (s.dataBits) {
    case 5:
        t.c_cflag |= CS5;
        break;
    case 6:
        t.c_cflag |= CS6;
        break;
    case 7:
        t.c_cflag |= CS7;
        break;
    case 8:
        t.c_cflag |= CS8;
        break;
    default:
        setLastError(ERROR_INVALID_PARAMETER);
        return ConfigResult::Failed;
    }
    switch (s.parity) {
    case Parity::None:
        break;
    case Parity::Odd:
        t.c_cflag |= PARENB | PARODD;
        break;
    case Parity::Even:
        t.c_cflag |= PARENB;
        break;
    case Parity::Mark:
        t.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case Parity::Space:
        t.c_cflag |= PARENB | CMSPAR;
        break;
    }
    if (s.parity != Parity::None)
        t.c_iflag |= s.ignoreParityErrors ? IGNPAR : INPCK;
    switch (s.stopBits) {
    case StopBits::One:
        break;
    case StopBits::OneAndHalf:
        if (s.dataBits != 5) {
            setLastError(ERROR_INVALID_PARAMETER);
            return ConfigResult::Failed;
        }
        t.c_cflag |= CSTOPB;
        break;
    case StopBits::Two:
        t.c_cflag |= CSTOPB;
        break;
    }
    switch (s.flowControl) {
    case FlowControl::None:
        break;
    case FlowControl::Hardware:
        t.c_cflag |= CRTSCTS;
        break;
    case FlowControl::Software:
        t.c_iflag |= IXON | IXOFF;
        break;
    }

    if (s.baudRate == 0) {
        setLastError(ERROR_INVALID_PARAMETER);
        return ConfigResult::Failed;
    }
    speed_t speed = B0;
    const bool standard = standardSpeed(s.baudRate, speed);
    if (standard) {
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
    }
    // A pseudo terminal refuses (EINVAL) a setting of which it can take
    // nothing, as odd parity on a line that already has odd parity asked: it
    // keeps no parity bit. The read-back below judges what it kept.
    const bool pseudoTerminal = isPseudoTerminalSlave(fd_);
    if (::tcsetattr(fd_, TCSANOW, &t) != 0 && !(pseudoTerminal && errno == EINVAL)) {
        setLastErrorFromErrno();
        return ConfigResult::Failed;
    }
    if (!standard && !detail::setOtherBaudRate(fd_, s.baudRate)) {
        setLastErrorFromErrno();
        return ConfigResult::Failed;
    }

    // tcsetattr succeeds when any part was taken: see what the driver kept.
    termios back{};
    if (::tcgetattr(fd_, &back) != 0) {
        setLastErrorFromErrno();
        return ConfigResult::Failed;
    }
    // A pseudo terminal passes bytes through as they are: the parity asked
    // for is neither made nor checked there, so its answer is taken. Every
    // other device must keep the parity.
    if ((back.c_cflag & kParityBits) != (t.c_cflag & kParityBits) && !pseudoTerminal) {
        setLastError(ERROR_NOT_SUPPORTED);
        return ConfigResult::Unsupported;
    }
    const std::uint32_t kept = standard ? rateOf(::cfgetospeed(&back)) : detail::otherBaudRate(fd_);
    if ((back.c_cflag & (CSIZE | CSTOPB)) != (t.c_cflag & (CSIZE | CSTOPB)) || kept != s.baudRate) {
        setLastError(ERROR_INVALID_PARAMETER);
        return ConfigResult::Failed;
    }
    return ConfigResult::Ok;
}

long Device::read(void* buffer, std::size_t size, int timeoutMs)
{
    if (fd_ < 0) {
        setLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    if (size == 0)
        return 0;
    const bool forever = timeoutMs < 0;
    const auto deadline = deadlineAfter(timeoutMs);
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, size);
        if (n > 0)
            return static_cast<long>(n);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            setLastErrorFromErrno();
            return -1;
        }
        const int left = forever ? -1 : remainingMs(deadline);
        if (!forever && left == 0)
            return 0;
        const int events = pollOne(fd_, POLLIN, left);
        if (events == 0)
            return 0;
        if ((events & (POLLERR | POLLNVAL)) || ((events & POLLHUP) && !(events & POLLIN))) {
            setLastError(ERROR_DEVICE_NOT_CONNECTED);
            return -1;
        }
        if (n == 0 && (events & POLLHUP)) {
            setLastError(ERROR_DEVICE_NOT_CONNECTED);
            return -1;
        }
    }
}

long Device::write(const void* data, std::size_t size, int timeoutMs)
{
    if (fd_ < 0) {
        setLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    const auto deadline = deadlineAfter(timeoutMs);
    while (done < size) {
        const ssize_t n = ::write(fd_, bytes + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            setLastErrorFromErrno();
            return done > 0 ? static_cast<long>(done) : -1;
        }
        const int left = remainingMs(deadline);
        if (left == 0)
            break;
        const int events = pollOne(fd_, POLLOUT, left);
        if (events & (POLLERR | POLLHUP | POLLNVAL)) {
            setLastError(ERROR_DEVICE_NOT_CONNECTED);
            return done > 0 ? static_cast<long>(done) : -1;
        }
        if (events == 0)
            break;
    }
    return static_cast<long>(done);
}

unsigned Device::wait(bool forReading, bool forWriting, const Waker* waker, int timeoutMs) const
{
    pollfd p[2] = {};
    nfds_t count = 0;
    const bool watchDevice = fd_ >= 0 && (forReading || forWriting);
    if (watchDevice) {
        p[count].fd = fd_;
        p[count].events =
            static_cast<short>((forReading ? POLLIN : 0) | (forWriting ? POLLOUT : 0));
        ++count;
    }
    const bool haveWaker = waker && waker->isValid();
    if (haveWaker) {
        p[count].fd = waker->fd();
        p[count].events = POLLIN;
        ++count;
    }
    if (count == 0)
        return kWaitFailed;
    int r;
    do
        r = ::poll(p, count, timeoutMs);
    while (r < 0 && errno == EINTR);
    if (r < 0)
        return kWaitFailed;
    unsigned found = 0;
    if (watchDevice) {
        const short e = p[0].revents;
        if (e & POLLIN)
            found |= kReadable;
        if (e & POLLOUT)
            found |= kWritable;
        if ((e & (POLLERR | POLLNVAL)) || ((e & POLLHUP) && !(e & POLLIN)))
            found |= kWaitFailed;
    }
    if (haveWaker && (p[count - 1].revents & POLLIN))
        found |= kWoken;
    return found;
}

bool Device::purge()
{
    return fd_ >= 0 && ::tcflush(fd_, TCIOFLUSH) == 0;
}

std::size_t Device::bytesPending() const
{
    int n = 0;
    if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &n) != 0 || n < 0)
        return 0;
    return static_cast<std::size_t>(n);
}

unsigned Device::takeLineErrors()
{
    serial_icounter_struct c{};
    if (fd_ < 0 || ::ioctl(fd_, TIOCGICOUNT, &c) != 0)
        return 0;
    unsigned flags = 0;
    if (haveCounts_) {
        if (c.buf_overrun != bufOverrun_)
            flags |= kLineOverflow;
        if (c.overrun != overrun_)
            flags |= kLineOverrun;
        if (c.parity != parity_)
            flags |= kLineParity;
        if (c.frame != frame_)
            flags |= kLineFraming;
        if (c.brk != brk_)
            flags |= kLineBreak;
    }
    haveCounts_ = true;
    frame_ = c.frame;
    overrun_ = c.overrun;
    parity_ = c.parity;
    brk_ = c.brk;
    bufOverrun_ = c.buf_overrun;
    return flags;
}

bool Device::setRts(bool on)
{
    int bits = TIOCM_RTS;
    return fd_ >= 0 && ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

// --- PseudoTerminal --------------------------------------------------------

bool PseudoTerminal::open()
{
    close();
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        return false;
    char name[128] = {};
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name, sizeof name) != 0) {
        close();
        return false;
    }
    slavePath_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (slave_ < 0) {
        close();
        return false;
    }
    termios t{};
    if (::tcgetattr(slave_, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
}

void PseudoTerminal::close()
{
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    slave_ = master_ = -1;
    slavePath_.clear();
}

bool PseudoTerminal::write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(master_, bytes + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (pollOne(master_, POLLOUT, 1000) == 0)
            return false;
    }
    return true;
}

long PseudoTerminal::read(void* buffer, std::size_t size, int timeoutMs)
{
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    const auto deadline = deadlineAfter(timeoutMs);
    while (done < size) {
        const ssize_t n = ::read(master_, bytes + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return done > 0 ? static_cast<long>(done) : -1;
        const int left = remainingMs(deadline);
        if (left == 0 || pollOne(master_, POLLIN, left) == 0)
            break;
    }
    return static_cast<long>(done);
}

} // namespace korr::platform::serial
