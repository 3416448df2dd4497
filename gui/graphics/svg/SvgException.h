#pragma once
// The error of the SVG reader: a short text naming the step that refused the
// input ("parse_rect: Invalid width: -1.000000"). The reader stops at the
// first one; SvgDocument turns it into a korr::Exception with the same text.
#include <exception>
#include <string>

namespace agg::svg {

class exception : public std::exception
{
public:
    exception() = default;
    explicit exception(std::string message) : message_(std::move(message)) {}
    // printf-style: "%c", "%f" and "%s" of the reader's messages. The text is
    // cut at 4095 bytes.
    static exception format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

} // namespace agg::svg
