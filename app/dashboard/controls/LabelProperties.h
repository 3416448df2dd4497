#pragma once
// The label's properties over what holds its state (the label view; the
// layout reader's fuzz target holds them in plain fields): "label" and
// "drag_target" under the first category; "text", "icon", "padding_x",
// "padding_y", "text_align", "text_valign", "font_size", "font_bold",
// "word_wrap" and "divider_line" under the second. "label" and "text" are
// the escaped form of the same text. "font_size" holds to 8 to 32 points
// with two decimals; a stored size of 0 or less (the GUI font's) shows as
// the GUI font's size, which is its default and is not saved, so that it
// reads back as 0. The properties reach the holder through `reach` at every
// use and do nothing once it answers null. Main thread only.
#include "app/dashboard/controls/IconPropertyPolicy.h"
#include "app/dashboard/controls/LabelAlignment.h"
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"

#include <functional>

namespace korr {
class PropertyCategory;
class PropertyModel;
} // namespace korr

namespace txcore {

class ILabelProperties
{
public:
    virtual korr::String escapedText() const = 0;
    virtual void setEscapedText(const korr::String& escaped) = 0;
    virtual const korr::String& dragTarget() const = 0;
    virtual void setDragTarget(const korr::String& scriptId) = 0;
    virtual const korr::gui::wx::Icon& labelIcon() const = 0;
    virtual void setLabelIcon(const korr::gui::wx::Icon& icon) = 0;
    virtual unsigned paddingX() const = 0;
    virtual unsigned paddingY() const = 0;
    virtual void setPaddingX(unsigned pixels) = 0;
    virtual void setPaddingY(unsigned pixels) = 0;
    virtual UserTextAlign textAlign() const = 0;
    virtual UserTextVAlign textVAlign() const = 0;
    virtual void setTextAlign(UserTextAlign align) = 0;
    virtual void setTextVAlign(UserTextVAlign align) = 0;
    virtual double fontSize() const = 0;
    virtual void setFontSize(double points) = 0;
    virtual bool bold() const = 0;
    virtual void setBold(bool on) = 0;
    virtual bool wordWrap() const = 0;
    virtual void setWordWrap(bool on) = 0;
    virtual bool dividerLine() const = 0;
    virtual void setDividerLine(bool on) = 0;

protected:
    ~ILabelProperties() = default;
};

void defineLabelProperties(korr::PropertyModel& model, korr::PropertyCategory* label,
                           korr::PropertyCategory* appearance,
                           std::function<ILabelProperties*()> reach,
                           IconPropertyPolicy::Choice choose, double guiFontPoints);

} // namespace txcore
