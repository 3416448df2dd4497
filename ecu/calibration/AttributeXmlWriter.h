#pragma once
// vellora::AttributeXmlWriter: a saving text archive that writes, straight
// into UTF-16 units, the XML text that a korr::ArchiveXml writes with its
// writer's defaults (writeToString(text, false)) for the same calls: the
// declaration, then elements with their attributes (nested ones indented a
// tab a level), no line breaks. It builds no document and no intermediate
// text, which is what makes saving many log maps cheap.
//
// It takes elements and attributes only. Anything else an archive can be
// asked for (text content, CDATA, comments, an attribute repeated or set
// after a child element, mementos, reading) makes it unsupported(): its
// output is then incomplete, and the caller serialises once more through a
// korr::ArchiveXml. Single thread; reusable through reset().
#include "core/foundation/archive/Archive.h"

#include <string>
#include <vector>

namespace vellora {

class AttributeXmlWriter final : public korr::Archive
{
public:
    AttributeXmlWriter();

    // Empties the output down to the declaration and forgets the elements.
    void reset();
    // The text written so far.
    const std::u16string& text() const { return out_; }
    // True when a call was made that this writer does not write as ArchiveXml would.
    bool unsupported() const { return unsupported_; }

    void writeText(const korr::String& text) override;
    void readText(korr::String& text) override;
    void writeComment(const korr::String& text) override;
    void writeBytes(const void* buffer, std::size_t count) override;
    void readBytes(void* buffer, std::size_t count) override;
    bool isText() const override { return true; }
    bool beginElement(const wchar_t* name) override;
    void endElement() override;
    bool hasElement(const wchar_t* name) override;
    bool beginCData() override;
    void endCData() override;
    bool beginAttribute(const wchar_t* name) override;
    bool inAttribute() const override { return inAttribute_; }
    void endAttribute() override;
    bool hasAttribute(const wchar_t* name) override;
    korr::RCPtr<korr::ArchiveMemento> createMemento() override;
    bool beginFirstChild() override;
    bool beginNextChild() override;
    korr::String elementName() override;
    void setVersion(std::int32_t version) override;

private:
    struct Open
    {
        std::wstring name;
        bool startTagOpen = true; // no child yet: attributes still go into its start tag
    };

    void append(const wchar_t* text, std::size_t length);
    void appendAscii(const char* text);
    void indent(std::size_t depth);
    // An attribute value as the XML writer escapes it.
    void appendEscaped(const korr::String& value);

    std::u16string out_;
    std::vector<Open> open_;
    // The attribute names of the start tag being written.
    std::vector<std::wstring> attributes_;
    std::wstring attribute_;
    bool inAttribute_ = false;
    bool valueWritten_ = false;
    bool unsupported_ = false;
};

} // namespace vellora
