#pragma once
// vellora::FunctionString: a lookup from values to texts (a value, or a
// range of values, and its text) with a default text for the values no
// entry matches. Log channels show coded values with it; an enumeration can
// be turned into one.
//
// Two lookup modes, chosen by the owner:
// - nearest (the default): the entries sorted by lower bound; a value at or
//   below the first entry gives its text, a value above the last the default
//   text, any other the text of the nearer of the two entries around it (an
//   exact half goes to the lower one);
// - range: the first entry that matches: an entry without an upper bound (or
//   with an upper bound equal to its lower one) when the value rounded half
//   away from zero equals it, a range entry when lower <= value < upper.
//
// Reference counted; used by one thread at a time.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "ecu/values/Var.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <vector>

namespace korr {
class Archive;
}

namespace vellora {

class FunctionString : public korr::RCObject
{
public:
    struct Entry
    {
        Var lower;
        Var upper; // undefined: a single value
        korr::String text;
    };

    // Store tags of the structured-store form.
    static constexpr std::uint16_t kEntryItem = 108;
    static constexpr std::uint16_t kValueLower16 = 1025;
    static constexpr std::uint16_t kValueLower = 1026;
    static constexpr std::uint16_t kValueUpper = 1031;
    static constexpr std::uint16_t kValueText = 1027;

    FunctionString() = default;
    FunctionString(const FunctionString& other) = default;

    // Takes the list, sorted by lower bound (stable).
    void setEntries(std::vector<Entry> entries);
    // Takes the list in the order given (the caller keeps it ascending).
    void setEntriesInOrder(std::vector<Entry> entries) { entries_ = std::move(entries); }
    const std::vector<Entry>& entries() const { return entries_; }
    bool rangeMatching() const { return rangeMatching_; }
    void setRangeMatching(bool on) { rangeMatching_ = on; }
    const korr::String& defaultText() const { return defaultText_; }
    void setDefaultText(const korr::String& text) { defaultText_ = text; }

    korr::String text(const Var& value) const;

    // The object archive form: "error_text", then one "map" element per
    // entry with "a", "a_t", "b", "b_t" and "text" (binary archives: a
    // uint32 count first). Loading clears the entries and keeps the stored
    // order; a count the input cannot hold is refused by the archive.
    void serialize(korr::Archive& archive);

    // The structured-store form on the function string's own item: text
    // value 1027 the default text, one child item 108 per entry (1025 the
    // lower bound as 16 bits, 1026 as a double, 1031 the upper bound as a
    // double when there is one, 1027 the text). Writing replaces every
    // item 108; reading sorts the entries. False when the store refuses.
    bool writeTo(const Zephrin5::Item& item) const;
    void readFrom(const Zephrin5::Item& item);

private:
    std::vector<Entry> entries_;
    bool rangeMatching_ = false;
    korr::String defaultText_;
};

using FunctionStringPtr = korr::RCPtr<FunctionString>;

} // namespace vellora
