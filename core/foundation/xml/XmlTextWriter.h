#pragma once
// korr::XmlTextWriter: the text side of writing XML and HTML fragments, set
// up for UTF-8 output (characters above 127 stay as they are).
//
// escapeHtmlText makes a text safe as HTML element content and keeps its
// blanks visible: '&', '<', '>', the apostrophe and the double quote become
// entities, CR and LF character references, tab characters stay; within a
// run of blanks every second blank becomes "&nbsp;", and a blank at the
// start, or at the end of a text longer than one character, becomes
// "&nbsp;". The empty text stays empty. Stateless apart from its settings;
// one thread at a time.
#include "core/foundation/base/String.h"

#include <cstdint>

namespace korr {

class XmlTextWriter
{
public:
    // 65001: UTF-8.
    explicit XmlTextWriter(std::int32_t codePage = 65001) : codePage_(codePage) {}

    std::int32_t codePage() const { return codePage_; }

    static String escapeHtmlText(const String& text);

private:
    std::int32_t codePage_;
};

} // namespace korr
