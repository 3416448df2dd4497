/*
 * Lays out two panes with a sash between them, or one pane over the whole client area. Changes to
 * the panes, sizes or zoom end in relayout(), where place() computes and applies the rectangles
 * and sizesChanged is emitted if the sizes differ from those last emitted. Nothing is placed until
 * the first size event sets sized_. Each size event also posts a message through which
 * resendSizes() later sends the panes their rectangles again.
 */
#include "gui/widgets/Splitter.h"

#include "core/models/properties/SettingsProperty.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/LayoutHelpers.h"
#include "gui/widgets/SplitterSash.h"

#include <wx/weakref.h>

namespace korr::gui::wx {

Splitter::Splitter(wxWindow* parent) : Panel(parent, wxTAB_TRAVERSAL)
{
    sizing_.sashThickness = defaultBorder();
    Bind(wxEVT_SIZE, &Splitter::onSize, this);
    sash_ = new SplitterSash(this);
    sash_->dragged.connect(this, &Splitter::onSashDragged);
    // The panes are laid out on release, not during the drag: onSashDragged() does not call
    // relayout().
    sash_->released.connect(this, [this] { relayout(); });
    sash_->Hide();
    sash_->setBackgroundSmartColour(backgroundSmartColour());
}

void Splitter::setWindows(wxWindow* first, wxWindow* second, bool sideBySide)
{
    // A zoom belongs to the old panes; if it stayed set, place() would go on sizing a window that
    // may no longer be a pane.
    zoomed_ = nullptr;
    first_ = first;
    second_ = second;
    for (wxWindow* pane : {first, second})
        if (pane)
            reparentWindow(pane, this);
    sizing_.sideBySide = sideBySide;
    sash_->setSideBySide(sideBySide);
    sash_->Show(first_ && second_);
    updateMinSize();
    relayout();
}

void Splitter::setPaneSizes(int first, int second)
{
    sizing_.firstSize = first;
    sizing_.secondSize = second;
    updateMinSize();
    relayout();
}

void Splitter::setMinimumPaneSize(int size)
{
    sizing_.minimumPaneSize = size;
    updateMinSize();
    relayout();
}

// Null ends the zoom, and a window that is neither pane leaves it as it was; the layout runs in
// each case.
void Splitter::zoomPane(wxWindow* pane)
{
    if (!pane)
        zoomed_ = nullptr;
    else if (pane == first_ || pane == second_)
        zoomed_ = pane;
    relayout();
    if (zoomed_) {
        wxWindow* other = zoomed_ == first_ ? second_ : first_;
        if (other)
            other->Hide();
        sash_->Hide();
        zoomed_->Show();
        return;
    }
    for (wxWindow* window : {first_, second_})
        if (window)
            window->Show();
    if (first_ && second_)
        sash_->Show();
    relayout();
}

void Splitter::hidePane(wxWindow* pane)
{
    // Hiding one pane is zooming the other, so zoomPane(nullptr) brings both back.
    zoomPane(pane == first_ ? second_ : first_);
}

void Splitter::setState(const String& text)
{
    // Text that does not parse leaves the present sizes alone.
    if (const auto sizes = parseSplitterState(text))
        setPaneSizes(sizes->first, sizes->second);
}

std::shared_ptr<SettingsProperty> Splitter::stateSetting(const String& key)
{
    // The setting may outlive the splitter: the getter then gives null and the setter does
    // nothing.
    wxWeakRef<Splitter> self(this);
    return std::make_shared<SettingsPropertyLambda>(
        key,
        [self]() -> Variant { return self ? Variant(self->stateText()) : Variant(Variant::null); },
        [self](const Variant& value) {
            if (self)
                self->setState(value.toString());
        });
}

bool Splitter::Layout()
{
    updateMinSize();
    relayout();
    return Panel::Layout();
}

// The library calls this when a child is destroyed or moved to another parent. Clearing the
// pointers here keeps later layouts from touching a window that is gone.
void Splitter::RemoveChild(wxWindowBase* child)
{
    Panel::RemoveChild(child);
    if (child != first_ && child != second_)
        return;
    // Two separate tests, so that a window set as both panes is cleared from both.
    if (child == first_)
        first_ = nullptr;
    if (child == second_)
        second_ = nullptr;
    // With one pane left there is nothing to zoom.
    zoomed_ = nullptr;
    wxWindow* left = first_ ? first_ : second_;
    sash_->Hide();
    // The remaining pane may still be hidden by a zoom of the removed one.
    if (left)
        left->Show();
    if (!IsBeingDeleted()) {
        updateMinSize();
        relayout();
    }
}

// The sash is a window of its own, so the colour is handed on to it; the result speaks for the
// panel alone.
bool Splitter::SetBackgroundColour(const wxColour& colour)
{
    const bool changed = Panel::SetBackgroundColour(colour);
    if (sash_)
        sash_->SetBackgroundColour(colour);
    return changed;
}

wxSize Splitter::DoGetBestSize() const
{
    wxSize best(0, 0);
    // The loop takes the larger size on both axes; with two panes the block after it replaces the
    // axis along the split by the sum. Side by side, 100x50 and 80x70 with a sash of 4 give 184x70
    // at this point.
    for (const wxWindow* window : {first_, second_}) {
        if (!window)
            continue;
        const wxSize b = window->GetBestSize();
        best.x = std::max(best.x, b.x);
        best.y = std::max(best.y, b.y);
    }
    if (first_ && second_) {
        const wxSize a = first_->GetBestSize();
        const wxSize b = second_->GetBestSize();
        if (sizing_.sideBySide)
            best.x = a.x + sizing_.sashThickness + b.x;
        else
            best.y = a.y + sizing_.sashThickness + b.y;
    }
    if (sizing_.sideBySide) {
        best.x = std::max(best.x, 0);
        best.y = std::max(best.y, sizing_.minimumPaneSize);
    } else {
        best.x = std::max(best.x, sizing_.minimumPaneSize);
        best.y = std::max(best.y, 0);
    }
    best.IncTo(GetMinSize());
    return best;
}

// The panes' minimums add up along the split and the larger counts across it. Without panes the
// previous minimum stays.
void Splitter::updateMinSize()
{
    if (first_ && second_) {
        const wxSize a = first_->GetMinSize();
        const wxSize b = second_->GetMinSize();
        if (sizing_.sideBySide)
            SetMinSize(wxSize(a.x + sizing_.sashThickness + b.x, std::max(a.y, b.y)));
        else
            SetMinSize(wxSize(std::max(a.x, b.x), a.y + sizing_.sashThickness + b.y));
    } else if (first_ || second_) {
        SetMinSize((first_ ? first_ : second_)->GetMinSize());
    }
}

// Both panes must be set, as they are dereferenced unchecked; the callers test for that first.
PaneMinimums Splitter::paneMinimums() const
{
    const wxSize a = first_->GetMinSize();
    const wxSize b = second_->GetMinSize();
    return sizing_.sideBySide ? PaneMinimums{a.x, b.x} : PaneMinimums{a.y, b.y};
}

void Splitter::onSashDragged(int& position)
{
    if (!first_ || !second_)
        return;
    const PaneMinimums panes = paneMinimums();
    sizing_.sashMoved(position, &panes);
}

void Splitter::place()
{
    if (!sized_)
        return;
    const wxSize client = GetClientSize();
    const wxRect area(wxPoint(0, 0), client);
    if (zoomed_ || !(first_ && second_)) {
        wxWindow* only = zoomed_ ? zoomed_ : (first_ ? first_ : second_);
        if (!only)
            return;
        // A zoomed pane's rectangle is kept in firstRect_ even when that pane is second_;
        // resendSizes() relies on this.
        firstRect_ = area;
        secondRect_ = wxRect();
        only->SetSize(area, wxSIZE_AUTO);
        return;
    }
    const PaneMinimums panes = paneMinimums();
    const bool across = sizing_.sideBySide;
    // Lengths run along the split: 150 and 146 with a sash of 4 put the sash at 150 and the second
    // pane at 154, ending at 300.
    const PaneLengths lengths = sizing_.layoutLengths(across ? client.x : client.y, &panes);
    const int t = sizing_.sashThickness;
    wxRect sash;
    if (across) {
        firstRect_ = wxRect(0, 0, lengths.first, client.y);
        sash = wxRect(lengths.first, 0, t, client.y);
        secondRect_ = wxRect(lengths.first + t, 0, lengths.second, client.y);
    } else {
        firstRect_ = wxRect(0, 0, client.x, lengths.first);
        sash = wxRect(0, lengths.first, client.x, t);
        secondRect_ = wxRect(0, lengths.first + t, client.x, lengths.second);
    }
    sash_->setPosition(lengths.first);
    sash_->SetSize(sash, wxSIZE_AUTO);
    first_->SetSize(firstRect_, wxSIZE_AUTO);
    second_->SetSize(secondRect_, wxSIZE_AUTO);
}

void Splitter::relayout()
{
    {
        // The freeze covers the placement alone and is released before sizesChanged runs its
        // receivers.
        ScopedFreeze freeze(this);
        place();
    }
    if (sizing_.firstSize != emittedFirst_ || sizing_.secondSize != emittedSecond_) {
        // Stored before the signal, so a receiver that causes another relayout() with the same
        // sizes does not set off the report again.
        emittedFirst_ = sizing_.firstSize;
        emittedSecond_ = sizing_.secondSize;
        sizesChanged();
    }
}

void Splitter::onSize(wxSizeEvent& event)
{
    event.Skip();
    sized_ = true;
    relayout();
    wxWeakRef<Splitter> self(this);
    // The splitter may be destroyed before the message is delivered, hence the weak reference.
    MessageDelegateServer::instance().post(makeMessageDelegate([self] {
        if (self)
            self->resendSizes();
    }));
}

void Splitter::resendSizes()
{
    // Several size events can queue several messages; once one has sent the rectangles for a
    // client size, the next ones at that size stop here.
    const wxSize client = GetClientSize();
    if (client == resentClientSize_)
        return;
    resentClientSize_ = client;
    auto send = [this](wxWindow* pane, const wxRect& rect) {
        if (!pane)
            return;
        // The library's rectangle constructor makes a sizing event.
        wxSizeEvent event(rect.GetSize(), pane->GetId());
        event.SetRect(rect);
        event.SetEventObject(this);
        pane->GetEventHandler()->ProcessEvent(event);
    };
    if (zoomed_) {
        send(zoomed_, firstRect_);
        return;
    }
    send(first_, firstRect_);
    send(second_, secondRect_);
}

} // namespace korr::gui::wx
