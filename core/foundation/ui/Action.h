#pragma once
// A command of the application: what menus, tool bars and key bindings run,
// with the texts they show.
//
// This part needs no GUI library, so core code (help ids) can fill in an
// action's texts; the menus and tool bars that show actions belong to the
// GUI toolkit.
#include "core/foundation/base/String.h"

#include <string>

namespace korr::ui {

class Action
{
public:
    const String& toolTip() const { return toolTip_; }
    // Shown in the status bar and as the menu item's help.
    const String& helpText() const { return helpText_; }
    const String& helpId() const { return helpId_; }
    const std::string& narrowHelpId() const { return narrowHelpId_; }

    // Each marks the action changed only when the text differs.
    void setToolTip(const String& text) { assign(toolTip_, text); }
    void setHelpText(const String& text) { assign(helpText_, text); }
    void setHelpId(const String& id, const std::string& narrowId)
    {
        helpId_ = id;
        narrowHelpId_ = narrowId;
    }

    // Whether the shown texts changed since the views last took them.
    bool isChanged() const { return changed_; }
    void setChanged(bool changed) { changed_ = changed; }

private:
    void assign(String& field, const String& text)
    {
        if (field == text)
            return;
        field = text;
        changed_ = true;
    }

    String toolTip_;
    String helpText_;
    String helpId_;
    std::string narrowHelpId_;
    bool changed_ = false;
};

} // namespace korr::ui
