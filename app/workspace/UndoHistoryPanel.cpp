#include "app/workspace/UndoHistoryPanel.h"

#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/objects/ICalibration.h"
#include "gui/grids/ModelGrid.h"
#include "gui/widgets/LayoutHelpers.h"

#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

// A batch of the calibration's writes for the length of a jump.
class CalibrationHold
{
public:
    explicit CalibrationHold(vellora::ICalibration* calibration) : calibration_(calibration)
    {
        if (calibration_)
            calibration_->retain();
    }
    ~CalibrationHold()
    {
        if (calibration_)
            calibration_->release();
    }
    CalibrationHold(const CalibrationHold&) = delete;
    CalibrationHold& operator=(const CalibrationHold&) = delete;

private:
    vellora::ICalibration* calibration_;
};

} // namespace

UndoHistoryPanel::UndoHistoryPanel(wxWindow* parent, korr::CommandHistory& history)
    : AppViewPanel(parent, "UndoHistoryPanel"), history_(history),
      grid_(new gw::ModelGrid(this, wxHSCROLL | wxVSCROLL))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND);
    SetSizer(sizer);

    // One text line per state; the description takes the panel's width.
    // (The weighted axis would share the panel's height among the states,
    // squeezing a long history to nothing.)
    grid_->setStretchLastColumn();
    grid_->setModel(&history_);
    history_.currentChanged.connect(
        this, [this](const korr::ModelSelection& current) { grid_->setSelection(current); });
    grid_->selectionChanged.connect(
        this, [this](const korr::ModelSelection& selection) { onRowSelected(selection); });
    // Start on the current state.
    grid_->setSelection(korr::ModelSelection(korr::ModelIndex(history_.position(), 0)));
}

UndoHistoryPanel::~UndoHistoryPanel()
{
    // Detaching clears the grid's selection, which is no jump: the panel is
    // going, and its session (or the session's calibration) may be gone
    // already when the program ends.
    grid_->selectionChanged.disconnect(this);
    history_.currentChanged.disconnect(this);
    grid_->detachModel();
}

void UndoHistoryPanel::serialize(korr::Archive& archive)
{
    AppView::serialize(archive);
}

void UndoHistoryPanel::onRowSelected(const korr::ModelSelection& selection)
{
    IViewSession* main = session();
    CalibrationHold hold(main ? main->calibration() : nullptr);
    gw::ScopedFreeze frozen(grid_);
    if (!selection.isEmpty())
        history_.setPosition(selection.first().row());
    grid_->Refresh();
}

void registerUndoHistoryPanel(UndoHistorySource source)
{
    korr::ViewRegistry::instance().registerView(
        typeid(UndoHistoryPanel), korr::String("UndoHistoryPanel"),
        [source = std::move(source)](wxWindow* parent) -> wxWindow* {
            korr::CommandHistory* history = source ? source() : nullptr;
            if (!history || !parent)
                return nullptr;
            return new UndoHistoryPanel(parent, *history);
        });
}

} // namespace txcore
