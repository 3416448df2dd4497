#include "app/settings/PasswordKey.h"

#include "core/foundation/base/Logger.h"
#include "core/runtime/files/Files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korr {
namespace {

constexpr std::size_t kKeyLength = 38;
// The key, a line break, the vector as 16 hex digits, a line break.
constexpr std::size_t kFileLength = kKeyLength + 1 + 16 + 1;

bool randomBytes(std::uint8_t* out, std::size_t n)
{
    while (n) {
        const ssize_t got = getrandom(out, n, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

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
    if (!randomBytes(bytes, sizeof bytes))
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
    // Not blocking: a pipe of that name must not hang the open; it is refused
    // below as no regular file.
    constexpr int kReadFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    int fd = ::open(path.c_str(), kReadFlags);
    if (fd < 0 && errno == ENOENT && create) {
        const std::string text = freshFileText();
        const int out = text.empty() ? -1
                                     : ::open(path.c_str(),
                                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                              0600);
        if (out >= 0) {
            const bool written = ::write(out, text.data(), text.size()) ==
                                     static_cast<ssize_t>(text.size()) &&
                                 ::fsync(out) == 0;
            ::close(out);
            if (!written) {
                ::unlink(path.c_str());
                logging::logError("Writing the password key \"", path, "\" failed");
                return std::nullopt;
            }
        }
        // Made now, or by a second process at the same moment: read it.
        fd = ::open(path.c_str(), kReadFlags);
    }
    if (fd < 0) {
        if (errno != ENOENT)
            logging::logError("The password key \"", path, "\" cannot be opened");
        return std::nullopt;
    }
    struct stat st {};
    std::string text(kFileLength + 1, '\0');
    ssize_t got = -1;
    const bool safe = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                      (st.st_mode & 077) == 0;
    if (safe)
        got = ::read(fd, text.data(), text.size());
    ::close(fd);
    if (!safe) {
        logging::logError("The password key \"", path,
                          "\" is not a private file of this user and is not used");
        return std::nullopt;
    }
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    std::optional<PasswordKey> key = parse(text);
    if (!key)
        logging::logError("The password key \"", path, "\" is malformed and is not used");
    return key;
}

} // namespace korr
