/*
 * Orders a list of name candidates in place, either by edit distance to a wanted name or by how
 * early their number stands in a fixed preference list. Both sorts are stable, so applying one
 * after the other keeps the earlier order among ties of the later one.
 */
#include "ecu/definition/NameCandidates.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace vellora {

std::size_t NameCandidates::editDistance(const korr::String& a, const korr::String& b)
{
    const std::wstring s = a.toStdWString();
    const std::wstring t = b.toStdWString();
    // One row of the distance matrix at a time: row[j] is the distance
    // between the first i characters of s and the first j of t.
    std::vector<std::size_t> row(t.size() + 1);
    std::iota(row.begin(), row.end(), std::size_t(0));
    for (std::size_t i = 1; i <= s.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= t.size(); ++j) {
            // Saved before being overwritten, since it is the diagonal for the next column. For
            // "ab" and "ac" the row goes from 0 1 2 to 1 0 1 to 2 1 1, giving distance 1.
            const std::size_t above = row[j];
            const std::size_t substitution = diagonal + (s[i - 1] == t[j - 1] ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
            diagonal = above;
        }
    }
    return row[t.size()];
}

int NameCandidates::preferenceOf(std::int32_t number)
{
    static constexpr std::array<std::int32_t, 4> kPreferred = {0, 512, 16384, 20480};
    const auto found = std::find(kPreferred.begin(), kPreferred.end(), number);
    // An unlisted number yields 4, the list's length, and so sorts behind the listed ones.
    return int(found - kPreferred.begin());
}

void NameCandidates::sortByDistanceTo(const korr::String& wanted)
{
    struct Keyed
    {
        std::size_t distance;
        NameCandidate candidate;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items_.size());
    // Distances are computed once per candidate, not per comparison. Braced initialisation
    // evaluates left to right, so the name is read before the candidate is moved.
    for (NameCandidate& c : items_)
        keyed.push_back({editDistance(c.name, wanted), std::move(c)});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& x, const Keyed& y) {
        if (x.distance != y.distance)
            return x.distance < y.distance;
        return x.candidate.name < y.candidate.name;
    });
    for (std::size_t i = 0; i < items_.size(); ++i)
        items_[i] = std::move(keyed[i].candidate);
}

void NameCandidates::sortByPreferredNumber()
{
    std::stable_sort(items_.begin(), items_.end(),
                     [](const NameCandidate& x, const NameCandidate& y) {
                         return preferenceOf(x.number) < preferenceOf(y.number);
                     });
}

} // namespace vellora
