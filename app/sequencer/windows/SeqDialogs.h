#pragma once
// The sequencer view's dialogs: "Add Item" (SeqItemTypeDialog), the list of
// step kinds a new step is made of, and "Variables" (SeqVarDialog), the
// sequencer variables with their values over SeqVarModel, which follows the
// environment's announcements. Main thread only.
#include "app/sequencer/SeqItem.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/models/model/Model.h"
#include "gui/widgets/Dialog.h"

#include <vector>

namespace korr::gui::wx {
class Button;
class ModelGridAuto;
class StandardItemGrid;
} // namespace korr::gui::wx

namespace txcore {

class SequencerEnv;
class SequencerModel;

class SeqItemTypeDialog : public korr::gui::wx::Dialog
{
public:
    // The role under which a row keeps its kind name.
    static constexpr int kKindRole = 18;

    struct Row
    {
        const char* caption;
        const char* kind;
    };
    // The rows in their order; a kind no registry entry names makes nothing.
    static const std::vector<Row>& rows();

    SeqItemTypeDialog(wxWindow* parent, SequencerModel* model);
    ~SeqItemTypeDialog() override;

    // A new step of the first selected row's kind (the caller owns it); null
    // without a selection or for a kind the model's registry lacks.
    SeqItem* createItem();

    korr::gui::wx::StandardItemGrid* grid() const { return grid_; }
    korr::gui::wx::Button* okButton() const { return ok_; }
    korr::gui::wx::Button* cancelButton() const { return cancel_; }

private:
    void updateButtons();

    SequencerModel* model_;
    korr::gui::wx::StandardItemGrid* grid_ = nullptr;
    korr::gui::wx::Button* ok_ = nullptr;
    korr::gui::wx::Button* cancel_ = nullptr;
};

// Two columns, "Name" and "Value"; a row per variable in the environment's
// sorted order.
class SeqVarModel : public korr::Model
{
public:
    explicit SeqVarModel(SequencerEnv* env);
    ~SeqVarModel() override;

    int rowCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    int columnCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::String columnTitle(int column,
                             const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::String text(const korr::ModelIndex& index, int role) const override;

private:
    korr::GuardedPtr<SequencerEnv> env_;
};

class SeqVarDialog : public korr::gui::wx::Dialog
{
public:
    SeqVarDialog(SequencerEnv* env, wxWindow* parent);
    ~SeqVarDialog() override;

    SeqVarModel& model() { return *model_; }
    korr::gui::wx::ModelGridAuto* grid() const { return grid_; }
    korr::gui::wx::Button* okButton() const { return ok_; }

private:
    korr::RCPtr<SeqVarModel> model_;
    korr::gui::wx::ModelGridAuto* grid_ = nullptr;
    korr::gui::wx::Button* ok_ = nullptr;
    korr::gui::wx::Button* cancel_ = nullptr;
};

} // namespace txcore
