#pragma once
// Random bytes for keys, salts and nonces.
#include <cstdint>
#include <vector>

namespace korr {

// Fills every byte from the system's generator, or from std::random_device
// when that is not available. Never fails.
void fillRandom(std::vector<std::uint8_t>& bytes);

} // namespace korr
