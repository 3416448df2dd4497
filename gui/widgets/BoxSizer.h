#pragma once
// korr::gui::wx::BoxSizer: a box sizer that puts a fixed gap between its
// items. The gaps are spacers of its own, kept between the items (item, gap,
// item, ...) and rebuilt before every size calculation and layout when items
// were added, inserted, removed or detached meanwhile. A gap is shown exactly
// when the item before it is, so a hidden item takes its gap away with it.
// Main thread only.
#include <vector>
#include <wx/sizer.h>

namespace korr::gui::wx {

class BoxSizer : public wxBoxSizer
{
public:
    BoxSizer(int orientation, int gap);
    ~BoxSizer() override;

    int gap() const { return gap_; }

    bool Remove(wxSizer* sizer) override;
    bool Remove(int index) override;
    bool Detach(wxWindow* window) override;
    bool Detach(wxSizer* sizer) override;
    bool Detach(int index) override;
    void Clear(bool deleteWindows = false) override;

    wxSize CalcMin() override;
    void RepositionChildren(const wxSize& minSize) override;

    // The gap spacers the sizer holds now (tests look at them).
    const std::vector<wxSizerItem*>& gapItems() const { return gaps_; }

private:
    bool isGap(const wxSizerItem* item) const;
    void forgetDetachedGaps();
    void rebuildGaps();

    int gap_;
    std::vector<wxSizerItem*> gaps_;
};

} // namespace korr::gui::wx
