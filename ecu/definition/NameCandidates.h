#pragma once
// vellora::NameCandidates: a list of (name, number) pairs that the
// definition code chooses from, with its two orders:
// - by closeness to a wanted name: the edit distance (Levenshtein: every
//   insertion, deletion and substitution of a character costs 1) of each
//   name to the wanted one, equal distances in text order;
// - by the number's place in the fixed preference 0, 512, 16384, 20480;
//   every other number after those, in the order it had.
// Names compare by their character codes, exactly (letter case counts).
// Plain value type; any thread.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <vector>

namespace vellora {

struct NameCandidate
{
    korr::String name;
    std::int32_t number = 0;

    bool operator==(const NameCandidate&) const = default;
};

class NameCandidates
{
public:
    NameCandidates() = default;
    explicit NameCandidates(std::vector<NameCandidate> items) : items_(std::move(items)) {}

    void add(const korr::String& name, std::int32_t number) { items_.push_back({name, number}); }
    const std::vector<NameCandidate>& items() const { return items_; }
    bool empty() const { return items_.empty(); }

    // The first order above; the candidates closest to `wanted` come first.
    void sortByDistanceTo(const korr::String& wanted);
    // The second order above.
    void sortByPreferredNumber();

    // The edit distance between two texts.
    static std::size_t editDistance(const korr::String& a, const korr::String& b);
    // The number's place in 0, 512, 16384, 20480; 4 for any other number.
    static int preferenceOf(std::int32_t number);

private:
    std::vector<NameCandidate> items_;
};

} // namespace vellora
