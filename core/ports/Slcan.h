#pragma once
// The serial-line CAN protocol that Pellmar interfaces speak over their FTDI
// link: one ASCII line per frame or command, each ended by a carriage return.
//   "t" iii L dd..      standard frame: 3 hex digits of id, length 0-8, data
//   "T" iiiiiiii L dd.. extended frame: 8 hex digits of id
//   "r" iii L           standard remote request
//   "S"n                bit rate (0: 10k, 1: 20k, 2: 50k, 3: 100k, 4: 125k,
//                       5: 250k, 6: 500k, 7: 800k, 8: 1M)
//   "O" open, "L" open listening only, "C" close
// A frame line may carry 4 more hex digits, a time stamp, which is ignored.
// The interface answers a command with a carriage return, a sent frame with
// "z" or "Z", and a failure with BEL (0x07).
#include "core/ports/CanPort.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korr::slcan {

// The line of a frame, with its carriage return.
std::string encode(const CanFrame& frame);
// One frame line without its carriage return.
bool decodeLine(std::string_view line, CanFrame& frame);
// The "S" command digit of a bit rate, or 0 when the protocol has none.
char bitRateDigit(std::uint64_t bitRate);

// Collects lines from the bytes the interface sends. Lines longer than any
// frame line are dropped whole.
class Parser
{
public:
    static constexpr std::size_t kMaxLine = 32;

    // Appends the frames of the completed lines; counts the failures (BEL).
    void feed(const std::uint8_t* bytes, std::size_t n, std::vector<CanFrame>& frames);
    void reset();
    unsigned takeFailures() { return std::exchange(failures_, 0u); }

private:
    std::string line_;
    bool overlong_ = false;
    unsigned failures_ = 0;
};

} // namespace korr::slcan
