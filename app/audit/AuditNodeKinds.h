#pragma once
// The node kinds of an audit graph other than object nodes
// (AuditNodeMetaObject.h), told as one family:
//
// - AuditNodeOperator: a free-text caption for the logic between objects,
//   drawn without title bar; a double click always opens its dialog.
// - AuditNodeSubmodule: a box that owns a whole child graph ("audit.png");
//   opening it shows the child graph, and its text is the child's name.
// - AuditNodeJumpModule: a link to another graph of the same view
//   ("audit-go.png"); its caption is the target's name, "<none>" once the
//   target is gone, and opening a lost link warns.
// - AuditNodeNotes: an editable text box placed in the body; it keeps its
//   text also when the graph has no window (layouts read without display).
// - AuditNodeMouse: the loose end of an edge being dragged; never drawn,
//   archived or hit.
//
// Constructors take the graph that will hold the node and do not add it.
// Configuration dialogs are modeless, one per node, made by the graph's
// services (without a maker, configure does nothing). Main thread only.
#include "app/audit/AuditNode.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <functional>
#include <wx/image.h>
#include <wx/weakref.h>

class wxDialog;
class wxWindow;

namespace korr::gui::wx {
class RichTextEdit;
}

namespace txcore {

class AuditGraph;

// What operators, submodules and jump modules share: one dialog at a time.
class AuditNodeConfigurable : public AuditNode
{
public:
    using AuditNode::AuditNode;
    ~AuditNodeConfigurable() override;

    bool isConfigurable() const override { return true; }
    void configure(wxWindow* parent) override;
    wxDialog* configDialog() const { return dialog_.get(); }

private:
    wxWeakRef<wxDialog> dialog_;
};

class AuditNodeOperator : public AuditNodeConfigurable
{
public:
    explicit AuditNodeOperator(AuditGraph* graph);

    void serialize(korr::Archive& archive) override;
    void draw(AuditRenderContext& context) override;
    void activate() override;
    korr::String name() const override { return text; }
    korr::String caption() const override { return text; }
    void setText(const korr::String& value);

    korr::String text;
};

class AuditNodeSubmodule : public AuditNodeConfigurable
{
public:
    explicit AuditNodeSubmodule(AuditGraph* graph);
    ~AuditNodeSubmodule() override;

    void serialize(korr::Archive& archive) override;
    void draw(AuditRenderContext& context) override;
    AuditGraph* subgraph() const override { return childGraph; }
    korr::ColourRgba fillColour(const AuditRenderContext& context) const override;
    bool canOpen() const override { return true; }
    void open() override;
    korr::String name() const override { return text; }
    korr::String caption() const override { return text; }
    void setLocked(bool locked) override;
    void setSnapToGrid(bool on) override;
    void setSnapToNodes(bool on) override;
    void setSession(Session* session) override;
    void resolveReferences(korr::Archive& archive) override;
    void setText(const korr::String& value);

    korr::String text;
    AuditGraph* childGraph;
};

class AuditNodeJumpModule : public AuditNodeConfigurable
{
public:
    explicit AuditNodeJumpModule(AuditGraph* graph);

    void serialize(korr::Archive& archive) override;
    void draw(AuditRenderContext& context) override;
    AuditGraph* jumpTarget() const override;
    korr::ColourRgba fillColour(const AuditRenderContext& context) const override;
    bool canOpen() const override { return true; }
    void open() override;
    korr::String name() const override { return caption(); }
    korr::String caption() const override;
    void resolveReferences(korr::Archive& archive) override;
    void setTarget(AuditGraph* graph);

    korr::GuardedPtr<AuditGraph> target;
    std::int32_t pendingTargetId = 0;
};

class AuditNodeNotes : public AuditNode
{
public:
    explicit AuditNodeNotes(AuditGraph* graph);
    ~AuditNodeNotes() override;

    void serialize(korr::Archive& archive) override;
    void draw(AuditRenderContext& context) override;
    void layout(AuditRenderContext& context) override;
    void setVisible(bool visible) override;
    korr::String name() const override { return {}; }
    korr::String caption() const override;
    korr::String text() const;
    void setText(const korr::String& value);
    korr::gui::wx::RichTextEdit* textBox() const { return textBox_.get(); }

private:
    korr::String text_; // kept when there is no text box
    wxWeakRef<korr::gui::wx::RichTextEdit> textBox_;
};

class AuditNodeMouse : public AuditNode
{
public:
    explicit AuditNodeMouse(AuditGraph* graph);

    void serialize(korr::Archive&) override {}
    void draw(AuditRenderContext&) override {}
    korr::String name() const override { return {}; }
    korr::String caption() const override { return {}; }
};

// The picture of that name as an image for the canvas; empty where the
// program's pictures are not there (tests without resources).
wxImage auditIconImage(const char* name);

// Draws a node's icon centred in its content rectangle, clipped to its body.
void drawAuditNodeIcon(AuditRenderContext& context, const AuditNode& node, const wxImage& icon);

} // namespace txcore
