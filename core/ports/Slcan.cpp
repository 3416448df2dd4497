#include "core/ports/Slcan.h"

#include <cstdio>

namespace korr::slcan {
namespace {

bool hexValue(std::string_view digits, std::uint32_t& value)
{
    value = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return false;
        value = value << 4 | static_cast<std::uint32_t>(d);
    }
    return true;
}

} // namespace

std::string encode(const CanFrame& frame)
{
    const unsigned length = std::min<unsigned>(frame.length, 8);
    char text[16];
    int n;
    if (frame.type == CanMsgExtended)
        n = std::snprintf(text, sizeof text, "T%08X%u", frame.id & CanId::kExtendedMask, length);
    else
        n = std::snprintf(text, sizeof text, "%c%03X%u", frame.type == CanMsgRemote ? 'r' : 't',
                          frame.id & CanId::kStandardMask, length);
    std::string line(text, static_cast<std::size_t>(n));
    if (frame.type != CanMsgRemote)
        for (unsigned i = 0; i < length; ++i) {
            char byte[3];
            std::snprintf(byte, sizeof byte, "%02X", frame.data[i]);
            line += byte;
        }
    line += '\r';
    return line;
}

bool decodeLine(std::string_view line, CanFrame& frame)
{
    if (line.empty())
        return false;
    std::size_t idDigits;
    CanMsgType type;
    switch (line[0]) {
    case 't':
        idDigits = 3;
        type = CanMsgStandard;
        break;
    case 'T':
        idDigits = 8;
        type = CanMsgExtended;
        break;
    case 'r':
        idDigits = 3;
        type = CanMsgRemote;
        break;
    default:
        return false;
    }
    if (line.size() < 2 + idDigits)
        return false;
    std::uint32_t id, length;
    if (!hexValue(line.substr(1, idDigits), id) ||
        !hexValue(line.substr(1 + idDigits, 1), length) || length > 8)
        return false;
    const std::size_t dataDigits = type == CanMsgRemote ? 0 : 2 * length;
    const std::size_t rest = line.size() - 2 - idDigits;
    if (rest != dataDigits && rest != dataDigits + 4) // with or without a time stamp
        return false;
    CanFrame f;
    f.type = type;
    f.id = id & (type == CanMsgExtended ? CanId::kExtendedMask : CanId::kStandardMask);
    if (id != f.id)
        return false;
    f.length = static_cast<std::uint8_t>(length);
    for (std::size_t i = 0; i < dataDigits / 2; ++i) {
        std::uint32_t byte;
        if (!hexValue(line.substr(2 + idDigits + 2 * i, 2), byte))
            return false;
        f.data[i] = static_cast<std::uint8_t>(byte);
    }
    if (rest == dataDigits + 4) {
        std::uint32_t stamp;
        if (!hexValue(line.substr(line.size() - 4), stamp))
            return false;
    }
    frame = f;
    return true;
}

char bitRateDigit(std::uint64_t bitRate)
{
    switch (bitRate) {
    case 10000:
        return '0';
    case 20000:
        return '1';
    case 50000:
        return '2';
    case 100000:
        return '3';
    case 125000:
        return '4';
    case 250000:
        return '5';
    case 500000:
        return '6';
    case 800000:
        return '7';
    case 1000000:
        return '8';
    default:
        return 0;
    }
}

void Parser::feed(const std::uint8_t* bytes, std::size_t n, std::vector<CanFrame>& frames)
{
    for (std::size_t i = 0; i < n; ++i) {
        const char c = static_cast<char>(bytes[i]);
        if (c == '\a') {
            ++failures_;
            line_.clear();
            overlong_ = false;
            continue;
        }
        if (c != '\r') {
            if (line_.size() < kMaxLine)
                line_ += c;
            else
                overlong_ = true;
            continue;
        }
        CanFrame frame;
        if (!overlong_ && decodeLine(line_, frame))
            frames.push_back(frame);
        line_.clear();
        overlong_ = false;
    }
}

void Parser::reset()
{
    line_.clear();
    overlong_ = false;
    failures_ = 0;
}

} // namespace korr::slcan
