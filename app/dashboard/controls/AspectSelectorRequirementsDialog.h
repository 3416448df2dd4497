#pragma once
// AspectSelectorRequirementsDialog: "Aspect Selector Requirements", the modal
// editor of the objects every entry of an aspect selector must set. It edits
// a copy: Add picks options, tables and maps of the session's definition
// ("Add Objects...", several at once; one already listed is not added
// again), Remove takes the selected rows out; OK hands the copy to the
// view, Cancel drops it. Geometry kept under "AspectSelectorDialog/geometry".
// Main thread only.
#include "app/dashboard/controls/AspectSelectorItem.h"
#include "gui/widgets/Dialog.h"

#include <functional>
#include <memory>
#include <vector>

namespace korr::gui::wx {
class GenericModelEditor;
}
namespace vellora {
class MetaObject;
}

namespace txcore {

class AspectSelectorView;

class AspectSelectorRequirementsDialog : public korr::gui::wx::Dialog
{
public:
    AspectSelectorRequirementsDialog(wxWindow* parent, AspectSelectorView& view);
    ~AspectSelectorRequirementsDialog() override;

    AspectRequirementModel& requirements() const { return *copy_; }
    korr::gui::wx::GenericModelEditor& editor() const;

    // Add: the object picker, then addObjects with its choice.
    void pickObjects();
    void addObjects(const std::vector<vellora::MetaObject*>& objects);
    void accept() override;
    int runModal();

private:
    class Editor;

    AspectSelectorView& view_;
    korr::RCPtr<AspectRequirementModel> copy_;
    std::unique_ptr<Editor> editor_;
};

} // namespace txcore
