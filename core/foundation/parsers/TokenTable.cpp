#include "core/foundation/parsers/TokenTable.h"

#include <algorithm>

namespace korr::parsers {

TokenTable::TokenTable(std::initializer_list<Entry> entries)
{
    for (const Entry& e : entries)
        insert(e.text, e.symbol);
}

void TokenTable::insert(std::string_view text, std::uint32_t symbol)
{
    Node* node = &root_;
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        auto it = std::lower_bound(node->children.begin(), node->children.end(), byte,
                                   [](const Node& n, unsigned char b) { return n.byte < b; });
        if (it == node->children.end() || it->byte != byte) {
            Node fresh;
            fresh.byte = byte;
            it = node->children.insert(it, std::move(fresh));
        }
        node = &*it;
    }
    node->symbol = symbol;
}

const TokenTable::Node* TokenTable::child(const Node& node, unsigned char byte)
{
    auto it = std::lower_bound(node.children.begin(), node.children.end(), byte,
                               [](const Node& n, unsigned char b) { return n.byte < b; });
    return it != node.children.end() && it->byte == byte ? &*it : nullptr;
}

std::pair<std::uint32_t, std::size_t> TokenTable::longest(const char* begin, const char* end) const
{
    // The longest prefix with a symbol, not merely the deepest node reached:
    // ".." must match "." when only "." and "..." are in the table.
    const Node* node = &root_;
    std::uint32_t symbol = 0;
    std::size_t length = 0;
    for (const char* p = begin; p < end; ++p) {
        node = child(*node, static_cast<unsigned char>(*p));
        if (!node)
            break;
        if (node->symbol) {
            symbol = node->symbol;
            length = static_cast<std::size_t>(p - begin) + 1;
        }
    }
    return {symbol, length};
}

std::uint32_t TokenTable::match(SourceView& view) const
{
    const auto [symbol, length] = longest(view.first, view.last);
    view.first += length;
    return symbol;
}

std::uint32_t TokenTable::keyword(std::string_view text) const
{
    const auto [symbol, length] = longest(text.data(), text.data() + text.size());
    return length == text.size() ? symbol : 0;
}

} // namespace korr::parsers
