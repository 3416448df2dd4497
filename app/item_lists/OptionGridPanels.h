#pragma once
// The option list views. OptionSelectGridPanel ("Option Selection List") is
// the user's own list of options (an OptionGridModel); OptionsFullGridPanel
// lists every option of the session's definition (an OptionFullGridModel),
// read-only, with type-ahead find. Both draw their cells with an
// OptionCellRenderer and add to their context menu "Default Value" and the
// "Se&t State" submenu, which rewrite the selected writable options (each
// command one undo step); a state item shows the key of the frame's matching
// set-state command after its label. Names dropped on the list of every
// option open a new "Option Selection List" of those options on the page.
// The full list's column widths are kept in the user settings under
// "OptionsFullGridPanel/grid". The user's list can itself be dragged (its
// rows with Ctrl held) onto free space of its work page, which then docks a
// copy of it there with the dragged options. Main thread only.
#include "app/docking/model/DockComponent.h"
#include "app/docking/model/IDragDockSource.h"
#include "app/item_lists/VdfItemGrid.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/grids/GridKbdFindController.h"

#include <cstdint>
#include <memory>
#include <vector>
#include <wx/dnd.h>

namespace vellora {
class Option;
}

namespace txcore {

class OptionFullGridModel;
class OptionGridModel;

// The drag data format of the option lists.
inline constexpr const char* kOptionListDragFormat = "{D162E97F-8C18-43e0-B296-1111770E0065}";

// The writable options among the objects.
std::vector<vellora::Option*> writableOptions(const std::vector<vellora::MetaObject*>& objects);
// Rewrites each option's value unchanged with the value state; one undo step.
void setOptionsState(vellora::Ecu* ecu, const std::vector<vellora::Option*>& options,
                     std::uint8_t state);
// Writes each option's first default value (options without one are left);
// one undo step.
void setOptionsDefault(vellora::Ecu* ecu, const std::vector<vellora::Option*>& options);
// "Default Value" and the "Se&t State" submenu for the panel's selection.
void addOptionMenuItems(VdfItemGridPanel& panel, korr::gui::wx::MenuPopup& menu);

class OptionSelectGridPanel : public VdfItemGridPanel, public IDragDockSource
{
public:
    explicit OptionSelectGridPanel(wxWindow* parent);
    ~OptionSelectGridPanel() override;

    OptionGridModel* optionModel() const;
    void setOptions(const std::vector<vellora::MetaObject*>& options);
    void addOption(vellora::MetaObject* option);

    const char* dragFormat() const override { return kOptionListDragFormat; }
    // The definition's options.
    korr::AbstractMetaObjectListModel* itemCandidates(korr::ISession* session) const override;
    // What a drag over the panel may do: nothing for its own rows or data
    // without the option lists' format, else a copy.
    wxDragResult dragOverResult(const wxDataFormat& offered) const;
    // The dragged names appended (unknown names skipped); the new rows
    // become the selection. The number of rows added.
    int dropNames(const std::vector<korr::String>& names);

    // The names of the list's options, in row order.
    std::vector<korr::String> optionNames() const;
    // Starts dragging the list's selected options (every option without a
    // selection; a press of `button` at a screen point) over its work
    // page's area, where a drop docks a new list of them; false when the
    // list lies on no work page or the page is locked.
    bool beginCopyDrag(int button, const wxPoint& screenPosition);

    // ---- IDragDockSource: a drop docks a copy of the list ----
    void appendDraggedComponents(DockComponent* area, bool previewOnly,
                                 DockComponentList& list) override;
    wxWindow* beginDrag(DockComponent* area) override;
    void dragGeometry(ComponentGeometry& geometry) override;
    void dragDone(bool notTaken) override;

    korr::gui::wx::Icon icon() override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    bool onSetState(vellora::CalState state, bool checked, ActionEventArgs& args) override;
    bool onDefaultsReset(bool checked, ActionEventArgs& args) override;

protected:
    bool startPanelDrag() override;

private:
    // The copy's docked window, made at most once per drag.
    DockComponentPtr makeCopy(wxWindow* parent);
    // The names the drag carries.
    std::vector<korr::String> dragNames_;
    bool copyRequested_ = false;
    DockComponentPtr copy_;
};

class OptionsFullGridPanel : public VdfItemGridPanel
{
public:
    // The view type of the list.
    static constexpr const char* kViewType = "{D162E97F-8C18-43e0-B296-1111770E0065}";
    // The user settings key of the grid's column widths.
    static constexpr const char* kGridSettingsKey = "OptionsFullGridPanel/grid";

    explicit OptionsFullGridPanel(wxWindow* parent);
    ~OptionsFullGridPanel() override;

    OptionFullGridModel* optionModel() const;
    korr::gui::wx::GridKbdFindController& findController() { return find_; }
    const char* dragFormat() const override { return kOptionListDragFormat; }
    // What a drag over the list may do: nothing for its own rows, data
    // without the option lists' format or a list without a model, else a
    // copy.
    wxDragResult dragOverResult(const wxDataFormat& offered) const;
    // A new "Option Selection List" on the list's work page holding the
    // dropped names that are options of the definition (others skipped);
    // null when nothing could be made (no page, session or option).
    OptionSelectGridPanel* openSelectionList(const std::vector<korr::String>& names,
                                             korr::String* why = nullptr);

    korr::gui::wx::Icon icon() override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    bool onSetState(vellora::CalState state, bool checked, ActionEventArgs& args) override;
    bool onDefaultsReset(bool checked, ActionEventArgs& args) override;
    // The list of every option is the definition's, never reordered: its
    // view sorts.
    bool sortsLive() const override { return true; }

private:
    void saveGridSettings();

    korr::gui::wx::GridKbdFindController find_;
    korr::SettingsPropertyList settings_;
};

} // namespace txcore
