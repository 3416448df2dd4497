#pragma once
// ILayoutUserWizard: what the layout model shows of one user wizard: its
// title, its script identifier (UTF-8), its icon and window, and its steps
// (step 0 is the first step, the others follow in order) with their titles,
// identifiers and entries. A wizard with a single step shows the components
// of that step's page instead of a step.
//
// User wizards implement it; the layout model holds them through guarded
// pointers, so a wizard that dies reads as gone. Step indexes outside
// 0 .. stepCount() - 1 answer empty values. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"

#include <string>
#include <vector>

class wxWindow;

namespace txcore {

class DockComponent;

class ILayoutUserWizard : public korr::GuardedObject
{
public:
    virtual korr::String title() = 0;
    // UTF-8.
    virtual std::string scriptId() = 0;
    virtual korr::gui::wx::Icon icon() = 0;
    // The wizard's top-level window; null while it has none.
    virtual wxWindow* window() = 0;

    virtual int stepCount() = 0;
    virtual korr::String stepTitle(int step) = 0;
    // UTF-8; empty when the step has none.
    virtual std::string stepId(int step) = 0;
    // The step's entries that are still alive, in order.
    virtual std::vector<DockComponent*> stepEntries(int step) = 0;
    // The component whose children are the components of a wizard with a
    // single step (the page of that step); null otherwise.
    virtual DockComponent* singleStepPage() = 0;

protected:
    ~ILayoutUserWizard() override = default;
};

} // namespace txcore
