/*
 * Builds, copies and serializes the six password characters together with the word, the probe and
 * the flag. The array holds no null once a constructor has run, so the loops here dereference
 * without a test.
 */
#include "ecu/definition/Security.h"

#include "ecu/objects/VdfArchive.h"

namespace vellora {

Security::Security(Vdf* vdf)
{
    for (int i = 0; i < kCharCount; ++i) {
        chars_[std::size_t(i)] = std::make_unique<SecurityChar>(
            korr::String("Security%1").arg(i).str(), vdf);
        chars_[std::size_t(i)]->setVdfIndex(i);
    }
}

Security::Security(const Security& other)
    : word_(other.word_), probe_(other.probe_), storePassword_(other.storePassword_)
{
    for (int i = 0; i < kCharCount; ++i)
        chars_[std::size_t(i)] = std::make_unique<SecurityChar>(*other.chars_[std::size_t(i)]);
}

Security& Security::operator=(const Security& other)
{
    if (this != &other) {
        word_ = other.word_;
        probe_ = other.probe_;
        storePassword_ = other.storePassword_;
        for (int i = 0; i < kCharCount; ++i) {
            // The copy replaces the whole character, so the definition this descriptor is bound to
            // is read first and put back after.
            Vdf* vdf = chars_[std::size_t(i)]->vdf();
            chars_[std::size_t(i)] = std::make_unique<SecurityChar>(*other.chars_[std::size_t(i)]);
            chars_[std::size_t(i)]->setVdf(vdf);
        }
    }
    return *this;
}

SecurityChar* Security::charAt(std::int64_t index) const
{
    // The index is compared in 64 bits before it is narrowed.
    return index >= 0 && index < kCharCount ? chars_[std::size_t(index)].get() : nullptr;
}

void Security::setVdf(Vdf* vdf)
{
    for (auto& ch : chars_)
        ch->setVdf(vdf);
}

void Security::serialize(VdfArchive& ar)
{
    ar.uint32(word_);
    for (auto& ch : chars_)
        ch->serializeRecord(ar);
    // Reading and writing share this order, so moving a line changes the format of stored files.
    ar.uint32(probe_.address);
    ar.uint32(probe_.size);
    ar.uint16(probe_.page);
    ar.flag(storePassword_);
}

} // namespace vellora
