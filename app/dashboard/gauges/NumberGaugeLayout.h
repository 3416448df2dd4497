#pragma once
// The number gauge's settings and the arithmetic of its drawing, without a
// window: which texts a drawing shows (the label, the value with its units,
// prefix and postfix, the texts that replace it while in alarm or always,
// and the template the value font is fitted to), where the label and the
// value go in the view, and the point size that makes a text fill a box.
//
// NumberGaugeSettings holds what the layout stores; its setters are the
// only way in and keep every value inside its range: decimals -1..14,
// heights in percent 0..100, height caps 0..500 device-independent pixels,
// alignments among the toolkit's flags (left 0, centre 256, right 512; top
// 0, vertical centre 2048, bottom 1024), texts of at most kMaxTextLength
// characters. A number that is not finite, or an alignment that is not one
// of the flags, leaves the setting as it was: layouts are outside input.
//
// Plain values; any thread.
#include "core/foundation/base/String.h"

namespace korr {
struct LimitRange;
}

#include <wx/gdicmn.h>

#include <optional>

namespace txcore {

// The toolkit's alignment flags, as the gauge stores them.
enum NumberGaugeAlign : int
{
    NumberAlignLeft = 0,
    NumberAlignCenter = 0x100,
    NumberAlignRight = 0x200,
    NumberAlignTop = 0,
    NumberAlignVCenter = 0x800,
    NumberAlignBottom = 0x400,
};

class NumberGaugeSettings
{
public:
    static constexpr int kMinDecimals = -1;
    static constexpr int kMaxDecimals = 14;
    static constexpr double kMaxHeightCap = 500.0;
    static constexpr int kMaxTextLength = 1024;

    int decimals() const { return decimals_; }
    void setDecimals(int places);
    bool showValue() const { return showValue_; }
    void setShowValue(bool on) { showValue_ = on; }
    bool showLabel() const { return showLabel_; }
    void setShowLabel(bool on) { showLabel_ = on; }
    bool unitsAfterValue() const { return unitsAfterValue_; }
    void setUnitsAfterValue(bool on) { unitsAfterValue_ = on; }
    bool unitsAfterLabel() const { return unitsAfterLabel_; }
    void setUnitsAfterLabel(bool on) { unitsAfterLabel_ = on; }

    double labelHeightPercent() const { return labelHeightPercent_; }
    void setLabelHeightPercent(double percent);
    double labelHeightMax() const { return labelHeightMax_; }
    void setLabelHeightMax(double dp);
    double valueHeightPercent() const { return valueHeightPercent_; }
    void setValueHeightPercent(double percent);
    double valueHeightMax() const { return valueHeightMax_; }
    void setValueHeightMax(double dp);

    int labelAlign() const { return labelAlign_; }
    void setLabelAlign(int flags);
    int labelVAlign() const { return labelVAlign_; }
    void setLabelVAlign(int flags);
    int valueAlign() const { return valueAlign_; }
    void setValueAlign(int flags);
    int valueVAlign() const { return valueVAlign_; }
    void setValueVAlign(int flags);

    const korr::String& labelText() const { return labelText_; }
    void setLabelText(const korr::String& text) { labelText_ = bounded(text); }
    const korr::String& lowLimitText() const { return lowLimitText_; }
    void setLowLimitText(const korr::String& text) { lowLimitText_ = bounded(text); }
    const korr::String& highLimitText() const { return highLimitText_; }
    void setHighLimitText(const korr::String& text) { highLimitText_ = bounded(text); }
    const korr::String& valueOverrideText() const { return valueOverrideText_; }
    void setValueOverrideText(const korr::String& text) { valueOverrideText_ = bounded(text); }
    const korr::String& maxLengthText() const { return maxLengthText_; }
    void setMaxLengthText(const korr::String& text) { maxLengthText_ = bounded(text); }
    const korr::String& prefixText() const { return prefixText_; }
    void setPrefixText(const korr::String& text) { prefixText_ = bounded(text); }
    const korr::String& postfixText() const { return postfixText_; }
    void setPostfixText(const korr::String& text) { postfixText_ = bounded(text); }

    // The first kMaxTextLength characters.
    static korr::String bounded(const korr::String& text);
    static bool isHorizontalAlign(int flags);
    static bool isVerticalAlign(int flags);

private:
    int decimals_ = -1;
    bool showValue_ = true;
    bool showLabel_ = false;
    bool unitsAfterValue_ = true;
    bool unitsAfterLabel_ = false;
    double labelHeightPercent_ = 30.0;
    double labelHeightMax_ = 200.0;
    double valueHeightPercent_ = 100.0;
    double valueHeightMax_ = 0.0;
    int labelAlign_ = NumberAlignLeft;
    int labelVAlign_ = NumberAlignVCenter;
    int valueAlign_ = NumberAlignRight;
    int valueVAlign_ = NumberAlignVCenter;
    korr::String labelText_;
    korr::String lowLimitText_;
    korr::String highLimitText_;
    korr::String valueOverrideText_;
    korr::String maxLengthText_;
    korr::String prefixText_;
    korr::String postfixText_;
};

// A range as a layout gave it, with each bound whose value is undefined or
// not finite put back as it was before the reading (its enabled flag too).
korr::LimitRange heldLimitRange(const korr::LimitRange& read, const korr::LimitRange& before);

// What the input object gives a drawing.
struct NumberGaugeSource
{
    // Without an object the other fields are not read.
    bool hasObject = false;
    korr::String displayName;
    korr::String unitsText;
    // The current value's text and the longest text the object can show,
    // both with the gauge's decimals.
    korr::String valueText;
    korr::String longestText;
    // 1 below the enabled alarm minimum, 2 above the enabled maximum, else 0.
    int alarm = 0;
};

// The texts of one drawing.
struct NumberGaugeTexts
{
    korr::String label;
    korr::String value;
    korr::String units;
    // What the value font is fitted to.
    korr::String fitTemplate;
    int alarm = 0;
};

NumberGaugeTexts numberGaugeTexts(const NumberGaugeSettings& settings,
                                  const NumberGaugeSource& source);

// Where a drawing of a view of `width` x `height` pixels puts its texts, on
// a context of `dpiPercent` (vertical) percent of 96 DPI.
struct NumberGaugeBoxes
{
    // False when the view is too small to hold text (under 6 pixels either
    // way): only the background is drawn.
    bool drawsText = false;
    // Empty when no label is shown.
    wxRect label;
    // Empty when no value is shown.
    wxRect value;
    // The height the value font is fitted to, at the top of `value`.
    int fitHeight = 0;
    // False: the value font keeps the size of its selection.
    bool fitsValue = false;
};

NumberGaugeBoxes numberGaugeBoxes(const NumberGaugeSettings& settings, int width, int height,
                                  int dpiPercent);

// The first point size of a fitting: the box height in points on a context
// of `ppi` vertical pixels per inch (0 or less counts as 96).
double fitStartPointSize(int boxHeight, int ppi);
// The point size that makes a text measured `measured` at `start` points
// fill a box of `width` x `height` pixels in at least one direction. None
// when the box or the text has no extent, or the result is not a finite
// positive size: the text is then not drawn.
std::optional<double> fittedPointSize(double start, int width, int height, const wxSize& measured);

} // namespace txcore
