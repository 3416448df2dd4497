#include "gui/widgets/NameListClipboardData.h"

#include "core/foundation/archive/Archive.h"

#include <cstdint>
#include <cstring>
#include <sstream>

namespace korr::gui::wx {

namespace {

bool isSeparator(wchar_t ch)
{
    return ch == L'\t' || ch == L'\r' || ch == L'\n' || ch == L',';
}

bool isTextFormat(const wxDataFormat& format)
{
    return format == wxDataFormat(wxDF_TEXT) || format == wxDataFormat(wxDF_UNICODETEXT);
}

String joined(const std::vector<String>& names)
{
    String text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i)
            text += L"\r\n";
        text += names[i];
    }
    return text;
}

} // namespace

NameListClipboardData::NameListClipboardData() : format_(String(kFormatName))
{
    build();
}

NameListClipboardData::NameListClipboardData(std::vector<String> names)
    : format_(String(kFormatName)), names_(std::move(names))
{
    build();
}

void NameListClipboardData::build()
{
    if (bytes_.empty()) {
        std::ostringstream out(std::ios::binary);
        Archive archive(out, ArchiveWrite);
        std::int32_t version = 0;
        transfer(archive, version);
        transferContent(archive, names_);
        bytes_ = out.str();
    }
    text_ = joined(names_);
}

void NameListClipboardData::readArchive()
{
    names_.clear();
    std::istringstream in(bytes_, std::ios::binary);
    try {
        Archive archive(in, ArchiveRead);
        std::int32_t version = 0;
        transfer(archive, version);
        if (version > 0)
            return;
        std::vector<String> names;
        transferContent(archive, names);
        names_ = std::move(names);
    } catch (const std::exception&) {
        names_.clear();
    }
}

std::vector<String> NameListClipboardData::splitNames(const String& text)
{
    std::vector<String> names;
    const wchar_t* p = text.wc_str();
    const wchar_t* end = p + text.length();
    while (p < end) {
        while (p < end && isSeparator(*p))
            ++p;
        const wchar_t* begin = p;
        while (p < end && !isSeparator(*p))
            ++p;
        if (p > begin)
            names.push_back(String::fromRange(begin, p).trimmed());
    }
    return names;
}

wxDataFormat NameListClipboardData::GetPreferredFormat(Direction) const
{
    return format_;
}

size_t NameListClipboardData::GetFormatCount(Direction) const
{
    return offerText_ ? 3 : 1;
}

void NameListClipboardData::GetAllFormats(wxDataFormat* formats, Direction) const
{
    formats[0] = format_;
    if (offerText_) {
        formats[1] = wxDataFormat(wxDF_TEXT);
        formats[2] = wxDataFormat(wxDF_UNICODETEXT);
    }
}

size_t NameListClipboardData::GetDataSize(const wxDataFormat& format) const
{
    if (format == format_)
        return bytes_.size();
    // No terminating zero: X selections carry text by its length, and a
    // zero would reach the pasting program as a character.
    if (isTextFormat(format))
        return text_.toUtf8().size();
    return 0;
}

bool NameListClipboardData::GetDataHere(const wxDataFormat& format, void* buffer) const
{
    if (format == format_) {
        if (bytes_.empty())
            return false;
        std::memcpy(buffer, bytes_.data(), bytes_.size());
        return true;
    }
    if (isTextFormat(format)) {
        // An empty text needs no buffer: a copier may pass none.
        const std::string utf8 = text_.toUtf8();
        if (!utf8.empty())
            std::memcpy(buffer, utf8.data(), utf8.size());
        return true;
    }
    return false;
}

bool NameListClipboardData::SetData(const wxDataFormat& format, size_t length, const void* buffer)
{
    bytes_.clear();
    names_.clear();
    text_.clear();
    if (!buffer)
        length = 0;
    const char* bytes = static_cast<const char*>(buffer);
    if (format == format_) {
        bytes_.assign(bytes, length);
        readArchive();
        text_ = joined(names_);
    } else if (isTextFormat(format)) {
        // The text ends at its terminating zero, when it has one.
        const void* zero = length ? std::memchr(bytes, 0, length) : nullptr;
        const std::size_t size = zero ? static_cast<const char*>(zero) - bytes : length;
        text_ = String::fromUtf8(std::string_view(bytes, size));
        names_ = splitNames(text_);
    }
    return true;
}

} // namespace korr::gui::wx
