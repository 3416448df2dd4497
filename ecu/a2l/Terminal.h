#pragma once
// The base of the A2L model's leaf values (identifiers, strings, numbers,
// enumerated values): they have no children; reading and writing belong to
// each kind. TerminalText is the text of an identifier or a string: a view
// of its token's text, which the document keeps, or a copy of its own once a
// program sets it. Single-threaded.
#include "ecu/a2l/Node.h"

#include <cstring>
#include <string_view>

namespace A2L {

class Terminal : public Node
{
public:
    using Node::Node;
    Object* child(int) const override { return nullptr; }
};

class TerminalText
{
public:
    TerminalText() = default;
    TerminalText(const TerminalText& other) { copyFrom(other); }
    TerminalText& operator=(const TerminalText& other)
    {
        if (this != &other) {
            release();
            copyFrom(other);
        }
        return *this;
    }
    ~TerminalText() { release(); }

    std::string_view view() const { return {data_, size_}; }
    bool owned() const { return owned_; }

    // Refers to text that outlives the value (a token's text).
    void refer(std::string_view text)
    {
        release();
        data_ = text.data();
        size_ = static_cast<std::uint32_t>(text.size());
    }
    void own(std::string_view text)
    {
        char* copy = text.empty() ? nullptr : new char[text.size()];
        if (copy)
            std::memcpy(copy, text.data(), text.size());
        release();
        data_ = copy;
        size_ = static_cast<std::uint32_t>(text.size());
        owned_ = true;
    }

private:
    void release()
    {
        if (owned_)
            delete[] data_;
        data_ = nullptr;
        size_ = 0;
        owned_ = false;
    }
    void copyFrom(const TerminalText& other)
    {
        if (other.owned_)
            own(other.view());
        else
            refer(other.view());
    }

    const char* data_ = nullptr;
    std::uint32_t size_ = 0;
    bool owned_ = false;
};

} // namespace A2L
