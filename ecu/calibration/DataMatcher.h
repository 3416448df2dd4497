#pragma once
// vellora::DataMatcher: which of a set of named patterns of expected bytes the
// bytes of a calibration currently hold.
//
// A Pattern is a list of Partials; a Partial names one memory range, the bytes
// expected there and an optional Bitmask, so that bit fields are compared on
// their own bits only. A pattern is matched while each of its partials is.
// Ranges map to closed 64-bit intervals (extension x 2^48 + address, length
// bytes), so ranges of different extensions never overlap; a range of length
// 0 is refused (std::invalid_argument from the interval).
//
// The matcher keeps each distinct interval once, in an interval tree, and a
// bucket index of the partials by the hash of (interval, mask, expected
// bytes) (XXH32). A change notification finds the intervals it overlaps,
// reads each once per notification (zeros without a source, or where the
// source holds no such bytes), hashes it once per distinct mask and compares
// bytes only for partials in the bucket of that hash.
//
// State changes (name, matched) of the last addPattern of a new name or of
// the last notification are collected in a shared list, sorted by name and,
// for one name, unmatched first; a holder may keep the list while the
// matcher starts a new one.
//
// Errors: a second pattern of a known name with another definition raises
// korr::Exception "Pattern %0 already exists and has a different definition
// to the supplied one" (the stored one stays); a bitmask size above 8 raises
// std::domain_error "invalid bitmask size"; expected bytes of another length
// than their range raise std::domain_error "Partial::binaryMatch: Invalid
// match length" when compared. Nothing is caught here. Main thread only.
#include "core/foundation/intervals/IntervalTree.h"
#include "ecu/memory/ChangeDetail.h"

#include <cstdint>
#include <forward_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vellora {

class ICalibration;
class MetaObject;

// The closed interval of a memory range.
korr::ClosedInterval intervalOf(const ChangeDetail& range);

struct Bitmask
{
    std::uint64_t value = 0;
    // The bytes of the value in use; 0: no mask.
    std::uint8_t size = 0;

    bool operator==(const Bitmask&) const = default;

    // Byte i of the result is data[i] AND byte (i mod size) of the value,
    // byte 0 the least significant; size 0 copies. std::domain_error
    // "invalid bitmask size" above 8.
    void apply(const std::uint8_t* data, std::size_t length, std::uint8_t* out) const;
};

// The bitmask of an ECU object: none when its bit mask is 0; otherwise its
// element size in bytes (korr::narrow_cast_error when that exceeds 255) with
// the mask, whose lowest `size` bytes are reversed for an object stored most
// significant byte first, so that they line up with its bytes in memory.
Bitmask bitmaskOf(const MetaObject& object);

class Pattern;

class Partial
{
public:
    Partial(const Pattern& owner, const ChangeDetail& range, std::vector<std::uint8_t> expected,
            const Bitmask& bitmask);

    const Pattern& owner() const { return *owner_; }
    const korr::ClosedInterval& interval() const { return interval_; }
    const std::vector<std::uint8_t>& expected() const { return expected_; }
    std::uint32_t combinedHash() const { return combinedHash_; }
    std::uint32_t maskHash() const { return maskHash_; }
    const Bitmask& bitmask() const { return bitmask_; }

    // Byte-wise equality with the expected bytes; std::domain_error when the
    // lengths differ.
    bool binaryMatch(const std::uint8_t* data, std::size_t length) const;
    bool operator==(const Partial& other) const;

private:
    const Pattern* owner_;
    korr::ClosedInterval interval_;
    std::vector<std::uint8_t> expected_;
    std::uint32_t combinedHash_ = 0;
    std::uint32_t maskHash_ = 0;
    Bitmask bitmask_;
};

class Pattern
{
public:
    using Name = std::shared_ptr<const std::string>;

    explicit Pattern(std::string name);
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    const Name& name() const { return name_; }
    std::uint32_t partialCount() const { return std::uint32_t(partials_.size()); }
    const std::vector<std::unique_ptr<Partial>>& partials() const { return partials_; }

    // The expected bytes are stored masked.
    void addPartial(const ChangeDetail& range, std::vector<std::uint8_t> expected,
                    const Bitmask& bitmask = {});
    bool sameDefinition(const Pattern& other) const;

private:
    Name name_;
    std::vector<std::unique_ptr<Partial>> partials_;
};

class DataMatcher
{
public:
    struct StateChange
    {
        Pattern::Name name;
        bool matched = false;
    };
    using StateChanges = std::vector<StateChange>;

    struct PatternState
    {
        std::unique_ptr<Pattern> pattern;
        bool matched = false;
    };

    DataMatcher();
    ~DataMatcher();
    DataMatcher(const DataMatcher&) = delete;
    DataMatcher& operator=(const DataMatcher&) = delete;

    // A different source re-evaluates every interval, recording into the
    // current state-change list. The matcher does not own the source.
    void setSource(ICalibration* source);
    ICalibration* source() const { return source_; }

    // Takes the pattern; see the header comment for a known name.
    void addPattern(std::unique_ptr<Pattern> pattern);
    // Unknown names are ignored; records no state change.
    void removePattern(const std::string& name);
    // Ranges of length 0 cover no bytes and are passed over.
    void notifyChanged(const std::vector<ChangeDetail>& ranges);
    // Drops every pattern, interval and bucket chain; the bucket count, the
    // source, the generation and the state-change list stay.
    void clear();

    const PatternState* findPattern(const std::string& name) const;
    bool isMatched(const std::string& name) const;
    // Never null.
    std::shared_ptr<const StateChanges> stateChanges();
    void resetStateChanges();

    std::size_t bucketCount() const { return buckets_.size(); }
    std::uint64_t partialCount() const { return partialCount_; }
    std::size_t intervalCount() const { return tree_.size(); }
    // How many interval evaluations ran (reads of the source), for tests.
    std::uint64_t evaluationCount() const { return evaluations_; }

private:
    struct IntervalHash
    {
        std::size_t operator()(const korr::ClosedInterval& interval) const;
    };
    struct RangeEntry
    {
        std::unordered_set<const Partial*> matched;
        std::unordered_set<const Partial*> partials;
        std::vector<Bitmask> bitmasks;
        std::uint64_t generation = 0;
    };

    void evaluateRange(const korr::ClosedInterval& interval, RangeEntry& entry);
    bool updatePatternState(PatternState& state);
    void chain(const Partial& partial);
    void rebuildIndex();
    void record(const Pattern::Name& name, bool matched);
    PatternState& stateOf(const Pattern& pattern);

    ICalibration* source_ = nullptr;
    korr::IntervalTree tree_;
    std::unordered_map<korr::ClosedInterval, RangeEntry, IntervalHash> ranges_;
    std::vector<std::forward_list<const Partial*>> buckets_;
    std::unordered_map<std::string, PatternState> patterns_;
    std::uint64_t partialCount_ = 0;
    std::vector<std::uint8_t> raw_;
    std::vector<std::uint8_t> masked_;
    std::unordered_set<const Partial*> previous_;
    std::shared_ptr<StateChanges> changes_;
    std::uint64_t generation_ = 0;
    std::uint64_t evaluations_ = 0;
};

} // namespace vellora
