/*
 * Keeps two grids in step by copying sizes and scroll positions between them, with a panel as the
 * window that cuts the header grid to its visible part. The constructor connects the header grid's
 * signals; after that the main grid's calls and those signals drive everything. layout fits the
 * panel across the side and then calls updateSize, which fits the header grid to the panel; a
 * panel resized from elsewhere reaches updateSize through onPanelSize. The windows are held
 * weakly, so a method fetches them anew and stops when one it needs is gone.
 */
#include "gui/grids/GridAxisGridAdapterBase.h"

#include "gui/grids/AbstractGrid.h"
#include "gui/grids/axes/GridAxis.h"

#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace korr::gui::wx {

namespace {

// Restores a flag on every way out of a scope.
class FlagScope
{
public:
    // The earlier value is kept, not assumed false, so an inner scope leaves the flag set until
    // the outer one ends.
    explicit FlagScope(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = old_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool old_;
};

wxSize scrollUnits(const AbstractGrid& grid)
{
    int x = 0;
    int y = 0;
    grid.GetScrollPixelsPerUnit(&x, &y);
    return wxSize(x, y);
}

// wxWidgets scrolls in units, not pixels, and the division drops the rest: 47 pixels at 15 per
// unit give 3. A direction that does not scroll has unit 0 and answers 0 instead of dividing by
// it.
int unitsOf(int pixels, int unit)
{
    return unit > 0 ? pixels / unit : 0;
}

} // namespace

// Both grids must be non-null, as they are used at once. The header grid changes its parent here,
// so from now on it lives and dies with the panel.
GridAxisGridAdapterBase::GridAxisGridAdapterBase(AbstractGrid* mainGrid, AbstractGrid* headerGrid,
                                                 int side)
    : main_(mainGrid), header_(headerGrid), side_(side)
{
    auto* panel = new wxPanel(mainGrid, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    panel_ = panel;
    headerGrid->Reparent(panel);
    headerGrid->Move(0, 0);
    // The header grid is sized by updateSize, never by the sizer.
    panel->SetSizer(new wxBoxSizer(wxVERTICAL));
    panel->Bind(wxEVT_SIZE, &GridAxisGridAdapterBase::onPanelSize, this);

    headerGrid->scrolled.connect(this, &GridAxisGridAdapterBase::onHeaderScrolled);
    if (isColumnHeader()) {
        headerGrid->columnResized.connect(this, &GridAxisGridAdapterBase::onHeaderCellResized);
        // A resize across the side has no counterpart in the main grid; it only changes how large
        // the panel must be.
        headerGrid->rowResized.connect(this, [this](int, int) { layout(); });
    } else {
        headerGrid->rowResized.connect(this, &GridAxisGridAdapterBase::onHeaderCellResized);
        headerGrid->columnResized.connect(this, [this](int, int) { layout(); });
    }
    headerGrid->hideScrollBars();
    updateSize();
    layout();
}

GridAxisGridAdapterBase::~GridAxisGridAdapterBase()
{
    // A main grid given another header drops this one: the panel and the
    // header grid in it go too, unless the main grid is going already and
    // takes its children with it.
    wxPanel* panel = panel_.get();
    if (!panel || panel->IsBeingDeleted())
        return;
    wxWindow* parent = panel->GetParent();
    if (!parent || !parent->IsBeingDeleted())
        panel->Destroy();
}

AbstractGrid* GridAxisGridAdapterBase::mainGrid() const
{
    return main_.get();
}

AbstractGrid* GridAxisGridAdapterBase::headerGrid() const
{
    return header_.get();
}

wxPanel* GridAxisGridAdapterBase::panel() const
{
    return panel_.get();
}

wxWindow* GridAxisGridAdapterBase::window()
{
    return panel_.get();
}

wxSize GridAxisGridAdapterBase::bestSize()
{
    wxPanel* panel = panel_.get();
    return panel ? panel->GetSize() : wxSize();
}

int GridAxisGridAdapterBase::count()
{
    AbstractGrid* header = header_.get();
    if (!header)
        return 0;
    return isColumnHeader() ? header->columnCount() : header->rowCount();
}

void GridAxisGridAdapterBase::setCellSize(int index, float size)
{
    AbstractGrid* header = header_.get();
    if (!header)
        return;
    if (isColumnHeader())
        header->setColWidth(index, size);
    else
        header->setRowHeight(index, size);
    updateSize();
}

void GridAxisGridAdapterBase::setSize(float size)
{
    AbstractGrid* header = header_.get();
    if (!header)
        return;
    (isColumnHeader() ? header->columnAxis() : header->rowAxis()).setSize(size);
    header->relayout();
    // The panel keeps its extent, which comes from the other axis, so a full layout is not needed.
    updateSize();
}

void GridAxisGridAdapterBase::setRect(const wxRect& rect)
{
    // When this changes the panel's size, the size event runs onPanelSize, which fits the header
    // grid.
    if (wxPanel* panel = panel_.get())
        panel->SetSize(rect, wxSIZE_AUTO);
}

void GridAxisGridAdapterBase::setScrollOffset(int pixels)
{
    AbstractGrid* header = header_.get();
    if (!header)
        return;
    // Covers the signals raised before Scroll returns. Without it the rounding to units would
    // travel back: 50 pixels at 15 per unit put the header at 45, and the main grid would then be
    // pulled to 45 too.
    FlagScope scope(syncing_);
    const wxSize units = scrollUnits(*header);
    if (isColumnHeader())
        header->Scroll(unitsOf(pixels, units.x), 0);
    else
        header->Scroll(0, unitsOf(pixels, units.y));
}

void GridAxisGridAdapterBase::updateSize()
{
    wxPanel* panel = panel_.get();
    AbstractGrid* header = header_.get();
    if (!panel || !header)
        return;
    const wxSize size = panel->GetSize();
    const wxPoint at = header->GetPosition();
    // The extra scroll bar lies outside the panel and is cut off: with rows of 40 pixels in all
    // and a bar of 17, the header grid is 57 high in a panel that layout makes 40 high.
    if (isColumnHeader())
        header->SetSize(at.x, at.y, size.x,
                        header->rowAxis().extent() +
                            wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, header));
    else
        header->SetSize(at.x, at.y,
                        header->columnAxis().extent() +
                            wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, header),
                        size.y);
}

void GridAxisGridAdapterBase::layout()
{
    wxPanel* panel = panel_.get();
    AbstractGrid* header = header_.get();
    if (!panel || !header)
        return;
    const wxRect rect = panel->GetRect();
    if (isColumnHeader())
        panel->SetSize(rect.x, rect.y, rect.width, header->rowAxis().extent());
    else
        panel->SetSize(rect.x, rect.y, header->columnAxis().extent(), rect.height);
    // Called directly and not left to onPanelSize, because a panel that keeps its size need not
    // send a size event.
    updateSize();
    // The header's extent across the side moves the main grid's cell area.
    if (AbstractGrid* main = main_.get())
        main->recalculateAxes();
    panel->Refresh();
}

// The position comes in pixels and is converted with the main grid's own units, which may differ
// from the header grid's.
void GridAxisGridAdapterBase::onHeaderScrolled(int x, int y)
{
    AbstractGrid* main = main_.get();
    if (syncing_ || !main)
        return;
    // The main grid keeps its position across the side.
    const wxSize units = scrollUnits(*main);
    if (isColumnHeader())
        main->Scroll(unitsOf(x, units.x), -1);
    else
        main->Scroll(-1, unitsOf(y, units.y));
}

// The index is passed on unchanged, so cell i of the header grid has to stand for cell i of the
// main grid.
void GridAxisGridAdapterBase::onHeaderCellResized(int index, int size)
{
    AbstractGrid* main = main_.get();
    AbstractGrid* header = header_.get();
    if (!main || !header)
        return;
    if (isColumnHeader())
        main->setColWidth(index, float(size));
    else
        main->setRowHeight(index, float(size));
    updateSize();
    header->Refresh();
}

void GridAxisGridAdapterBase::onPanelSize(wxSizeEvent& event)
{
    // Skipping lets the panel's other size handling run as well.
    event.Skip();
    updateSize();
}

} // namespace korr::gui::wx
