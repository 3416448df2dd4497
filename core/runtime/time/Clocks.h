#pragma once
// Millisecond clocks on the system's 32-bit millisecond timer
// (platform::timeGetTime, which wraps after about 49.7 days), a time-of-day
// clock and a microsecond stopwatch. Plain values without locking: each
// belongs to one thread or is guarded by its owner.
#include <cstdint>

namespace korr {

// The millisecond timer extended to 64 bits: the low word is the last
// reading, the high word counts the wraps. Starts from 0, so the first
// update returns the timer's value.
class Clock64
{
public:
    // Adds the 32-bit difference since the last reading; returns the count.
    std::uint64_t update();
    std::uint64_t count() const { return count_; }

private:
    std::uint64_t count_ = 0;
};

// Milliseconds since construction or the last restart.
class StopWatch : public Clock64
{
public:
    StopWatch();
    void restart();
    // The current reading minus the start.
    std::uint64_t elapsedMs();
    std::uint64_t startTime() const { return start_; }

private:
    std::uint64_t start_ = 0;
};

// Milliseconds of the local day, advanced by the millisecond timer between
// synchronisations with the wall clock. A reading is not reduced modulo one
// day: a clock synchronised before midnight goes on counting past 86,400,000.
class TimeOfDayClock
{
public:
    // Takes the local time of day as the base and the timer as the start,
    // then takes a reading.
    void sync();
    // base + (timer - start); synchronises first when the timer wrapped.
    std::uint32_t now();

    std::uint32_t base() const { return base_; }
    std::uint32_t start() const { return start_; }
    // The milliseconds between the start and the last reading.
    std::uint32_t elapsed() const { return current_ - start_; }

private:
    void resync(std::uint32_t reading);

    std::uint32_t now_ = 0;
    std::uint32_t base_ = 0;
    std::uint32_t last_ = 0;
    std::uint32_t current_ = 0;
    std::uint32_t start_ = 0;
};

// Elapsed seconds in microsecond units derived from the millisecond timer.
class MicroStopWatch
{
public:
    void restart();
    // Seconds since restart.
    double elapsed() const;

private:
    std::uint64_t start_ = 0; // microseconds
};

// True when Windows 6.minor or later runs. The features it gates (those of
// Vista and 8.1) all exist on this platform, so it always answers true.
bool isWindowsVersionOrGreater(unsigned minor);

// Whether the process runs with administrator rights (as root here).
bool isProcessElevated();

// The 64-bit value with the n lowest bits set (n = 1..64; 0 gives 0, more
// than 64 all bits).
std::uint64_t lowBitsMask64(unsigned n);

// Index of the highest set bit of the 64-bit value (high:low); 0 for 0.
int highestBit64(std::uint32_t low, std::uint32_t high);

// Reorders a three-bit modifier mask: result bit 0 = bit 2, bit 1 = bit 0,
// bit 2 = bit 1, bit 3 = bit 3; higher bits are dropped.
unsigned rotateLow3Bits(unsigned b);

} // namespace korr
