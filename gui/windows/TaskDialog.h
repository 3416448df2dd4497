#pragma once
// korr::gui::wx::TaskDialog: a complete task dialog laid out from a
// TaskDialogInfo record: an icon, a heading in the main-instruction look, an
// explanatory text, command links in the content area and push buttons in a
// button area below a separator line, with an optional verification check
// box at the left of the buttons. Every button made from a description ends
// the dialog with its id (after the dialog base's own OK, Apply and Cancel
// handling) unless its description says not to bind it. Main thread only.
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/Dialog.h"
#include "gui/windows/CustomDialog.h"

#include <vector>

namespace korr::gui::wx {

class CheckBox;
class Label;
class Panel;

struct TaskDialogInfo
{
    String title;
    Icon icon;
    String heading;
    String text;
    // Negative: the text is not wrapped.
    int wrapWidth = -1;
    // The text wraps itself to its width whenever it is resized.
    bool autoWrap = false;
    std::vector<ButtonDescription> commandLinks;
    std::vector<ButtonDescription> buttons;
    // Empty: no check box.
    String verificationText;
    bool verificationChecked = false;
    String verificationTip;
    bool separator = true;
    bool buttonArea = true;
    // Put the parts into the dialog, size and centre it; false when a derived
    // dialog arranges them itself.
    bool layout = true;

    // Appends a description to `list` (commandLinks or buttons).
    static void addButton(std::vector<ButtonDescription>& list, int id, const String& label,
                          int buttonFlags = 0, int placement = 0, const Icon& icon = Icon(),
                          const String& description = String());
};

// The colour with its lightness (of hue, saturation and lightness) times
// `factor`, alpha kept.
wxColour scaleLightness(const wxColour& colour, double factor);

class TaskDialog : public Dialog
{
public:
    TaskDialog(wxWindow* parent, const TaskDialogInfo& info);
    // Without layout, for dialogs that build their own content.
    explicit TaskDialog(wxWindow* parent);

    bool isVerificationChecked() const;

    // Runs the modal loop (ModalLoop.h).
    int ShowModal() override;

    Label* headingLabel = nullptr;
    Label* textLabel = nullptr;
    CheckBox* verificationBox = nullptr;
    Panel* contentPanel = nullptr;
    Panel* separatorLine = nullptr;
    Panel* buttonPanel = nullptr;

    // The buttons made from the descriptions, in order (links, then push
    // buttons).
    std::vector<wxWindow*> madeButtons;

protected:
    void layoutFrom(const TaskDialogInfo& info);
    void bindButton(wxWindow* button, const ButtonDescription& description);
};

} // namespace korr::gui::wx
