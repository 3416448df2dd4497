#include "app/audit/AuditNodeKinds.h"

#include "app/audit/AuditGraph.h"
#include "app/audit/AuditNodeRegistry.h"
#include "app/audit/AuditRenderContext.h"
#include "app/audit/AuditServices.h"
#include "app/audit/AuditViewHost.h"
#include "gui/graphics/AggCanvas.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/dialog.h>

#include <algorithm>

namespace txcore {

namespace {

void initialSize(AuditNode& node, int w, int h)
{
    const double z = node.graph->z();
    int pw = int(w * z);
    int ph = int(h * z);
    node.graph->ceilToGrid(pw, ph);
    node.setPixelSize(pw, ph);
}

} // namespace

// ---- configurable kinds ------------------------------------------------------------

AuditNodeConfigurable::~AuditNodeConfigurable()
{
    if (wxDialog* dialog = dialog_.get())
        dialog->Destroy();
}

void AuditNodeConfigurable::configure(wxWindow* parent)
{
    if (!dialog_.get()) {
        if (!graph->services || !graph->services->makeConfigDialog)
            return;
        dialog_ = graph->services->makeConfigDialog(*this, parent);
    }
    if (wxDialog* dialog = dialog_.get()) {
        dialog->Show();
        dialog->Raise();
    }
}

// ---- operator -------------------------------------------------------------------------

AuditNodeOperator::AuditNodeOperator(AuditGraph* graph) : AuditNodeConfigurable(graph)
{
    untitled = true;
    initialSize(*this, 64, 64);
}

void AuditNodeOperator::serialize(korr::Archive& archive)
{
    serializeCommon(archive);
    serializeJunctions(archive);
    korr::transferAttribute(archive, L"text", text);
}

void AuditNodeOperator::draw(AuditRenderContext& context)
{
    drawFrame(context, text, {});
}

void AuditNodeOperator::activate()
{
    configure(graph->window);
}

void AuditNodeOperator::setText(const korr::String& value)
{
    text = value;
    invalidate();
}

// ---- submodule ------------------------------------------------------------------------

AuditNodeSubmodule::AuditNodeSubmodule(AuditGraph* parentGraph)
    : AuditNodeConfigurable(parentGraph),
      childGraph(new AuditGraph(parentGraph->window, parentGraph->services,
                                parentGraph->scalePercent()))
{
    childGraph->ownerNode = this;
    childGraph->setSession(parentGraph->session);
    childGraph->parent = parentGraph;
    childGraph->view = parentGraph->view;
    childGraph->setLocked(parentGraph->locked);
    childGraph->setSnapToGrid(parentGraph->snapToGrid);
    childGraph->setSnapToNodes(parentGraph->snapToNodes);
    initialSize(*this, 64, 64);
}

AuditNodeSubmodule::~AuditNodeSubmodule()
{
    delete childGraph;
}

void AuditNodeSubmodule::serialize(korr::Archive& archive)
{
    serializeCommon(archive);
    serializeJunctions(archive);
    korr::transferAttribute(archive, L"text", text);
    {
        korr::ArchiveElement element(L"graph", archive);
        if (element)
            childGraph->serialize(archive);
    }
    if (archive.loading())
        childGraph->rename(text);
}

void AuditNodeSubmodule::draw(AuditRenderContext& context)
{
    drawFrame(context, text, {});
    static const wxImage icon = auditIconImage("audit.png");
    drawAuditNodeIcon(context, *this, icon);
}

korr::ColourRgba AuditNodeSubmodule::fillColour(const AuditRenderContext& context) const
{
    return context.colours.moduleFill;
}

void AuditNodeSubmodule::open()
{
    if (graph->view)
        auditShowGraph(*graph->view, childGraph);
}

void AuditNodeSubmodule::setLocked(bool on)
{
    childGraph->setLocked(on);
}

void AuditNodeSubmodule::setSnapToGrid(bool on)
{
    childGraph->setSnapToGrid(on);
}

void AuditNodeSubmodule::setSnapToNodes(bool on)
{
    childGraph->setSnapToNodes(on);
}

void AuditNodeSubmodule::setSession(Session* session)
{
    childGraph->setSession(session);
}

void AuditNodeSubmodule::resolveReferences(korr::Archive& archive)
{
    for (AuditNode* node : childGraph->nodes)
        node->resolveReferences(archive);
}

void AuditNodeSubmodule::setText(const korr::String& value)
{
    text = value;
    childGraph->rename(value);
    invalidate();
}

// ---- jump module ----------------------------------------------------------------------

AuditNodeJumpModule::AuditNodeJumpModule(AuditGraph* graph) : AuditNodeConfigurable(graph)
{
    initialSize(*this, 64, 64);
}

void AuditNodeJumpModule::serialize(korr::Archive& archive)
{
    serializeCommon(archive);
    serializeJunctions(archive);
    if (!archive.loading()) {
        korr::TArchiveTrackedType<AuditGraph> wrapper(jumpTarget());
        std::int32_t id = jumpTarget() ? archive.trackedId(wrapper) : 0;
        korr::transferAttribute(archive, L"jumpref", id);
        return;
    }
    std::int32_t id = 0;
    korr::transferAttribute(archive, L"jumpref", id);
    pendingTargetId = id;
}

void AuditNodeJumpModule::draw(AuditRenderContext& context)
{
    drawFrame(context, caption(), {});
    static const wxImage icon = auditIconImage("audit-go.png");
    drawAuditNodeIcon(context, *this, icon);
}

AuditGraph* AuditNodeJumpModule::jumpTarget() const
{
    return target.isValid() ? target.get() : nullptr;
}

korr::ColourRgba AuditNodeJumpModule::fillColour(const AuditRenderContext& context) const
{
    return context.colours.moduleFill;
}

void AuditNodeJumpModule::open()
{
    if (AuditGraph* shown = jumpTarget()) {
        if (graph->view)
            auditShowGraph(*graph->view, shown);
        return;
    }
    const korr::String text = korr::translate("Connection to the target module has been lost.");
    if (graph->services && graph->services->showWarning)
        graph->services->showWarning(graph->window, text);
    else
        korr::gui::wx::AppWarningMessageBox(text, wxOK, graph->window);
}

korr::String AuditNodeJumpModule::caption() const
{
    if (AuditGraph* shown = jumpTarget())
        return shown->name;
    return korr::translate("<none>");
}

void AuditNodeJumpModule::resolveReferences(korr::Archive& archive)
{
    if (pendingTargetId == 0)
        return;
    const std::int32_t id = pendingTargetId;
    pendingTargetId = 0;
    target.reset();
    korr::ArchiveTrackedType* found = archive.findTracked(id);
    if (!found)
        return;
    static const korr::TArchiveTrackedType<AuditGraph> kind;
    auto* typed = static_cast<korr::TArchiveTrackedType<AuditGraph>*>(kind.cast(found, id));
    target = typed->get();
}

void AuditNodeJumpModule::setTarget(AuditGraph* value)
{
    target = value;
    invalidate();
}

// ---- notes ----------------------------------------------------------------------------

AuditNodeNotes::AuditNodeNotes(AuditGraph* graph) : AuditNode(graph)
{
    initialSize(*this, 64, 64);
    if (graph->window) {
        auto* box = new korr::gui::wx::RichTextEdit(graph->window, korr::String());
        box->Show(graph->visible);
        textBox_ = box;
    }
}

AuditNodeNotes::~AuditNodeNotes()
{
    if (korr::gui::wx::RichTextEdit* box = textBox_.get())
        box->Destroy();
}

korr::String AuditNodeNotes::caption() const
{
    return korr::translate("Notes");
}

korr::String AuditNodeNotes::text() const
{
    if (korr::gui::wx::RichTextEdit* box = textBox_.get())
        return box->text();
    return text_;
}

void AuditNodeNotes::setText(const korr::String& value)
{
    text_ = value;
    if (korr::gui::wx::RichTextEdit* box = textBox_.get())
        box->setText(value);
}

void AuditNodeNotes::serialize(korr::Archive& archive)
{
    {
        korr::ArchiveElement element(L"text", archive);
        if (element) {
            korr::String value = text();
            if (archive.beginCData()) {
                korr::transfer(archive, value);
                archive.endCData();
            }
            if (archive.loading())
                setText(value);
        }
    }
    serializeCommon(archive);
}

void AuditNodeNotes::draw(AuditRenderContext& context)
{
    drawFrame(context, caption(), {});
}

void AuditNodeNotes::layout(AuditRenderContext& context)
{
    AuditNode::layout(context);
    korr::gui::wx::RichTextEdit* box = textBox_.get();
    if (!box)
        return;
    const AuditRect body = absoluteBodyRect();
    if (body.width > 0 && graph->visible) {
        box->SetSize(body.x + context.scrollX, body.y + context.scrollY, body.width, body.height);
        box->Show();
    } else {
        box->Hide();
    }
}

void AuditNodeNotes::setVisible(bool on)
{
    if (korr::gui::wx::RichTextEdit* box = textBox_.get())
        box->Show(on);
}

// ---- mouse --------------------------------------------------------------------------------

AuditNodeMouse::AuditNodeMouse(AuditGraph* graph) : AuditNode(graph)
{
    addJunction(AuditJunction::in, {});
    addJunction(AuditJunction::out, {});
}

// ---- icons ----------------------------------------------------------------------------------

wxImage auditIconImage(const char* name)
{
    try {
        const wxBitmap bitmap = korr::gui::wx::loadBitmap(name);
        return bitmap.IsOk() ? bitmap.ConvertToImage() : wxImage();
    } catch (const korr::Exception&) {
        return wxImage(); // no picture collection (a process without the program)
    }
}

void drawAuditNodeIcon(AuditRenderContext& context, const AuditNode& node, const wxImage& icon)
{
    if (!icon.IsOk())
        return;
    const AuditRect content = node.absoluteContentRect();
    const AuditRect body = node.absoluteBodyRect();
    const int left = content.x + (content.width - icon.GetWidth()) / 2 + context.scrollX;
    const int top = content.y + (content.height - icon.GetHeight()) / 2 + context.scrollY;
    const int clipX1 = body.x + context.scrollX;
    const int clipY1 = body.y + context.scrollY;
    const int clipX2 = clipX1 + body.width;
    const int clipY2 = clipY1 + body.height;
    korr::gui::wx::AggCanvas& canvas = context.canvas();
    const bool alpha = icon.HasAlpha();
    const unsigned char* rgb = icon.GetData();
    const unsigned char* a = alpha ? icon.GetAlpha() : nullptr;
    for (int iy = 0; iy < icon.GetHeight(); ++iy) {
        const int py = top + iy;
        if (py < std::max(0, clipY1) || py >= std::min(canvas.height(), clipY2))
            continue;
        for (int ix = 0; ix < icon.GetWidth(); ++ix) {
            const int px = left + ix;
            if (px < std::max(0, clipX1) || px >= std::min(canvas.width(), clipX2))
                continue;
            const std::size_t i = std::size_t(iy) * icon.GetWidth() + ix;
            const agg::rgba8 colour(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], a ? a[i] : 255);
            canvas.rendererBase().blend_pixel(px, py, colour, 255);
        }
    }
}

} // namespace txcore
