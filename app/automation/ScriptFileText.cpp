/*
 * Loads a script file as raw bytes and turns them into text. readScriptFile only collects bytes;
 * scriptFileText picks one decoder by the leading mark or, without one, by a trial run of the
 * UTF-8 decoder over the whole input. The decoders advance an offset through the view and append
 * to one wide string, putting a replacement character where the input is bad and going on, so
 * decoding has no failure result.
 */
#include "app/automation/ScriptFileText.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace korr::automation {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isSurrogate(std::uint32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// One UTF-8 sequence at `at`: the code point (U+FFFD for a bad one) and the
// bytes it takes (at least one).
char32_t decodeUtf8(std::string_view bytes, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return std::uint8_t(bytes[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length = 0;
    std::uint32_t c = 0;
    // Smallest code point the chosen length may encode. A smaller result is an overlong form and
    // is refused below, as E0 80 80 is, which decodes to 0.
    std::uint32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        ++at;
        return kReplacement;
    }
    std::size_t i = 1;
    for (; i < length; ++i) {
        if (at + i >= bytes.size() || (byte(at + i) & 0xC0) != 0x80)
            break;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    // E2 82 41 stops at the third byte: the offset moves by 2, one replacement is returned and 41
    // is read next as the letter A.
    if (i < length) {
        // The bytes read so far form the bad sequence; the next one starts anew.
        at += i;
        return kReplacement;
    }
    at += length;
    if (c < least || c > 0x10FFFF || isSurrogate(c))
        return kReplacement;
    return char32_t(c);
}

bool validUtf8(std::string_view bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t start = at;
        // A file may really contain U+FFFD, so the replacement value alone does not prove an
        // error; only the bytes EF BF BD encode it properly.
        if (decodeUtf8(bytes, at) == kReplacement &&
            bytes.substr(start, at - start) != std::string_view("\xEF\xBF\xBD"))
            return false;
    }
    return true;
}

void appendUtf8(std::string_view bytes, std::wstring& out)
{
    for (std::size_t at = 0; at < bytes.size();)
        out.push_back(wchar_t(decodeUtf8(bytes, at)));
}

void appendUtf16(std::string_view bytes, bool bigEndian, std::wstring& out)
{
    const auto unit = [&](std::size_t i) {
        const auto a = std::uint8_t(bytes[i]);
        const auto b = std::uint8_t(bytes[i + 1]);
        return bigEndian ? std::uint32_t(a << 8 | b) : std::uint32_t(b << 8 | a);
    };
    std::size_t at = 0;
    while (at + 1 < bytes.size()) {
        const std::uint32_t first = unit(at);
        at += 2;
        if (first >= 0xD800 && first <= 0xDBFF && at + 1 < bytes.size()) {
            const std::uint32_t second = unit(at);
            // The second unit is consumed only when it completes a pair; otherwise the next turn
            // reads it again as a unit of its own. In hex, D83D DE00 gives 10000 + F400 + 200,
            // that is 1F600.
            if (second >= 0xDC00 && second <= 0xDFFF) {
                at += 2;
                out.push_back(wchar_t(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00)));
                continue;
            }
        }
        out.push_back(isSurrogate(first) ? wchar_t(kReplacement) : wchar_t(first));
    }
    if (at < bytes.size())
        out.push_back(wchar_t(kReplacement));
}

void appendUtf32(std::string_view bytes, bool bigEndian, std::wstring& out)
{
    std::size_t at = 0;
    for (; at + 3 < bytes.size(); at += 4) {
        std::uint32_t c = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::uint32_t b = std::uint8_t(bytes[at + (bigEndian ? i : 3 - i)]);
            c = (c << 8) | b;
        }
        out.push_back(c > 0x10FFFF || isSurrogate(c) ? wchar_t(kReplacement) : wchar_t(c));
    }
    if (at < bytes.size())
        out.push_back(wchar_t(kReplacement));
}

bool startsWith(std::string_view bytes, std::string_view mark)
{
    return bytes.substr(0, mark.size()) == mark;
}

} // namespace

String scriptFileText(std::string_view bytes)
{
    using namespace std::string_view_literals;
    std::wstring text;
    // The UTF-32 little-endian mark begins with the UTF-16 one, FF FE, so it has to be tested
    // first. The sv suffix keeps the zero bytes in the marks; a plain literal would end at the
    // first of them.
    if (startsWith(bytes, "\x00\x00\xFE\xFF"sv))
        appendUtf32(bytes.substr(4), true, text);
    else if (startsWith(bytes, "\xFF\xFE\x00\x00"sv))
        appendUtf32(bytes.substr(4), false, text);
    else if (startsWith(bytes, "\xFE\xFF"sv))
        appendUtf16(bytes.substr(2), true, text);
    else if (startsWith(bytes, "\xFF\xFE"sv))
        appendUtf16(bytes.substr(2), false, text);
    else if (startsWith(bytes, "\xEF\xBB\xBF"sv))
        appendUtf8(bytes.substr(3), text);
    else if (validUtf8(bytes))
        appendUtf8(bytes, text);
    else
        for (const char c : bytes)
            text.push_back(wchar_t(std::uint8_t(c)));
    return String(text);
}

bool readScriptFile(const String& path, std::string& bytes)
{
    bytes.clear();
    std::ifstream file(path.toUtf8(), std::ios::binary);
    if (!file)
        return false;
    char buffer[65536];
    while (file) {
        file.read(buffer, sizeof buffer);
        const std::streamsize got = file.gcount();
        if (got > 0) {
            // Checked before the append, so bytes never exceeds the limit; a file of exactly that
            // length is accepted. On refusal the chunks read so far stay in bytes.
            if (bytes.size() + std::size_t(got) > kScriptFileMostBytes)
                return false;
            bytes.append(buffer, std::size_t(got));
        }
    }
    // The end of the file sets the fail bit too; only a read error is bad.
    return !file.bad();
}

} // namespace korr::automation
