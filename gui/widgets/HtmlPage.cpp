/*
 * Builds an HTML page as text: the constructor turns three system colours into fixed values,
 * addParagraph extends the body, and html wraps the body in a page with those colours. html
 * changes nothing, so it can be called again after more paragraphs.
 */
#include "gui/widgets/HtmlPage.h"

#include "core/foundation/ui/ColourText.h"
#include "gui/graphics/SystemColours.h"

namespace korr::gui::wx {

namespace {

// The current value of a system colour entry, as a fixed colour.
ColourRgba systemValue(int index)
{
    return ColourRgba::fromWxColour(systemColour(index));
}

String quoted(const SmartColour& colour)
{
    return "\"" + colourHexText(colour.colour()) + "\"";
}

} // namespace

HtmlPage::HtmlPage() : background(systemValue(5)), text(systemValue(8)), link(systemValue(13)) {}

void HtmlPage::addParagraph(const String& html)
{
    body += "<p>";
    body += html;
    body += "</p>";
}

String HtmlPage::html() const
{
    String page = "<html><body";
    page += " bgcolor=" + quoted(background);
    page += " text=" + quoted(text);
    page += " link=" + quoted(link);
    page += ">\n";
    page += body;
    page += "\n</body>\n</html>\n";
    return page;
}

} // namespace korr::gui::wx
