/*
 * Shows a map, table or axis as a grid of cells, and handles its painting, editing, keys, live
 * following and saved layout. The object's model is wrapped in a proxy that applies the
 * orientation, so cells are addressed as shown, while the follower and axis lookups work on the
 * source model. Setting a model or orientation rebinds proxy, lookups, follower and headers in
 * that order and then measures the cells; most setters just queue one layout for the next turn.
 * The axis headers hold grids of this same class in axis mode, which have no headers, following or
 * position box of their own. Live samples drive the trails, the selection or soft weights, and the
 * box drawn over the cells, and keys pass through a dispatcher to the nested delegate.
 */
#include "app/grids/MetaGrid.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/MetaObjectModelProxy.h"
#include "app/calmodel/ModelIdentity.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/ViewRange.h"
#include "app/grids/AxisHeader.h"
#include "app/grids/MetaGridLayout.h"
#include "app/object_views/EditGroup.h"
#include "app/object_views/MetaClipboardData.h"
#include "app/object_views/SetValuePopupWindow.h"
#include "app/object_views/SiteEditing.h"
#include "app/settings/UserSettings.h"
#include "app/value_editors/ComTypeEditor.h"
#include "core/foundation/archive/Archive.h"
#include "ecu/objects/Axis.h"
#include "ecu/objects/ComType.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/PresetGradients.h"
#include "gui/graphics/SystemColours.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/axes/GridAxisFixed.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowFactory.h"

#include <algorithm>
#include <cmath>
#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

namespace korr {

namespace cp = cell_painting;
namespace gw = gui::wx;

namespace {

// wxWANTS_CHARS makes wx deliver keys such as Tab, Enter and the arrows to the grid instead of
// using them for dialog navigation. The scroll bar styles are added in the constructor, for grids
// outside axis mode.
constexpr long kMetaGridStyle = wxBORDER_NONE | wxTAB_TRAVERSAL | wxWANTS_CHARS;

cp::Colour gridFromWx(const wxColour& c)
{
    return cp::Colour::fromWxColour(c);
}

// The fallback covers both a key that cannot be parsed and one that parses to an unset colour.
wxColour gridColourOf(const wchar_t* key, const wxColour& fallback)
{
    gw::SmartColour colour;
    if (colour.parse(String(key)) && colour.isSet())
        return gw::toColour(colour);
    return fallback;
}

wxColour gridColourOf(const gw::SmartColour& colour, const wxColour& fallback)
{
    return colour.isSet() ? gw::toColour(colour) : fallback;
}

// The user's preference wins; without one the preset gradients are registered first, and then one
// of them is looked up by name.
gw::Gradient gridPreferenceGradient(bool table)
{
    gw::SmartGradient gradient;
    if (gradient.parse(table ? "Preferences/TableGrid" : "Preferences/MapGrid") && gradient.isSet())
        return gradient.value();
    gw::addPresetGradients();
    gradient.parse("Predefined/LightHueShift");
    return gradient.value();
}

// Indexed by cp::stateColourIndex, in parallel with the fallback colours below. Both arrays must
// keep the same order and length, or a state would be painted in another's colour.
const wchar_t* const kGridStateKeys[8] = {
    L"Preferences/StateUnchanged",  L"Preferences/StateCalibrated", L"Preferences/StateChanged",
    L"Preferences/StateCalculated", L"Preferences/StatePasted",     L"Preferences/StateOptimized",
    L"Preferences/StateUndone",     L"Preferences/StateBad"};
// Used where the preference of the same index is unset: index 1, the calibrated state, falls back
// to (0, 128, 255).
const wxColour kGridStateFallback[8] = {
    wxColour(255, 255, 255), wxColour(0, 128, 255), wxColour(0, 160, 0),   wxColour(255, 200, 0),
    wxColour(112, 128, 144), wxColour(160, 0, 255), wxColour(255, 165, 0), wxColour(255, 0, 0)};

} // namespace

// Axis mode is for the grid inside an axis header: it gets no scroll bars, and the rest of the
// class tests the flag to leave out headers, following and the box.
MetaGrid::MetaGrid(wxWindow* parent, bool axisMode)
    : AbstractModelGrid(parent, kMetaGridStyle | (axisMode ? 0 : (wxHSCROLL | wxVSCROLL))),
      axisMode_(axisMode)
{
    SetName("MetaGrid");
    // The axis is replaced before its default size is set, so that the size goes to the new axis
    // and not to the one it displaces.
    setColumnAxis(new gui::GridAxisFixed);
    columnAxis().setDefaultSize(float(kDefaultColumnWidth));
    rowAxis().setDefaultSize(float(kDefaultRowHeight));
    setCellRenderer(new MetaGridCellRenderer(this));
    setRendererFlag(true);
    setDefaultAlignmentCentred();
    setDefaultVerticalAlignmentCentred();
    setEditorFactory(this);
    // Sites are selected one by one (no whole rows), Ctrl toggles, Shift
    // extends.
    setSelectionUnit(0);
    setSelectionMode(4);
    if (axisMode)
        hideScrollBars();
    // A change of any theme colour repaints the grid whole.
    for (int i = 0; i < MetaGrid2::ThemeColourCount; ++i) {
        colours_[std::size_t(i)].parse(
            String(MetaGrid2::themeColourKey(MetaGrid2::ThemeColour(i))));
        colours_[std::size_t(i)].addObserver(this);
    }
    // Like the colours above, the gradient reports its changes to this grid; the destructor must
    // undo both registrations.
    valueGradient_.addObserver(this);
    if (parent)
        SetFont(parent->GetFont());
    // Kept as the wanted size. layoutNow derives the actual font from it and never writes back, so
    // a fitted or raised font does not become the new starting point.
    fontSize_ = GetFont().GetFractionalPointSize();
    // The dispatcher turns keys into calls on the delegate. The two steps are read back in
    // stepValue, as 1 for the normal step and 16 for the large one.
    dispatcher_.setDelegate(&keys_);
    dispatcher_.setStep(1.0);
    dispatcher_.setLargeStep(16.0);
    dispatcher_.setScaled(false);
    softIntensity_ = UserSettings::instance().options().gridSelectionOpacity;
    // The hook is seen before ordinary key handling, even when a child window such as a cell
    // editor has the focus; onCharHook therefore has to let the editor's keys through.
    Bind(wxEVT_CHAR_HOOK, &MetaGrid::onCharHook, this);
    Bind(gw::KORR_EVT_SETTINGS_CHANGED, &MetaGrid::onSettingsChanged, this);
}

MetaGrid::~MetaGrid()
{
    // Live samples are stopped first, so that none arrives while the members they use are being
    // taken down.
    follower_.unsubscribe();
    for (gw::SmartColour& colour : colours_)
        colour.removeObserver(this);
    valueGradient_.removeObserver(this);
    // The connection's lambda holds a bare this, and the model may outlive the grid, so it has to
    // be disconnected here.
    if (IMetaObjectModel* model = model_.get())
        model->changed.disconnect(modelConnection_);
    // The headers were given pointers to this grid's axis lookups. They are detached from the base
    // class and released while those members still exist.
    setColumnHeader(nullptr);
    setRowHeader(nullptr);
    xHeader_ = nullptr;
    yHeader_ = nullptr;
    // The proxy is a member and dies before the base class destructor runs, so the base must let
    // go of it now.
    AbstractModelGrid::setModel(nullptr);
}

// ---- Attributes -------------------------------------------------------------

void MetaGrid::setObjectModel(IMetaObjectModel* model)
{
    // The old model may already be gone, in which case its signal went with it and there is
    // nothing to disconnect.
    if (IMetaObjectModel* old = model_.get())
        old->changed.disconnect(modelConnection_);
    model_ = model;
    // A change queues a layout instead of doing one at once, so a burst of edits costs one
    // measurement.
    if (model)
        modelConnection_ = model->changed.connect(
            [this](const ModelSelection&, const Model*) { requestLayout(); });
    // Setting the unchanged orientation again is what binds the proxy, lookups, follower and
    // headers to the new model.
    setOrientation(orientation_);
}

IMetaObjectModel* MetaGrid::objectModel() const
{
    return model_.get();
}

// Bit 1 swaps the axes, bit 2 inverts the shown x axis and bit 4 the shown y axis; higher bits are
// dropped. With 5, the columns show axis 1, the rows show axis 0, and the rows run inverted.
void MetaGrid::setOrientation(int flags)
{
    // Freeze and Thaw are counted, so a return added between them would leave the grid frozen.
    Freeze();
    orientation_ = flags & 7;
    IMetaObjectModel* model = model_.get();
    if (!proxy_)
        proxy_ = std::make_unique<MetaObjectModelProxy>();
    proxy_->setSource(model, std::uint32_t(orientation_));
    // Without a model the base gets null although the proxy object stays alive. That is why other
    // methods test both proxy_ and model_ before using the proxy.
    AbstractModelGrid::setModel(model ? proxy_.get() : nullptr);
    const int xAxisNumber = orientation_ & 1;
    // The lookups are replaced before updateHeaders runs, because the headers are handed their
    // addresses and read the axis through them.
    xLookup_ = AxisLookup(model, xAxisNumber);
    yLookup_ = AxisLookup(model, 1 - xAxisNumber);
    xLookup_.refreshAxis();
    yLookup_.refreshAxis();
    if (model) {
        trails_.setAxisLookups(model);
        trails_.setSize(model->columnCount(), model->rowCount());
    }
    // An axis grid attaches to nothing, so it neither follows nor draws a position box.
    follower_.attach(axisMode_ ? nullptr : model, this);
    // Run for its effect on the follower, whose positions it refreshes for the box. The selection
    // is a scratch one, so the user's stays untouched.
    if (!axisMode_ && model) {
        SiteSelection none;
        follower_.applyFollow(none, FollowMode::Off);
    }
    updateHeaders();
    // Comes after the headers, because the layout copies cell sizes into them and places them.
    layoutNow();
    Thaw();
}

void MetaGrid::setGridStyle(int flags)
{
    const int old = gridStyle_;
    gridStyle_ = flags & 7;
    const bool autoSize = (gridStyle_ & cp::GridStyleAutoSize) != 0;
    columnAxis().setStretch(autoSize);
    rowAxis().setStretch(autoSize);
    // The exclusive or leaves the bits that changed, so the headers are made or destroyed when the
    // axes are switched on or off and left alone otherwise.
    if ((old ^ gridStyle_) & cp::GridStyleDisplayAxes)
        updateHeaders();
    // Runs after updateHeaders, so it reaches the headers that exist now; both grids must stretch
    // alike or the header cells would not line up with the columns and rows.
    for (AxisHeader* header : {xHeader_.get(), yHeader_.get()})
        if (AxisHeaderWindow* window = header ? header->headerWindow() : nullptr) {
            window->axisGrid()->columnAxis().setStretch(autoSize);
            window->axisGrid()->rowAxis().setStretch(autoSize);
        }
    layoutNow();
}

void MetaGrid::setFontSize(double size)
{
    // NaN, infinity, zero and negative sizes are ignored and the former size stays in force.
    if (!std::isfinite(size) || size <= 0.0)
        return;
    fontSize_ = size;
    requestLayout();
}

void MetaGrid::setMinFontSize(double size)
{
    if (!std::isfinite(size) || size <= 0.0)
        return;
    minFontSize_ = size;
    requestLayout();
}

void MetaGrid::setAutoFontSize(bool on)
{
    autoFontSize_ = on;
    requestLayout();
}

void MetaGrid::setColourMode(int mode)
{
    // Out of range modes are pulled to the nearest end: 9 becomes 5 and -1 becomes 0. The change
    // affects colours alone, so a repaint is enough and no layout is needed.
    colourMode_ = std::clamp(mode, 0, 5);
    refresh();
}

int MetaGrid::effectiveColourMode() const
{
    // Mode 0 defers to the user's settings, so a change there reaches the grids that chose no mode
    // of their own.
    return colourMode_ != 0 ? colourMode_ : UserSettings::instance().options().gridColourMode;
}

void MetaGrid::setDecimalPlaces(int places)
{
    // Clamped to -1 to 8, so 12 becomes 8. The number lives in the proxy, so before the first
    // model or orientation is set there is nowhere to keep it. A layout follows because the texts
    // change width.
    if (proxy_)
        proxy_->setDecimalPlaces(std::clamp(places, -1, 8));
    requestLayout();
}

int MetaGrid::decimalPlaces() const
{
    // Returns -1 as long as no proxy exists.
    return proxy_ ? proxy_->decimalPlaces() : -1;
}

void MetaGrid::setCellWidthOverride(int width)
{
    // Negative values all become -1, the mark for no override that layoutNow tests. Zero is a real
    // override and gives a cell without text width.
    widthOverride_ = width < 0 ? -1 : width;
    requestLayout();
}

void MetaGrid::setCellHeightOverride(int height)
{
    heightOverride_ = height < 0 ? -1 : height;
    requestLayout();
}

void MetaGrid::setMaxCellWidth(int width)
{
    // Applied after the override in layoutNow, so the maximum wins: an override of 80 with a
    // maximum of 50 gives 50.
    maxWidth_ = width < 0 ? -1 : width;
    requestLayout();
}

void MetaGrid::setMaxCellHeight(int height)
{
    maxHeight_ = height < 0 ? -1 : height;
    requestLayout();
}

void MetaGrid::setValueGradient(gw::IGradientSource* source)
{
    // Null is turned into the unset gradient, which makes cellInput fall back to the preference
    // gradient.
    valueGradient_.setSource(source ? source : gw::GradientTraits::unset());
    refresh();
}

void MetaGrid::onGradientChanged(gw::IGradientSource*)
{
    // A gradient alters cell colours but no text size, so the repaint needs no layout.
    refresh();
}

void MetaGrid::onGradientSourceReplaced(gw::IGradientSource*, gw::IGradientSource*)
{
    refresh();
}

// ---- Headers ----------------------------------------------------------------

void MetaGrid::updateHeaders()
{
    // An axis grid sits inside a header itself; giving it headers would nest without end.
    if (axisMode_)
        return;
    IMetaObjectModel* model = model_.get();
    const bool show = (gridStyle_ & cp::GridStyleDisplayAxes) != 0;
    const int xAxisNumber = orientation_ & 1;
    for (int axis = 0; axis < 2; ++axis) {
        // With orientation bit 1 clear, the columns take axis 0 and the rows axis 1; with it set
        // the two change places.
        const int number = axis == 0 ? xAxisNumber : 1 - xAxisNumber;
        // Null when the axes are hidden, when there is no model, or when the model's axis is
        // missing or not of the Axis type. In all these cases the header goes.
        auto* object =
            show && model ? dynamic_cast<vellora::Axis*>(model->getAxis(number)) : nullptr;
        RCPtr<AxisHeader>& header = axis == 0 ? xHeader_ : yHeader_;
        AxisHeaderWindow* window = header ? header->headerWindow() : nullptr;
        if (!object) {
            destroyHeader(axis);
        } else if (window) {
            // An existing window is pointed at the new axis instead of being rebuilt, which keeps
            // its thickness and its grid's settings.
            window->setAxis(object, &lookup(axis), model->getSession(),
                            axis == 0 ? wxHORIZONTAL : wxVERTICAL);
            applyHeaderFlags(axis);
        } else {
            createHeader(axis);
        }
    }
}

// updateHeaders calls this after it has found a model and a usable axis, so neither is tested
// again here.
void MetaGrid::createHeader(int axis)
{
    IMetaObjectModel* model = model_.get();
    const int number = axis == 0 ? (orientation_ & 1) : 1 - (orientation_ & 1);
    auto* object = dynamic_cast<vellora::Axis*>(model->getAxis(number));
    RCPtr<AxisHeader> header(new AxisHeader(this, object, &lookup(axis), model->getSession(),
                                            axis == 0 ? wxHORIZONTAL : wxVERTICAL));
    AxisHeaderWindow* window = header->headerWindow();
    window->SetName(axis == 0 ? "X Axis" : "Y Axis");
    applyHeaderColours(*header);
    // Copied here because setGridStyle sets the stretch on the headers that exist when it runs,
    // and a header may be made later by a new model.
    const bool autoSize = (gridStyle_ & cp::GridStyleAutoSize) != 0;
    window->axisGrid()->columnAxis().setStretch(autoSize);
    window->axisGrid()->rowAxis().setStretch(autoSize);
    // A header made while the grid is disabled starts out disabled too; later changes come through
    // Enable.
    window->Enable(IsEnabled());
    if (axis == 0) {
        // The member is set before applyHeaderFlags, which finds the header through it. The flags
        // and thickness are thus in place when the base class receives the header.
        xHeader_ = header;
        applyHeaderFlags(0);
        setColumnHeader(header.get());
    } else {
        yHeader_ = header;
        applyHeaderFlags(1);
        setRowHeader(header.get());
    }
}

void MetaGrid::applyHeaderFlags(int axis)
{
    AxisHeader* header = axis == 0 ? xHeader_.get() : yHeader_.get();
    AxisHeaderWindow* window = header ? header->headerWindow() : nullptr;
    if (!window)
        return;
    // A header takes over just the inversion of its own direction; its grid's other bits stay. If
    // this grid has orientation 6, the x header's grid gets bit 2 and the y header's grid bit 4.
    const int bit = axis == 0 ? 2 : 4;
    MetaGrid* grid = window->axisGrid();
    grid->setOrientation((grid->orientation() & ~bit) | (orientation_ & bit));
    // A negative thickness means that none is remembered, and the window keeps the one it has.
    if (thickness_[std::size_t(axis)] >= 0)
        window->setThickness(thickness_[std::size_t(axis)]);
}

void MetaGrid::destroyHeader(int axis)
{
    RCPtr<AxisHeader>& header = axis == 0 ? xHeader_ : yHeader_;
    if (!header)
        return;
    // The thickness is saved before the window goes, so that switching the axes off and on again
    // brings the header back as wide as the user left it.
    if (AxisHeaderWindow* window = header->headerWindow())
        thickness_[std::size_t(axis)] = window->thickness();
    // The base class lets go of the header before the reference here is dropped.
    if (axis == 0)
        setColumnHeader(nullptr);
    else
        setRowHeader(nullptr);
    header = nullptr;
}

void MetaGrid::headerNeedsLayout()
{
    // The headers are placed first, because the space they take decides what remains for the
    // cells.
    layoutHeaders();
    relayout();
}

// ---- Layout -----------------------------------------------------------------

void MetaGrid::requestLayout()
{
    // Requests made while one is queued are absorbed, so a caller may set font, widths and heights
    // in a row and still get a single layout.
    if (layoutPending_)
        return;
    layoutPending_ = true;
    // The call runs on a later turn of the event loop, when the grid may be gone; the guard is
    // tested before any member is touched.
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    CallAfter([this, alive] {
        if (!alive)
            return;
        // Cleared before the layout, so that a request raised while it runs queues another one
        // instead of being lost.
        layoutPending_ = false;
        layoutNow();
    });
}

// Chooses the font, measures the texts, derives the cell size and passes the result to the axes
// and headers. The order matters, since each step uses the one before. Callers that need sizes at
// once call this directly; others use requestLayout.
void MetaGrid::layoutNow()
{
    Freeze();
    double points = fontSize_;
    // Without auto sizing the minimum is a plain lower bound: a wanted 6 with a minimum of 8 is
    // drawn at 8. With auto sizing the minimum goes to the fitting below instead.
    if (!autoFontSize_)
        points = std::max(fontSize_, minFontSize_);
    wxFont font = GetFont();
    font.SetFractionalPointSize(std::max(points, 1.0));
    // Set just when it differs, which avoids needless font changes on layouts that alter nothing.
    if (GetFont() != font)
        SetFont(font);
    wxClientDC dc(this);
    dc.SetFont(font);
    // Measuring the whole grid would be slow, so the largest and smallest values stand for all of
    // it. The fixed text keeps a grid of short values, or one without a model, from shrinking to
    // nothing.
    std::vector<String> texts{String("888")};
    if (IMetaObjectModel* shown = proxy_ && model_ ? proxy_.get() : nullptr) {
        texts.push_back(shown->formatScaled(vellora::Var::ofDouble(shown->getMaximum())));
        texts.push_back(shown->formatScaled(vellora::Var::ofDouble(shown->getMinimum())));
    }
    int width = 0;
    int height = 0;
    for (const String& text : texts) {
        const wxSize extent = dc.GetTextExtent(text);
        width = std::max(width, extent.x);
        height = std::max(height, extent.y);
    }
    // The measured size gives way to an override, and both to a maximum. A measured width of 34
    // with no override and a maximum of 30 yields 30, and the column becomes 31.
    if (widthOverride_ != -1)
        width = widthOverride_;
    if (heightOverride_ != -1)
        height = heightOverride_;
    if (maxWidth_ != -1)
        width = std::min(width, maxWidth_);
    if (maxHeight_ != -1)
        height = std::min(height, maxHeight_);
    // Auto font size where the cells do not follow the font: the largest
    // text that fits the given cell.
    const bool stretched = (gridStyle_ & cp::GridStyleAutoSize) != 0;
    // Fitting needs a cell size that does not itself come from the font, hence the test for an
    // override or stretched cells. Otherwise font and cell would chase each other.
    if (autoFontSize_ && !axisMode_ &&
        (widthOverride_ != -1 || heightOverride_ != -1 || stretched)) {
        // The axis size includes the extra pixel added below, so it is taken off again to get the
        // room for the text.
        const double cellWidth =
            widthOverride_ != -1 ? widthOverride_ : columnAxis().cellSize(0) - 1.0;
        const double cellHeight =
            heightOverride_ != -1 ? heightOverride_ : rowAxis().cellSize(0) - 1.0;
        const double floor = UserSettings::instance().fontMinPtSize();
        // The fitting calls back with trial sizes and gets the largest width and height of the
        // texts at that size. A trial below 1 point is measured at 1.
        const double fitted = fitFontSize(std::max(minFontSize_, floor), minFontSize_, maxFontSize_,
                                          cellWidth, cellHeight, [&](double size) {
                                              wxFont probe = font;
                                              probe.SetFractionalPointSize(std::max(size, 1.0));
                                              dc.SetFont(probe);
                                              GridSize widest{0, 0};
                                              for (const String& text : texts) {
                                                  const wxSize extent = dc.GetTextExtent(text);
                                                  widest.width = std::max(widest.width, extent.x);
                                                  widest.height = std::max(widest.height, extent.y);
                                              }
                                              return widest;
                                          });
        // The user's smallest point size holds even when the text then overflows the cell; if that
        // setting is not finite, 1 point takes its place.
        font.SetFractionalPointSize(std::max(fitted, std::isfinite(floor) ? floor : 1.0));
        // The trials left their last font in the device context, so the chosen one is selected
        // again.
        dc.SetFont(font);
        if (GetFont() != font)
            SetFont(font);
        // The headers follow the fitted font, so that axis values and cells are drawn at the same
        // size.
        for (AxisHeader* header : {xHeader_.get(), yHeader_.get()})
            if (AxisHeaderWindow* window = header ? header->headerWindow() : nullptr)
                window->axisGrid()->SetFont(font);
    }
    cellSize_ = wxSize(width, height);
    // An axis grid is sized once: then its header sets the cells along the
    // axis from the owning grid and keeps the breadth across it.
    if (!axisMode_ || !axisSized_) {
        axisSized_ = true;
        // One pixel more than the text in each direction: 24 by 13 gives columns of 25 and rows of
        // 14. Both the default and the present size are set, so existing columns change along with
        // new ones.
        columnAxis().setDefaultSize(float(width + 1));
        rowAxis().setDefaultSize(float(height + 1));
        columnAxis().setSize(float(width + 1));
        rowAxis().setSize(float(height + 1));
    }
    // The sizes go to the headers before these are laid out, or a header would be placed with its
    // old cells.
    copyColumnSizesToHeader();
    copyRowSizesToHeader();
    layoutHeaders();
    relayout();
    // wx caches the best size, and the font or the number of cells may have changed since it was
    // worked out.
    InvalidateBestSize();
    Thaw();
    Refresh();
}

// An estimate from the font and the number of cells, not from actual column widths. If "8888"
// measures 28 by 14, a grid of 4 columns and 3 rows asks for 29 x 4 x 2 = 232 by 15 x 3 x 2 = 90
// pixels, before the headers.
wxSize MetaGrid::DoGetBestSize() const
{
    wxClientDC dc(const_cast<MetaGrid*>(this));
    dc.SetFont(GetFont());
    const wxSize extent = dc.GetTextExtent("8888");
    // An empty grid counts as one cell, so it still asks for some room.
    const int columns = std::max(columnCount(), 1);
    const int rows = std::max(rowCount(), 1);
    wxSize size((extent.x + 1) * columns * 2, (extent.y + 1) * rows * 2);
    // The header above the columns adds to the height, the one beside the rows to the width.
    if (AxisHeader* header = xHeader_.get())
        size.y += header->bestSize().y;
    if (AxisHeader* header = yHeader_.get())
        size.x += header->bestSize().x;
    return size;
}

// ---- Cells ------------------------------------------------------------------

cp::ModelGridCell MetaGrid::cellInput(int row, int column, bool selected) const
{
    // Gathers what the painter needs for one cell: colours, state and trail hits. It runs for
    // every painted cell, so added work here slows down scrolling.
    cp::ModelGridCell cell;
    const int mode = effectiveColourMode();
    cell.colourMode = mode;
    const wxColour solid = axisMode_
                               ? themeColour(MetaGrid2::AxisBackground,
                                             wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE))
                               : themeColour(MetaGrid2::SolidBackground,
                                             wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    cell.background = gridFromWx(solid);
    // The value colour starts as the background. Modes 1 and 3 leave it so, which gives cells
    // without a coloured fill.
    cell.valueColour = cell.background;
    cell.selected = selected;
    IMetaObjectModel* model = model_.get();
    // A cell outside the model, or a grid without one, is painted as plain background with its
    // selection.
    if (!proxy_ || !model || !proxy_->containsIndex(proxy_->makeIndex(row, column)))
        return cell;
    const ModelIndex index = proxy_->makeIndex(row, column);
    std::uint8_t state = 0;
    // With an overlay model set, both value and state come from it, at the same index, so the
    // colours describe the overlay and not the proxy's own data.
    IMetaObjectModel* values = proxy_->overlayModel() ? proxy_->overlayModel() : proxy_.get();
    const double value = values->getScaled(index, &state).toDouble();
    cell.state = state;
    const int stateIndex = cp::stateColourIndex(state);
    const wxColour stateColour =
        gridColourOf(kGridStateKeys[stateIndex], kGridStateFallback[stateIndex]);
    cell.stateTextColour = gridFromWx(stateColour);
    // Modes 0, 4 and 5 colour by value and mode 2 by state. The settings may themselves yield 0,
    // which is then treated like a gradient mode.
    if (mode == 0 || mode == 4 || mode == 5) {
        // The value is placed between the proxy's minimum and maximum, so the colour of a cell can
        // change when the range does, though its value stays the same.
        ViewRange& range = proxy_->getRange();
        const gw::Gradient gradient = valueGradient_.isSet()
                                          ? valueGradient_.value()
                                          : gridPreferenceGradient(model->getDimensionCount() < 2);
        cell.valueColour =
            gradient.colourAt(cp::gradientPosition(value, range.minimum(), range.maximum()));
    } else if (mode == 2) {
        cell.valueColour = gridFromWx(stateColour);
    }
    if (trails_.trailsEnabled()) {
        cell.hitsShown = true;
        cell.hits = trails_.trailValue(column, row);
    }
    return cell;
}

void MetaGrid::finishLook(int row, int column, bool selected, cp::ModelGridCellLook& look,
                          bool& bold) const
{
    // A selected site weighs 1; soft following spreads its own weights.
    const double weight = selected ? 1.0 : double(soft_.weight(row, column));
    // The base look is finished here with selection, contrast and the disabled state, all in one
    // call, so that they combine in a fixed way. Axis grids take their text colour from the axis
    // theme.
    cp::CellFinishColours colours;
    colours.selection = gridFromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    colours.selectedText = gridFromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    colours.gridText =
        gridFromWx(axisMode_ ? themeColour(MetaGrid2::AxisText,
                                           wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT))
                             : themeColour(MetaGrid2::LineColour, *wxBLACK));
    colours.disabledFill = gridFromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    colours.disabledText = gridFromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    cp::finishCellColours(look.cell, look.text, weight, softIntensity_, textContrastOn(),
                          IsEnabled(), colours);
    bold = false;
    // Bold marks the proxy's own state, even when an overlay supplies the value colours. Axis
    // cells are left plain.
    if (IMetaObjectModel* model = model_.get(); model && proxy_ && !axisMode_) {
        const ModelIndex index = proxy_->makeIndex(row, column);
        if (proxy_->containsIndex(index)) {
            std::uint8_t state = 0;
            proxy_->getScaled(index, &state);
            bold = cp::isBoldState(state, UserSettings::instance().options().displayModifiedBold);
        }
    }
}

wxColour MetaGrid::themeColour(MetaGrid2::ThemeColour which, const wxColour& fallback) const
{
    const int i = int(which);
    // The value may come from a cast integer; one outside the table gives the fallback instead of
    // reading past the array.
    if (i < 0 || i >= MetaGrid2::ThemeColourCount)
        return fallback;
    return gridColourOf(colours_[std::size_t(i)], fallback);
}

void MetaGrid::onColourChanged(gw::IColourSource* source)
{
    // The headers keep the colours they were given, so they get them anew before the base class
    // handles the change for this grid.
    for (AxisHeader* header : {xHeader_.get(), yHeader_.get()})
        if (header)
            applyHeaderColours(*header);
    AbstractModelGrid::onColourChanged(source);
}

void MetaGrid::applyHeaderColours(AxisHeader& header)
{
    AxisHeaderWindow* window = header.headerWindow();
    if (!window)
        return;
    // Pushes the axis theme into the header window, with a system colour for each entry the theme
    // leaves unset.
    window->setTextColour(
        themeColour(MetaGrid2::AxisText, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));
    window->setBackground(
        themeColour(MetaGrid2::AxisBackground, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    window->setGaugeColour(themeColour(MetaGrid2::AxisGaugeBackground,
                                       wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
}

void MetaGrid::setTextContrastMode(TextContrastMode mode)
{
    // A value outside 0 to 2, as a cast may produce, becomes Default.
    const int value = int(mode);
    contrastMode_ = value >= 0 && value <= 2 ? mode : TextContrastMode::Default;
    refresh();
}

wxColour MetaGrid::lockFrameColour() const
{
    return themeColour(MetaGrid2::LockColour, *wxRED);
}

// ---- Editors ----------------------------------------------------------------

wxWindow* MetaGrid::createEditor(wxWindow* parent, Model&, const ModelIndex& index,
                                 const gw::ModelEditorStyle& style, ModelEditorHost* host)
{
    // No editor is made without a model, for a read-only source or for an index outside the proxy.
    // Whether writing is allowed is asked of the source model, while the index belongs to the
    // proxy.
    IMetaObjectModel* model = proxy_ && model_ ? proxy_.get() : nullptr;
    if (!model || !model_->isWritable() || !model->containsIndex(index))
        return nullptr;
    editIndex_ = index;
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    // An enumerated cell gets the value editor factory's drop-down over the
    // cell's element; it writes the choice and tells the grid it is done.
    if (vellora::MetaObject* object = model->getObject()) {
        vellora::ComType* type = object->asComType();
        // An enumeration is looked up with the model's Ecu; a type without one falls through to
        // the text editor below.
        if (type && type->enumeration(model->getEcu())) {
            vellora::SiteIndex sites;
            // The proxy turns the shown row and column into positions on the object's axes, so the
            // right element is edited when the axes are swapped or inverted.
            model->indexToAxes(index, sites);
            // If the factory has no editor for the type, the text editor takes over.
            if (wxWindow* editor = CreateComTypeEditor(type, parent, sites, this, 0, String(),
                                                       wxBORDER_NONE, model->getEcu()))
                return editor;
        }
    }
    int state = 0;
    const wxRect cell = cellRectInViewport(index.row(), index.column());
    auto* edit = new CellEdit(parent, proxy_->cellText(index, state),
                              wxTE_PROCESS_ENTER | wxBORDER_NONE | style.textStyle, cell);
    // Enter writes the text to this one cell, whatever else is selected, and then closes the
    // editor. The index is captured by value, since the current cell may have moved, and the guard
    // covers a grid destroyed before the event arrives.
    edit->edit()->Bind(wxEVT_TEXT_ENTER, [this, alive, edit, index](wxCommandEvent&) {
        if (!alive || !proxy_)
            return;
        setSelectionValue(*proxy_, ModelSelection(index), String(edit->edit()->GetValue()));
        editorFinished(false);
    });
    (void)host;
    return edit;
}

void MetaGrid::editorFinished(bool cancelled)
{
    closeEditor(cancelled ? CloseEditorAction::Cancel : CloseEditorAction::Accept);
    // The focus was in the editor's window; without handing it back, the next arrow key would not
    // reach the grid.
    SetFocus();
}

// ---- Following --------------------------------------------------------------

void MetaGrid::onFollowSample(const FollowSample& sample)
{
    // Handles one live sample: trails first, then the follow step, then the box. The box is worked
    // out from the positions that the follow step refreshes, so the order must stay.
    IMetaObjectModel* model = model_.get();
    if (!model || axisMode_)
        return;
    if (trails_.trailsEnabled()) {
        // Set before the sample is added, so that the trail matches the model's present number of
        // columns and rows.
        trails_.setSize(model->columnCount(), model->rowCount());
        if (sample.kind == 0)
            trails_.addSampleX(sample.raw, sample.time);
        else
            trails_.addSampleY(sample.raw, sample.time);
    }
    // The position box reads the follower's positions: refresh them, and
    // follow by the mode.
    if (followMode_ == FollowMode::Off) {
        SiteSelection none;
        follower_.applyFollow(none, FollowMode::Off);
    } else {
        applyFollowStep(followMode_);
    }
    const std::optional<wxRect> box = positionBoxRect();
    // A sample that leaves the box where it was causes no repaint here, unless trails are on,
    // whose hits may have changed in any cell.
    if (box != lastBox_ || trails_.trailsEnabled()) {
        lastBox_ = box;
        invalidateLayout();
    }
}

void MetaGrid::rebindLiveData()
{
    if (!axisMode_) {
        // Attaching starts the samples, so a disabled grid has to unsubscribe straight after it.
        follower_.attach(model_.get(), this);
        if (!IsEnabled())
            follower_.unsubscribe();
    }
    // Samples received from the earlier source must not count towards the new one.
    trails_.clearReceived();
    for (AxisHeader* header : {xHeader_.get(), yHeader_.get()})
        if (AxisHeaderWindow* window = header ? header->headerWindow() : nullptr)
            window->rebindLiveData();
}

void MetaGrid::setFollowMode(FollowMode mode)
{
    const int value = int(mode);
    // A value outside 0 to 2 switches following off.
    followMode_ = value >= 0 && value <= 2 ? mode : FollowMode::Off;
    follower_.setFollowMode(followMode_);
    // The soft weights are dropped when soft following ends, or they would stay highlighted with
    // nothing to update them. A live x of 0 or more shows that there are weights to clear.
    if (followMode_ != FollowMode::Soft && soft_.liveX() >= 0.0) {
        soft_.clear();
        refresh();
    }
    // Takes one step at once with the positions already known, so that the user sees the effect
    // before the next sample.
    applyFollowStep(followMode_);
}

// Moves the highlight to the live position and returns true when something changed. It starts from
// the present selection, which lets the step report that nothing needs doing.
bool MetaGrid::applyFollowStep(FollowMode mode)
{
    IMetaObjectModel* model = model_.get();
    if (!model || !proxy_ || axisMode_)
        return false;
    SiteSelection shown = siteSelection();
    const FollowStepResult result =
        followSelectionStep(*model, *proxy_, follower_, orientation_, mode, shown, liveX_, liveY_);
    if (result == FollowStepResult::None)
        return false;
    // Hard following moves the real selection, which commands then act on. The weights are
    // cleared, so the two highlights are not shown together.
    if (result == FollowStepResult::Hard) {
        soft_.clear();
        setSelection(ModelSelection(shown));
    } else {
        // finishLook gives a selected cell full weight, which would hide the spread weights, so
        // the selection is cleared first.
        clearSelection();
        soft_ = shown;
    }
    refresh();
    return true;
}

// Finds the cell nearest the live position and shifts its rectangle by the remaining fraction.
// There is no box for an axis grid, without a model or Ecu, or while an axis has no usable
// position.
std::optional<wxRect> MetaGrid::positionBoxRect() const
{
    IMetaObjectModel* model = model_.get();
    if (axisMode_ || !model || !proxy_ || !model->getEcu())
        return std::nullopt;
    // Counts are held to 0 to 2, the axes a grid can show. With one dimension the other coordinate
    // keeps its initial 0.
    const int dimensions = std::min(std::max(model->getDimensionCount(), 0), 2);
    if (dimensions == 0)
        return std::nullopt;
    int column = 0;
    int row = 0;
    double fx = 0.0;
    double fy = 0.0;
    for (int axis = 0; axis < dimensions; ++axis) {
        const auto [index, fraction] = follower_.position(axis);
        if (index < 0 || !std::isfinite(fraction))
            return std::nullopt;
        // The follower speaks of source axes; the proxy gives the shown axis and index, so a
        // swapped map gets its box in the right column and row.
        const auto [shownAxis, shownIndex] = proxy_->mapAxisFromSource(axis, index);
        if (shownIndex < 0)
            return std::nullopt;
        // On an inverted axis the neighbouring values lie the other way round, so the fraction
        // changes sign: 0.25 becomes -0.25, and in a cell 40 pixels wide the box moves 10 pixels
        // left. The clamp keeps the shift within half a cell.
        const bool inverted = shownAxis == 0 ? (orientation_ & 2) != 0 : (orientation_ & 4) != 0;
        const double f = std::clamp(inverted ? -fraction : fraction, -0.5, 0.5);
        if (shownAxis == 0) {
            column = shownIndex;
            fx = f;
        } else {
            row = shownIndex;
            fy = f;
        }
    }
    // The follower may still hold a position from before the model shrank.
    if (row >= rowCount() || column >= columnCount())
        return std::nullopt;
    auto* self = const_cast<MetaGrid*>(this);
    wxRect box = self->cellRect(row, column);
    box.x += int(std::lround(fx * box.width));
    box.y += int(std::lround(fy * box.height));
    // Grown by one pixel, its top one pixel lower (the drawn grid's box).
    box.x -= 1;
    // With no shift, a cell at (100, 50) of 40 by 18 pixels gives a box at (99, 50) of 42 by 19.
    box.width += 2;
    box.height += 1;
    return box;
}

void MetaGrid::drawOverlay(wxDC& dc, const wxRect& rect)
{
    // The base class draws first, so that the box lies on top of its overlay.
    AbstractModelGrid::drawOverlay(dc, rect);
    const std::optional<wxRect> box = positionBoxRect();
    // Three nested frames need a few pixels; a smaller box is left out.
    if (!box || box->width < 3 || box->height < 3)
        return;
    const wxColour outline = themeColour(MetaGrid2::CursorOutlineColour, *wxBLACK);
    const wxColour cursor = themeColour(MetaGrid2::CursorColour, wxColour(0, 160, 0));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    wxRect r = *box;
    // The cursor colour runs between two outlines, so it stands out on any cell colour. A box of
    // 42 by 19 gives frames of 42 by 19, 40 by 17 and 38 by 15.
    for (const wxColour* colour : {&outline, &cursor, &outline}) {
        dc.SetPen(wxPen(*colour));
        dc.DrawRectangle(r);
        r.Deflate(1);
    }
}

bool MetaGrid::Enable(bool enable)
{
    const bool changed = AbstractModelGrid::Enable(enable);
    for (AxisHeader* header : {xHeader_.get(), yHeader_.get()})
        if (AxisHeaderWindow* window = header ? header->headerWindow() : nullptr)
            window->Enable(enable);
    // A disabled grid takes no live samples. This runs even if the state did not change.
    if (!axisMode_) {
        if (enable)
            follower_.subscribe();
        else
            follower_.unsubscribe();
    }
    // Cleared on both switches, so that samples from before a pause do not carry over to those
    // after it.
    trails_.clearReceived();
    return changed;
}

// ---- Keys -------------------------------------------------------------------

void MetaGrid::onCharHook(wxKeyEvent& event)
{
    // While a cell is being edited its keys belong to the editor; taking them here would move the
    // selection instead of the text cursor.
    if (editorFor(-1, -1, false)) {
        event.Skip();
        return;
    }
    dispatcher_.onKey(event);
}

bool MetaGrid::crossIntoHeader(int dx, int dy)
{
    // Handles the step out of the first row or column into the axis header beside it; any other
    // move returns false and is left to the grid.
    const ModelIndex current = currentIndex();
    if (!current.isValid())
        return false;
    AxisHeader* header = nullptr;
    int along = 0;
    // Up from row 0, column 3 goes to column 3 of the x header. Left from row 2, column 0 goes to
    // row 2 of the y header. Diagonal steps do not cross.
    if (dy < 0 && dx == 0 && current.row() == 0) {
        header = xHeader_.get();
        along = current.column();
    } else if (dx < 0 && dy == 0 && current.column() == 0) {
        header = yHeader_.get();
        along = current.row();
    }
    AxisHeaderWindow* window = header ? header->headerWindow() : nullptr;
    // Without a header, or with one that shows nothing, the key falls back to an ordinary move.
    if (!window || !window->axisGrid()->model())
        return false;
    MetaGrid* grid = window->axisGrid();
    const ModelIndex target =
        header == xHeader_.get() ? grid->makeCellIndex(0, along) : grid->makeCellIndex(along, 0);
    // The cell is selected before the focus moves, so the header grid has a current cell when the
    // next key arrives. This grid's own selection stays.
    grid->setSelection(ModelSelection(target));
    grid->SetFocus();
    return true;
}

bool MetaGrid::Keys::moveSelection(int dx, int dy)
{
    // The header is tried first, since an ordinary move at the edge would use up the key. The base
    // method is named explicitly, so the call does not come back here.
    if (grid_.crossIntoHeader(dx, dy))
        return true;
    return grid_.AbstractModelGrid::moveSelection(dx, dy);
}

bool MetaGrid::Keys::moveCursor(int dx, int dy)
{
    return moveSelection(dx, dy);
}

bool MetaGrid::Keys::extendSelection(int dx, int dy)
{
    // Extending does not cross into a header, because a selection belongs to one grid. The key
    // counts as used even at the edge.
    grid_.AbstractModelGrid::extendSelection(dx, dy);
    return true;
}

bool MetaGrid::Keys::copyFill(int dx, int dy)
{
    IMetaObjectModel* model = grid_.proxy_ && grid_.model_ ? grid_.proxy_.get() : nullptr;
    // A copy, not a reference, because the move below changes the grid's selection.
    const ModelSelection before = grid_.selection();
    if (!model || before.isEmpty())
        return false;
    // Sized to the grid as shown, so the source and target sites share the same coordinates.
    const auto sitesOf = [model](const ModelSelection& selection) {
        SiteSelection sites;
        sites.resize(std::uint32_t(std::max(model->columnCount(), 0)),
                     std::uint32_t(std::max(model->rowCount(), 0)));
        sites.assign(selection);
        return sites;
    };
    // Values are taken before the move, while the selection still marks their cells.
    const ClipboardSites snapshot = ClipboardSites::copyFrom(*model, sitesOf(before));
    EditGroup group(model, translate("Copy Fill"));
    // Uses the base move, so filling stops at the edge and does not jump into a header. When
    // nothing moves, nothing is pasted, yet the key is used up.
    if (!grid_.AbstractModelGrid::moveSelection(dx, dy))
        return true;
    // With the cell at row 1, column 2 selected and a step of one to the right, its value is
    // written to row 1, column 3. That cell is then the selection, so repeating the key fills on
    // along the row.
    snapshot.paste(*model, sitesOf(grid_.selection()), nullptr);
    return true;
}

bool MetaGrid::Keys::stepValue(int direction, int kind, bool scaled)
{
    IMetaObjectModel* model = grid_.proxy_ && grid_.model_ ? grid_.proxy_.get() : nullptr;
    if (!model || grid_.selection().isEmpty())
        return false;
    // Kind 0 takes the normal step and kind 1 the large one; other kinds step by 1. With the
    // constructor's settings these are 1, 16 and 1.
    const double step = kind == 0   ? grid_.dispatcher_.step()
                        : kind == 1 ? grid_.dispatcher_.largeStep()
                                    : 1.0;
    stepSelectionValue(*model, grid_.selection(), direction, step, scaled);
    return true;
}

bool MetaGrid::Keys::clearSelection()
{
    grid_.AbstractModelGrid::clearSelection();
    return true;
}

bool MetaGrid::Keys::startEdit(const String& text, wxWindow** popup)
{
    IMetaObjectModel* model = grid_.proxy_ && grid_.model_ ? grid_.proxy_.get() : nullptr;
    if (!model || !grid_.model_->isWritable())
        return false;
    const ModelSelection& selection = grid_.selection();
    // With nothing selected there is nothing to set, but the key still counts as used.
    if (selection.isEmpty())
        return true;
    // The popup gets all the selected sites, not just the current cell, and starts with the text
    // typed so far. It writes through the proxy, whose coordinates the sites use.
    auto* window = new SetValuePopupWindow(&grid_, &grid_, model, grid_.siteSelection(), text,
                                           translate("Set site value(s)"));
    window->SetFont(grid_.GetFont());
    const ModelIndex first = selection.at(0);
    // Placed by the first selected cell. A negative row or column is taken as 0.
    const wxRect cell =
        grid_.cellRectInViewport(std::max(first.row(), 0), std::max(first.column(), 0));
    // The cell's position is relative to the viewport, while a popup is placed in screen
    // coordinates.
    window->placeNear(
        wxRect(grid_.viewport()->ClientToScreen(cell.GetPosition()), cell.GetSize()));
    window->popup();
    if (popup)
        *popup = window;
    return true;
}

bool MetaGrid::Keys::cancelEdit()
{
    // False tells the caller that no editor was open, so the key is still free for another use.
    if (!grid_.editorFor(-1, -1, false))
        return false;
    grid_.closeEditor(CloseEditorAction::Cancel);
    return true;
}

void MetaGrid::Keys::navigate(wxNavigationKeyEvent& event)
{
    // Just the direction is passed on. The grid itself navigates, so the focus leaves it for the
    // next or previous window.
    grid_.Navigate(event.GetDirection() ? wxNavigationKeyEvent::IsForward
                                        : wxNavigationKeyEvent::IsBackward);
}

wxWindow* MetaGrid::Keys::currentCellPosition(wxRect& cell)
{
    const ModelIndex current = grid_.currentIndex();
    if (!current.isValid())
        return nullptr;
    // The rectangle is relative to the viewport, which is why the viewport and not the grid is
    // returned. With no current cell the rectangle is left untouched.
    cell = grid_.cellRectInViewport(current.row(), current.column());
    return grid_.viewport();
}

// ---- Commands ---------------------------------------------------------------

SiteSelection MetaGrid::siteSelection() const
{
    SiteSelection sites;
    // The size is set before the selection is assigned. The counts are held at 0 or more, because
    // a negative one would turn into a huge unsigned number.
    sites.resize(std::uint32_t(std::max(columnCount(), 0)), std::uint32_t(std::max(rowCount(), 0)));
    sites.assign(selection());
    return sites;
}

void MetaGrid::selectAllCells()
{
    // An empty grid would ask for an index of -1 below.
    if (rowCount() <= 0 || columnCount() <= 0)
        return;
    ModelSelection all;
    all.selectRange(makeCellIndex(0, 0), makeCellIndex(rowCount() - 1, columnCount() - 1));
    setSelection(all);
}

void MetaGrid::selectRows()
{
    // The current cell decides, and the first selected one stands in for it. Even if several rows
    // were selected, one whole row results: from row 2 of a grid with 5 columns, cells (2, 0) to
    // (2, 4).
    const ModelIndex current = currentIndex().isValid() ? currentIndex()
                               : selection().isEmpty()  ? ModelIndex()
                                                        : selection().at(0);
    if (!current.isValid() || columnCount() <= 0)
        return;
    ModelSelection rows;
    rows.selectRange(makeCellIndex(current.row(), 0),
                     makeCellIndex(current.row(), columnCount() - 1));
    setSelection(rows);
}

void MetaGrid::selectColumns()
{
    // The same choice as in selectRows, turned to columns: the result is the one column of the
    // current or first selected cell.
    const ModelIndex current = currentIndex().isValid() ? currentIndex()
                               : selection().isEmpty()  ? ModelIndex()
                                                        : selection().at(0);
    if (!current.isValid() || rowCount() <= 0)
        return;
    ModelSelection columns;
    columns.selectRange(makeCellIndex(0, current.column()),
                        makeCellIndex(rowCount() - 1, current.column()));
    setSelection(columns);
}

void MetaGrid::interpolateSelection(int kind)
{
    if (!proxy_ || !model_ || selection().isEmpty())
        return;
    // The group lives until the method returns, so it spans all the writes of the interpolation
    // under one name. The kind goes to the proxy unchanged.
    EditGroup group(proxy_.get(), translate("Interpolate"));
    proxy_->interpolate(selection(), kind);
}

void MetaGrid::copySelection()
{
    if (!proxy_ || !model_ || selection().isEmpty())
        return;
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it is not deleted here. If the
        // clipboard cannot be opened, nothing is copied and it keeps its contents.
        wxTheClipboard->SetData(new MetaClipboardData(*proxy_, siteSelection()));
        wxTheClipboard->Close();
    }
}

void MetaGrid::pasteSelection()
{
    if (!proxy_ || !model_)
        return;
    MetaClipboardData data;
    bool got = false;
    if (wxTheClipboard->Open()) {
        // The clipboard is closed again before the values are written, so that other programs are
        // not kept waiting during a large paste.
        got = wxTheClipboard->GetData(data);
        wxTheClipboard->Close();
    }
    // Pasting goes through the proxy at the selected sites. Without data in this format nothing is
    // written.
    if (got)
        data.paste(*proxy_, siteSelection(), nullptr);
}

void MetaGrid::onScroll(wxScrollWinEvent& event)
{
    const wxEventType type = event.GetEventType();
    // Page steps are handled here; line steps, thumb moves and the rest go to the base class.
    if (type != wxEVT_SCROLLWIN_PAGEUP && type != wxEVT_SCROLLWIN_PAGEDOWN) {
        AbstractModelGrid::onScroll(event);
        return;
    }
    const bool vertical = event.GetOrientation() == wxVERTICAL;
    const wxSize page = viewport() ? viewport()->GetClientSize() : GetClientSize();
    // A page is the visible part of the cells. With a viewport 300 pixels high and a start of 450,
    // page up goes to 150, and once more to 0, where the lower limit holds.
    const int step = (vertical ? page.y : page.x) * (type == wxEVT_SCROLLWIN_PAGEUP ? -1 : 1);
    wxPoint start = viewStart();
    if (vertical)
        start.y = std::max(0, start.y + step);
    else
        start.x = std::max(0, start.x + step);
    scrollToPixel(start);
    // The headers have to move with the cells, or they would label the wrong columns and rows.
    layoutHeaders();
    // Read back after scrolling, because the position reached may differ from the one asked for at
    // the far end; listeners get the real one.
    const wxPoint now = viewStart();
    scrolled.emit(now.x, now.y);
}

void MetaGrid::onSettingsChanged(gw::SettingsChangedEvent& event)
{
    // Skipped first, so that other handlers of the same event see it as well.
    event.Skip();
    // The opacity is kept in a member and has to be fetched again; the colour mode and the bold
    // setting are read from the settings at each use.
    softIntensity_ = UserSettings::instance().options().gridSelectionOpacity;
    requestLayout();
    refresh();
}

// ---- Settings ---------------------------------------------------------------

void MetaGrid::serialize(Archive& archive)
{
    // One method for both directions: when saving, the locals carry the present values out, and
    // when loading they are overwritten and applied at the end. Element names and their order form
    // the layout's format.
    String style = cp::gridStyleText(gridStyle_);
    transferElement(archive, L"style", style);
    std::int32_t orient = orientation_;
    transferElement(archive, L"orient", orient);
    ModelIdentity identity;
    if (!archive.loading() && model_ && model_->getObject())
        identity = model_->getModelID();
    {
        ArchiveElement element(L"model", archive);
        if (element)
            identity.serialize(archive);
    }
    // Loaded sizes wait here, with -1 for none, until the model is set. Storing them at once would
    // let a header destroyed on the way overwrite them.
    std::array<int, 2> loadedSizes{-1, -1};
    const auto headerElement = [&](int axis, const wchar_t* name) {
        AxisHeader* header = axis == 0 ? xHeader_.get() : yHeader_.get();
        AxisHeaderWindow* window = header ? header->headerWindow() : nullptr;
        // An axis without a header is left out of the saved layout.
        if (!archive.loading() && !window)
            return;
        ArchiveElement element(name, archive);
        if (!element)
            return;
        std::int32_t size = window ? window->thickness() : thickness_[std::size_t(axis)];
        transferElement(archive, L"size", size);
        if (archive.loading())
            loadedSizes[std::size_t(axis)] = headerSizeFromLayout(size);
        ArchiveElement grid(L"grid", archive);
        if (!grid || !window)
            return;
        // The header grid's own settings; files from older versions hold only
        // the column widths here.
        MetaGrid* axisGrid = window->axisGrid();
        // The header's grid is saved by this same method. The nesting ends there, since an axis
        // grid has no headers. When loading, a missing style element shows that the settings were
        // not stored.
        if (!archive.loading() || archive.hasElement(L"style"))
            axisGrid->serialize(archive);
        axisGrid->serializeColumnWidths(archive, L"cols");
    };
    if (!archive.loading()) {
        // The y axis comes before the x axis in both directions; keep the two pairs of calls
        // alike.
        headerElement(1, L"yaxis");
        headerElement(0, L"xaxis");
        return;
    }
    const int flags = cp::gridStyleFromText(style);
    IMetaObjectModel* model = model_.get();
    ISession* session = model ? model->getSession() : nullptr;
    // The stored identity is resolved through the present model's session. If there is no such
    // session or no match, the present model stays.
    if (session && session->modelManager() && !identity.name.empty())
        if (IMetaObjectModel* found = session->modelManager()->modelForId(identity))
            model = found;
    // Read before the model is set, so the grid settings go to the headers that exist now.
    headerElement(1, L"yaxis");
    headerElement(0, L"xaxis");
    // The members are set directly and not through their setters, so that setObjectModel below
    // rebinds and lays out once with both in place.
    orientation_ = orient & 7;
    gridStyle_ = flags;
    setObjectModel(model);
    for (int axis = 0; axis < 2; ++axis) {
        // Goes in after setObjectModel, because destroying a header there stores its thickness in
        // the same member. applyHeaderFlags then hands the loaded size to the window.
        if (loadedSizes[std::size_t(axis)] > 0)
            thickness_[std::size_t(axis)] = loadedSizes[std::size_t(axis)];
        applyHeaderFlags(axis);
    }
}

int headerSizeFromLayout(long long size)
{
    // Sizes from 1 to 9999 are kept, so 120 stays 120, while 0, -5 and 10000 become -1 for none.
    // The test is made on the wide type, before the cast could cut off a large number.
    return size >= 1 && size <= 9999 ? int(size) : -1;
}

void registerMetaGrid()
{
    WindowFactory& factory = WindowFactory::instance();
    // The test makes repeated calls harmless. The grids made here use the constructor's default
    // for axis mode.
    if (!factory.isRegistered("MetaGrid"))
        factory.registerClass("MetaGrid",
                              [](wxWindow* parent) -> wxWindow* { return new MetaGrid(parent); });
}

} // namespace korr
