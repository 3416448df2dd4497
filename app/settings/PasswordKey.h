#pragma once
// The key and initialisation vector that obfuscate the default ECU password
// in the settings files. They are no constant of the program: each user gets
// a random pair on first use, kept in "password.key" in the user's program
// folder (mode 0600). This is obfuscation, not protection: anyone who can
// read the user's files can read the password.
#include "core/foundation/base/String.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace korr {

struct PasswordKey
{
    std::string key; // 38 characters: a GUID in braces
    std::array<std::uint8_t, 8> iv{};
};

// The key of "password.key" in `folder`. With `create` a missing file is made
// with a fresh random key. A file that is a link, not a regular file, not the
// user's own, open to others or malformed gives nothing (logged), as does a
// missing file without `create`.
std::optional<PasswordKey> passwordKey(const String& folder, bool create);

} // namespace korr
