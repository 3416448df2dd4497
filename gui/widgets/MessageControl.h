#pragma once
// korr::gui::wx::MessageControl: a notice in a panel, an icon followed by a
// text that wraps to the width the control is given (the views put one in
// place of their content, for instance when the object they show is not in
// the session's ECU definition). The icon is hidden while it is empty. The
// background is the panel's (a smart colour, settable as on any panel); the
// icon and the text show on it. Main thread only.
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/Panel.h"

class wxBoxSizer;

namespace korr::gui::wx {

class ImageWidget;
class Label;

class MessageControl : public Panel
{
public:
    // Window name "MessageControl"; no icon and no text.
    explicit MessageControl(wxWindow* parent);
    MessageControl(wxWindow* parent, const Icon& icon, const String& text);

    void setIcon(const Icon& icon);
    const Icon& icon() const { return icon_; }
    // The text as given (before wrapping); the control lays itself out again.
    void setText(const String& text);
    const String& text() const;

    ImageWidget* image() const { return image_; }
    Label* label() const { return label_; }

private:
    Icon icon_;
    ImageWidget* image_ = nullptr;
    Label* label_ = nullptr;
    wxBoxSizer* row_ = nullptr;
};

} // namespace korr::gui::wx
