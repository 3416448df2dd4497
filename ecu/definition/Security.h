#pragma once
// vellora::Security: the security descriptor of a definition: a 32-bit word
// (bit 0: the unit can be protected with a password), exactly six password
// characters (ECU objects with their memory references, named Security0 to
// Security5 until a definition file names them), the range probed
// to learn the security state (address 0xFFFFFFFF: none) and whether the
// password characters are to be stored in the calibration. Copying copies
// the word, the probe, the flag and each of the six characters (the copies
// bound to no definition until the owner binds them). Main thread only.
#include "ecu/memory/EcuDataRef.h"
#include "ecu/objects/SecurityChar.h"

#include <array>
#include <memory>

namespace vellora {

class VdfArchive;

class Security
{
public:
    static constexpr int kCharCount = 6;
    static constexpr std::uint32_t kSecurable = 0x1;

    explicit Security(Vdf* vdf = nullptr);
    Security(const Security& other);
    Security& operator=(const Security& other);

    std::uint32_t word() const { return word_; }
    void setWord(std::uint32_t word) { word_ = word; }
    bool isSecurable() const { return (word_ & kSecurable) != 0; }
    const EcuDataRef& probe() const { return probe_; }
    void setProbe(const EcuDataRef& probe) { probe_ = probe; }
    bool storesPasswordInCalibration() const { return storePassword_; }
    void setStoresPasswordInCalibration(bool on) { storePassword_ = on; }

    // Null outside 0 .. 5.
    SecurityChar* charAt(std::int64_t index) const;
    // Binds the characters to a definition.
    void setVdf(Vdf* vdf);

    // The word, the six character records, the probe (address, size, page)
    // and the flag byte, in the archive's version.
    void serialize(VdfArchive& ar);

private:
    std::uint32_t word_ = 0;
    EcuDataRef probe_;
    bool storePassword_ = false;
    std::array<std::unique_ptr<SecurityChar>, kCharCount> chars_;
};

} // namespace vellora
