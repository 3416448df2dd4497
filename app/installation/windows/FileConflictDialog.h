#pragma once
// txcore::FileConflictDialog, "Copy File": the question about one file of a
// package installation that already exists at its destination. It names the
// file and its folder and offers "Copy and Replace" (ends with
// wxID_REPLACE), "Don't copy" (wxID_IGNORE) and "Copy, but keep both files"
// (wxID_NEW, the copy at the renamed path it shows); closing it otherwise
// gives wxID_CANCEL. "Do for the remaining %0 conflict(s)" is enabled only
// while conflicts remain after this one. The caller shows it modally, reads
// doForAll() and destroys it. Main thread only.
#include "app/installation/FileConflicts.h"
#include "gui/widgets/Dialog.h"

#include <vector>

namespace korr::gui::wx {
class Button;
class CheckBox;
class Label;
} // namespace korr::gui::wx

namespace txcore {

class FileConflictDialog : public korr::gui::wx::Dialog
{
public:
    static constexpr long kStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER;
    // Width the texts wrap at and least height, at 100 %.
    static constexpr int kWrapWidth = 350;
    static constexpr int kLeastHeight = 400;

    FileConflictDialog(wxWindow* parent, const FileConflict& conflict, int remaining);

    // The answer for the conflict resolution: Replace, Ignore, New or Cancel.
    static ConflictAnswer answerOf(int result);

    bool doForAll() const;
    const FileConflict& conflict() const { return conflict_; }
    const korr::String& renamedPath() const { return renamed_; }

    korr::gui::wx::Label* headingLabel() const { return heading_; }
    korr::gui::wx::Label* nameLabel() const { return name_; }
    korr::gui::wx::Label* folderLabel() const { return folder_; }
    korr::gui::wx::Button* replaceButton() const { return replace_; }
    korr::gui::wx::Button* dontCopyButton() const { return dontCopy_; }
    korr::gui::wx::Button* keepBothButton() const { return keepBoth_; }
    korr::gui::wx::Label* keepBothLabel() const { return keepBothText_; }
    korr::gui::wx::CheckBox* doForAllCheck() const { return forAll_; }
    // The six labels, top to bottom.
    const std::vector<korr::gui::wx::Label*>& labels() const { return labels_; }

private:
    FileConflict conflict_;
    korr::String renamed_;
    korr::gui::wx::Label* heading_ = nullptr;
    korr::gui::wx::Label* name_ = nullptr;
    korr::gui::wx::Label* folder_ = nullptr;
    korr::gui::wx::Button* replace_ = nullptr;
    korr::gui::wx::Button* dontCopy_ = nullptr;
    korr::gui::wx::Button* keepBoth_ = nullptr;
    korr::gui::wx::Label* keepBothText_ = nullptr;
    korr::gui::wx::CheckBox* forAll_ = nullptr;
    std::vector<korr::gui::wx::Label*> labels_;
};

// The question put through the dialog: a FileConflictHost's ask for an
// installation that extracts and reports on its own.
ConflictAnswer askFileConflict(wxWindow* parent, const FileConflict& conflict, int remaining,
                               bool& forAll);

} // namespace txcore
