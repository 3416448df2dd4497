#pragma once
// A command of the application: what menus, tool bars and key bindings run,
// with the texts they show.
//
// This part needs no GUI library, so core code (help ids) can fill in an
// action's texts; the menus and tool bars that show actions belong to the
// GUI toolkit, whose action (korr::gui::wx::Action) derives from this one and
// is told of every change of a text through textsChanged.
#include "core/foundation/base/String.h"

#include <string>

namespace korr::ui {

class Action
{
public:
    Action() = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;
    virtual ~Action() = default;

    // The short tip from the help resource (the initial help text of a new
    // menu item).
    const String& tipText() const { return tipText_; }
    // Shown in the status bar, as the menu item's help and as the long help
    // of tools.
    const String& statusText() const { return statusText_; }
    const String& helpId() const { return helpId_; }
    // The help id in narrow form (for context help).
    const std::string& helpKey() const { return helpKey_; }

    // Each marks the action changed only when the text differs. setToolTip
    // and setHelpText are the older names.
    void setTipText(const String& text) { assign(tipText_, text); }
    void setToolTip(const String& text) { setTipText(text); }
    void setStatusText(const String& text) { assign(statusText_, text); }
    void setHelpText(const String& text) { setStatusText(text); }
    void setHelpId(const String& id, const std::string& narrowId)
    {
        helpId_ = id;
        helpKey_ = narrowId;
    }

    // Whether the shown texts changed since the views last took them.
    bool isChanged() const { return changed_; }
    void setChanged(bool changed) { changed_ = changed; }

protected:
    // Called after a text setter changed a text.
    virtual void textsChanged() {}

private:
    void assign(String& field, const String& text)
    {
        if (field == text)
            return;
        field = text;
        changed_ = true;
        textsChanged();
    }

    String tipText_;
    String statusText_;
    String helpId_;
    std::string helpKey_;
    bool changed_ = false;
};

} // namespace korr::ui
