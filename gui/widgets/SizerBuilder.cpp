/*
 * Evaluates a tree of layout entries into wx sizers and items. A chain asks its container for its
 * sizer or, when nested, for the item wrapping that sizer, and then commits its entries in order.
 * An entry builds its item, recursing into a nested chain if it holds one, and hands it to its
 * owner container. The default gap travels down this recursion unchanged, whatever gap an
 * enclosing container has. Builders cache the sizer and item they make, and appending relies on
 * the sizer being there already.
 */
#include "gui/widgets/SizerBuilder.h"

#include "gui/widgets/BoxSizer.h"
#include "gui/widgets/Label.h"

#include <utility>
#include <wx/sizer.h>

namespace korr::gui::wx {
namespace {

// Appending inserts at the position of the current number of items. A
// container without a sizer has nowhere to put it: the item is freed.
void appendItem(wxSizer* sizer, std::unique_ptr<wxSizerItem> item)
{
    wxCHECK_RET(sizer, "the container's sizer is made before its items");
    // The sizer has the item only once Insert has returned, so release comes last; until then an
    // early exit leaves it with the unique_ptr.
    sizer->Insert(sizer->GetItemCount(), item.get());
    item.release();
}

} // namespace

BoxSizerBuilder::BoxSizerBuilder(int orientation, int gap, BoxSizer** outSizer)
    : orientation_(orientation), gap_(gap), outSizer_(outSizer)
{}

BoxSizerBuilder::BoxSizerBuilder(BoxSizerBuilder&& other) noexcept
    : orientation_(other.orientation_), gap_(other.gap_), outSizer_(other.outSizer_),
      sizer_(std::exchange(other.sizer_, nullptr)), item_(std::exchange(other.item_, nullptr))
{}

BoxSizer* BoxSizerBuilder::sizer(int defaultGap)
{
    if (sizer_)
        return sizer_;
    // The resolved gap is written back, so gap() answers it afterwards: -1 with a default of 5
    // becomes 5, while a gap of 0 stays 0.
    if (gap_ == -1)
        gap_ = defaultGap;
    sizer_ = new BoxSizer(orientation_, gap_);
    if (outSizer_)
        *outSizer_ = sizer_;
    return sizer_;
}

wxSizer* BoxSizerBuilder::baseSizer(int defaultGap)
{
    return sizer(defaultGap);
}

wxSizerItem* BoxSizerBuilder::item(int defaultGap, int proportion, int flag, int border,
                                   wxObject* userData)
{
    // sizer() runs as an argument of the new item, so the item wraps a sizer even when this is the
    // first call on the builder.
    if (!item_)
        item_ = new wxSizerItem(sizer(defaultGap), proportion, flag, border, userData);
    return item_;
}

void BoxSizerBuilder::add(wxSizerItem* item)
{
    appendItem(sizer_, std::unique_ptr<wxSizerItem>(item));
}

SizerBuilder::SizerBuilder(int gap, BoxSizer** outSizer)
    : BoxSizerBuilder(wxVERTICAL, gap, outSizer)
{}

void SizerBuilder::add(wxSizerItem* item)
{
    std::unique_ptr<wxSizerItem> held(item);
    held->SetFlag(held->GetFlag() & ~wxALIGN_CENTER_VERTICAL);
    BoxSizerBuilder::add(held.release());
}

HSizerBuilder::HSizerBuilder(int gap, BoxSizer** outSizer)
    : BoxSizerBuilder(wxHORIZONTAL, gap, outSizer)
{}

GridSizerBuilder::GridSizerBuilder(int rows, int cols, int vgap, int hgap, int growableCol,
                                   int growableRow, wxFlexGridSizer** outSizer)
    : rows_(rows), cols_(cols), vgap_(vgap), hgap_(hgap), growableCol_(growableCol),
      growableRow_(growableRow), outSizer_(outSizer)
{}

// The source's sizer_ becomes null, so its destructor does nothing and the growable column and row
// are made once, by the builder that holds the sizer.
GridSizerBuilder::GridSizerBuilder(GridSizerBuilder&& other) noexcept
    : rows_(other.rows_), cols_(other.cols_), vgap_(other.vgap_), hgap_(other.hgap_),
      growableCol_(other.growableCol_), growableRow_(other.growableRow_),
      outSizer_(other.outSizer_), sizer_(std::exchange(other.sizer_, nullptr)),
      item_(std::exchange(other.item_, nullptr))
{}

GridSizerBuilder::~GridSizerBuilder()
{
    if (!sizer_)
        return;
    if (growableCol_ >= 0)
        sizer_->AddGrowableCol(std::size_t(growableCol_), 0);
    if (growableRow_ >= 0)
        sizer_->AddGrowableRow(std::size_t(growableRow_), 0);
}

wxFlexGridSizer* GridSizerBuilder::sizer(int defaultGap)
{
    if (sizer_)
        return sizer_;
    // Each gap is resolved on its own: vgap -1 and hgap 4 with a default of 6 give 6 and 4. The
    // members keep their -1, unlike gap_ in the box builder.
    sizer_ = new wxFlexGridSizer(rows_, cols_, vgap_ == -1 ? defaultGap : vgap_,
                                 hgap_ == -1 ? defaultGap : hgap_);
    if (outSizer_)
        *outSizer_ = sizer_;
    return sizer_;
}

wxSizer* GridSizerBuilder::baseSizer(int defaultGap)
{
    return sizer(defaultGap);
}

wxSizerItem* GridSizerBuilder::item(int defaultGap, int proportion, int flag, int border,
                                    wxObject* userData)
{
    if (!item_)
        item_ = new wxSizerItem(sizer(defaultGap), proportion, flag, border, userData);
    return item_;
}

void GridSizerBuilder::add(wxSizerItem* item)
{
    appendItem(sizer_, std::unique_ptr<wxSizerItem>(item));
}

SizerEntry::SizerEntry(Kind kind, int proportion, int flag, int border, wxObject* userData,
                       wxSizerItem** outItem)
    : proportion(proportion), flag(flag), border(border), userData(userData), outItem(outItem),
      kind_(kind)
{}

SizerEntry::SizerEntry(const SizerSpacer& spacer, int flag, int border, wxObject* userData,
                       wxSizerItem** outItem)
    : SizerEntry(Kind::Spacer, spacer.proportion, flag, border, userData, outItem)
{
    spacer_ = spacer;
}

SizerEntry::SizerEntry(SizerEntryChain nested, int proportion, int flag, int border,
                       wxObject* userData, wxSizerItem** outItem)
    : SizerEntry(Kind::Nested, proportion, flag, border, userData, outItem)
{
    // Shared, so copies of the entry refer to one chain and one committed state.
    nested_ = std::make_shared<const SizerEntryChain>(std::move(nested));
}

SizerEntry SizerEntry::stretch(SizerEntryChain nested, int flag, int border, wxSizerItem** outItem)
{
    SizerEntry entry(std::move(nested), 1, flag, border, nullptr, outItem);
    entry.stretch_ = true;
    return entry;
}

SizerEntry SizerEntry::label(wxWindow* parent, const String& text, int proportion, int flag,
                             int border, wxSizerItem** outItem)
{
    SizerEntry entry(Kind::Window, proportion, flag, border, nullptr, outItem);
    entry.window_ = new Label(parent, text, 0);
    return entry;
}

wxSizerItem* SizerEntry::makeItem(int defaultGap) const
{
    switch (kind_) {
    case Kind::WindowRef:
        // ref_ is the address of the caller's variable, so a window assigned after the expression
        // was written is still found; the variable must live until this call.
        return newWindowSizerItem(readWindow_(ref_), proportion, flag, border, userData);
    case Kind::Window:
        return newWindowSizerItem(window_, proportion, flag, border, userData);
    case Kind::SizerRef:
        return newNestedSizerItem(readSizer_(ref_), proportion, flag, border, userData);
    case Kind::Spacer: {
        const int length = spacer_.length;
        // A length of 8 gives 1 x 8 for vertical, 8 x 1 for horizontal and 8 x 8 for square.
        const wxSize size = spacer_.form == SizerSpacer::Form::Vertical ? wxSize(1, length)
                            : spacer_.form == SizerSpacer::Form::Horizontal
                                ? wxSize(length, 1)
                                : wxSize(length, length);
        return new wxSizerItem(size.x, size.y, spacer_.proportion, flag, border, userData);
    }
    case Kind::Nested:
        // The fixed values keep a stretch entry at proportion 1 without user data even if its
        // public fields were changed after it was made.
        if (stretch_)
            return nested_->item(defaultGap, 1, flag, border, nullptr);
        return nested_->item(defaultGap, proportion, flag, border, userData);
    }
    return nullptr;
}

void SizerEntry::commit(int defaultGap)
{
    // The owner's sizer comes before the items it holds (a nested container
    // before its own items, too).
    owner->baseSizer(defaultGap);
    std::unique_ptr<wxSizerItem> item(makeItem(defaultGap));
    // Written before the append, and also when the item is null, so the caller's pointer does not
    // keep an older value.
    if (outItem)
        *outItem = item.get();
    if (!item) {
        // The item would have owned it.
        delete userData;
        // Cleared so that another commit of this entry cannot delete the data twice.
        userData = nullptr;
        return;
    }
    owner->add(item.release());
}

wxSizerItem* SizerEntry::commitInBox(int defaultGap, int proportion, int flag, int border,
                                     wxObject* userData)
{
    // Asking for the owner's item also makes the owner's sizer, which commit then finds and
    // appends to. Further entries of the same owner get this same item back, and their placement
    // values are ignored.
    wxSizerItem* placed = owner->item(defaultGap, proportion, flag, border, userData);
    commit(defaultGap);
    return placed;
}

wxSizerItem* SizerEntry::commitInStretchBox(int defaultGap, int flag, int border)
{
    return commitInBox(defaultGap, 1, flag, border, nullptr);
}

wxSizerItem* HSizerEntry::commitInRow(int defaultGap, int proportion, int flag, int border,
                                      wxObject* userData)
{
    return commitInBox(defaultGap, proportion, flag, border, userData);
}

SizerEntryChain::SizerEntryChain(std::shared_ptr<SizerContainer> container)
    : container_(std::move(container))
{}

SizerEntryChain& SizerEntryChain::append(SizerEntry entry)
{
    // A raw pointer to the shared container: moving the chain does not move the container, so
    // owner stays valid while the chain holds it. A named builder is only referenced and must
    // itself outlive the evaluation.
    entry.owner = container_.get();
    entries_.push_back(std::move(entry));
    return *this;
}

void SizerEntryChain::commitAll(int defaultGap) const
{
    if (committed_)
        return;
    // Set before the loop, so a chain asked again while its entries are being committed does not
    // start over.
    committed_ = true;
    for (SizerEntry& entry : entries_)
        entry.commit(defaultGap);
}

wxSizer* SizerEntryChain::sizer(int defaultGap) const
{
    // Asked for here and not left to the entries, so that a chain without entries also answers a
    // sizer.
    wxSizer* sizer = container_->baseSizer(defaultGap);
    commitAll(defaultGap);
    return sizer;
}

wxSizerItem* SizerEntryChain::item(int defaultGap, int proportion, int flag, int border,
                                   wxObject* userData) const
{
    wxSizerItem* placed = container_->item(defaultGap, proportion, flag, border, userData);
    commitAll(defaultGap);
    return placed;
}

wxSizerItem* newWindowSizerItem(wxWindow* window, int proportion, int flag, int border,
                                wxObject* userData)
{
    // Null passes through to commit, which then skips the entry.
    return window ? new wxSizerItem(window, proportion, flag, border, userData) : nullptr;
}

wxSizerItem* newNestedSizerItem(wxSizer* sizer, int proportion, int flag, int border,
                                wxObject* userData)
{
    return sizer ? new wxSizerItem(sizer, proportion, flag, border, userData) : nullptr;
}

} // namespace korr::gui::wx
