#pragma once
// korr::gui::wx::HtmlPage: a small builder of the generated HTML pages that
// tooltips and reports show. The page's body, text and link colours are
// fixed at construction from the system's window, window-text and highlight
// colours; paragraphs are appended to the body as given (the caller escapes
// plain text). Main thread only (the system colours are read there).
#include "core/foundation/base/String.h"
#include "core/foundation/ui/SmartColour.h"

namespace korr::gui::wx {

class HtmlPage
{
public:
    HtmlPage();

    // Appends "<p>" + html + "</p>" to the body.
    void addParagraph(const String& html);

    // "<html><body bgcolor="#RRGGBB" text="#RRGGBB" link="#RRGGBB">\n",
    // the body, "\n</body>\n</html>\n".
    String html() const;

    SmartColour background;
    SmartColour text;
    SmartColour link;
    String body;
};

} // namespace korr::gui::wx
