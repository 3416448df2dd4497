/*
 * Divides the sizer's rectangle between at most two items and a sash that is a child of the window
 * but no item of the sizer. A split hands its items to adopt; from there, as when sizes are set or
 * a layout is asked for, computeMin runs and then relayout. That order matters: computeMin
 * refreshes the minimums cached in the items, and paneMinimums reads them when the lengths are
 * worked out. Dragging only records sizes in sizing_; the sash's release runs relayout, which
 * moves the panes and announces new sizes.
 */
#include "gui/widgets/SplitterLayout.h"

#include "core/models/properties/SettingsProperty.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/LayoutHelpers.h"
#include "gui/widgets/SplitterSash.h"

namespace korr::gui::wx {

SplitterLayout::SplitterLayout(wxWindow* window) : window_(window)
{
    sizing_.sashThickness = defaultBorder();
    auto* sash = new SplitterSash(window);
    sash_ = sash;
    sash->Hide();
    sash->dragged.connect(this, &SplitterLayout::onSashDragged);
    sash->released.connect(this, [this] { relayout(); });
}

SplitterLayout::~SplitterLayout()
{
    // The sash belongs to the window; a sizer replaced or deleted before it
    // takes its sash along.
    if (sash_)
        sash_->Destroy();
}

void SplitterLayout::keep(wxSizer* sizer)
{
    // Clearing deletes the item sizers; one that is split again stays.
    if (sizer)
        Detach(sizer);
}

void SplitterLayout::adopt(wxSizerItem* first, wxSizerItem* second, bool sideBySide)
{
    first_ = first;
    second_ = second;
    sizing_.sideBySide = sideBySide;
    if (sash_) {
        sash_->Show(first_ && second_);
        sash_->setSideBySide(sideBySide);
    }
    computeMin();
    relayout();
}

void SplitterLayout::split(wxWindow* first, wxWindow* second, bool sideBySide)
{
    // Clear(false) deletes the old items but not their windows, so a window already shown here can
    // be added again. Until adopt runs, first_ and second_ still point at deleted items, so
    // nothing may lay out in between.
    Clear(false);
    wxSizerItem* a = first ? Add(first, 0, wxEXPAND) : nullptr;
    wxSizerItem* b = second ? Add(second, 0, wxEXPAND) : nullptr;
    adopt(a, b, sideBySide);
}

void SplitterLayout::split(wxSizer* first, wxSizer* second, bool sideBySide)
{
    keep(first);
    keep(second);
    Clear(false);
    wxSizerItem* a = first ? Add(first, 0, wxEXPAND) : nullptr;
    wxSizerItem* b = second ? Add(second, 0, wxEXPAND) : nullptr;
    adopt(a, b, sideBySide);
}

void SplitterLayout::split(wxSizer* first, wxWindow* second)
{
    keep(first);
    Clear(false);
    wxSizerItem* a = first ? Add(first, 0, wxEXPAND) : nullptr;
    wxSizerItem* b = second ? Add(second, 0, wxEXPAND) : nullptr;
    adopt(a, b, true);
}

void SplitterLayout::split(wxWindow* first, wxSizer* second)
{
    keep(second);
    Clear(false);
    wxSizerItem* a = first ? Add(first, 0, wxEXPAND) : nullptr;
    wxSizerItem* b = second ? Add(second, 0, wxEXPAND) : nullptr;
    adopt(a, b, false);
}

void SplitterLayout::setPaneSizes(int first, int second)
{
    sizing_.firstSize = first;
    sizing_.secondSize = second;
    computeMin();
    relayout();
}

void SplitterLayout::setMinimumPaneSize(int size)
{
    sizing_.minimumPaneSize = size;
    computeMin();
    relayout();
}

void SplitterLayout::setState(const String& text)
{
    if (const auto sizes = parseSplitterState(text))
        setPaneSizes(sizes->first, sizes->second);
}

std::shared_ptr<SettingsProperty> SplitterLayout::stateSetting(const String& key)
{
    // The setting may outlive the sizer: once the guarded pointer is empty, reading gives a null
    // Variant and writing does nothing.
    GuardedPtr<SplitterLayout> self(this);
    return std::make_shared<SettingsPropertyLambda>(
        key,
        [self]() -> Variant {
            const SplitterLayout* layout = self.get();
            return layout ? Variant(layout->stateText()) : Variant(Variant::null);
        },
        [self](const Variant& value) {
            if (SplitterLayout* layout = self.get())
                layout->setState(value.toString());
        });
}

void SplitterLayout::forgetDetachedItems()
{
    // The base class has already deleted a detached item, so the pointer is only looked up among
    // the children and not dereferenced. No layout runs here; the remaining item gets the whole
    // rectangle at the next one.
    for (wxSizerItem** item : {&first_, &second_})
        if (*item && !m_children.Member(*item))
            *item = nullptr;
    if (sash_ && !(first_ && second_))
        sash_->Hide();
}

bool SplitterLayout::Detach(wxWindow* window)
{
    const bool result = wxSizer::Detach(window);
    forgetDetachedItems();
    return result;
}

bool SplitterLayout::Detach(wxSizer* sizer)
{
    const bool result = wxSizer::Detach(sizer);
    forgetDetachedItems();
    return result;
}

bool SplitterLayout::Detach(int index)
{
    const bool result = wxSizer::Detach(index);
    forgetDetachedItems();
    return result;
}

bool SplitterLayout::Remove(wxSizer* sizer)
{
    const bool result = wxSizer::Remove(sizer);
    forgetDetachedItems();
    return result;
}

bool SplitterLayout::Remove(int index)
{
    const bool result = wxSizer::Remove(index);
    forgetDetachedItems();
    return result;
}

wxSize SplitterLayout::CalcMin()
{
    return computeMin();
}

void SplitterLayout::RecalcSizes()
{
    computeMin();
    relayout();
}

void SplitterLayout::Layout()
{
    computeMin();
    relayout();
}

wxSize SplitterLayout::computeMin()
{
    wxSize min;
    // Side by side, minimums of 100 x 40 and 60 x 80 with a sash of 5 give 165 x 80; stacked they
    // give 100 x 125. A single item counts alone, without the sash, and no item gives 0 x 0.
    if (first_ && second_) {
        const wxSize a = first_->CalcMin();
        const wxSize b = second_->CalcMin();
        if (sizing_.sideBySide)
            min = wxSize(a.x + sizing_.sashThickness + b.x, std::max(a.y, b.y));
        else
            min = wxSize(std::max(a.x, b.x), a.y + sizing_.sashThickness + b.y);
    } else if (first_ || second_) {
        min = (first_ ? first_ : second_)->CalcMin();
    }
    minSize_ = min;
    SetMinSize(min);
    return min;
}

PaneMinimums SplitterLayout::paneMinimums() const
{
    // Both items must exist; the callers test that. Only the length along the split counts: widths
    // when side by side, heights when stacked.
    const wxSize a = first_->GetMinSizeWithBorder();
    const wxSize b = second_->GetMinSizeWithBorder();
    return sizing_.sideBySide ? PaneMinimums{a.x, b.x} : PaneMinimums{a.y, b.y};
}

void SplitterLayout::onSashDragged(int& position)
{
    if (!first_ || !second_)
        return;
    const PaneMinimums panes = paneMinimums();
    sizing_.sashMoved(position, &panes);
}

void SplitterLayout::placeItem(wxSizerItem* item, const wxRect& rect)
{
    if (item->GetPosition() == rect.GetPosition() && item->GetSize() == rect.GetSize())
        return;
    item->SetDimension(rect.GetPosition(), rect.GetSize());
    if (item->IsWindow())
        item->GetWindow()->Layout();
    else if (item->IsSizer())
        item->GetSizer()->Layout();
}

void SplitterLayout::place()
{
    const wxRect area(m_position, m_size);
    if (area.width == 0 || area.height == 0)
        return;
    if (first_ && second_) {
        const PaneMinimums panes = paneMinimums();
        const bool across = sizing_.sideBySide;
        const PaneLengths lengths =
            sizing_.layoutLengths(across ? area.width : area.height, &panes);
        const int t = sizing_.sashThickness;
        wxRect sash;
        // With an area 205 wide starting at x 10, a sash of 5 and lengths 80 and 120, the first
        // pane starts at 10, the sash at 90 and the second pane at 95.
        if (across) {
            firstRect_ = wxRect(area.x, area.y, lengths.first, area.height);
            sash = wxRect(area.x + lengths.first, area.y, t, area.height);
            secondRect_ = wxRect(area.x + lengths.first + t, area.y, lengths.second, area.height);
        } else {
            firstRect_ = wxRect(area.x, area.y, area.width, lengths.first);
            sash = wxRect(area.x, area.y + lengths.first, area.width, t);
            secondRect_ = wxRect(area.x, area.y + lengths.first + t, area.width, lengths.second);
        }
        if (sash_) {
            // The next drag starts from this length, so it must be the one laid out and not the
            // one last dragged to.
            sash_->setPosition(lengths.first);
            sash_->SetSize(sash, wxSIZE_AUTO);
        }
        placeItem(first_, firstRect_);
        placeItem(second_, secondRect_);
    } else if (first_ || second_) {
        // A single item's rectangle is kept in firstRect_, even when that item is second_.
        firstRect_ = area;
        secondRect_ = wxRect();
        placeItem(first_ ? first_ : second_, area);
    }
}

void SplitterLayout::relayout()
{
    {
        // The inner block ends the freeze before the refresh and before receivers of sizesChanged
        // run.
        ScopedFreeze freeze(window_);
        window_->BeginRepositioningChildren();
        place();
        window_->EndRepositioningChildren();
    }
    window_->Refresh(true);
    // The sizes kept in sizing_ are compared, not the placed rectangles. They are stored before
    // the signal goes out, so a receiver that causes another layout with the same sizes does not
    // set it off again.
    if (sizing_.firstSize != emittedFirst_ || sizing_.secondSize != emittedSecond_) {
        emittedFirst_ = sizing_.firstSize;
        emittedSecond_ = sizing_.secondSize;
        sizesChanged();
    }
}

} // namespace korr::gui::wx
