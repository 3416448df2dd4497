#pragma once
// A tint: the mix of two colour sources, a + (b - a) * factor per channel
// (ColourRgba::mix), with opaque black standing in for a missing source.
// A tint with a least contrast moves further toward B, in steps of 0.05 of
// the factor, until it stands out from A by that ratio
// (korr::ui::mixWithContrast): lines and frames that must show on A whatever
// the theme's pair of colours.
// It caches its colour and tells its observers when a change of either
// source changes it.
//
// A tint lives on the heap and belongs to the colours that follow it: every
// addObserver counts one use, every removeObserver takes one off (also for
// an observer that was not registered), and when the count falls from 1 to
// 0 the tint deletes itself. Nothing else deletes it.
//
// Its texts are "tint(%0, %1, %2)" with the two sources' names (or qualified
// names) and the factor with two decimals; the text holds commas, so parse
// takes it for a literal and refuses it.
//
// Main thread only.
#include "core/foundation/ui/SmartColourBase.h"

namespace korr::gui::wx {

class ColourSourceTint final : public SmartColourBase, public IColourObserver
{
public:
    // Registers with A and with B (twice when they are the same object).
    // A least contrast of 1 or less is none.
    ColourSourceTint(float factor, IColourSource* a, IColourSource* b, double leastContrast = 0);
    ColourSourceTint(const ColourSourceTint&) = delete;
    ColourSourceTint& operator=(const ColourSourceTint&) = delete;

    void addObserver(IColourObserver* observer) override;
    void removeObserver(IColourObserver* observer) override;

    ColourRgba colour() const override { return colour_; }
    String name() const override;
    String qualifiedName() const override;
    bool refersTo(const IColourSource* other) const override;
    IColourSource* source() const override { return nullptr; }

    float factor() const { return factor_; }
    double leastContrast() const { return leastContrast_; }
    IColourSource* sourceA() const { return a_; }
    IColourSource* sourceB() const { return b_; }
    int useCount() const { return useCount_; }

    // Either source changed: the mix again.
    void onColourChanged(IColourSource* source) override;
    // Follows the replacement of a source that goes, without mixing again.
    void onColourSourceReplaced(IColourSource* old, IColourSource* replacement) override;

private:
    ~ColourSourceTint() override;
    void recompute();
    ColourRgba mixed() const;

    ColourRgba colour_;
    IColourSource* a_;
    IColourSource* b_;
    float factor_;
    double leastContrast_;
    int useCount_ = 0;
    // Set while it tells its observers: the last use may end meanwhile.
    bool telling_ = false;
    bool released_ = false;
};

} // namespace korr::gui::wx
