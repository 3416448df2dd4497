#pragma once
// MetaModelViewToolBar: the small tool bar above a table or map view. It
// switches how the view follows the ECU (tool 6000: a click steps Off ->
// Hard -> Soft -> Off, its drop-down chooses), opens the soft selection
// range pop-up (6001), switches trails (6007: a click turns them off when
// they are shown, else on; its drop-down holds the trail commands), and
// hosts the colour overlay ("Overlay") and value mode ("View") choices. The
// 3D graph's selection and rotation tools (6008, 6009) come with that
// graph. It keeps no state: every tool reads the view and writes to it.
// The two choices are 120 px wide at 96 DPI, their hosts 141 px, scaled
// with the display. Main thread only.
#include "app/calmodel/AbstractMetaObjectModelProxy.h"
#include "app/object_views/FollowEcuHandler.h"
#include "app/object_views/IMetaModelViewToolBar.h"
#include "app/object_views/TrailHandler.h"
#include "core/foundation/base/GuardedObject.h"
#include "gui/widgets/Menu.h"

#include <memory>
#include <vector>

class wxChoice;
class wxControl;
class wxStaticText;

namespace korr {

class SelectRangePopup;

// What the tool bar needs of its view.
class IToolBarView
{
public:
    virtual FollowMode toolFollowMode() const = 0;
    virtual void setToolFollowMode(FollowMode mode) = 0;
    virtual double toolSoftRange() const = 0;
    virtual void setToolSoftRange(double range) = 0;
    virtual bool toolTrailsShown() const = 0;
    virtual TrailMode toolTrailMode() const = 0;
    virtual void setToolTrailMode(TrailMode mode) = 0;
    virtual void toolConfigureTrails() = 0;
    virtual void toolResetTrails() = 0;
    // The proxy the view shows, or null.
    virtual AbstractMetaObjectModelProxy* toolProxy() const = 0;
    virtual void setToolValueMode(ValueMode mode) = 0;
    virtual wxWindow* toolWindow() = 0;
    // A 3D view's selection and rotation modes (tools 6008 and 6009; the
    // grids have neither).
    virtual bool toolHasRotateMode() const { return false; }
    virtual bool toolRotateMode() const { return false; }
    virtual void setToolRotateMode(bool) {}
    virtual ~IToolBarView() = default;
};

class MetaModelViewToolBar : public gui::wx::AuiToolBar,
                             public GuardedObject,
                             public IMetaModelViewToolBar
{
public:
    enum ToolId : int
    {
        FollowTool = 6000,
        SoftRangeTool = 6001,
        TrailsTool = 6007,
        SelectionModeTool = 6008,
        RotationModeTool = 6009,
    };

    MetaModelViewToolBar(wxWindow* parent, IToolBarView* view);
    ~MetaModelViewToolBar() override;

    void buildTools();
    void refreshTools() override;
    void refreshValueModes() override;
    // The view's session: kept for the overlay selector, which stays
    // disabled until the view offers overlay objects through it.
    void setSession(txcore::IViewSession* session) override { session_ = session; }
    txcore::IViewSession* session() const { return session_; }
    // The icon name tool 6000 shows.
    const char* followIconName() const { return followIcon_; }
    bool trailsHighlighted() const { return trailsHighlighted_; }

    // A click on a tool, and on a drop-down arrow (as the events do).
    void clickTool(int id);
    // The drop-down menu of tool 6000 or 6007 (null for other tools).
    std::unique_ptr<gui::wx::MenuPopup> makeDropDownMenu(int id);
    // The soft range pop-up last opened, while it stands.
    SelectRangePopup* rangePopup() const;
    SelectRangePopup* openRangePopup();

    wxChoice* valueModeChoice() const { return valueModes_; }
    wxChoice* overlayChoice() const { return overlay_; }
    wxWindow* overlayHost() const { return overlayHost_; }
    wxWindow* valueModeHost() const { return valueModeHost_; }
    const std::vector<ValueMode>& offeredValueModes() const { return offered_; }
    void onValueMode(ValueMode mode);

private:
    void onTool(wxCommandEvent& event);
    void onDropDown(class wxAuiToolBarEvent& event);
    wxControl* makeHost(const String& label, const String& tip, wxChoice*& choice);

    IToolBarView* view_;
    wxControl* overlayHost_ = nullptr;
    wxChoice* overlay_ = nullptr;
    wxControl* valueModeHost_ = nullptr;
    wxChoice* valueModes_ = nullptr;
    std::vector<ValueMode> offered_;
    const char* followIcon_ = "follow-off.png";
    bool trailsHighlighted_ = false;
    bool built_ = false;
    GuardedPtr<SelectRangePopup> popup_;
    txcore::IViewSession* session_ = nullptr;
};

// The tool's icon: the program's image of that name, else a small drawn
// stand-in at 16 x 16 (scaled with the window's display).
wxBitmap toolBarBitmap(const char* name, const wxWindow* window);

} // namespace korr
