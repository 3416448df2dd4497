#pragma once
// An event reader of XML text (UTF-8): it reports, in document order, each
// element start with its attributes, character data and each element end to
// a handler, and builds no tree. For readers that turn a small document into
// their own model (the SVG pictures). No document type and no entities: a
// declaration is skipped, and only the five predefined references (&amp;
// &lt; &gt; &apos; &quot;) and numeric ones are read; any other refuses the
// text. An empty element (<a/>) gives a start and an end. Names and values
// are views that live only during the call.
//
// Malformed text stops the reading with a result that names the fault and
// its line (from 1) and column (characters before it on its line). An
// exception thrown by the handler passes through unchanged.
#include "core/foundation/xml/XmlParseResult.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace korr::xml {

struct XmlEventAttribute
{
    std::string_view name;
    std::string_view value; // references decoded
};

class XmlEventHandler
{
public:
    virtual ~XmlEventHandler() = default;
    virtual void startElement(std::string_view name,
                              std::span<const XmlEventAttribute> attributes) = 0;
    // Text between tags (references decoded) and CDATA sections, as found;
    // white space between tags included.
    virtual void characterData(std::string_view text) = 0;
    virtual void endElement(std::string_view name) = 0;
};

XmlParseResult readXmlEvents(std::string_view utf8, XmlEventHandler& handler);

} // namespace korr::xml
