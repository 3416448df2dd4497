#pragma once
// The item matchers that pair an object of one definition with "the same"
// object of another: by name (case folded, alternative names one way only),
// by data reference, binary compatible (an inner matcher plus equal storage
// type and axis sizes) and by name within two profile selections.
//
// A partner is always the first candidate, in definition order, that
// `match` accepts. The name matcher answers `firstMatch` from an index of
// the candidates' folded names and alternative names, built when a walk
// announces its candidate list (`prepare`), with the answer of the scan;
// for any other list it scans. Main thread only.
#include "ecu/calibration/CalibrationProcessor.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vellora {

// A profile selection: the definition it belongs to and its entries, each a
// profile index of that definition or one of the codes below.
struct ProfileSelection
{
    static constexpr std::int32_t kNone = -1; // objects that name no profile
    static constexpr std::int32_t kAll = -2;  // every object
    static constexpr std::int32_t kSkip = -3; // ignored

    const Vdf* vdf = nullptr;
    std::vector<std::int32_t> entries;

    // An empty selection (or one of skip entries only) admits every object;
    // an object that is no ECU object names no profile.
    bool admits(const MetaObject& object) const;
};

// Folded for comparing ignoring case: each unit lowered on its own.
std::wstring foldedName(const korr::String& text);

class VdfNameMatcher : public VdfItemMatcher
{
public:
    // Equal names ignoring case; or the item's name among the candidate's
    // alternative names; or the candidate's name among the item's.
    bool matches(MetaObject* item, MetaObject* candidate) override;
    MetaObject* firstMatch(MetaObject* item, const std::vector<MetaObject*>& candidates) override;
    void prepare(const std::vector<MetaObject*>* candidates) override;

    // The partner by scanning, for checking the index against.
    MetaObject* scanFirstMatch(MetaObject* item, const std::vector<MetaObject*>& candidates)
    {
        return VdfItemMatcher::firstMatch(item, candidates);
    }

protected:
    // Indexes the candidates that `admitted` accepts (all without one).
    void buildIndex(const std::vector<MetaObject*>* candidates,
                    const std::function<bool(const MetaObject&)>& admitted);
    // The name rule's first indexed partner, or null; false when the list
    // is not the indexed one.
    bool indexedMatch(MetaObject* item, const std::vector<MetaObject*>& candidates,
                      MetaObject*& partner);

private:
    // A folded text (in `texts_`) and the first position it stands for.
    struct Entry
    {
        std::uint64_t hash = 0;
        std::uint32_t position = kFree;
        std::uint32_t text = 0;
        std::uint32_t length = 0;
    };
    static constexpr std::uint32_t kFree = 0xFFFFFFFFu;
    // Open addressing, a power of two long, at most half full.
    using Table = std::vector<Entry>;

    // Enters the text last appended to `texts_` (from `start`) for
    // `position` unless the table has it already (positions ascend, so the
    // first one entered stays); else takes the text back off.
    void enter(Table& table, std::size_t start, std::uint64_t hash, std::uint32_t position);
    // Enters a text that stays in `texts_` (at `start`, `length` units)
    // unless the table has it already.
    void enterKept(Table& table, std::size_t start, std::size_t length, std::uint64_t hash,
                   std::uint32_t position);
    // The position entered for a folded text, or kFree.
    std::uint32_t find(const Table& table, const wchar_t* text, std::size_t length,
                       std::uint64_t hash) const;

    // Folded name -> the first position whose own name it is.
    Table names_;
    // Folded alternative name -> the first position that lists it.
    Table alternatives_;
    // The folded texts of both tables, end to end.
    std::wstring texts_;
    // An item's folded name, reused from lookup to lookup.
    std::wstring scratch_;
    // Holds the name of an object that does not store one, lookup to lookup.
    korr::String holder_;
    // Every indexed candidate's name is its own (entered, and no other
    // folds to it), nothing was filtered out and no candidate has
    // alternative names.
    bool unique_ = false;
    const std::vector<MetaObject*>* prepared_ = nullptr;
    const MetaObject* const* preparedData_ = nullptr;
    std::size_t preparedSize_ = 0;
};

class VdfDataRefMatcher : public VdfItemMatcher
{
public:
    // The first sites have the same address, size and page.
    bool matches(MetaObject* item, MetaObject* candidate) override;
};

class BinaryCompatibleVdfItemMatcher : public VdfItemMatcher
{
public:
    // The inner matcher must outlive this one.
    explicit BinaryCompatibleVdfItemMatcher(VdfItemMatcher& inner) : inner_(inner) {}
    // The inner matcher accepts, then equal value type codes, axis counts
    // and sites per axis.
    bool matches(MetaObject* item, MetaObject* candidate) override;

private:
    VdfItemMatcher& inner_;
};

class VdfNameAndProfileMatcher : public VdfNameMatcher
{
public:
    VdfNameAndProfileMatcher(ProfileSelection first, ProfileSelection second)
        : first_(std::move(first)), second_(std::move(second))
    {}
    // The names match and each object is admitted by the selection of its
    // own definition, the two from different definitions of the two.
    bool matches(MetaObject* item, MetaObject* candidate) override;
    // From the name index of the admitted candidates, when all candidates
    // are of one definition; else by scanning.
    MetaObject* firstMatch(MetaObject* item, const std::vector<MetaObject*>& candidates) override;
    void prepare(const std::vector<MetaObject*>* candidates) override;

private:
    // The selections that judge an item and its candidates, or false when
    // the two definitions are not the pair's.
    bool selectionsFor(const Vdf* itemVdf, const Vdf* candidateVdf,
                       const ProfileSelection*& itemSelection,
                       const ProfileSelection*& candidateSelection) const;

    ProfileSelection first_;
    ProfileSelection second_;
    // The one definition of the indexed candidates, or null (none indexed).
    const Vdf* indexedVdf_ = nullptr;
};

} // namespace vellora
