/*
 * Draws a small target for the live position on a map's two axes: four nested squares, a crosshair
 * at the point, and one filled area coloured by whether the point is close enough to the centre.
 * Ticks from the shared animation timer drive two axis watches, whose callbacks ask for a redraw.
 * The redraw turns the watched values into a fraction per axis, applies the orientation and passes
 * both to siteTargetLayout, which does the geometry without any window. Setting a model rebuilds
 * the lookups and watches and drops the tracked grid, so loading and both ways of setting the view
 * object end there. Ticks start when the view is shown or gets a model while shown, and stop on
 * hiding and destruction.
 */
#include "app/graphs/MapSiteTargetView.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ModelManager.h"
#include "app/grids/GridPanels.h"
#include "app/session/Session.h"
#include "app/views/IViewSession.h"
#include "app/workspace/Views.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Menu.h"

#include <algorithm>
#include <cmath>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace korr {

namespace {

namespace gw = gui::wx;

std::vector<MapSiteTargetView*>& siteTargetViews()
{
    // Created on first use, so the order of static initialisation across translation units does
    // not matter.
    static std::vector<MapSiteTargetView*> list;
    return list;
}

struct TargetColourRow
{
    const char* key;
    ColourRgba light;
    ColourRgba dark;
};

// The rows must stand in the order of the view's colour enumeration: reloadColours uses one index
// for both this table and colours_.
const TargetColourRow kTargetColours[MapSiteTargetView::ColourCount] = {
    {"Preferences/GaugeBackground", {255, 255, 255, 255}, {43, 43, 43, 255}},
    {"Preferences/GaugeText", {0, 0, 0, 255}, {224, 224, 224, 255}},
    {"Preferences/GaugeAxis", {64, 64, 64, 255}, {200, 200, 200, 255}},
    {"Preferences/GaugeMinorAxis", {128, 128, 128, 255}, {128, 128, 128, 255}},
    {"Preferences/TargetProgrammable", {255, 200, 0, 255}, {255, 200, 0, 255}},
    {"Preferences/TargetNotProgrammable", {255, 0, 0, 255}, {220, 40, 40, 255}},
};

bool holds(const wxRect& r, const wxPoint& p)
{
    // Both ends are inclusive: a rectangle at x 53 with width 36 holds the columns 53 to 88. A
    // rectangle of zero width or height holds nothing.
    return p.x >= r.x && p.x <= r.x + r.width - 1 && p.y >= r.y && p.y <= r.y + r.height - 1;
}

wxColour targetWx(const ColourRgba& c)
{
    return wxColour(c.red, c.green, c.blue, c.alpha);
}

} // namespace

// Pure geometry for a w by h bitmap. dx and dy are offsets from the centre in parts of the full
// size, so -0.5 and 0.5 are the edges. The flags are 1 swap, 2 invert X, 4 invert Y.
SiteTargetLayout siteTargetLayout(int w, int h, double dx, double dy, int flags)
{
    SiteTargetLayout out;
    // W and H are the last pixel indexes. The clamp keeps an empty bitmap at 0, where all squares
    // shrink to one pixel.
    const int W = std::max(w - 1, 0);
    const int H = std::max(h - 1, 0);
    if (!std::isfinite(dx))
        dx = -0.5;
    if (!std::isfinite(dy))
        dy = -0.5;
    // The swap comes before the signs, so the inversions act on the screen axes and not on the
    // map's. With dx 0.2, dy -0.1 and flags 5, a is -0.1 and b is 0.2: the point lies left of the
    // centre and above it. With flags 1, b becomes -0.2 and the point falls below.
    double a = (flags & 1) ? dy : dx;
    double b = (flags & 1) ? dx : dy;
    if (flags & 2)
        a = -a;
    if (!(flags & 4))
        b = -b;
    out.a = a;
    out.b = b;
    for (int k = 1; k <= 4; ++k) {
        // The squares take 25, 50, 75 and 100 percent of the size. For w = 141, W is 140 and the
        // first has sw 35 and starts at 70 - 17 = 53, covering 53 to 88; the fourth covers 0 to
        // 140.
        const double s = k * 0.25;
        const int sw = int(W * s);
        const int sh = int(H * s);
        out.squares[std::size_t(k - 1)] = wxRect(W / 2 - sw / 2, H / 2 - sh / 2, sw + 1, sh + 1);
    }
    // Screen rows grow downwards, so b is subtracted from H: with H = 140 and b = 0.25 the row is
    // 140 - (35 + 70) = 35, above the centre.
    out.point = wxPoint(int(W * a + W / 2), int(H - (H * b + H / 2)));
    const auto corners = [](const wxRect& r) {
        // Corners lie on pixel centres, hence the half pixel, so the filled area meets the
        // outlines that drawTarget strokes with the same offset.
        const double l = r.x + 0.5;
        const double t = r.y + 0.5;
        const double rr = r.x + r.width - 1 + 0.5;
        const double bb = r.y + r.height - 1 + 0.5;
        return std::array<wxRealPoint, 4>{wxRealPoint(l, t), wxRealPoint(rr, t),
                                          wxRealPoint(rr, bb), wxRealPoint(l, bb)};
    };
    // The innermost square has no ring inside it, so it is filled whole instead of as a trapezoid.
    if (holds(out.squares[0], out.point)) {
        out.filled = 1;
        out.programmable = true;
        const auto c = corners(out.squares[0]);
        out.fill.assign(c.begin(), c.end());
        return out;
    }
    // The squares are nested, so the search must run from small to large: the first hit names the
    // ring the point is in.
    for (int k = 2; k <= 4; ++k)
        if (holds(out.squares[std::size_t(k - 1)], out.point)) {
            out.filled = k;
            break;
        }
    // A point outside the largest square, more than about half the size from the centre, leaves
    // the fill polygon empty.
    if (out.filled == 0)
        return out;
    // The limit of 0.25 is inclusive and matches the edge of the second square. With W = 140, a =
    // 0.25 gives column 105, the last one of that square (35 to 105), and still counts as
    // programmable.
    out.programmable = !(std::fabs(a) > 0.25 || std::fabs(b) > 0.25);
    // The fill is the side of the ring facing the point, a trapezoid between the outer and the
    // next inner square. filled is at least 2 here, so the inner index is valid.
    const auto o = corners(out.squares[std::size_t(out.filled - 1)]);
    const auto i = corners(out.squares[std::size_t(out.filled - 2)]);
    // Corners 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
    if (std::fabs(a) > std::fabs(b)) {
        // The larger offset picks the side: left or right here. Equal offsets go to the other
        // branch, so a = b = -0.5 fills the bottom side.
        if (a < 0)
            out.fill = {o[0], i[0], i[3], o[3]};
        else
            out.fill = {o[1], i[1], i[2], o[2]};
    } else {
        if (b < 0)
            out.fill = {o[3], i[3], i[2], o[2]};
        else
            out.fill = {o[0], i[0], i[1], o[1]};
    }
    return out;
}

MapSiteTargetView::MapSiteTargetView(wxWindow* parent)
    : txcore::AppViewPanel(parent, "MapSiteTargetView", wxTAB_TRAVERSAL)
{
    // wxWidgets then leaves the background to the paint handler, which covers the whole area
    // itself; erasing it first would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const int dpi = gw::dpiPercent(this);
    setBestSize(wxSize(140 * dpi / 100, 140 * dpi / 100));
    SetMinSize(wxSize(50, 50));
    reloadColours();
    canvas_.attach(this, gw::Canvas::painter<&MapSiteTargetView::drawTarget>(this));
    xWatch_.setCallback([this] { onLiveValue(); });
    yWatch_.setCallback([this] { onLiveValue(); });
    siteTargetViews().push_back(this);
}

MapSiteTargetView::~MapSiteTargetView()
{
    // The tick handler captures this, so it has to be disconnected before the members go.
    stopTicks();
    auto& list = siteTargetViews();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<MapSiteTargetView*>& MapSiteTargetView::instances()
{
    return siteTargetViews();
}

gw::Icon MapSiteTargetView::icon()
{
    return gw::loadIcon("map-target.png");
}

void MapSiteTargetView::reloadColours()
{
    const bool dark = gw::isDarkTheme();
    for (int i = 0; i < ColourCount; ++i) {
        gw::SmartColour colour;
        // A preference that fails to parse or is not set falls back to the default of the current
        // theme.
        if (colour.parse(String(kTargetColours[i].key)) && colour.isSet())
            colours_[std::size_t(i)] = colour.value();
        else
            colours_[std::size_t(i)] = dark ? kTargetColours[i].dark : kTargetColours[i].light;
    }
}

void MapSiteTargetView::redrawTarget()
{
    canvas_.invalidate(true);
}

void MapSiteTargetView::setModel(IMetaObjectModel* model)
{
    model_ = model;
    viewObject_ = model ? model->getObject() : nullptr;
    xLookup_ = model ? std::make_unique<AxisLookup>(model, 0) : nullptr;
    yLookup_ = model ? std::make_unique<AxisLookup>(model, 1) : nullptr;
    vellora::Ecu* ecu = model ? model->getEcu() : nullptr;
    xWatch_.setEcu(ecu);
    yWatch_.setEcu(ecu);
    // The lookup supplies the axis object to watch; without a model both watches are given null
    // and have nothing to follow.
    xWatch_.setObject(xLookup_ ? xLookup_->refreshAxis() : nullptr);
    yWatch_.setObject(yLookup_ ? yLookup_->refreshAxis() : nullptr);
    // The tracked grid belongs to the former model. Clearing it here makes orientationInUse search
    // the views of the new one.
    trackedGrid_ = nullptr;
    trackedPanel_ = nullptr;
    gridOrientation_.disconnect();
    if (model && IsShown())
        startTicks();
    redrawTarget();
    // The usual case ends here: the map exists and no notice is up, so no sizer is needed. A null
    // model goes on, because a notice left from before must be removed.
    if (model && model->getObject() && !missing_)
        return;
    if (!GetSizer())
        SetSizer(new wxBoxSizer(wxVERTICAL));
    const bool missing = model && !model->getObject();
    if (missing) {
        // One notice however often a missing map is set.
        if (!missing_) {
            // The map's own name (a placeholder's title adds its kind).
            String name = model->getModelID().name;
            if (name.empty())
                name = model->getTitle();
            missing_ = showUnavailableNotice(this, name, session());
        }
        if (!GetSizer()->GetItem(missing_))
            GetSizer()->Add(missing_, 1, wxEXPAND);
    } else if (missing_) {
        // Detach only takes the window out of the sizer; Destroy then deletes it, and the null
        // pointer lets a later missing map show a new notice.
        GetSizer()->Detach(missing_);
        missing_->Destroy();
        missing_ = nullptr;
    }
    Layout();
}

void MapSiteTargetView::setSession(txcore::IViewSession* session)
{
    txcore::AppViewPanel::setSession(session);
}

void MapSiteTargetView::setViewObject(txcore::IViewSession* session, vellora::MetaObject* object)
{
    setSession(session);
    auto* real = dynamic_cast<txcore::Session*>(session);
    setModel(real && object ? real->metaObjectModel(object) : nullptr);
    // Stored after setModel, which overwrites viewObject_ with the model's object or null. This
    // way viewObject() still answers when no model was found.
    viewObject_ = object;
    updateTitle();
}

void MapSiteTargetView::setViewModel(txcore::IViewSession* session, IMetaObjectModel* model)
{
    setSession(session);
    setModel(model);
    viewObject_ = model ? model->getObject() : nullptr;
    updateTitle();
}

vellora::MetaObject* MapSiteTargetView::viewObject() const
{
    IMetaObjectModel* m = model_.get();
    if (vellora::MetaObject* object = m ? m->getObject() : nullptr)
        return object;
    return viewObject_;
}

void MapSiteTargetView::collectReferencedObjects(txcore::ViewObjectList& list)
{
    txcore::ViewObjectList shown;
    collectObjects(shown);
    for (vellora::MetaObject* object : shown)
        appendChannelsBehind(object, list);
}

void MapSiteTargetView::collectObjects(txcore::ViewObjectList& list)
{
    // The axis objects come first, then the map; whatever is absent is skipped, so the list may
    // stay empty.
    if (vellora::EcuObject* x = xWatch_.object())
        list.push_back(x);
    if (vellora::EcuObject* y = yWatch_.object())
        list.push_back(y);
    if (IMetaObjectModel* m = model_.get())
        if (vellora::MetaObject* object = m->getObject())
            list.push_back(object);
}

void MapSiteTargetView::setTrackGridOrientation(bool on)
{
    trackGrid_ = on;
    redrawTarget();
}

void MapSiteTargetView::setOrientationBit(int bit, bool on)
{
    if (bit < 0 || bit > 2)
        return;
    // With orientation 4, switching bit 0 on gives 5; switching bit 2 off then gives 1. Bits 0, 1
    // and 2 are the flags 1, 2 and 4 of siteTargetLayout.
    orientation_ = on ? orientation_ | (1 << bit) : orientation_ & ~(1 << bit);
    redrawTarget();
}

MapGridPanel* MapSiteTargetView::trackedGrid() const
{
    // trackedPanel_ is a plain pointer and may be read only while trackedGrid_ is set.
    return trackedGrid_ ? trackedPanel_ : nullptr;
}

int MapSiteTargetView::orientationInUse()
{
    if (!trackGrid_)
        return orientation_ & 7;
    IMetaObjectModel* m = model_.get();
    // The search runs while drawing and repeats on each draw until the model has a grid view;
    // until then the view's own bits apply. The first grid found is kept, and its orientation
    // signal triggers a redraw.
    if (!trackedGrid_ && m) {
        for (IModelView* view : m->getViews())
            if (auto* grid = dynamic_cast<MapGridPanel*>(view)) {
                trackedPanel_ = grid;
                trackedGrid_ = static_cast<GuardedObject*>(grid);
                gridOrientation_ =
                    grid->orientationChanged.connect(this, [this] { redrawTarget(); });
                break;
            }
    }
    if (trackedGrid_)
        return trackedPanel_->orientation() & 7;
    return orientation_ & 7;
}

void MapSiteTargetView::distances(double& dx, double& dy)
{
    // Each axis keeps -0.5 if it has no lookup, no value or no position. The point then sits on
    // the edge and, being beyond 0.25, is drawn as not programmable.
    dx = -0.5;
    dy = -0.5;
    const auto look = [](AxisLookup* lookup, txcore::ParameterHandler& watch, double& d) {
        const auto value = watch.value();
        if (!lookup || !value)
            return;
        int index = -1;
        double fraction = 0.0;
        if (lookup->positionFromRaw(vellora::Var::ofDouble(*value), &index, &fraction) &&
            index >= 0)
            d = fraction;
    };
    look(xLookup_.get(), xWatch_, dx);
    look(yLookup_.get(), yWatch_, dy);
}

void MapSiteTargetView::drawTarget(wxBitmap& bitmap)
{
    // Read again on every draw, so a changed preference or theme shows at the next repaint.
    reloadColours();
    double dx = 0.0;
    double dy = 0.0;
    distances(dx, dy);
    last_ = siteTargetLayout(bitmap.GetWidth(), bitmap.GetHeight(), dx, dy, orientationInUse());
    const int W = std::max(bitmap.GetWidth() - 1, 0);
    const int H = std::max(bitmap.GetHeight() - 1, 0);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(targetWx(colours_[Background])));
    dc.Clear();
    // Declared after dc and therefore destroyed before it, so the graphics context finishes while
    // its bitmap is still selected. If none can be created, only the background is drawn.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc)
        return;
    // The fill goes first so that the outlines, diagonals and crosshair stay visible on top of it.
    if (!last_.fill.empty()) {
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(
            wxBrush(targetWx(colours_[last_.programmable ? Programmable : NotProgrammable])));
        wxGraphicsPath path = gc->CreatePath();
        path.MoveToPoint(last_.fill[0].x, last_.fill[0].y);
        for (std::size_t i = 1; i < last_.fill.size(); ++i)
            path.AddLineToPoint(last_.fill[i].x, last_.fill[i].y);
        path.CloseSubpath();
        gc->FillPath(path);
    }
    gc->SetPen(wxPen(targetWx(colours_[Axis]), 1));
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    for (const wxRect& r : last_.squares)
        gc->DrawRectangle(r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1);
    const wxRect& inner = last_.squares[0];
    const double il = inner.x + 0.5;
    const double it = inner.y + 0.5;
    const double ir = inner.x + inner.width - 1 + 0.5;
    const double ib = inner.y + inner.height - 1 + 0.5;
    // Diagonals join the corners of the bitmap to those of the innermost square; they bound the
    // trapezoids that can be filled.
    gc->StrokeLine(0, 0, il, it);
    gc->StrokeLine(W, 0, ir, it);
    gc->StrokeLine(0, H, il, ib);
    gc->StrokeLine(W, H, ir, ib);
    gc->StrokeLine(last_.point.x + 0.5, 0, last_.point.x + 0.5, H + 1);
    gc->StrokeLine(0, last_.point.y + 0.5, W + 1, last_.point.y + 0.5);
}

void MapSiteTargetView::onLiveValue()
{
    // A hidden view skips the redraw.
    if (IsShown())
        redrawTarget();
}

void MapSiteTargetView::startTicks()
{
    xWatch_.start();
    yWatch_.start();
    // Both Show and setModel can call this repeatedly. The test keeps a single connection, as a
    // second one would tick the watches twice per timer step.
    if (!tickConnection_.isConnected())
        if (gw::AnimTimer* timer = gw::AnimTimer::shared())
            tickConnection_ = timer->connect([this] {
                xWatch_.tick();
                yWatch_.tick();
            });
}

void MapSiteTargetView::stopTicks()
{
    xWatch_.stop();
    yWatch_.stop();
    tickConnection_.disconnect();
}

bool MapSiteTargetView::Show(bool show)
{
    if (show)
        startTicks();
    else
        stopTicks();
    return txcore::AppViewPanel::Show(show);
}

void MapSiteTargetView::refresh()
{
    redrawTarget();
}

void MapSiteTargetView::addContextMenuItems(gw::MenuPopup& menu, txcore::MenuStyle style,
                                            wxContextMenuEvent* event)
{
    // The menu callbacks copy this guard, since they may run after the view has gone. The view
    // class is fixed when the menu is built, but the object is read at the click.
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    vellora::MetaObject* object = viewObject();
    gw::MenuPopup* views = menu.appendSubMenu(translate("View"), gw::loadIcon("map-grid.png"));
    const auto item = [&](const char* label, const char* help, const char* icon, String viewClass) {
        views->appendItemWithHelp(translate(label), translate(help), gw::loadIcon(icon),
                                  [this, alive, viewClass] {
                                      if (alive)
                                          openCompanionView(*this, viewObject(), viewClass);
                                  });
    };
    item("View Grid", "Display the grid view for this map.", "map-grid.png",
         txcore::Views::gridClass(object));
    item("View Graph", "Display the graph view for this map.", "map-graph.png",
         txcore::Views::graphClass(object));
    item("View Slice", "Display a slice view for this map.", "map-slice.png",
         txcore::Views::sliceClass(object));
    txcore::AppViewPanel::addContextMenuItems(menu, style, event);
}

void MapSiteTargetView::defineProperties(PropertyModel& model)
{
    txcore::AppViewPanel::defineProperties(model);
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    const auto text = [](const char* t) { return translate(String(t)); };
    PropertyCategory* category =
        model.findOrAddCategory(String("orientation"), text("Orientation"));
    {
        BoolPropertyPolicy policy;
        policy.setDefault(true);
        auto p = makeProperty(
            policy,
            describeProperty(String("track_grid_orient"), text("Track Grid Orientation"),
                             text("Match the orientation of the firs grid view on the same "
                                  "object as this view.")),
            [this, alive] { return alive && trackGrid_; },
            [this, alive](bool on) {
                if (alive)
                    setTrackGridOrientation(on);
            });
        model.addProperty(p.get(), category);
    }
    // These properties edit the view's own bits. They are stored but have no visible effect while
    // a tracked grid supplies the orientation. The getter returns false once the view is gone.
    const auto bit = [&](const char* key, const char* label, const char* hint, int b) {
        BoolPropertyPolicy policy;
        policy.setDefault(false);
        auto p = makeProperty(
            policy, describeProperty(String(key), text(label), text(hint)),
            [this, alive, b] { return alive && (orientation_ & (1 << b)) != 0; },
            [this, alive, b](bool on) {
                if (alive)
                    setOrientationBit(b, on);
            });
        model.addProperty(p.get(), category);
    };
    bit("swap_xy", "Swap X and Y", "Swaps X and Y axes.", 0);
    bit("invert_x", "Invert X", "Inverts the X axis.", 1);
    bit("invert_y", "Invert Y", "Inverts the Y axis.", 2);
}

void MapSiteTargetView::serialize(Archive& archive)
{
    const bool loading = archive.loading();
    adoptLayoutSession(*this, archive);
    // The session adopted for the layout is remembered, because the base class may leave the view
    // without one after loading; the model lookup below needs it.
    txcore::IViewSession* kept = session();
    txcore::AppView::serialize(archive);
    if (loading && !session())
        setSession(kept);
    int orient = orientation_;
    transferElement(archive, L"orient", orient);
    const ModelIdentity identity = transferModelIdentity(archive, model_.get());
    if (loading) {
        // Only the three known flags are kept from the file, so a stored 13 loads as 5.
        orientation_ = orient & 7;
        IMetaObjectModel* found = sessionModelOf(session(), identity);
        // A layout naming a map this definition lacks keeps it as the
        // manager's placeholder: the view says the map is not available.
        auto* real = dynamic_cast<txcore::Session*>(session());
        if (!found && !identity.name.empty() && real && real->modelManager())
            found = real->modelManager()->modelForId(identity);
        // If neither the session nor the manager yields a model, the present one is set again.
        setModel(found ? found : model_.get());
        updateTitle();
    }
}

} // namespace korr
