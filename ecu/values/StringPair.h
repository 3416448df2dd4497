#pragma once
// vellora::StringPair and korr::Array<vellora::StringPair>: a list of key and
// value texts in order, the named texts a calibration keeps and saves. A key
// may appear more than once; the lookups take its first pair. Plain value
// type; main thread only, like the calibration.
#include "core/foundation/base/Array.h"
#include "core/foundation/base/String.h"

namespace vellora {

struct StringPair
{
    korr::String key;
    korr::String value;

    bool operator==(const StringPair&) const = default;
};

} // namespace vellora

namespace korr {

template <>
class Array<vellora::StringPair> : public std::vector<vellora::StringPair>
{
public:
    using std::vector<vellora::StringPair>::vector;

    int count() const { return int(size()); }
    // Replaces the value of the first pair with the key, or appends a pair.
    void set(const String& key, const String& value)
    {
        for (vellora::StringPair& pair : *this) {
            if (pair.key == key) {
                pair.value = value;
                return;
            }
        }
        push_back({key, value});
    }
    // Removes every pair with the key; the others keep their order.
    void removeAll(const String& key)
    {
        std::erase_if(*this, [&key](const vellora::StringPair& pair) { return pair.key == key; });
    }
    // The key or value at the index; empty outside the array.
    String keyAt(int index) const
    {
        return index >= 0 && index < count() ? (*this)[std::size_t(index)].key : String();
    }
    String valueAt(int index) const
    {
        return index >= 0 && index < count() ? (*this)[std::size_t(index)].value : String();
    }
    // The value of the first pair with the key; empty when there is none.
    String valueOf(const String& key) const
    {
        for (const vellora::StringPair& pair : *this) {
            if (pair.key == key)
                return pair.value;
        }
        return {};
    }
};

} // namespace korr

namespace vellora {

using StringPairArray = korr::Array<StringPair>;

} // namespace vellora
