#pragma once
// Keyword and operator tables of the lexers: a tree of characters in which a
// node holds a byte, a symbol value (0 = none) and its children sorted by byte.
#include "core/foundation/parsers/ParseSource.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace korr::parsers {

class TokenTable
{
public:
    struct Entry
    {
        std::uint32_t symbol;
        const char* text;
    };

    TokenTable() = default;
    TokenTable(std::initializer_list<Entry> entries);

    void insert(std::string_view text, std::uint32_t symbol);
    // Walks the tree along the view's bytes and returns the symbol of the
    // longest prefix that has one (0 when none); `view.first` moves past it.
    std::uint32_t match(SourceView& view) const;
    // A keyword lookup: the symbol only when the whole text matches, else 0.
    std::uint32_t keyword(std::string_view text) const;
    // An operator lookup: the symbol of the longest match and its length in
    // bytes (0 and 0 when none).
    std::pair<std::uint32_t, std::size_t> longest(const char* begin, const char* end) const;

    bool empty() const { return root_.children.empty(); }

private:
    struct Node
    {
        unsigned char byte = 0;
        std::uint32_t symbol = 0;
        std::vector<Node> children;
    };
    static const Node* child(const Node& node, unsigned char byte);

    Node root_;
};

} // namespace korr::parsers
