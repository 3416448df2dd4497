#pragma once
// korr::gui::wx::CustomDialog: the dialog behind the system's message,
// question and choice boxes, built from data instead of a hand-made layout:
// a message (a heading when the message starts with a line followed by an
// empty line), an optional icon, content rows to which callers add their own
// controls, and three groups of buttons (left, middle, right) in a button bar
// on a panel of its own. It ends with the id of the button that was clicked.
// accept and reject end the modal loop directly with wxID_OK (5100) and
// wxID_CANCEL (5101): the dialog's own signals are not emitted.
//
// The button description is shared with the task dialog (TaskDialog.h).
// Main thread only.
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/Dialog.h"

#include <vector>
#include <wx/font.h>

class wxBoxSizer;
class wxCommandEvent;
class wxSizer;

namespace korr::gui::wx {

class Button;
class Panel;

struct ButtonDescription
{
    // The command id; the dialog ends with it.
    int id = wxID_ANY;
    // Empty: the GUI library's stock label of the id (see buttonLabel).
    String label;
    // kDefault: the default button (default item, takes the focus);
    // kNoBinding: the click is not bound to ending the dialog.
    int buttonFlags = 0;
    // Custom dialogs: bits 8 to 11 choose the group (0 left, 2 right, any
    // other value the middle).
    int placement = 0;
    Icon icon;
    // The second line of a command link.
    String description;

    static constexpr int kDefault = 1;
    static constexpr int kNoBinding = 2;
    // The placements of the three groups.
    static constexpr int kLeft = 0x000;
    static constexpr int kRight = 0x200;
    static constexpr int kMiddle = 0x900;
};

// The label a button of the description shows: its own, else the GUI
// library's stock label of the id, with its mnemonic or without; "_" for an
// id that has no stock label.
String buttonLabel(const ButtonDescription& button, bool withMnemonic);

// The group a placement chooses: 0 left, 1 middle, 2 right.
int buttonGroup(int placement);

// A message split at its first line break when a second one follows it at
// once: the heading before the pair, the body after it. Otherwise no heading
// and the whole message as the body.
struct MessageParts
{
    String heading;
    String body;
};
MessageParts splitHeading(const String& message);

// The font and colour of a main instruction: "Segoe UI" at 12 points when
// the font enumerator knows that face, else the window's font at 12 points
// (GTK has no text style theme); the heading colour of the surface it is
// drawn on (HeadingStyle.h): (0, 51, 153) on a light one, (122, 192, 255)
// on a dark one.
wxFont mainInstructionFont(const wxWindow* window);
wxColour mainInstructionColour(const wxColour& surface);

// The art provider id of a box icon kind: 0x100 "wxART_WARNING", 0x200
// "wxART_ERROR", 0x400 "wxART_QUESTION", 0x800 "wxART_INFORMATION", any other
// value "wxART_WARNING".
const char* artIdOfKind(int kind);
// The same as a String: the art id of a message box's icon flag.
String messageBoxArtId(int iconFlag);
// The art provider's icon of the kind for message boxes, at the default
// size, as an icon of the toolkit named by the art id.
Icon artIcon(int kind);

// The width of 60 characters in the default GUI font; message dialogs are
// sized by it.
int guiTextWidth60();

class CustomDialog : public Dialog
{
public:
    CustomDialog(wxWindow* parent, const String& title, const String& message);

    // The current content row, made on first use.
    wxSizer* contentRow();
    // A new content row (added with the proportion and flags), made current.
    wxSizer* newContentRow(int proportion, int flags);
    wxWindow* addToRow(wxWindow* window, int proportion, int flags, int border);
    void addRowStretch();
    void addButtonBarStretch();
    // An image of the icon at the start of the current content row.
    void addIcon(const Icon& icon);
    // Adds a button made by createButton to its group; unless its flags have
    // kNoBinding its click ends the dialog through onButton.
    Button* addButton(const ButtonDescription& description);
    void addButtons(const std::vector<ButtonDescription>& buttons);
    // The look of a task dialog: the window colour behind the content, the
    // button face behind the buttons, wider borders, buttons of a minimum
    // width in the right group.
    void useTaskLook();

    // A button of the toolkit on the button area with the window id `id`:
    // with the icon and the label when the icon is not empty, else a text
    // button.
    Button* createButton(int id, const String& label, const Icon& icon);
    // Ends the dialog with the id of the clicked button.
    void onButton(wxCommandEvent& event);
    // With fitOnShow (set at construction) the window sizer sets the
    // dialog's size hints.
    void fitBeforeShow();

    // Runs fitBeforeShow and centres the dialog, then runs the modal loop
    // (ModalLoop.h); the id of the button that ended it.
    int ShowModal() override;
    void accept() override;
    void reject() override;

    // A prompt for a text on the application's top window: the edit is given
    // `text` all selected, Enter accepts; the edited text is written back.
    static int askText(const String& title, const String& message, String& text, const Icon& icon,
                       const std::vector<ButtonDescription>& buttons);
    // A message with the icon of the kind (see artIdOfKind) on `parent`, or
    // on the application's top window when it is null (showMessageDialog).
    static int showMessage(wxWindow* parent, const String& message, int iconKind,
                           const std::vector<ButtonDescription>& buttons);

    wxBoxSizer* mainSizer = nullptr;
    wxSizer* currentRow = nullptr;
    wxBoxSizer* contentSizer = nullptr;
    Panel* buttonPanel = nullptr;
    wxBoxSizer* buttonBar = nullptr;
    wxBoxSizer* leftButtons = nullptr;
    wxBoxSizer* middleButtons = nullptr;
    wxBoxSizer* rightButtons = nullptr;
    int rowOrientation = wxHORIZONTAL;
    bool taskLook = false;
    bool fitOnShow = true;

    // The labels of the message (tests look at them); null when not made.
    wxWindow* headingLabel = nullptr;
    wxWindow* bodyLabel = nullptr;
    // The icon given to addIcon (tests look at it).
    Icon shownIcon;

private:
    void addMessage(const String& message);
};

// The message box of the toolkit: a CustomDialog on `parent` (the
// application's top window when null) without a title, with the message,
// the icon (5 pixels around it) and the buttons in order; shown modally.
// Answers the id of the button that closed it.
int showMessageDialog(const String& message, const Icon& icon,
                      const std::vector<ButtonDescription>& buttons, wxWindow* parent);

} // namespace korr::gui::wx
