#pragma once
// Baud rates that termios has no constant for, through the kernel's termios2
// call (kept apart: its header cannot sit beside <termios.h>).
#include <cstdint>

namespace korr::platform::serial::detail {

// Sets both speeds to `baud`; false when the driver refuses.
bool setOtherBaudRate(int fd, std::uint32_t baud);
// The output speed the driver keeps, or 0.
std::uint32_t otherBaudRate(int fd);

} // namespace korr::platform::serial::detail
