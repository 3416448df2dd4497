#pragma once
// What the tab dialogs and the tab information ask of the application: its
// product name (the new-tab dialog's title), the icon chooser, and the
// session's formula context that "Enable If" formulas are bound to. The main
// frame implements it and hands it to the tabs views and views it makes
// (ViewServices.h), which hand it to the dialogs and tab information they
// make; it outlives them. Tests hand in a fake. Without a host the product
// name is empty, no icon can be chosen and formulas stay unbound. Main thread
// only.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "gui/graphics/Icon.h"

#include <memory>

class wxWindow;

namespace vellora {
class FormulaContext;
}

namespace txcore {

// One modal icon chooser; destroying it destroys its window.
class IIconDialog
{
public:
    virtual ~IIconDialog() = default;
    virtual void setIcon(const korr::gui::wx::Icon& icon) = 0;
    // Ok when the user confirms the choice.
    virtual korr::DialogAnswer showModal() = 0;
    // The icon chosen (or preselected).
    virtual korr::gui::wx::Icon icon() const = 0;
};

class ITabDialogHost
{
public:
    virtual ~ITabDialogHost() = default;
    virtual korr::String productName() = 0;
    // An icon chooser with that title over `parent`; null when none can be made.
    virtual std::unique_ptr<IIconDialog> createIconDialog(wxWindow* parent,
                                                          const korr::String& title) = 0;
    // The current session's formula context; null without a session.
    virtual vellora::FormulaContext* formulaContext() { return nullptr; }
};

// Opens the host's icon chooser titled "Select Tab Icon", with `current`
// preselected when it is not empty, and answers the chosen icon when the user
// confirms, else (cancelled, no host, no chooser) an empty icon. The chooser
// is destroyed before the call returns.
korr::gui::wx::Icon pickTabIcon(ITabDialogHost* host, const korr::gui::wx::Icon& current,
                                wxWindow* parent);

} // namespace txcore
