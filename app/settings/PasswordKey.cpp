#include "app/settings/PasswordKey.h"

#include "core/foundation/base/Logger.h"
#include "core/runtime/files/Files.h"
#include "platform/files/FileSystem.h"
#include "platform/random/Random.h"

#include <cstdio>

namespace korr {
namespace {

constexpr std::size_t kKeyLength = 38;
// The key, a line break, the vector as 16 hex digits, a line break.
constexpr std::size_t kFileLength = kKeyLength + 1 + 16 + 1;

std::string hex(const std::uint8_t* bytes, std::size_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string freshFileText()
{
    std::uint8_t bytes[16 + 8];
    if (!platform::randomBytes(bytes, sizeof bytes))
        return {};
    const std::string h = hex(bytes, 16);
    return "{" + h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" +
           h.substr(16, 4) + "-" + h.substr(20, 12) + "}\n" + hex(bytes + 16, 8) + "\n";
}

std::optional<PasswordKey> parse(const std::string& text)
{
    if (text.size() != kFileLength || text[0] != '{' || text[kKeyLength - 1] != '}' ||
        text[kKeyLength] != '\n' || text[kFileLength - 1] != '\n')
        return std::nullopt;
    PasswordKey key;
    key.key = text.substr(0, kKeyLength);
    for (std::size_t i = 0; i < 8; ++i) {
        const int high = hexDigit(text[kKeyLength + 1 + 2 * i]);
        const int low = hexDigit(text[kKeyLength + 2 + 2 * i]);
        if (high < 0 || low < 0)
            return std::nullopt;
        key.iv[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return key;
}

} // namespace

std::optional<PasswordKey> passwordKey(const String& folder, bool create)
{
    const std::string path = combinePath(folder, L"password.key").toUtf8();
    // One byte more than a key file holds, so that a longer file is seen.
    constexpr std::size_t kReadLimit = kFileLength + 1;
    std::string text;
    platform::PrivateFileRead read = platform::readPrivateFile(path, kReadLimit, text);
    if (read == platform::PrivateFileRead::Missing && create) {
        const std::string fresh = freshFileText();
        if (!fresh.empty() && platform::createPrivateFile(path, fresh.data(), fresh.size()) ==
                                  platform::PrivateFileWrite::NotWritten) {
            logging::logError("Writing the password key \"", path, "\" failed");
            return std::nullopt;
        }
        // Made now, or by a second process at the same moment: read it.
        read = platform::readPrivateFile(path, kReadLimit, text);
    }
    switch (read) {
    case platform::PrivateFileRead::Read:
        break;
    case platform::PrivateFileRead::Missing:
        return std::nullopt;
    case platform::PrivateFileRead::Unopenable:
        logging::logError("The password key \"", path, "\" cannot be opened");
        return std::nullopt;
    case platform::PrivateFileRead::NotPrivate:
        logging::logError("The password key \"", path,
                          "\" is not a private file of this user and is not used");
        return std::nullopt;
    }
    std::optional<PasswordKey> key = parse(text);
    if (!key)
        logging::logError("The password key \"", path, "\" is malformed and is not used");
    return key;
}

} // namespace korr
