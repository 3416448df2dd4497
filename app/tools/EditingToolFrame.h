#pragma once
// EditingToolFrame: what the modeless editing tool windows of a calibration
// object view have in common. Each kind keeps one window per view in its
// own registry (opening another replaces it); a window follows its view's
// selection and its model's values with a fresh proposal shown as the
// model's preview while its "Preview" box is ticked, hides (its preview
// off) with the view and closes with it. The kinds bring their controls,
// their computation and their texts. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Dialog.h"

#include <map>
#include <vector>

namespace vellora {
class Var;
}

namespace korr {

class IMetaObjectModel;
class MetaModelView;

namespace gui::wx {
class CheckBox;
}

class EditingToolFrame : public gui::wx::Dialog
{
public:
    // The windows of one kind by the view they serve.
    using Registry = std::map<const MetaModelView*, GuardedPtr<EditingToolFrame>>;

    // Serves the view (null: none).
    virtual void attach(MetaModelView* view) = 0;
    // The proposal for every site (row-major); false when there is nothing
    // to compute.
    virtual bool compute(std::vector<vellora::Var>& values) = 0;
    // Shows the proposal as the model's preview (when ticked).
    void refreshPreview();

    MetaModelView* view() const { return view_; }
    IMetaObjectModel* model() const { return model_.get(); }
    bool previewShown() const { return previewShown_; }
    gui::wx::CheckBox* previewCheck() const { return preview_; }

protected:
    // `windows` is the registry of the window's kind; `titleFormat` names
    // the window after its view ("%1" takes the view's title).
    EditingToolFrame(MetaModelView* view, Registry& windows, const String& title,
                     const String& titleFormat);

    // The view's window in the registry, or null.
    static EditingToolFrame* find(const Registry& windows, const MetaModelView* view);
    // Replaces the view's window of the kind with a new one, shown and
    // focused; the new one starts from what the old one was set to.
    template <class Frame>
    static Frame* replace(Registry& windows, MetaModelView& view)
    {
        if (EditingToolFrame* old = find(windows, &view))
            old->retire();
        auto* window = new Frame(&view);
        window->present(view);
        return window;
    }

    // Keeps the window's settings for the next window.
    virtual void storeSettings() const = 0;
    // Drops the view and the model served, their connections and the
    // model's preview (the kinds' destructors and attach begin with it).
    void release();
    // Serves the view: its title, model, connections and registry entry.
    void connectView(MetaModelView* view);
    // Writes the proposal over the model's sites, each recorded as
    // calculated (undefined values leave their site as it is).
    static void writeProposal(IMetaObjectModel& model, const std::vector<vellora::Var>& values);

    gui::wx::CheckBox* preview_ = nullptr;
    bool previewShown_ = false;
    bool busy_ = false;

private:
    void retire();
    void present(MetaModelView& view);
    void unregister();
    void onViewShown(bool shown);
    void onViewClosed();
    void showPreview(bool on);

    Registry& windows_;
    const String titleFormat_;
    MetaModelView* view_ = nullptr;
    GuardedPtr<IMetaObjectModel> model_;
    SignalConnectionTemporary viewConnections_[3];
    SignalConnectionTemporary modelConnection_;
};

} // namespace korr
