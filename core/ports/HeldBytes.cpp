#include "core/ports/HeldBytes.h"

#include <algorithm>

namespace korr {

void HeldBytes::append(const std::uint8_t* data, std::size_t size)
{
    bytes_.insert(bytes_.end(), data, data + size);
}

std::size_t HeldBytes::takeInto(std::uint8_t* out, std::size_t room)
{
    const std::size_t k = std::min(room, bytes_.size());
    std::copy_n(bytes_.begin(), k, out);
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(k));
    return k;
}

} // namespace korr
