#pragma once
// vellora::comms::SmallBuffer: a byte buffer that holds up to 8 bytes inline
// and longer contents on the heap. Clearing keeps the heap's capacity, so a
// buffer that is reused (pooled operations) stops allocating once it has
// held its largest content. Plain value type; one thread at a time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace vellora::comms {

class SmallBuffer
{
public:
    static constexpr std::size_t kInline = 8;

    SmallBuffer() = default;
    SmallBuffer(std::initializer_list<std::uint8_t> bytes) { assign(bytes.begin(), bytes.size()); }
    SmallBuffer(const std::uint8_t* bytes, std::size_t count) { assign(bytes, count); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::uint8_t* data() const { return size_ > kInline ? heap_.data() : inline_.data(); }
    std::uint8_t* data() { return size_ > kInline ? heap_.data() : inline_.data(); }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + size_; }
    std::uint8_t operator[](std::size_t i) const { return data()[i]; }
    std::uint8_t& operator[](std::size_t i) { return data()[i]; }
    std::uint8_t back() const { return data()[size_ - 1]; }

    void clear() { size_ = 0; }
    void assign(const std::uint8_t* bytes, std::size_t count)
    {
        resize(count);
        if (count)
            std::memmove(data(), bytes, count);
    }
    void assign(const std::vector<std::uint8_t>& bytes) { assign(bytes.data(), bytes.size()); }
    // New bytes are zero.
    void resize(std::size_t count)
    {
        if (count > kInline) {
            if (size_ <= kInline) {
                heap_.resize(count);
                std::memcpy(heap_.data(), inline_.data(), size_);
                std::memset(heap_.data() + size_, 0, count - size_);
            } else {
                const std::size_t old = size_;
                heap_.resize(count);
                if (count > old)
                    std::memset(heap_.data() + old, 0, count - old);
            }
        } else {
            if (size_ > kInline)
                std::memcpy(inline_.data(), heap_.data(), count);
            else if (count > size_)
                std::memset(inline_.data() + size_, 0, count - size_);
        }
        size_ = count;
    }
    void push_back(std::uint8_t byte)
    {
        resize(size_ + 1);
        data()[size_ - 1] = byte;
    }
    // Shortens to `count` bytes; contents of 8 bytes or less move inline.
    // std::logic_error "Cant truncate SmallBuffer to a larger size" for a
    // longer count.
    void truncate(std::size_t count)
    {
        if (count > size_)
            throw std::logic_error("Cant truncate SmallBuffer to a larger size");
        resize(count);
    }
    std::vector<std::uint8_t> toVector() const { return std::vector<std::uint8_t>(begin(), end()); }

    friend bool operator==(const SmallBuffer& a, const SmallBuffer& b)
    {
        return a.size_ == b.size_ &&
               (a.size_ == 0 || std::memcmp(a.data(), b.data(), a.size_) == 0);
    }

private:
    std::array<std::uint8_t, kInline> inline_{};
    std::vector<std::uint8_t> heap_;
    std::size_t size_ = 0;
};

} // namespace vellora::comms
