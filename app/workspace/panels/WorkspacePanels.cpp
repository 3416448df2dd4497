#include "app/workspace/panels/WorkspacePanels.h"

#include "app/views/ViewRegistry.h"
#include "app/workspace/panels/A2LMessagesPanel.h"
#include "app/workspace/panels/DescriptionsPanel.h"
#include "app/workspace/panels/LayoutHierarchyPanel.h"
#include "app/workspace/panels/NotesView.h"
#include "app/workspace/panels/StatusPane.h"
#include "app/workspace/panels/ValidateCalPane.h"
#include "app/workspace/panels/ViewsPanel.h"
#include "gui/widgets/LayoutHelpers.h"

#include <functional>
#include <memory>
#include <wx/weakref.h>

namespace txcore {

namespace {

// A panel that exists once: the registration keeps the live one and hands
// it out again, moved under the parent that asks when that is another
// (out of its old sizer first). A panel that was destroyed is made anew.
// `alias`: a second name of the same panel, registered after `name` (so the
// one a layout writes).
template <class T>
void registerSingle(korr::ViewRegistry& views, const char* name, const char* alias = nullptr,
                    std::function<void(T&)> madeNew = {})
{
    auto live = std::make_shared<wxWeakRef<T>>();
    const auto make = [live, madeNew](wxWindow* parent) -> wxWindow* {
        if (T* panel = live->get()) {
            if (parent && panel->GetParent() != parent)
                korr::gui::wx::reparentWindow(panel, parent);
            return panel;
        }
        T* made = new T(parent);
        *live = made;
        if (madeNew)
            madeNew(*made);
        return made;
    };
    views.registerView(typeid(T), korr::String(name), make);
    if (alias)
        views.registerView(typeid(T), korr::String(alias), make);
}

// A new panel each time.
template <class T>
void registerEach(korr::ViewRegistry& views, const char* name)
{
    views.registerView(typeid(T), korr::String(name),
                       [](wxWindow* parent) -> wxWindow* { return new T(parent); });
}

} // namespace

void registerWorkspacePanels(IViewItemOperations* itemOperations)
{
    korr::ViewRegistry& views = korr::ViewRegistry::instance();
    registerSingle<ViewsPanel>(views, "ViewsPanel", nullptr, [itemOperations](ViewsPanel& panel) {
        panel.setItemOperations(itemOperations);
    });
    registerSingle<DescriptionsPanel>(views, "DescriptionsPanel");
    registerSingle<A2LMessagesPanel>(views, "A2LMessagesPanel");
    registerEach<NotesView>(views, "NotesView");
    registerSingle<CalibrationNotesPanel>(views, "CalibrationNotesPanel");
    registerSingle<StatusPane>(views, "StatusPane");
    registerSingle<ValidateCalPane>(views, "ValidateCalPane");
    // The frame's tool window and the layouts' name.
    registerSingle<LayoutHierarchyPanel>(views, "LayoutHierarchyPanel", "LayoutHierarchy");
}

} // namespace txcore
