// Reads untrusted bytes as ECU identity JSON (a single identity and a list of
// identities). Whatever is read must answer its names, versions and matches,
// and its written form must read back with the same members and texts.
#include "ecu/definition/EcuIdentity.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    korr::parsers::ParseError error;
    const vellora::EcuIdentity identity = vellora::EcuIdentity::fromJson(text, &error);
    if (error.code != korr::parsers::ErrorCode::None && !identity.empty())
        std::abort(); // a failed read leaves the identity empty
    (void)identity.name();
    (void)identity.version();
    (void)identity.displayNameOrUnknown();
    (void)identity.buildKey();
    (void)identity.isA2lIdentity();
    (void)identity.baseIdentity().matches(identity);
    (void)identity.matches(vellora::EcuIdentity::legacy("ABC", "1.00"));
    if (!identity.empty()) {
        // Written and read again, every member is there with the same texts
        // (numbers may come back in another kind or rounded by the writer).
        const vellora::EcuIdentity again = vellora::EcuIdentity::fromJson(identity.toJson());
        if (again.members().size() != identity.members().size())
            std::abort();
        for (const korr::JsonMember& member : identity.members())
            if (again.stringValue(member.key) != identity.stringValue(member.key))
                std::abort();
    }
    std::vector<vellora::EcuIdentity> list;
    if (vellora::EcuIdentity::parseList(text, list)) {
        std::vector<vellora::EcuIdentity> again;
        if (!vellora::EcuIdentity::parseList(vellora::EcuIdentity::listToText(list), again) ||
            again.size() != list.size())
            std::abort();
    }
    return 0;
}
