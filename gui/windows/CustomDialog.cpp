/*
 * Builds dialogs from a content column, filled row by row, above a panel with left, middle and
 * right button groups. Additions go to the current row, which contentRow makes on demand and
 * newContentRow replaces. Each bound button ends the dialog with its own id. ShowModal fits and
 * places the window before it enters the modal loop, so content and buttons belong before that
 * call; askText and showMessageDialog follow this order.
 */
#include "gui/windows/CustomDialog.h"

#include "core/foundation/ui/SmartColour.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/HeadingStyle.h"
#include "gui/graphics/IconSources.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/BoxSizer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/ModalLoop.h"

#include <algorithm>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stockitem.h>

namespace korr::gui::wx {
namespace {

wxWindow* appTopWindow()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

int scaled(const wxWindow* window, int n)
{
    return scaleByDpiValue(window, n);
}

} // namespace

// The description's own label wins, then the library's text for a stock id; "_" stands in when
// neither gives one, so the result is never empty.
String buttonLabel(const ButtonDescription& button, bool withMnemonic)
{
    if (!button.label.IsEmpty())
        return button.label;
    if (!wxIsStockID(button.id))
        return String("_");
    const wxString stock =
        wxGetStockLabel(button.id, withMnemonic ? wxSTOCK_WITH_MNEMONIC : wxSTOCK_NOFLAGS);
    if (stock.IsEmpty())
        return String("_");
    return String(stock);
}

// Reads bits 8 to 11 of the placement: 0x200 gives 2 (right), 0x000 gives 0 (left), and 0x100 or
// 0x500 gives 1 (middle). Bits outside that range do not matter.
int buttonGroup(int placement)
{
    switch ((placement >> 8) & 0xF) {
    case 0:
        return 0;
    case 2:
        return 2;
    default:
        return 1;
    }
}

// Only the first line break counts. "Title\n\nText" has it at 5 and splits into "Title" and the
// rest from 7, while "A\nB\n\nC" has a single break first and stays a body without a heading. The
// length test keeps first + 1 inside the string.
MessageParts splitHeading(const String& message)
{
    const int first = message.Find(L'\n');
    if (first != wxNOT_FOUND && std::size_t(first) + 1 < message.length() &&
        message[first + 1] == L'\n')
        return {message.mid(0, first), message.mid(first + 2)};
    return {String(), message};
}

wxFont mainInstructionFont(const wxWindow* window)
{
    return headingFont(window, 12);
}

wxColour mainInstructionColour(const wxColour& surface)
{
    return headingColour(surface);
}

const char* artIdOfKind(int kind)
{
    switch (kind) {
    case 0x200:
        return "wxART_ERROR";
    case 0x400:
        return "wxART_QUESTION";
    case 0x800:
        return "wxART_INFORMATION";
    case 0x100:
    // Any other value, 0 included, shares the warning id, so callers never get a null name.
    default:
        return "wxART_WARNING";
    }
}

String messageBoxArtId(int iconFlag)
{
    return String(artIdOfKind(iconFlag));
}

Icon artIcon(int kind)
{
    const wxBitmap bitmap =
        wxArtProvider::GetBitmap(artIdOfKind(kind), wxART_MESSAGE_BOX, wxDefaultSize);
    // When the art provider has no bitmap for the id, the caller gets an empty icon, which it can
    // test with isEmpty.
    if (!bitmap.IsOk())
        return Icon();
    return Icon(std::make_shared<IconSourceScaled>(bitmap), String(artIdOfKind(kind)));
}

// Measures a sample of 60 characters, six runs of ten, on a screen context because no window is
// passed in.
int guiTextWidth60()
{
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return dc.GetTextExtent("123456789-123456789-123456789-123456789-123456789-123456789-").x;
}

CustomDialog::CustomDialog(wxWindow* parent, const String& title, const String& message)
    : Dialog(parent, title, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL)
{
    mainSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(mainSizer);
    contentSizer = new wxBoxSizer(wxVERTICAL);
    // Proportion 1 gives extra height to the content; the button panel, added with 0, keeps its
    // own.
    mainSizer->Add(contentSizer, 1, wxEXPAND | wxALL, 5);

    buttonPanel = new Panel(this, wxTAB_TRAVERSAL | wxBORDER_NONE);
    buttonPanel->setBackgroundSmartColour(SmartColour(wxSYS_COLOUR_BTNFACE));
    mainSizer->Add(buttonPanel, 0, wxEXPAND);
    buttonBar = new wxBoxSizer(wxHORIZONTAL);
    leftButtons = new wxBoxSizer(wxHORIZONTAL);
    middleButtons = new wxBoxSizer(wxHORIZONTAL);
    rightButtons = new wxBoxSizer(wxHORIZONTAL);
    buttonBar->AddSpacer(10);
    buttonBar->Add(leftButtons, 0, wxTOP | wxBOTTOM | wxEXPAND, 12);
    // The stretches on both sides of the middle group push the outer groups to the edges, even
    // when the middle one is empty.
    buttonBar->AddStretchSpacer();
    buttonBar->Add(middleButtons, 0, wxTOP | wxBOTTOM | wxEXPAND, 12);
    buttonBar->AddStretchSpacer();
    buttonBar->Add(rightButtons, 0, wxTOP | wxBOTTOM | wxEXPAND, 12);
    buttonPanel->SetSizer(buttonBar);

    if (!message.IsEmpty())
        addMessage(message);
}

void CustomDialog::addMessage(const String& message)
{
    const MessageParts parts = splitHeading(message);
    // 400 pixels at 100 %, so 600 at 150 %.
    const int wrap = 400 * dpiPercent(this) / 100;
    auto* body = new Label(this, parts.body);
    body->Wrap(wrap);
    bodyLabel = body;
    if (parts.heading.IsEmpty()) {
        contentRow()->Add(body, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
        return;
    }
    auto* heading = new Label(this, parts.heading);
    // The font is set before Wrap, since the line breaks depend on the text's width in that font.
    heading->SetFont(mainInstructionFont(this));
    heading->SetForegroundColour(headingColourFor(*heading));
    heading->Wrap(wrap);
    headingLabel = heading;
    auto* column = new BoxSizer(wxVERTICAL, defaultBorder());
    column->Add(heading, 0);
    column->Add(body, 0);
    contentRow()->Add(column, 1, wxALL, 5);
}

wxSizer* CustomDialog::contentRow()
{
    if (!currentRow) {
        currentRow = new wxBoxSizer(rowOrientation);
        contentSizer->Add(currentRow, 0, wxEXPAND | wxALL, 0);
    }
    return currentRow;
}

// Earlier rows stay in place, but addToRow, addRowStretch and addIcon now work on the new one.
wxSizer* CustomDialog::newContentRow(int proportion, int flags)
{
    currentRow = new wxBoxSizer(rowOrientation);
    contentSizer->Add(currentRow, proportion, flags, 0);
    return currentRow;
}

wxWindow* CustomDialog::addToRow(wxWindow* window, int proportion, int flags, int border)
{
    contentRow()->Add(window, proportion, flags, border);
    return window;
}

void CustomDialog::addRowStretch()
{
    contentRow()->AddStretchSpacer();
}

void CustomDialog::addButtonBarStretch()
{
    buttonBar->AddStretchSpacer();
}

void CustomDialog::addIcon(const Icon& icon)
{
    shownIcon = icon;
    auto* image = new ImageWidget(this, icon);
    // Inserted at the front because the message, added by the constructor, may already be in the
    // row; the icon still stands to its left.
    contentRow()->Insert(0, image, 0, wxALL, 5);
}

// Buttons are children of buttonPanel, whose sizer holds the three groups; a window added to a
// sizer must be a child of the window that sizer lays out.
Button* CustomDialog::createButton(int id, const String& label, const Icon& icon)
{
    if (!icon.isEmpty())
        return new Button(buttonPanel, icon, label, 0, id);
    return new Button(buttonPanel, label, 0, id);
}

void CustomDialog::onButton(wxCommandEvent& event)
{
    if (IsModal())
        EndModal(event.GetId());
    else
        endModal(event.GetId());
}

Button* CustomDialog::addButton(const ButtonDescription& description)
{
    Button* button = createButton(description.id, buttonLabel(description, true), description.icon);
    int spacing = scaled(this, 5);
    wxBoxSizer* group = nullptr;
    // The task look ignores the description's placement: all buttons go to the right group, at
    // least 86 pixels wide at 100 %.
    if (taskLook) {
        const int minimum = scaled(this, 86);
        if (button->GetBestSize().x < minimum)
            button->SetMinSize(wxSize(minimum, -1));
        spacing = scaled(this, 10);
        group = rightButtons;
    } else {
        const int index = buttonGroup(description.placement);
        group = index == 0 ? leftButtons : index == 2 ? rightButtons : middleButtons;
    }
    group->Add(button, 0, wxRIGHT, spacing);
    // With kNoBinding the click does not end the dialog, and the caller has to bind its own
    // handler.
    if (!(description.buttonFlags & ButtonDescription::kNoBinding))
        button->Bind(wxEVT_BUTTON, &CustomDialog::onButton, this);
    // If several descriptions carry kDefault, the last one added ends up as the default with the
    // focus.
    if (description.buttonFlags & ButtonDescription::kDefault) {
        button->SetDefault();
        SetDefaultItem(button);
        button->SetFocus();
    }
    return button;
}

void CustomDialog::addButtons(const std::vector<ButtonDescription>& buttons)
{
    for (const ButtonDescription& button : buttons)
        addButton(button);
}

// Call this before adding buttons: addButton reads taskLook as it places each one, and buttons
// already added keep their group, spacing and width.
void CustomDialog::useTaskLook()
{
    // The task look of the current platform generation: GTK stands in for
    // the versions that have it.
    taskLook = true;
    SetBackgroundColour(systemColour(wxSYS_COLOUR_WINDOW));
    // The heading stands on the new surface now.
    if (headingLabel)
        headingLabel->SetForegroundColour(headingColourFor(*headingLabel));
    buttonPanel->setBackgroundSmartColour(SmartColour(wxSYS_COLOUR_BTNFACE));
    if (wxSizerItem* item = mainSizer->GetItem(contentSizer))
        item->SetBorder(20);
}

void CustomDialog::fitBeforeShow()
{
    // SetSizeHints also makes the fitted size the minimum, so the user cannot shrink the dialog
    // below its contents.
    if (fitOnShow && GetSizer())
        GetSizer()->SetSizeHints(this);
}

int CustomDialog::ShowModal()
{
    // Fitting comes first, as all the centring below depends on the final size.
    fitBeforeShow();
    if (GetParent()) {
        // The dialog can itself be the application's top window, and a hidden top window is no
        // useful place to centre over; both cases fall through to the screen.
        CentreOnParent(wxBOTH);
    } else if (wxWindow* top = appTopWindow(); top && top != this && top->IsShown()) {
        // Without a parent, over the application's main window, kept on
        // its display.
        const wxRect over = top->GetScreenRect();
        const wxSize size = GetSize();
        wxPoint at(over.x + (over.width - size.x) / 2, over.y + (over.height - size.y) / 2);
        const int display = wxDisplay::GetFromWindow(top);
        const wxRect area =
            wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
        // On an area from 0 to 1919, a dialog 400 wide gets at most x = 1920 - 400 = 1520. The
        // outer max wins when the dialog is larger than the area, so its top-left corner stays
        // visible.
        at.x = std::max(area.x, std::min(at.x, area.GetRight() + 1 - size.x));
        at.y = std::max(area.y, std::min(at.y, area.GetBottom() + 1 - size.y));
        Move(at);
    } else {
        Centre(wxBOTH);
    }
    // Names the base class because a plain ShowModal would call this override again without end.
    return runModalLoop(*this, [this] { return Dialog::ShowModal(); });
}

// Outside a modal loop the dialog is only hidden, not destroyed, and the result waits in the
// return code.
void CustomDialog::accept()
{
    if (IsModal()) {
        EndModal(wxID_OK);
    } else {
        SetReturnCode(wxID_OK);
        Show(false);
    }
}

void CustomDialog::reject()
{
    if (IsModal()) {
        EndModal(wxID_CANCEL);
    } else {
        SetReturnCode(wxID_CANCEL);
        Show(false);
    }
}

int CustomDialog::askText(const String& title, const String& message, String& text,
                          const Icon& icon, const std::vector<ButtonDescription>& buttons)
{
    auto* dialog = new CustomDialog(appTopWindow(), title, message);
    // The icon goes in before the new row starts, so it stands beside the message and not beside
    // the edit field.
    if (!icon.isEmpty())
        dialog->addIcon(icon);
    dialog->newContentRow(1, wxEXPAND | wxALL);
    auto* edit = new TextEdit(dialog, text, wxTE_PROCESS_ENTER);
    edit->SelectAll();
    dialog->addToRow(edit, 1, wxEXPAND | wxALL, 5);
    dialog->addButtons(buttons);
    // Enter in the field gives wxID_OK, whatever ids the buttons have.
    edit->returnPressed.connect(static_cast<Dialog*>(dialog), &Dialog::accept);
    edit->SetFocus();
    const int result = dialog->ShowModal();
    // Read before Destroy, as the edit field belongs to the dialog. text is overwritten for every
    // result, cancelling included, so callers must check the returned id before using it.
    text = String(edit->GetValue());
    dialog->Destroy();
    return result;
}

int CustomDialog::showMessage(wxWindow* parent, const String& message, int iconKind,
                              const std::vector<ButtonDescription>& buttons)
{
    return showMessageDialog(message, artIcon(iconKind), buttons, parent);
}

int showMessageDialog(const String& message, const Icon& icon,
                      const std::vector<ButtonDescription>& buttons, wxWindow* parent)
{
    // Without a parent the application's top window serves, which may be null too; ShowModal then
    // centres on the screen.
    CustomDialog dialog(parent ? parent : appTopWindow(), String(), message);
    dialog.addIcon(icon);
    dialog.addButtons(buttons);
    return dialog.ShowModal();
}

} // namespace korr::gui::wx
