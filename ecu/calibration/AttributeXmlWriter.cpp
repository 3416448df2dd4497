#include "ecu/calibration/AttributeXmlWriter.h"

#include "core/foundation/xml/XmlText.h"
#include "platform/codepage/CodePage.h"

#include <algorithm>

namespace vellora {

namespace {

// What the XML writer puts first, with its default (UTF-8) encoding name.
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";

// Characters that the writer's escaping leaves as they are in any position
// (a space may become "&nbsp;", depending on its neighbours).
bool plainInAttribute(wchar_t c)
{
    return c > 32 && c < 127 && c != L'"' && c != L'&' && c != L'<' && c != L'>';
}

} // namespace

AttributeXmlWriter::AttributeXmlWriter() : Archive(korr::ArchiveWrite | korr::ArchiveText)
{
    reset();
}

void AttributeXmlWriter::reset()
{
    out_.clear();
    appendAscii(kDeclaration);
    open_.clear();
    attributes_.clear();
    attribute_.clear();
    inAttribute_ = false;
    valueWritten_ = false;
    unsupported_ = false;
}

void AttributeXmlWriter::append(const wchar_t* text, std::size_t length)
{
    // UTF-16 units as korr::String::toUtf16 gives them, character by character.
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        if (c < 0x10000)
            out_.push_back(static_cast<char16_t>(c));
        else
            out_ += korr::platform::wideToUtf16(text + i, 1);
    }
}

void AttributeXmlWriter::indent(std::size_t depth)
{
    // Without line breaks the writer still indents nested elements, a tab a
    // level.
    out_.append(depth, u'\t');
}

void AttributeXmlWriter::appendAscii(const char* text)
{
    for (; *text; ++text)
        out_.push_back(static_cast<char16_t>(*text));
}

void AttributeXmlWriter::appendEscaped(const korr::String& value)
{
    const wchar_t* text = value.wc_str();
    const std::size_t length = value.length();
    if (std::all_of(text, text + length, plainInAttribute)) {
        append(text, length);
        return;
    }
    const korr::String escaped = korr::XmlWriterOptions::escape(value, true, true);
    append(escaped.wc_str(), escaped.length());
}

bool AttributeXmlWriter::beginElement(const wchar_t* name)
{
    if (inAttribute_) {
        // ArchiveXml refuses this with its own message.
        unsupported_ = true;
        return true;
    }
    if (!open_.empty() && open_.back().startTagOpen) {
        out_.push_back(u'>');
        open_.back().startTagOpen = false;
    }
    attributes_.clear();
    Open element;
    element.name = name ? name : L"";
    indent(open_.size());
    out_.push_back(u'<');
    append(element.name.data(), element.name.size());
    open_.push_back(std::move(element));
    return true;
}

void AttributeXmlWriter::endElement()
{
    if (open_.empty()) {
        unsupported_ = true;
        return;
    }
    const Open& element = open_.back();
    if (element.startTagOpen) {
        out_.append(u"/>");
    } else {
        indent(open_.size() - 1);
        out_.append(u"</");
        append(element.name.data(), element.name.size());
        out_.push_back(u'>');
    }
    open_.pop_back();
    attributes_.clear();
}

bool AttributeXmlWriter::beginAttribute(const wchar_t* name)
{
    attribute_ = name ? name : L"";
    inAttribute_ = !attribute_.empty();
    valueWritten_ = false;
    // An unnamed attribute is text content; one after a child element, or
    // repeated, lands elsewhere in the document than where it is written.
    if (!inAttribute_ || open_.empty() || !open_.back().startTagOpen ||
        std::find(attributes_.begin(), attributes_.end(), attribute_) != attributes_.end())
        unsupported_ = true;
    return true;
}

void AttributeXmlWriter::endAttribute()
{
    attribute_.clear();
    inAttribute_ = false;
    valueWritten_ = false;
}

void AttributeXmlWriter::writeText(const korr::String& text)
{
    // Outside an attribute the text is content; a second value of one
    // attribute replaces the first in the document.
    if (!inAttribute_ || valueWritten_ || unsupported_) {
        unsupported_ = true;
        return;
    }
    attributes_.push_back(attribute_);
    valueWritten_ = true;
    out_.push_back(u' ');
    append(attribute_.data(), attribute_.size());
    out_.append(u"=\"");
    appendEscaped(text);
    out_.push_back(u'"');
}

void AttributeXmlWriter::readText(korr::String&)
{
    unsupported_ = true;
}

void AttributeXmlWriter::writeComment(const korr::String&)
{
    unsupported_ = true;
}

void AttributeXmlWriter::writeBytes(const void*, std::size_t)
{
    unsupported_ = true;
}

void AttributeXmlWriter::readBytes(void*, std::size_t)
{
    unsupported_ = true;
}

bool AttributeXmlWriter::hasElement(const wchar_t*)
{
    unsupported_ = true;
    return true;
}

bool AttributeXmlWriter::beginCData()
{
    unsupported_ = true;
    return true;
}

void AttributeXmlWriter::endCData()
{
    unsupported_ = true;
}

bool AttributeXmlWriter::hasAttribute(const wchar_t*)
{
    unsupported_ = true;
    return true;
}

korr::RCPtr<korr::ArchiveMemento> AttributeXmlWriter::createMemento()
{
    unsupported_ = true;
    return {};
}

bool AttributeXmlWriter::beginFirstChild()
{
    unsupported_ = true;
    return false;
}

bool AttributeXmlWriter::beginNextChild()
{
    unsupported_ = true;
    return false;
}

korr::String AttributeXmlWriter::elementName()
{
    unsupported_ = true;
    return {};
}

void AttributeXmlWriter::setVersion(std::int32_t version)
{
    unsupported_ = true;
    Archive::setVersion(version);
}

} // namespace vellora
