#include "app/audit/AuditNodeMetaObject.h"

#include "app/audit/AuditGraph.h"
#include "app/audit/AuditNodeKinds.h"
#include "app/audit/AuditNodeRegistry.h"
#include "app/audit/AuditRenderContext.h"
#include "app/audit/AuditServices.h"
#include "app/calmodel/ModelIdentity.h"
#include "app/dashboard/controls/PotView.h"
#include "app/session/Session.h"
#include "app/value_editors/ComTypeEditor.h"
#include "app/views/AppView.h"
#include "app/views/IObjectView.h"
#include "app/views/ViewRegistry.h"
#include "app/workspace/ViewKinds.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/LoadIcon.h"

#include <wx/dialog.h>
#include <wx/window.h>

#include <algorithm>
#include <map>

namespace txcore {

namespace {

using Mode = AuditNodeDisplayMode;
using Kind = vellora::MetaObject::TextKind;

bool isMapLike(vellora::MetaObject* o)
{
    return o->asMap() || o->asLogMap() || o->asLogMapTarget();
}

bool isTableLike(vellora::MetaObject* o)
{
    return o->asTable() || o->asParameterTable();
}

} // namespace

AuditNodeMetaObject::AuditNodeMetaObject(AuditGraph* graph) : AuditNode(graph)
{
    const double z = graph->z();
    int w = int(128 * z);
    int h = int(64 * z);
    graph->ceilToGrid(w, h);
    setPixelSize(w, h);
}

AuditNodeMetaObject::~AuditNodeMetaObject()
{
    if (wxDialog* dialog = configDialog_.get())
        dialog->Destroy();
    if (wxWindow* view = embedded_.get())
        view->Destroy();
}

korr::String AuditNodeMetaObject::name() const
{
    return object_ ? object_->text(Kind::DisplayName) : korr::String();
}

void AuditNodeMetaObject::bind(vellora::MetaObject* object)
{
    object_ = object;
    isSwitch_ = hasLiveValue_ = showsUnits_ = false;
    removeAllJunctions();
    if (object_) {
        const int axes = std::max(0, std::min(object_->axisCount(), kAuditMaxJunctions - 4));
        if (axes == 0 && object_->isBit()) {
            isSwitch_ = true;
            addJunction(AuditJunction::in, L"off");
            addJunction(AuditJunction::in, L"on");
        } else {
            static const wchar_t* const names[] = {L"x", L"y", L"z"};
            for (int i = 0; i < axes; ++i)
                addJunction(AuditJunction::in,
                            i < 3 ? korr::String(names[i])
                                  : korr::String(korr::String(L"in.%1").arg(i).str()));
        }
        if (vellora::Parameter* parameter = object_->asParameter()) {
            hasLiveValue_ = true;
            if (isSwitch_) {
                graph->objectsDirty = true;
                addJunction(AuditJunction::in, L"ctrl");
            } else if (parameter->isModifier()) {
                showsUnits_ = true;
            } else {
                addJunction(AuditJunction::in, L"in");
            }
        } else if (object_->asOption()) {
            if (isSwitch_) {
                hasLiveValue_ = true;
                graph->objectsDirty = true;
            } else {
                showsUnits_ = true;
            }
        }
        addJunction(AuditJunction::out, L"out");
    }
    if (hasLiveValue_)
        graph->objectsDirty = true;
    applyDisplayMode();
}

void AuditNodeMetaObject::setObject(vellora::MetaObject* newObject)
{
    struct Kept
    {
        AuditJunction::Side side;
        korr::String name;
        std::vector<AuditJunction*> others;  // ends on other nodes
        std::vector<korr::String> ownOthers; // ends on this node, by idname
        AuditJunction::Direction direction;
    };
    std::map<korr::String, Kept> kept;
    for (AuditJunction* junction : junctions) {
        Kept k{junction->side, junction->name, {}, {}, junction->direction};
        for (AuditEdge* edge : junction->edges) {
            AuditJunction* other = edge->from == junction ? edge->to : edge->from;
            if (!other)
                continue;
            if (other->node == this)
                k.ownOthers.push_back(other->idname);
            else
                k.others.push_back(other);
        }
        kept.emplace(junction->idname, std::move(k));
    }
    bind(newObject);
    for (const auto& [idname, k] : kept) {
        AuditJunction* junction = findJunction(idname);
        if (!junction)
            continue;
        junction->side = k.side;
        junction->name = k.name;
        std::vector<AuditJunction*> ends = k.others;
        for (const korr::String& own : k.ownOthers)
            if (AuditJunction* mine = findJunction(own))
                ends.push_back(mine);
        for (AuditJunction* other : ends) {
            // The other end may have gone with the old junctions of this node.
            if (other->node != this &&
                std::find(graph->nodes.begin(), graph->nodes.end(), other->node) ==
                    graph->nodes.end())
                continue;
            if (other->direction == junction->direction)
                continue;
            if (junction->direction == AuditJunction::out)
                graph->connect(junction, other);
            else
                graph->connect(other, junction);
        }
    }
    invalidate();
}

AuditNodeDisplayMode AuditNodeMetaObject::effectiveMode() const
{
    const Mode m = displayMode;
    if (!object_)
        return Mode::Default;
    if (vellora::Parameter* p = object_->asParameter()) {
        if (p->isModifier())
            return m == Mode::Number || m == Mode::Pot ? m : Mode::Control;
        const bool writable = p->isWritable();
        switch (m) {
        case Mode::Number:
        case Mode::Bar:
        case Mode::Scope:
        case Mode::Tacho:
            return m;
        case Mode::Control:
        case Mode::Pot:
            return writable ? m : Mode::Number;
        default:
            return writable ? Mode::Control : Mode::Number;
        }
    }
    if (object_->asOption())
        return m == Mode::Pot && !isSwitch_ ? Mode::Pot : Mode::Control;
    return m;
}

void AuditNodeMetaObject::applyDisplayMode()
{
    if (wxWindow* view = embedded_.get())
        view->Destroy();
    embedded_ = nullptr;
    icon_ = wxImage();
    fixedHeightView_ = false;
    if (!object_)
        return;
    const Mode m = effectiveMode();
    wxWindow* parent = graph->window;
    wxWindow* view = nullptr;
    const auto gauge = [&](const char* kind) -> wxWindow* {
        if (!parent)
            return nullptr;
        wxWindow* made = korr::ViewRegistry::instance().makeView(korr::String(kind), parent);
        if (auto* app = dynamic_cast<AppView*>(made))
            app->setSession(graph->session);
        if (auto* g = dynamic_cast<IGaugeView*>(made))
            g->setParameter(object_->asParameter());
        return made;
    };
    const auto pot = [&]() -> wxWindow* {
        if (!parent)
            return nullptr;
        auto* made = dynamic_cast<PotView*>(
            korr::ViewRegistry::instance().makeView(korr::String("PotView"), parent));
        if (!made)
            return nullptr;
        made->setSession(graph->session);
        made->selectObject(object_);
        made->setShowSelector(false);
        made->setShowProgramButton(false);
        return made;
    };
    const auto editor = [&]() -> wxWindow* {
        vellora::ComType* type = object_->asComType();
        if (!parent || !type)
            return nullptr;
        fixedHeightView_ = true;
        return korr::createDefaultComTypeEditor(type, parent, vellora::SiteIndex(), 0);
    };
    if (object_->asParameter()) {
        switch (m) {
        case Mode::Number:
            view = gauge("NumberView");
            break;
        case Mode::Bar:
            view = gauge("BarView");
            break;
        case Mode::Scope:
            view = gauge("ScopePanel");
            break;
        case Mode::Tacho:
            view = gauge("TachoView");
            break;
        case Mode::Pot:
            view = pot();
            break;
        default:
            view = editor();
            break;
        }
    } else if (object_->asOption()) {
        view = m == Mode::Pot ? pot() : editor();
    } else if (isMapLike(object_) || isTableLike(object_)) {
        // Grid and Graph embed the object's own views; any other mode its picture.
        const bool map = isMapLike(object_);
        const char* kind = nullptr;
        if (m == Mode::Grid)
            kind = map ? "MapGridPanel" : "TableGridPanel";
        else if (m == Mode::Graph)
            kind = map ? "Graph3D" : "TableGraphView";
        if (kind && parent) {
            view = korr::ViewRegistry::instance().makeView(korr::String(kind), parent);
            if (auto* shown = dynamic_cast<IObjectView*>(view))
                shown->setViewObject(graph->session, object_);
        }
        if (!view) {
            static const wxImage logMap = auditIconImage("logmap-graph.png");
            static const wxImage mapPicture = auditIconImage("map-graph.png");
            static const wxImage table = auditIconImage("table-graph.png");
            icon_ = !map ? table : (object_->asLogMap() ? logMap : mapPicture);
        }
    }
    if (view) {
        view->Show(graph->visible);
        view->SetSize(0, 0, view->GetBestSize().x, view->GetBestSize().y);
        embedded_ = view;
    }
    layoutDirty = true;
}

void AuditNodeMetaObject::setDisplayMode(AuditNodeDisplayMode mode)
{
    if (mode == displayMode)
        return;
    displayMode = mode;
    applyDisplayMode();
    invalidate();
}

void AuditNodeMetaObject::displayModes(std::vector<AuditNodeDisplayMode>& list) const
{
    list.clear();
    if (!object_)
        return;
    if (vellora::Parameter* p = object_->asParameter()) {
        if (isSwitch_)
            list = {Mode::Default};
        else if (p->isModifier())
            list = {Mode::Default, Mode::Number, Mode::Control, Mode::Pot};
        else if (p->isWritable())
            list = {Mode::Default, Mode::Control, Mode::Pot, Mode::Number,
                    Mode::Bar,     Mode::Tacho,   Mode::Scope};
        else
            list = {Mode::Default, Mode::Number, Mode::Bar, Mode::Tacho, Mode::Scope};
    } else if (object_->asOption()) {
        if (isSwitch_)
            list = {Mode::Default};
        else
            list = {Mode::Default, Mode::Control, Mode::Pot};
    } else if (isMapLike(object_) || isTableLike(object_)) {
        list = {Mode::Default, Mode::Icon, Mode::Grid, Mode::Graph};
    } else {
        list = {Mode::Default};
    }
}

void AuditNodeMetaObject::setVisible(bool on)
{
    if (wxWindow* view = embedded_.get())
        if (view->IsShown() != on)
            view->Show(on);
}

void AuditNodeMetaObject::collectObjects(std::vector<vellora::MetaObject*>& list)
{
    if (hasLiveValue_ && object_)
        list.push_back(object_);
}

void AuditNodeMetaObject::configure(wxWindow* parent)
{
    if (!configDialog_.get()) {
        if (!graph->services || !graph->services->makeConfigDialog)
            return;
        configDialog_ = graph->services->makeConfigDialog(*this, parent);
    }
    if (wxDialog* dialog = configDialog_.get()) {
        dialog->Show();
        dialog->Raise();
    }
}

void AuditNodeMetaObject::open()
{
    IWorkPage* page = graph->view ? graph->view->hostPage() : nullptr;
    if (!object_ || !graph->session || !page)
        return;
    vellora::Parameter* parameter = object_->asParameter();
    wxWindow* made = nullptr;
    if (parameter && !parameter->isModifier()) {
        made = Views::createNumberGauge(graph->session, page, parameter);
    } else if (parameter || object_->asOption()) {
        static const Views::ViewKind dial{"PotView", "Dial", "dial_", false};
        vellora::MetaObject* object = object_;
        made = Views::createKind(dial, graph->session, page, korr::String(), nullptr,
                          [object](wxWindow* view) {
                              if (auto* pot = dynamic_cast<PotView*>(view)) {
                                  pot->selectObject(object);
                                  pot->setShowSelector(true);
                                  pot->setShowProgramButton(false);
                              }
                          });
    } else if (graph->view) {
        // Maps and tables: the session's own editor of the object.
        graph->session->setCurrentObject(object_);
    }
    if (made)
        made->SetFocus();
}

void AuditNodeMetaObject::serialize(korr::Archive& archive)
{
    auditTransferEnum(archive, L"display_mode", auditDisplayModeNames(), displayMode);
    if (archive.loading()) {
        vellora::MetaObject* found = nullptr;
        if (Session::fromContext(archive))
            korr::serializeObjectReference(archive, found);
        if (!found)
            throw AuditNodeObjectNotFound();
        bind(found);
    } else {
        vellora::MetaObject* mine = object_;
        korr::serializeObjectReference(archive, mine);
    }
    if (auto* view = dynamic_cast<AppView*>(embedded_.get())) {
        korr::ArchiveElement panel(L"panel", archive);
        if (panel)
            view->serialize(archive);
    }
    serializeJunctions(archive);
    serializeCommon(archive);
}

void AuditNodeMetaObject::layout(AuditRenderContext& context)
{
    const bool wasDirty = layoutDirty;
    AuditNode::layout(context);
    const int M = context.metrics().margin;
    const double R = context.metrics().junctionRadius;
    wxWindow* view = embedded_.get();
    int viewHeight = 0;
    if (view) {
        if (showsUnits_ && wasDirty && object_) {
            const korr::String units = object_->units();
            if (!units.empty())
                bodyRect.width = std::max(0, bodyRect.width - context.measure(units, false).width - M);
        }
        const AuditRect body = absoluteBodyRect();
        int h = body.height;
        if (body.width > 0) {
            if (graph->visible && !view->IsShown())
                view->Show();
            const int best = view->GetBestSize().y;
            if (fixedHeightView_ && best > 0 && best < h)
                h = best;
            const int top = isSwitch_ ? body.y + body.height - h : body.y;
            if (wasDirty)
                view->SetSize(body.x + context.scrollX, top + context.scrollY, body.width, h);
            viewHeight = h;
        } else {
            view->Hide();
        }
    }
    if (isSwitch_) {
        const AuditRect body = absoluteBodyRect();
        const int a = view ? body.height - (viewHeight + M) : body.height;
        const int side = std::max(0, std::min(int(body.width - 2 * R), a));
        const AuditRect content = absoluteContentRect();
        const int contentHeight = content.height - (view ? viewHeight + M : 0);
        switchRect_ = {content.x + (content.width - side) / 2,
                       content.y + (contentHeight - side) / 2, side, side};
    }
}

void AuditNodeMetaObject::draw(AuditRenderContext& context)
{
    drawFrame(context, name(), object_ ? L" " + object_->text(Kind::TypeName) : korr::String());
    const AuditColours& colours = context.colours;
    const AuditRect s{switchRect_.x + context.scrollX, switchRect_.y + context.scrollY,
                      switchRect_.width, switchRect_.height};
    if (isSwitch_ && object_ && object_->asParameter() && std::min(s.width, s.height) > 5) {
        const double R = context.metrics().junctionRadius;
        context.strokeRoundedRect(s.x, s.y, s.x + s.width, s.y + s.height, 5.0, 1.0,
                                  colours.nodeOutline);
        const double offY = s.y + s.height / 4.0;
        const double onY = s.y + s.height * 3 / 4.0;
        const double pivotX = s.x + s.width;
        const double pivotY = s.y + s.height / 2.0;
        const double cx = s.x + s.width / 2.0;
        const double cy = s.y + s.height / 2.0;
        context.fillCircle(s.x, offY, R / 2, colours.nodeOutline);
        context.fillCircle(s.x, onY, R / 2, colours.nodeOutline);
        context.fillCircle(pivotX, pivotY, R / 2, colours.nodeOutline);
        context.strokeLine(cx, cy, pivotX, pivotY, 1.0, colours.nodeOutline);
        const bool on = object_->getReal(0).toDouble() != 0.0;
        context.strokeLine(s.x, on ? onY : offY, cx, cy, 1.0, colours.nodeOutline);
    } else if (icon_.IsOk()) {
        drawAuditNodeIcon(context, *this, icon_);
    }
    if (showsUnits_ && object_)
        if (wxWindow* view = embedded_.get()) {
            const korr::String units = object_->units();
            const wxRect r = view->GetRect();
            const AuditTextSize size = context.measure(units, false);
            context.drawText(r.GetRight() + 1 + context.metrics().margin,
                             r.y + (r.height - size.height) / 2, units, false,
                             auditReadableText(colours.nodeText, fillColour(context)));
        }
}

} // namespace txcore
