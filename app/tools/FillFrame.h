#pragma once
// FillFrame: the modeless "Sparse Fill" window a calibration object view
// opens for its table or map. It completes the object from a few known
// sites (the view's selection, or the sites whose state is "calibrated")
// with the chosen method (nearest site, inverse distance weighting, and
// linear interpolation for a table or Delaunay triangles for a map), shows
// the proposal as the model's preview while "Preview" is ticked, and
// "&Apply" writes it as one undo step, each written site recorded as
// calculated. One fill window serves a view at a time: opening another
// replaces it. It follows its view's title, selection and values, hides
// (its preview off) with the view and closes with it.
//
// The preview switch, the power and the method chosen for objects of one
// and of two dimensions are remembered for the run (never saved), taken
// when a window is destroyed. Main thread only.
#include "app/calmodel/SparseFill.h"
#include "app/tools/EditingToolFrame.h"

#include <vector>

class wxRadioButton;
class wxWindow;

namespace korr {

namespace gui::wx {
class Button;
class ComboBox;
class LabelDivider;
class SpinKnobEdit;
} // namespace gui::wx

class FillFrame : public EditingToolFrame
{
public:
    // Replaces the view's fill window with a new one, shown and focused.
    static FillFrame* open(MetaModelView& view);
    // The view's fill window, or null.
    static FillFrame* windowOf(const MetaModelView* view);

    explicit FillFrame(MetaModelView* view);
    ~FillFrame() override;

    // Serves the view (null: none).
    void attach(MetaModelView* view) override;
    // The proposal for every site (row-major); false when there is nothing
    // to compute (no view, no model or no method).
    bool compute(std::vector<vellora::Var>& values) override;
    // Writes the proposal as one undo step; whether anything was computed.
    bool apply();

    // Applies and closes; stays open when nothing could be applied.
    void accept() override;

    gui::wx::ComboBox* algorithmCombo() const { return algorithm_; }
    gui::wx::SpinKnobEdit* powerEdit() const { return power_; }
    wxRadioButton* selectionButton() const { return applySelection_; }
    wxRadioButton* calibratedButton() const { return applyCalibrated_; }
    gui::wx::Button* applyButton() const { return applyButton_; }
    gui::wx::Button* closeButton() const { return closeButton_; }

    // The remembered settings (tests put them back).
    struct Remembered
    {
        bool preview = true;
        double power = 2.0;
        int algorithm1d = -1;
        int algorithm2d = -1;
    };
    static Remembered& remembered();

private:
    void storeSettings() const override;
    void onAlgorithmChanged();
    IFillMethod* currentMethod() const;

    wxWindow* panel_ = nullptr;
    gui::wx::ComboBox* algorithm_ = nullptr;
    gui::wx::SpinKnobEdit* power_ = nullptr;
    gui::wx::LabelDivider* applyDivider_ = nullptr;
    wxRadioButton* applySelection_ = nullptr;
    wxRadioButton* applyCalibrated_ = nullptr;
    gui::wx::Button* closeButton_ = nullptr;
    gui::wx::Button* applyButton_ = nullptr;
    NearestFill nearest_;
    IdwFill idw_;
    DelaunayFill delaunay_;
    Linear1dFill linear_;
    int dimensions_ = 0;
};

} // namespace korr
