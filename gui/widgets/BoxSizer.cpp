#include "gui/widgets/BoxSizer.h"

#include <algorithm>

namespace korr::gui::wx {

BoxSizer::BoxSizer(int orientation, int gap) : wxBoxSizer(orientation), gap_(gap) {}

// The sizer's own destruction deletes the gaps still among its items.
BoxSizer::~BoxSizer() = default;

bool BoxSizer::isGap(const wxSizerItem* item) const
{
    return std::find(gaps_.begin(), gaps_.end(), item) != gaps_.end();
}

void BoxSizer::forgetDetachedGaps()
{
    std::erase_if(gaps_, [this](wxSizerItem* gap) { return !m_children.Member(gap); });
}

bool BoxSizer::Remove(wxSizer* sizer)
{
    const bool result = wxBoxSizer::Remove(sizer);
    forgetDetachedGaps();
    return result;
}

bool BoxSizer::Remove(int index)
{
    const bool result = wxBoxSizer::Remove(index);
    forgetDetachedGaps();
    return result;
}

bool BoxSizer::Detach(wxWindow* window)
{
    const bool result = wxBoxSizer::Detach(window);
    forgetDetachedGaps();
    return result;
}

bool BoxSizer::Detach(wxSizer* sizer)
{
    const bool result = wxBoxSizer::Detach(sizer);
    forgetDetachedGaps();
    return result;
}

bool BoxSizer::Detach(int index)
{
    const bool result = wxBoxSizer::Detach(index);
    forgetDetachedGaps();
    return result;
}

void BoxSizer::Clear(bool deleteWindows)
{
    wxBoxSizer::Clear(deleteWindows);
    gaps_.clear();
}

void BoxSizer::rebuildGaps()
{
    // Valid: the gaps stand exactly at the odd positions and none is last.
    bool valid = true;
    std::size_t position = 0;
    for (wxSizerItem* item : m_children) {
        if (isGap(item) != (position % 2 == 1)) {
            valid = false;
            break;
        }
        ++position;
    }
    if (valid && position != 0 && position % 2 == 0)
        valid = false;

    if (!valid) {
        std::vector<wxSizerItem*> spare;
        spare.swap(gaps_);
        for (wxSizerItem* gap : spare)
            m_children.DeleteObject(gap);
        const std::size_t items = m_children.GetCount();
        for (std::size_t i = 1; i < items; ++i) {
            wxSizerItem* gap = nullptr;
            if (!spare.empty()) {
                gap = spare.back();
                spare.pop_back();
            } else {
                gap = new wxSizerItem(0, 0, 0, 0, 0, nullptr);
            }
            m_children.Insert(2 * i - 1, gap);
            gaps_.push_back(gap);
        }
        for (wxSizerItem* gap : spare)
            delete gap;
    }

    const wxSize size = GetOrientation() == wxHORIZONTAL ? wxSize(gap_, 0) : wxSize(0, gap_);
    wxSizerItem* previous = nullptr;
    for (wxSizerItem* item : m_children) {
        if (isGap(item)) {
            item->AssignSpacer(size);
            item->Show(previous && previous->IsShown());
        }
        previous = item;
    }
}

wxSize BoxSizer::CalcMin()
{
    rebuildGaps();
    return wxBoxSizer::CalcMin();
}

void BoxSizer::RepositionChildren(const wxSize& minSize)
{
    rebuildGaps();
    wxBoxSizer::RepositionChildren(minSize);
}

} // namespace korr::gui::wx
