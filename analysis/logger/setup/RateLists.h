#pragma once
// Stand-in until the shared rate lists land: seven lists by rate code.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <vector>

namespace lumo {

class RateLists
{
public:
    bool add(std::uint8_t code, const korr::String& name, std::uint8_t type, std::uint8_t index)
    {
        if (code > 6)
            return false;
        for (const Entry& e : lists_[code])
            if (e.name == name)
                return true;
        lists_[code].push_back({name, type, index});
        return true;
    }
    std::vector<std::uint16_t> recordTable() const
    {
        std::vector<std::uint16_t> t;
        auto id = [](const Entry& e) { return std::uint16_t(e.type * 256 + e.index); };
        for (int i = 0; i < 10; ++i) {
            for (const Entry& e : lists_[3])
                t.push_back(id(e));
            const std::size_t n4 = lists_[4].size();
            for (std::size_t j = 0; j < n4; ++j)
                if ((i % 2 == 0) == (j <= n4 / 2))
                    t.push_back(id(lists_[4][j]));
            auto group = [&](const std::vector<Entry>& l, std::size_t groups, std::size_t g) {
                const std::size_t q = l.size() / groups, r = l.size() % groups;
                const std::size_t start = g * q + std::min(g, r);
                for (std::size_t j = 0; j < q + (g < r ? 1 : 0); ++j)
                    t.push_back(id(l[start + j]));
            };
            group(lists_[5], 5, i % 5);
            group(lists_[6], 10, i);
            t.push_back(0x00FF);
        }
        t.push_back(0xFFFF);
        return t;
    }

private:
    struct Entry
    {
        korr::String name;
        std::uint8_t type;
        std::uint8_t index;
    };
    std::vector<Entry> lists_[7];
};

} // namespace lumo
