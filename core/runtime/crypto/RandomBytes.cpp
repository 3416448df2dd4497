/*
 * Fills the vector in place without changing its size; std::random_device supplies one value per
 * byte if the platform call returns false.
 */
#include "core/runtime/crypto/RandomBytes.h"

#include "platform/random/Random.h"

#include <random>

namespace korr {

void fillRandom(std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty() || platform::randomBytes(bytes.data(), bytes.size()))
        return;
    std::random_device device;
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(device());
}

} // namespace korr
