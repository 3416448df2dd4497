#pragma once
// FilterFrame: the modeless "Smooth" window a calibration object view opens
// for its table or map. It low-pass filters the object's values
// (SmoothingFilter.h: "Depth" sets the kernel's width, "Smoothness" its
// cut-off), optionally keeps the corners of the selection's box at their
// values and applies the result to the selection only (by its weights),
// shows it as the model's preview while "Preview" is ticked, and "&Apply"
// writes it as one undo step, each written site recorded as calculated.
// One smoothing window serves a view at a time: opening another replaces
// it. It follows its view's title, selection and values, hides (its
// preview off) with the view and closes with it.
//
// Depth, smoothness and the three check boxes are remembered for the run
// (never saved), taken when a window is destroyed. Main thread only.
#include "app/calmodel/SmoothingFilter.h"
#include "app/tools/EditingToolFrame.h"

#include <vector>

class wxWindow;

namespace korr {

namespace gui::wx {
class Button;
class CheckBox;
class SpinKnobEdit;
} // namespace gui::wx

class FilterFrame : public EditingToolFrame
{
public:
    // Replaces the view's smoothing window with a new one, shown and focused.
    static FilterFrame* open(MetaModelView& view);
    // The view's smoothing window, or null.
    static FilterFrame* windowOf(const MetaModelView* view);

    explicit FilterFrame(MetaModelView* view);
    ~FilterFrame() override;

    // Serves the view (null: none).
    void attach(MetaModelView* view) override;
    // The smoothed proposal for every site (row-major; empty elements stay
    // as they are); false, and no elements, without view or model.
    bool compute(std::vector<vellora::Var>& values) override;
    // Writes the proposal as one undo step.
    void apply();

    // Applies, then closes.
    void accept() override;

    // What the controls say now.
    SmoothingSettings settings() const;

    gui::wx::SpinKnobEdit* depthEdit() const { return depth_; }
    gui::wx::SpinKnobEdit* smoothnessEdit() const { return smoothness_; }
    gui::wx::CheckBox* applyToSelectionCheck() const { return applyToSelection_; }
    gui::wx::CheckBox* fixCornersCheck() const { return fixCorners_; }
    gui::wx::Button* applyButton() const { return applyButton_; }
    gui::wx::Button* closeButton() const { return closeButton_; }

    // The remembered settings (tests put them back).
    struct Remembered
    {
        double depth = 8.0;
        double smoothness = 0.9;
        bool applyToSelection = true;
        bool fixSelectionCorners = true;
        bool preview = true;
    };
    static Remembered& remembered();

private:
    void storeSettings() const override;

    wxWindow* panel_ = nullptr;
    gui::wx::SpinKnobEdit* depth_ = nullptr;
    gui::wx::SpinKnobEdit* smoothness_ = nullptr;
    gui::wx::CheckBox* applyToSelection_ = nullptr;
    gui::wx::CheckBox* fixCorners_ = nullptr;
    gui::wx::Button* applyButton_ = nullptr;
    gui::wx::Button* closeButton_ = nullptr;
};

} // namespace korr
