/*
 * Builds the style text from translated words, weight before slope; the word for normal serves
 * only when neither test has added anything.
 */
#include "gui/graphics/FontStyle.h"

namespace korr::gui::wx {

String fontStyleText(int style, int weight)
{
    String text;
    if (weight == 700)
        text = translate(String("Bold"));
    if (style == 93) {
        if (!text.empty())
            text += String(" ");
        text += translate(String("Italic"));
    }
    if (text.empty())
        text = translate(String("Normal"));
    return text;
}

String FontStyle::text() const
{
    return fontStyleText(style, weight);
}

} // namespace korr::gui::wx
