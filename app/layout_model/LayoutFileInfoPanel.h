#pragma once
// txcore::LayoutFileInfoPanel: the preview of one tab layout file beside a
// layout list: the ECU it was made for, when it was created, which version
// of the program wrote it, its notes and the tree of its tabs, wizards, side
// bars and windows (LayoutFileInfo.h). The panel never opens a file: the
// browser reads the information on its worker and hands it in.
//
// The date is the creation time as local time in the core default format;
// a time of 0, or one the calendar cannot take, shows no date. A version of
// more than three dotted parts loses its last one (4.0.1.7 shows 4.0.1).
// The contents list, at every level, the entries that hold others before
// the windows, each group in the file's order; a hidden entry is left out
// with all it holds. Main thread only.
#include "app/layout_model/LayoutFileInfo.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/TreeModel.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/Panel.h"

#include <memory>

namespace korr::gui::wx {
class LabelSelectable;
class RichTextEdit;
class SplitterLayout;
class TreeGridAuto;
} // namespace korr::gui::wx

namespace txcore {

class LayoutFileInfoPanel : public korr::gui::wx::Panel
{
public:
    // One row of the contents tree.
    struct ViewItem
    {
        korr::String name;
        korr::gui::wx::Icon icon;
    };
    // One untitled column: the name with its icon before it; no editor.
    struct ViewItemTraits : korr::FieldTraits<ViewItem>
    {
        ViewItemTraits();
    };
    using ContentsModel = korr::TTreeModel<korr::TTreeModelValueNode<ViewItem>, ViewItemTraits>;

    explicit LayoutFileInfoPanel(wxWindow* parent);
    ~LayoutFileInfoPanel() override;

    void setLayoutFileInfo(const LayoutFileInfo& info);
    // Shows the empty information: every field, the notes and the contents
    // empty.
    void clear();
    // Replaces the notes' text only ("Reading File..." while the browser
    // reads a file).
    void setNotesText(const korr::String& text);

    // The information shown last.
    const LayoutFileInfo& info() const { return info_; }

    // The version as shown: more than two "." cut before the last one.
    static korr::String versionText(const korr::String& version);
    // The creation time as shown; empty for 0 or a time out of range.
    static korr::String dateText(std::uint64_t fileTime);

    // The three value fields: ECU, date, version.
    korr::String ecuText() const;
    korr::String dateText() const;
    korr::String versionText() const;
    korr::gui::wx::RichTextEdit* notesText() const { return notes_; }
    korr::gui::wx::TreeGridAuto* contentsGrid() const { return grid_; }
    ContentsModel& contents() { return *model_; }
    korr::gui::wx::SplitterLayout* splitter() const { return splitter_; }

private:
    void addEntries(korr::TTreeModelValueNode<ViewItem>* parent,
                    const std::vector<LayoutContentItem>& entries);

    LayoutFileInfo info_;
    korr::RCPtr<ContentsModel> model_;
    korr::gui::wx::LabelSelectable* ecu_ = nullptr;
    korr::gui::wx::LabelSelectable* date_ = nullptr;
    korr::gui::wx::LabelSelectable* version_ = nullptr;
    korr::gui::wx::RichTextEdit* notes_ = nullptr;
    korr::gui::wx::TreeGridAuto* grid_ = nullptr;
    korr::gui::wx::SplitterLayout* splitter_ = nullptr;
};

} // namespace txcore
