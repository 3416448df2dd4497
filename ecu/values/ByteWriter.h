#pragma once
// vellora::ByteWriter: builds a byte stream in memory; the byte forms of the
// object model (the function table's, ...) are written into one. Plain value
// type; one thread at a time.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellora {

class ByteWriter
{
public:
    // Appends `length` bytes.
    void write(const void* bytes, std::size_t length)
    {
        const auto* p = static_cast<const std::uint8_t*>(bytes);
        bytes_.insert(bytes_.end(), p, p + length);
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    void clear() { bytes_.clear(); }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace vellora
