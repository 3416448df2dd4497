/*
 * Ties a tool window to one view at a time through release and connectView, which the kinds call
 * from attach. The registry entry, the signal connections and the model's active preview are taken
 * up and given back together. release must run while view_ still names the old view, because that
 * is the key of the entry to remove. Changes of selection or model lead to refreshPreview, which
 * asks the kind's compute for values and hands them to the model site by site.
 */
#include "app/tools/EditingToolFrame.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/object_views/MetaModelView.h"
#include "gui/widgets/CheckBox.h"

#include <algorithm>

namespace korr {

EditingToolFrame::EditingToolFrame(MetaModelView* view, Registry& windows, const String& title,
                                   const String& titleFormat)
    : gui::wx::Dialog(view, title,
                      wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX),
      windows_(windows), titleFormat_(titleFormat)
{
    destroyOnClose = true;
}

EditingToolFrame* EditingToolFrame::find(const Registry& windows, const MetaModelView* view)
{
    const auto found = windows.find(view);
    return found == windows.end() ? nullptr : found->second.get();
}

// Settings are stored first, so that the replacement's constructor can start from them. Detaching
// then takes the old preview off before the new window puts up its own.
void EditingToolFrame::retire()
{
    storeSettings();
    unregister();
    attach(nullptr);
    Destroy();
}

void EditingToolFrame::present(MetaModelView& view)
{
    attach(&view);
    Show();
    SetFocus();
    CentreOnParent(wxBOTH);
    windows_[&view] = this;
}

// Removes the view's entry when it names this window (or a dead one).
void EditingToolFrame::unregister()
{
    const auto found = windows_.find(view_);
    if (found != windows_.end() && (!found->second || found->second.get() == this))
        windows_.erase(found);
}

// previewShown_ is left as it is, so connectView switches the preview on for the next model if it
// was on for this one. view_ also stays set until connectView replaces it.
void EditingToolFrame::release()
{
    if (IMetaObjectModel* old = model_.get()) {
        if (previewShown_)
            old->setPreviewActive(false);
    }
    modelConnection_.disconnect();
    model_ = nullptr;
    for (auto& connection : viewConnections_)
        connection.disconnect();
    unregister();
}

void EditingToolFrame::connectView(MetaModelView* view)
{
    view_ = view;
    if (!view_)
        return;
    SetTitle(String(titleFormat_).arg(view_->title()));
    model_ = view_->objectModel();
    IMetaObjectModel* model = model_.get();
    if (model && previewShown_)
        model->setPreviewActive(true);
    viewConnections_[0] = view_->selectionChanged.connect(this, [this] { refreshPreview(); });
    viewConnections_[1] = view_->shown().connect(this, [this](bool on) { onViewShown(on); });
    viewConnections_[2] =
        view_->destroyed().connect(this, [this](txcore::AppView*) { onViewClosed(); });
    if (model)
        modelConnection_ = model->changed.connect(this, [this] {
            if (!busy_)
                refreshPreview();
        });
    windows_[view_] = this;
}

// Only switches off. The tick in the box stays, and refreshPreview switches the preview on again
// when it finds box and flag differing.
void EditingToolFrame::showPreview(bool on)
{
    if (!on && previewShown_) {
        previewShown_ = false;
        if (IMetaObjectModel* model = model_.get())
            model->setPreviewActive(false);
    }
}

void EditingToolFrame::refreshPreview()
{
    IMetaObjectModel* model = model_.get();
    if (!model)
        return;
    // While busy_ is set, the model's changed signal is ignored, so writing preview values cannot
    // start another refresh. The former value is restored because a caller may have set it
    // already.
    const bool wasBusy = busy_;
    busy_ = true;
    if (preview_->GetValue() != previewShown_) {
        previewShown_ = preview_->GetValue();
        model->setPreviewActive(previewShown_);
    }
    std::vector<vellora::Var> values;
    // model_ is tested again since the kind's compute may have led to the model being dropped.
    if (compute(values) && model_) {
        const int columns = std::max(model->columnCount(), 0);
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < columns; ++c) {
                // Row-major position: with 10 columns, row 2 and column 3 give 23. Sites beyond
                // the end of a short proposal get an undefined value.
                const std::size_t at = std::size_t(r) * std::size_t(columns) + std::size_t(c);
                model->setPreviewValue(at < values.size() ? values[at] : vellora::Var(),
                                       model->makeIndex(r, c));
            }
    }
    busy_ = wasBusy;
}

void EditingToolFrame::writeProposal(IMetaObjectModel& model,
                                     const std::vector<vellora::Var>& values)
{
    const int columns = std::max(model.columnCount(), 0);
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < columns; ++c) {
            const std::size_t at = std::size_t(r) * std::size_t(columns) + std::size_t(c);
            if (at < values.size() && values[at].isDefined())
                model.setScaled(values[at], model.makeIndex(r, c), ValueState::Calculated);
        }
}

void EditingToolFrame::onViewShown(bool shown)
{
    if (shown) {
        Show();
        refreshPreview();
        return;
    }
    showPreview(false);
    Hide();
}

void EditingToolFrame::onViewClosed()
{
    // Needs view_ as the key, so it precedes the clearing below; attach(nullptr) then only has the
    // model left to release.
    unregister();
    // The view is going: nothing of it may be asked any more.
    for (auto& connection : viewConnections_)
        connection.disconnect();
    view_ = nullptr;
    attach(nullptr);
    Close(true);
}

} // namespace korr
