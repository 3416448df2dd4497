#pragma once
// The window an automation member acts on, chosen by its options in this
// order: "lastCreatedView" (true: the window of the view made last while it
// lives; with none, the member's default), "id" (a number, or a text read as
// a decimal integer; anything else finds nothing), "label", "name" (which
// falls back to the label). The id, label and name are searched among all
// top-level windows and their children.
//
// Main thread.
#include "app/scripting/AutomationVariant.h"

#include <optional>

class wxWindow;

namespace korr::automation {

// Nothing chosen: the member's default applies. A window, or null when
// what the options name matches nothing.
std::optional<wxWindow*> automationTarget(const Variant& options);

// The target, with `fallback` when the options choose none.
inline wxWindow* automationTargetOr(const Variant& options, wxWindow* fallback)
{
    const std::optional<wxWindow*> chosen = automationTarget(options);
    return chosen ? *chosen : fallback;
}

} // namespace korr::automation
