/*
 * Shows one axis of a grid as a small grid of its own, framed with a title, an optional units
 * label and the gauge strip, and keeps it in step with the owning grid. Changes made in the inner
 * grid travel outward through its resize and scroll signals, to propagateItemSize(),
 * fitThickness() and followScroll(). Changes from outside come in through AxisHeader, which
 * forwards them to the window and falls back to neutral results when the window is gone. setAxis()
 * does the whole binding and layout, for the constructor as well as for a later change of axis.
 */
#include "app/grids/AxisHeader.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/ModelManager.h"
#include "app/grids/GridPanelTypes.h"
#include "app/grids/MetaGrid.h"
#include "app/settings/PreferenceTypes.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/IntRealProperty.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/objects/Axis.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/RotatedLabel.h"

#include <algorithm>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace korr {

namespace gw = gui::wx;

namespace {

// Without a session, a manager or an axis the result is null, and setAxis() then gives the inner
// grid no model.
IMetaObjectModel* axisModelOf(vellora::Axis* axis, ISession* session)
{
    ModelManager* manager = session ? session->modelManager() : nullptr;
    return manager && axis ? manager->modelFor(axis) : nullptr;
}

// An enumeration property that knows its default.
template <class E>
struct HeaderEnumPolicy : EnumPolicy<E>
{
    // Starts as E's zero value, so the real default has to be set before the policy is used to
    // make a property.
    E defaultValue{};
    bool isDefault(E value) const { return value == defaultValue; }
};

} // namespace

// ---- AxisHeaderWindow -------------------------------------------------------

AxisHeaderWindow::AxisHeaderWindow(MetaGrid* ownerGrid, vellora::Axis* axis, AxisLookup* lookup,
                                   ISession* session, int orientation)
    : MetaModelView(ownerGrid, "MetaModelView", wxTAB_TRAVERSAL | wxWANTS_CHARS),
      owner_(ownerGrid),
      axis_(axis),
      orientation_(orientation == wxVERTICAL ? wxVERTICAL : wxHORIZONTAL),
      lookup_(lookup),
      session_(session)
{
    // The tiny minimum sizes let the header and its parts shrink below what their contents would
    // ask for.
    SetMinSize(wxSize(1, 1));
    model_ = axisModelOf(axis, session);
    framePanel_ = new gw::Panel(this);
    framePanel_->SetMinSize(wxSize(1, 1));
    clipPanel_ = new gw::Panel(framePanel_);
    axisGrid_ = new MetaGrid(clipPanel_, true);
    axisGrid_->setServedGrid(ownerGrid);
    axisGrid_->SetMinSize(wxSize(1, 1));
    titleLabel_ = new gw::RotatedLabel(framePanel_, String());
    // The gauge's constructor already calls back through IAxisGaugeHost, so owner_ must be set
    // before this line; the initialiser list sees to that.
    gauge_ = new AxisGauge(framePanel_, this);
    if (vertical()) {
        // Cell 0 across the axis carries the header's thickness: column 0 for a vertical header,
        // row 0 for a horizontal one. Making it resizable lets the user drag the thickness.
        axisGrid_->columnAxis().setResizable(0, true);
        titleLabel_->setVertical();
    } else {
        axisGrid_->rowAxis().setResizable(0, true);
    }
    // A size change across the axis alters the header's thickness, and one along it belongs to the
    // owner's matching row or column. Which signal means which depends on the orientation at the
    // time of the call, so the connections survive a setAxis() that turns the header.
    axisGrid_->columnResized.connect(axisGrid_, [this](int index, int size) {
        if (vertical())
            fitThickness(size);
        else
            propagateItemSize(index, size);
    });
    axisGrid_->rowResized.connect(axisGrid_, [this](int index, int size) {
        if (vertical())
            propagateItemSize(index, size);
        else
            fitThickness(size);
    });
    axisGrid_->scrolled.connect(axisGrid_, [this](int, int) { followScroll(); });
    // This comes last because setAxis() uses all the child windows made above.
    setAxis(axis, lookup, session, orientation);
}

AxisHeaderWindow::~AxisHeaderWindow()
{
    // The gauge is a child window, destroyed by the wxWindow base after this class's own members
    // are gone. Its watch is stopped here, while the host is still whole.
    gauge_->watch().stop();
}

void AxisHeaderWindow::setAxis(vellora::Axis* axis, AxisLookup* lookup, ISession* session,
                               int orientation)
{
    // Deletes the old sizer but not the windows in it. It goes first because the units label it
    // may hold can be destroyed below; buildFrameLayout() makes the new one.
    framePanel_->SetSizer(nullptr);
    axis_ = axis;
    lookup_ = lookup;
    session_ = session;
    orientation_ = orientation == wxVERTICAL ? wxVERTICAL : wxHORIZONTAL;
    model_ = axisModelOf(axis, session);
    if (IMetaObjectModel* model = model_.get())
        bindModel(model);
    // 5 contains bit 4, which gaugeReversed() reads as reversed for a vertical header; 0 leaves a
    // horizontal one in breakpoint order.
    axisGrid_->setOrientation(vertical() ? 5 : 0);
    axisGrid_->setObjectModel(model_.get());
    // The gauge reads the owner's model, the lookup and the orientation at once, so those fields
    // must hold their new values by now.
    gauge_->setHost(this);
    SetSizer(nullptr);
    IMetaObjectModel* ownerModel = owner_ ? owner_->objectModel() : nullptr;
    // The units label exists only while the owner's model has exactly one dimension. It is created
    // or destroyed here as that changes, so other methods must check unitsLabel_ for null.
    const bool table = ownerModel && ownerModel->getDimensionCount() == 1;
    if (table && !unitsLabel_) {
        unitsLabel_ = new gw::RotatedLabel(framePanel_, String());
        if (vertical())
            unitsLabel_->setVertical();
    } else if (!table && unitsLabel_) {
        unitsLabel_->Destroy();
        unitsLabel_ = nullptr;
    }
    // The label is reused between axes, so a header that was vertical before has to be turned back
    // to angle 0.
    if (vertical())
        titleLabel_->setVertical();
    else
        titleLabel_->setAngle(0);
    setTexts();
    buildFrameLayout();
    auto* sizer = new wxBoxSizer(orientation_);
    sizer->Add(framePanel_, 1, wxEXPAND);
    SetSizer(sizer);
    fitAxisGrid();
    framePanel_->Layout();
    Layout();
    // The label sizes count towards the thickness, so this runs after the texts are set and the
    // frame is laid out.
    fitThickness(thickness());
    Refresh();
    fitAxisGrid();
}

void AxisHeaderWindow::setTexts()
{
    titleLabel_->SetLabel(wxString(titleText()));
    const String tip = toolTipText();
    titleLabel_->SetToolTip(wxString(tip));
    framePanel_->SetToolTip(wxString(tip));
    if (unitsLabel_)
        unitsLabel_->SetLabel(wxString(unitsText()));
}

String AxisHeaderWindow::titleText() const
{
    vellora::Axis* axis = axis_.get();
    if (!axis)
        return String();
    String title;
    // The input channel's name wins, then the indirect table's, and the axis's own name fills in
    // when neither gives any text. The unit is the axis's in each case: channel "Speed" on an axis
    // in "rpm" reads "Speed [rpm]".
    if (vellora::EcuObject* channel = lookup_ ? lookup_->inputChannel() : nullptr)
        title = channel->name();
    else if (vellora::Table* table = axis->indirectTable())
        title = table->name();
    if (title.empty())
        title = axis->name();
    const String unit = axis->units();
    if (!unit.empty())
        title += String(" [") + unit + String("]");
    return title;
}

String AxisHeaderWindow::toolTipText() const
{
    vellora::Axis* axis = axis_.get();
    if (!axis)
        return String();
    return axis->name() + String(" [") + axis->units() + String("]");
}

String AxisHeaderWindow::unitsText() const
{
    IMetaObjectModel* ownerModel = owner_ ? owner_->objectModel() : nullptr;
    return ownerModel ? ownerModel->getAxisUnitText(1) : String();
}

bool AxisHeaderWindow::gaugeShown() const
{
    // Tells whether the axis has an input channel, not whether the strip is visible at the moment.
    // Layout and thickness both ask this, so they reserve room for the gauge under the same
    // condition.
    return lookup_ && lookup_->inputChannel() != nullptr;
}

bool AxisHeaderWindow::labelsShown() const
{
    vellora::Axis* axis = axis_.get();
    return axis && (gaugeShown() || !axis->units().empty());
}

void AxisHeaderWindow::buildFrameLayout()
{
    auto* frame = new wxBoxSizer(vertical() ? wxHORIZONTAL : wxVERTICAL);
    // Showing the gauge starts its live watch, so it must stay hidden while the header itself is
    // hidden, even with a channel bound.
    gauge_->Show(gaugeShown() && IsShown());
    const bool labels = labelsShown();
    titleLabel_->Show(labels);
    if (unitsLabel_)
        unitsLabel_->Show(labels);
    if (labels) {
        auto* row = new wxBoxSizer(orientation_);
        // The row runs along the axis: units above the title when vertical, units to the right of
        // it when horizontal. The title takes the spare length.
        if (vertical()) {
            if (unitsLabel_)
                row->Add(unitsLabel_, 0, wxALL, 1);
            row->Add(titleLabel_, 1, wxALL, 1);
        } else {
            row->Add(titleLabel_, 1, wxALL, 1);
            if (unitsLabel_)
                row->Add(unitsLabel_, 0, wxALL, 1);
        }
        frame->Add(row, 0, wxEXPAND);
    }
    // The cells take whatever thickness the labels and gauge leave; the gauge is added last so
    // that it lies at the far edge of the frame.
    frame->Add(clipPanel_, 1, wxEXPAND);
    if (gaugeShown())
        frame->Add(gauge_, 0, wxEXPAND);
    framePanel_->SetSizer(frame);
    frame->SetSizeHints(framePanel_);
}

void AxisHeaderWindow::fitAxisGrid()
{
    const wxSize size = GetSize();
    int width = 0;
    int height = 0;
    if (vertical()) {
        // The inner grid is made wider than its column by one scroll bar, which pushes the bar out
        // of the part that clipPanel_ shows. A 60-pixel column with a 17-pixel bar gives a grid 77
        // wide. The horizontal case does the same with the height.
        width = axisGrid_->columnAxis().extent() + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X);
        height = size.y;
    } else {
        width = size.x;
        height = axisGrid_->rowAxis().extent() + wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y);
    }
    // At least 1 pixel each way, since the header can still have no size when this runs.
    axisGrid_->SetSize(0, 0, std::max(width, 1), std::max(height, 1));
}

void AxisHeaderWindow::fitThickness(int size)
{
    // Takes the larger of the present and the best size, as the present one may predate a change
    // of text. A missing or hidden label counts as nothing.
    const auto larger = [](wxWindow* w) {
        if (!w || !w->IsShown())
            return wxSize(0, 0);
        const wxSize current = w->GetSize();
        const wxSize best = w->GetBestSize();
        return wxSize(std::max(current.x, best.x), std::max(current.y, best.y));
    };
    const wxSize title = larger(titleLabel_);
    const wxSize units = larger(unitsLabel_);
    wxSize window = GetSize();
    if (vertical()) {
        // The 2 matches the labels' 1-pixel border on both sides and is added even when they are
        // hidden. Cells of 60, a title 16 wide and the gauge make 60 + 16 + 2 + 5 = 83.
        window.x = size + std::max(title.x, units.x) + 2 +
                   (gaugeShown() ? AxisGauge::kBreadth : 0);
    } else {
        window.y = std::max(title.y, units.y) + size + 2 +
                   (gaugeShown() ? AxisGauge::kBreadth : 0);
    }
    SetSize(window);
    fitAxisGrid();
    // The window already has its new size here, so an owner that asks AxisHeader::bestSize() gets
    // the new value.
    if (owner_)
        owner_->headerNeedsLayout();
    Layout();
}

int AxisHeaderWindow::thickness() const
{
    return vertical() ? int(axisGrid_->columnAxis().cellSize(0))
                      : int(axisGrid_->rowAxis().cellSize(0));
}

void AxisHeaderWindow::setThickness(int size)
{
    // A size below 1 is ignored and the old thickness stays.
    if (size < 1)
        return;
    if (vertical())
        axisGrid_->setColWidth(0, float(size));
    else
        axisGrid_->setRowHeight(0, float(size));
    // Called directly so that the frame follows without relying on the grid's resize signal.
    fitThickness(size);
}

void AxisHeaderWindow::propagateItemSize(int index, int size)
{
    if (owner_) {
        if (vertical())
            owner_->setRowHeight(index, float(size));
        else
            owner_->setColWidth(index, float(size));
    }
    fitAxisGrid();
    Layout();
}

void AxisHeaderWindow::followScroll()
{
    // scrolling_ is set while scrollTo() moves the inner grid. That movement came from outside,
    // and sending it back to the owner would echo the scroll.
    if (scrolling_ || !owner_)
        return;
    const wxPoint start = axisGrid_->viewStart();
    const wxPoint ownerStart = owner_->viewStart();
    // Only the coordinate along this axis is taken over; the owner keeps its position in the other
    // direction.
    if (vertical())
        owner_->scrollToPixel(wxPoint(ownerStart.x, start.y));
    else
        owner_->scrollToPixel(wxPoint(start.x, ownerStart.y));
}

int AxisHeaderWindow::itemCount() const
{
    return vertical() ? axisGrid_->rowCount() : axisGrid_->columnCount();
}

void AxisHeaderWindow::setItemSize(int index, int size)
{
    if (vertical())
        axisGrid_->setRowHeight(index, float(size));
    else
        axisGrid_->setColWidth(index, float(size));
    fitAxisGrid();
}

void AxisHeaderWindow::setDefaultItemSize(int size)
{
    // These calls go to the GridAxis itself and not through the grid's own size setters, so
    // relayout() has to be called by hand.
    gui::GridAxis& along = vertical() ? axisGrid_->rowAxis() : axisGrid_->columnAxis();
    along.setDefaultSize(float(size));
    along.setSize(float(size));
    axisGrid_->relayout();
    fitAxisGrid();
}

void AxisHeaderWindow::scrollTo(int position)
{
    // The flag covers signals raised during the call, which followScroll() then ignores.
    scrolling_ = true;
    axisGrid_->scrollToPixel(vertical() ? wxPoint(0, position) : wxPoint(position, 0));
    scrolling_ = false;
    // The gauge's track and marker positions are measured from the view start, so they move with
    // the scroll even when no new value comes.
    gauge_->Refresh(false);
}

void AxisHeaderWindow::setTextColour(const wxColour& colour)
{
    gw::SmartColour smart;
    smart.setColour(ColourRgba{colour.Red(), colour.Green(), colour.Blue(), 255});
    titleLabel_->setTextColour(smart);
    if (unitsLabel_)
        unitsLabel_->setTextColour(smart);
    Refresh();
}

void AxisHeaderWindow::setBackground(const wxColour& colour)
{
    framePanel_->SetBackgroundColour(colour);
    titleLabel_->Refresh();
    if (unitsLabel_)
        unitsLabel_->Refresh();
    Refresh();
}

void AxisHeaderWindow::setGaugeColour(const wxColour& colour)
{
    gauge_->setColour(ColourRgba{colour.Red(), colour.Green(), colour.Blue(), 255});
    Refresh();
}

void AxisHeaderWindow::setAutoFontSizeMode(YesNoDefault value)
{
    // The unresolved choice is what gets stored, so the property still shows the default. Only the
    // effective value is resolved: first from the user's option, then to yes if that is left at
    // default too.
    autoFontSize_ = value;
    YesNoDefault effective = value;
    if (value == YesNoDefault::defaultChoice) {
        effective = UserSettings::instance().options().autoSizeGrids;
        if (effective == YesNoDefault::defaultChoice)
            effective = YesNoDefault::yes;
    }
    axisGrid_->setAutoFontSize(effective == YesNoDefault::yes);
}

// ---- MetaModelView ----------------------------------------------------------

SiteSelection& AxisHeaderWindow::siteSelection()
{
    IMetaObjectModel* model = model_.get();
    // The size is columns first, then rows, with zero for a missing model. The selection is
    // refilled from the inner grid on each call, so changes made through the returned reference do
    // not last.
    selection_.resize(std::uint32_t(model ? std::max(model->columnCount(), 0) : 0),
                      std::uint32_t(model ? std::max(model->rowCount(), 0) : 0));
    selection_.assign(axisGrid_->selection());
    return selection_;
}

String AxisHeaderWindow::selectionText() const
{
    return String::fromUtf8(axisGrid_->selection().toText(axisGrid_->model()));
}

void AxisHeaderWindow::setSelectionText(const String& text)
{
    // Parsed into a temporary, so text that fails to parse leaves the current selection as it is.
    ModelSelection parsed;
    if (!parsed.fromText(axisGrid_->model(), text).ok)
        return;
    axisGrid_->setSelection(parsed);
    layoutModified();
}

bool AxisHeaderWindow::moveSelectionBy(int dx, int dy)
{
    return axisGrid_->keys().moveSelection(dx, dy);
}

bool AxisHeaderWindow::expandSelectionBy(int dx, int dy)
{
    return axisGrid_->keys().extendSelection(dx, dy);
}

void AxisHeaderWindow::collapseSelection()
{
    axisGrid_->keys().clearSelection();
}

bool AxisHeaderWindow::selectToEdge(int dx, int dy)
{
    return axisGrid_->keys().moveCursorToEdge(dx, dy);
}

bool AxisHeaderWindow::expandSelectionToEdge(int dx, int dy)
{
    return axisGrid_->keys().extendSelectionToEdge(dx, dy);
}

void AxisHeaderWindow::setModel(IMetaObjectModel*)
{
    // The header binds to its axis itself.
}

IMetaObjectModel* AxisHeaderWindow::displayModel()
{
    return axisGrid_->proxy();
}

int AxisHeaderWindow::orientation() const
{
    // These are the inner grid's flags, 5 or 0 as setAxis() gives them, not wxVERTICAL or
    // wxHORIZONTAL. AxisHeader::side() is the call that answers in wx terms.
    return axisGrid_->orientation();
}

void AxisHeaderWindow::refresh()
{
    MetaModelView::refresh();
    // Frozen so that new texts and the layout that follows appear in one repaint.
    framePanel_->Freeze();
    setTexts();
    framePanel_->Layout();
    framePanel_->Thaw();
}

void AxisHeaderWindow::serialize(Archive& archive)
{
    // The owning grid archives the header ("size" and "grid").
    txcore::AppViewPanel::serialize(archive);
}

txcore::AppView* AxisHeaderWindow::ownerView() const
{
    // The walk starts at the owner grid and not at this window, so the header cannot find itself.
    // The nearest AppView wins, which may be the owner; null means there is none, and the callers
    // below then do nothing or answer false.
    for (wxWindow* window = owner_; window; window = window->GetParent())
        if (auto* view = dynamic_cast<txcore::AppView*>(window))
            return view;
    return nullptr;
}

void AxisHeaderWindow::changeObject(int step)
{
    if (txcore::AppView* view = ownerView())
        view->changeObject(step);
}

bool AxisHeaderWindow::canChangeObject()
{
    txcore::AppView* view = ownerView();
    return view && view->canChangeObject();
}

bool AxisHeaderWindow::canSwitchGraphGrid()
{
    txcore::AppView* view = ownerView();
    return view && view->canSwitchGraphGrid();
}

void AxisHeaderWindow::switchGraphGrid()
{
    if (txcore::AppView* view = ownerView())
        view->switchGraphGrid();
}

bool AxisHeaderWindow::Show(bool show)
{
    const bool changed = MetaModelView::Show(show);
    axisGrid_->Show(show);
    // Hiding the parent alone would not call the gauge's Show(), and its watch would keep running.
    // It comes back only if the axis has an input channel.
    gauge_->Show(show && gaugeShown());
    return changed;
}

bool AxisHeaderWindow::Enable(bool enable)
{
    const bool changed = MetaModelView::Enable(enable);
    axisGrid_->Enable(enable);
    return changed;
}

void AxisHeaderWindow::defineProperties(PropertyModel& model)
{
    MetaModelView::defineProperties(model);
    const auto text = [](const char* t) { return translate(String(t)); };
    // The accessors below may be called after the header is gone. They test this guard before
    // touching the captured pointers and fall back to a default or do nothing.
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    MetaGrid* grid = axisGrid_;
    PropertyCategory* value = model.findOrAddCategory(String("value"), text("Value"));
    PropertyCategory* appearance =
        model.findOrAddCategory(String("appearance"), text("Appearance"));
    HeaderEnumPolicy<DecimalPlaces> places;
    places.defaultValue = DecimalPlaces::Auto;
    auto decimals = makeProperty(
        places,
        describeProperty(String("decimal_places"), text("Decimal Places"),
                         text("Overrides automatic decimal places.")),
        [grid, alive] {
            // Clamped on reading as well as on writing, so a number outside -1 to 8 never becomes
            // a DecimalPlaces value.
            return alive ? DecimalPlaces(std::clamp(grid->decimalPlaces(), -1, 8))
                         : DecimalPlaces::Auto;
        },
        [grid, alive](DecimalPlaces n) {
            if (alive)
                grid->setDecimalPlaces(std::clamp(int(n), -1, 8));
        });
    model.addProperty(decimals.get(), value);
    // Whole points, edited as real numbers over the sizes the grid takes.
    RealPropertyPolicy fontPolicy;
    fontPolicy.setLimits(7.0, 24.0);
    fontPolicy.setDefault(
        double(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPointSize()));
    auto font = makeMemberProperty(
        fontPolicy,
        describeProperty(String("font_size"), text("Font Size"),
                         text("Size of the text used in the grid.")),
        this, &AxisHeaderWindow::fontSizePoints, &AxisHeaderWindow::setFontSizePoints);
    model.addProperty(font.get(), appearance);
    RealPropertyPolicy minPolicy;
    minPolicy.setLimits(7.0, 24.0);
    minPolicy.setDefault(7.0);
    auto minFont = makeMemberProperty(
        minPolicy,
        describeProperty(String("min_font_size"), text("Minimum Font Size"),
                         text("Minimum size of the text used in the grid with auto font size.")),
        this, &AxisHeaderWindow::minFontSizePoints, &AxisHeaderWindow::setMinFontSizePoints);
    model.addProperty(minFont.get(), appearance);
    HeaderEnumPolicy<YesNoDefault> autoPolicy;
    autoPolicy.defaultValue = YesNoDefault::yes;
    auto autoFont = makeProperty(
        autoPolicy,
        describeProperty(String("auto_font_size"), text("Auto Font Size"),
                         text("Automatically determine the font size based on the size of the "
                              "grid.")),
        [this, alive] { return alive ? autoFontSize_ : YesNoDefault::yes; },
        [this, alive](YesNoDefault mode) {
            if (alive)
                setAutoFontSizeMode(mode);
        });
    model.addProperty(autoFont.get(), appearance);
}

int AxisHeaderWindow::fontSizePoints() const
{
    // The fraction is cut off: a grid size of 9.5 reads as 9.
    return int(axisGrid_->fontSize());
}

void AxisHeaderWindow::setFontSizePoints(int points)
{
    // Clamped here too, since a direct caller does not pass through the property's limits.
    axisGrid_->setFontSize(double(int(clampFontSize(points))));
}

int AxisHeaderWindow::minFontSizePoints() const
{
    return int(axisGrid_->minFontSize());
}

void AxisHeaderWindow::setMinFontSizePoints(int points)
{
    axisGrid_->setMinFontSize(double(int(clampFontSize(points))));
}

// ---- IAxisGaugeHost ---------------------------------------------------------

IMetaObjectModel* AxisHeaderWindow::gaugeModel() const
{
    // This is the owner's model and not the header's own axis model: the gauge counts breakpoints
    // along the owner's rows or columns.
    return owner_ ? owner_->objectModel() : nullptr;
}

int AxisHeaderWindow::gaugeTrackLength() const
{
    const gui::GridAxis& along = vertical() ? axisGrid_->rowAxis() : axisGrid_->columnAxis();
    const wxPoint start = axisGrid_->viewStart();
    // With an extent of 400 and a scroll of 150 the track is 250 long. The result can exceed the
    // window or fall below zero; trackRect() limits both.
    return along.extent() - (vertical() ? start.y : start.x);
}

std::pair<int, int> AxisHeaderWindow::gaugeCell(int breakpoint) const
{
    const gui::GridAxis& along = vertical() ? axisGrid_->rowAxis() : axisGrid_->columnAxis();
    const int count = along.count();
    // An index outside the cells gives an empty cell at 0.
    if (breakpoint < 0 || breakpoint >= count)
        return {0, 0};
    // Reversed with 8 cells, breakpoint 2 is shown in cell 8 - 1 - 2 = 5. At 20 pixels a cell that
    // one begins at 100, and with a scroll of 30 the result is {70, 20}.
    const int display = gaugeReversed() ? count - 1 - breakpoint : breakpoint;
    const wxPoint start = axisGrid_->viewStart();
    return {along.cellPosition(display) - (vertical() ? start.y : start.x),
            int(along.cellSize(display))};
}

bool AxisHeaderWindow::gaugeReversed() const
{
    // Bit 4 flips the rows and bit 2 the columns, so only the bit for this header's own direction
    // is tested.
    const int flags = axisGrid_->orientation();
    return vertical() ? (flags & 4) != 0 : (flags & 2) != 0;
}

// ---- AxisHeader -------------------------------------------------------------

void AxisHeaderWindow::rebindLiveData()
{
    if (axisGrid_)
        axisGrid_->rebindLiveData();
    if (gauge_)
        gauge_->rebindLiveData();
}

AxisHeader::AxisHeader(MetaGrid* ownerGrid, vellora::Axis* axis, AxisLookup* lookup,
                       ISession* session, int orientation)
    : window_(new AxisHeaderWindow(ownerGrid, axis, lookup, session, orientation))
{}

AxisHeader::~AxisHeader()
{
    // The parent may have destroyed the window already, hence the check. wx windows are removed
    // with Destroy() and not with delete.
    if (AxisHeaderWindow* window = window_.get())
        window->Destroy();
}

AxisHeaderWindow* AxisHeader::headerWindow() const
{
    return window_.get();
}

wxWindow* AxisHeader::window()
{
    return window_.get();
}

int AxisHeader::side() const
{
    AxisHeaderWindow* window = window_.get();
    return window ? window->headerOrientation() : wxHORIZONTAL;
}

wxSize AxisHeader::bestSize()
{
    AxisHeaderWindow* window = window_.get();
    // fitThickness() already sets the window to the thickness it needs, so its present size serves
    // as the best one.
    return window ? window->GetSize() : wxSize(0, 0);
}

int AxisHeader::count()
{
    AxisHeaderWindow* window = window_.get();
    return window ? window->itemCount() : 0;
}

void AxisHeader::setCellSize(int index, float size)
{
    if (AxisHeaderWindow* window = window_.get())
        window->setItemSize(index, int(size));
}

void AxisHeader::setSize(float size)
{
    if (AxisHeaderWindow* window = window_.get())
        window->setDefaultItemSize(int(size));
}

void AxisHeader::setRect(const wxRect& rect)
{
    if (AxisHeaderWindow* window = window_.get())
        window->SetSize(rect.x, rect.y, rect.width, rect.height, wxSIZE_AUTO);
}

void AxisHeader::setScrollOffset(int pixels)
{
    if (AxisHeaderWindow* window = window_.get())
        window->scrollTo(pixels);
}

} // namespace korr
