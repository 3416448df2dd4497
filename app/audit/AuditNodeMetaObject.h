#pragma once
// AuditNodeMetaObject: the audit node of one calibration object of the
// session's definition (a parameter, option, table, map, log map, log map
// target or parameter table). Its junctions follow from the object: one
// input per axis ("x", "y", "z", then "in.3" ...), "off" and "on" for a
// single-bit value, "ctrl" for a single-bit parameter or "in" for another
// one that is no modifier, and the output "out". Its display mode chooses
// the live view embedded in the body (number, bar, scope or tachometer
// gauge, the object's editor control, a pot) or the icon of a map or table.
//
// Rebinding to another object keeps the side, name and edges of every
// junction whose idname the new object also has. Reading a node whose object
// the session's definition lacks throws AuditNodeObjectNotFound (the graph
// drops it). Without a window (layouts read without display) nothing is
// embedded; the node is otherwise whole.
//
// Main thread only; live values reach the embedded views through their own
// models, and the view asks the ECU for the data of `collectObjects`.
#include "app/audit/AuditNode.h"

#include <wx/image.h>
#include <wx/weakref.h>

class wxDialog;

namespace txcore {

class AuditNodeMetaObject : public AuditNode
{
public:
    explicit AuditNodeMetaObject(AuditGraph* graph);
    ~AuditNodeMetaObject() override;

    void serialize(korr::Archive& archive) override;
    void draw(AuditRenderContext& context) override;
    void setObject(vellora::MetaObject* object) override;
    vellora::MetaObject* metaObject() const override { return object_; }
    void layout(AuditRenderContext& context) override;
    bool canOpen() const override { return true; }
    void open() override;
    void collectObjects(std::vector<vellora::MetaObject*>& list) override;
    bool isConfigurable() const override { return true; }
    void configure(wxWindow* parent) override;
    korr::String name() const override;
    korr::String caption() const override { return name(); }
    void setDisplayMode(AuditNodeDisplayMode mode) override;
    void displayModes(std::vector<AuditNodeDisplayMode>& list) const override;
    void setVisible(bool visible) override;

    // Binds the object (no junctions kept): the object setter and reading.
    void bind(vellora::MetaObject* object);
    wxWindow* embeddedView() const { return embedded_.get(); }
    const wxImage& icon() const { return icon_; }
    bool isSwitch() const { return isSwitch_; }
    bool hasLiveValue() const { return hasLiveValue_; }
    bool showsUnits() const { return showsUnits_; }
    AuditRect switchRect() const { return switchRect_; }

private:
    void applyDisplayMode();
    // The mode the object actually shows for the chosen one.
    AuditNodeDisplayMode effectiveMode() const;

    vellora::MetaObject* object_ = nullptr;
    wxWeakRef<wxWindow> embedded_;
    wxImage icon_;
    bool isSwitch_ = false;
    bool hasLiveValue_ = false;
    bool showsUnits_ = false;
    bool fixedHeightView_ = false;
    AuditRect switchRect_;
    wxWeakRef<wxDialog> configDialog_;
};

} // namespace txcore
