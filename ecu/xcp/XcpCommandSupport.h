#pragma once
// vellora::XcpCommandSupport: which XCP commands the slave supports, as the
// master learns it from ERR_CMD_UNKNOWN replies: one bit per one-byte code
// and a set for the 16-bit 0xC0xx codes. Every command counts as supported
// until marked otherwise. Plain value; one thread.
#include <bitset>
#include <cstdint>
#include <unordered_set>

namespace vellora {

class XcpCommandSupport
{
public:
    XcpCommandSupport() { bits_.set(); }

    bool isSupported(std::uint16_t code) const
    {
        return code < 256 ? bits_.test(code) : unsupported_.count(code) == 0;
    }
    void markUnsupported(std::uint16_t code)
    {
        if (code < 256)
            bits_.reset(code);
        else
            unsupported_.insert(code);
    }

private:
    std::bitset<256> bits_;
    std::unordered_set<std::uint16_t> unsupported_;
};

} // namespace vellora
