/*
 * Builds the Colours page and carries out its scheme operations. Scheme files from two folders are
 * gathered into one vector of paths, and the combo box items hold pointers into that vector, so
 * both are cleared and refilled together in refreshSchemes. A handler takes the path from the
 * chosen item and passes it to UserSettings, which loads or saves the colours. Adding, removing
 * and exporting, once carried out, end by rebuilding the list. The plus and bin buttons get icons
 * whose pixels are re-coloured from system colours.
 */
#include "app/settings/windows/ColourPropertyPanel.h"

#include "app/help/HelpIdRegistry.h"
#include "app/settings/AppSettings.h"
#include "app/settings/ColourSchemes.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "gui/controls/ComboBox.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/BitmapButton.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/FileDialog.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <algorithm>
#include <memory>
#include <wx/filename.h>
#include <wx/sizer.h>

namespace korr {
namespace gw = gui::wx;
namespace {

const wchar_t* const kSchemeFilter = L"Colour Schemes (*.qcm)|*.qcm";

// The ".qcm" files of a folder, by name; none when it is missing.
void appendSchemes(const String& folder, std::vector<String>& paths)
{
    // A missing folder adds nothing and is no error, so the other folder's schemes are still
    // listed.
    if (!directoryExists(folder))
        return;
    ScanFolderOptions options;
    options.folder = folder;
    options.recursive = false;
    std::vector<String> found;
    scanFolder(options, String(L"*.qcm"), found);
    // The system lists a folder in no particular order.
    std::sort(found.begin(), found.end(), [](const String& a, const String& b) {
        // The file name alone is compared, without regard to case, so "alpha.qcm" comes before
        // "Beta.qcm".
        return fileName(a).CmpNoCase(fileName(b)) < 0;
    });
    // Appending after the sort keeps each folder's files as a sorted block of their own; the order
    // of the calls decides which block comes first.
    paths.insert(paths.end(), found.begin(), found.end());
}

// An icon drawn in two colours: its light figure (the white plus or bin
// cut out of a coloured disc) in the button face, everything else in the
// button text, edges blended and alpha kept, so that it reads on the button
// in either theme.
class ButtonColoursIconSource : public gw::IconSource
{
public:
    // The colours are kept as values, so a source goes on drawing in the colours it was made with
    // until the button is given a new icon.
    ButtonColoursIconSource(gw::Icon icon, const wxColour& face, const wxColour& text)
        : icon_(std::move(icon)), face_(face), text_(text)
    {}

    wxBitmap bitmap(int scalePercent) override
    {
        const wxBitmap plain = icon_.bitmap(scalePercent);
        // An invalid bitmap has no pixels to re-colour and goes back as it came.
        if (!plain.IsOk())
            return plain;
        wxImage image = plain.ConvertToImage();
        // An image without alpha is given a channel here, so that the 32-bit bitmap made below has
        // one to take over.
        if (!image.HasAlpha())
            image.InitAlpha();
        // These are the image's own RGB bytes, three to a pixel. Alpha lies in a separate plane,
        // so writing here leaves the transparency alone.
        unsigned char* rgb = image.GetData();
        const int pixels = image.GetWidth() * image.GetHeight();
        for (int i = 0; i < pixels; ++i, rgb += 3) {
            // The darkest channel tells the white figure from the disc.
            const double lightness = std::min({rgb[0], rgb[1], rgb[2]}) / 255.0;
            // Up to 0.4 a pixel is all text colour, at 1.0 all face colour, with a straight ramp
            // between. A darkest channel of 204 is a lightness of 0.8 and a weight of 0.667, so
            // text 0 and face 240 mix to 160.
            const double weight = std::clamp((lightness - 0.4) / 0.6, 0.0, 1.0);
            const auto mix = [weight](unsigned char text, unsigned char face) {
                // The difference is an int and may be negative when the face is darker than the
                // text. Adding 0.5 makes the cast round to the nearest value instead of cutting
                // off.
                return static_cast<unsigned char>(text + (face - text) * weight + 0.5);
            };
            rgb[0] = mix(text_.Red(), face_.Red());
            rgb[1] = mix(text_.Green(), face_.Green());
            rgb[2] = mix(text_.Blue(), face_.Blue());
        }
        wxBitmap coloured(image, 32);
        // A bitmap made from an image starts with scale factor 1. Without this, an icon drawn for
        // 200 percent would count as twice its logical size.
        coloured.SetScaleFactor(plain.GetScaleFactor());
        return coloured;
    }
    int maxScale() const override
    {
        // An icon without a drawing source gives no limit of its own, so 100 percent is the
        // answer.
        const gw::IconSource* source = icon_.drawingSource();
        return source ? source->maxScale() : 100;
    }
    // Equality is identity: two sources made from the same icon and colours still count as
    // different.
    bool equals(const gw::IconSource& other) const override { return &other == this; }

private:
    gw::Icon icon_;
    wxColour face_;
    wxColour text_;
};

// The image as it is stored (not the dark theme's variant), re-coloured in
// the themed button face and text (system colours 15 and 18).
gw::Icon buttonColouredIcon(const char* name)
{
    gw::Icon plain = gw::FindPng(name);
    // An icon that was not found stays empty rather than being wrapped in a source with nothing to
    // draw.
    if (plain.isEmpty())
        return plain;
    return gw::Icon(std::make_shared<ButtonColoursIconSource>(plain, gw::systemColour(15),
                                                              gw::systemColour(18)));
}

// Both catch blocks of addScheme end here. The log gets the scheme name and the reason, while the
// message shows the reason under a translated first line.
void reportSaveFailure(const String& name, const String& reason)
{
    logging::logError("ColourPropertyPanel: scheme \"", name, "\" not saved: ", reason);
    gw::showError(translate(String(L"Failed to save colour scheme.\r\n")) + reason,
                  wxOK | wxICON_ERROR);
}

} // namespace

ColourPropertyPanel::ColourPropertyPanel(wxWindow* parent)
    : gw::Panel(parent, wxTAB_TRAVERSAL | wxBORDER_SIMPLE)
{
    // The controls are created as children of this panel and wxWidgets destroys them with it, so
    // the plain pointers are not deleted here.
    properties_ = new SimplePropertyPanel(this, wxBORDER_NONE);
    importButton_ = new gw::Button(this, translate(String(L"Load")));
    exportButton_ = new gw::Button(this, translate(String(L"Save")));
    addSchemeButton_ = new gw::BitmapButton(this, gw::loadIcon("plus.png"), wxBORDER_NONE);
    removeSchemeButton_ = new gw::BitmapButton(this, gw::loadIcon("delete.png"), wxBORDER_NONE);
    auto* schemeLabel = new gw::Label(this, translate(String(L"Scheme")));
    schemeSelect_ = new gw::ComboBox(this, wxCB_READONLY);

    // Loaded again now that the buttons exist, in the theme's colours.
    addSchemeButton_->setIcon(buttonColouredIcon("plus.png"));
    removeSchemeButton_->setIcon(buttonColouredIcon("delete.png"));

    const auto& ids = helpIdRegistry.ColourPropertyPanel;
    const std::pair<const HelpIdHandle*, wxWindow*> help[] = {
        {&ids.properties, properties_},
        {&ids.importButton, importButton_},
        {&ids.exportButton, exportButton_},
        {&ids.addSchemeButton, addSchemeButton_},
        {&ids.removeSchemeButton, removeSchemeButton_},
        {&ids.schemeSelect, schemeSelect_},
    };
    for (const auto& [id, window] : help) {
        // Assigning the help id may set the label from the help text.
        const wxString label = window->GetLabel();
        AssignHelpId(**id, window);
        window->SetLabel(label);
    }

    const int gap = FromDIP(5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(importButton_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    row->Add(exportButton_, 0, wxALIGN_CENTER_VERTICAL);
    // The spacer takes up the spare width, which keeps the file buttons at the left and the scheme
    // controls at the right.
    row->AddStretchSpacer(1);
    row->Add(schemeLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    row->Add(schemeSelect_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    row->Add(addSchemeButton_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    row->Add(removeSchemeButton_, 0, wxALIGN_CENTER_VERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(properties_, 1, wxEXPAND | wxBOTTOM, gap);
    column->Add(row, 0, wxEXPAND);
    auto* border = new wxBoxSizer(wxVERTICAL);
    border->Add(column, 1, wxEXPAND | wxALL, gap);
    SetSizer(border);

    // The list is filled before the signals are connected, so this first filling cannot reach
    // onSchemeSelected.
    refreshSchemes();

    importButton_->clicked.connect([this] { importColours(); });
    exportButton_->clicked.connect([this] { exportColours(); });
    addSchemeButton_->clicked.connect([this] { addScheme(); });
    removeSchemeButton_->clicked.connect([this] { removeScheme(); });
    schemeSelect_->selectionChanged.connect([this](int index) { onSchemeSelected(index); });
}

ColourPropertyPanel::~ColourPropertyPanel() = default;

bool ColourPropertyPanel::Show(bool show)
{
    refreshSchemes();
    return gw::Panel::Show(show);
}

void ColourPropertyPanel::refreshSchemes()
{
    // The items go before the strings they point to, so no item is left with a pointer into a
    // cleared vector.
    schemeSelect_->clear();
    schemePaths_.clear();
    // Both folders are read before the first item is made, because a growing vector may move its
    // strings and the items keep their addresses.
    appendSchemes(preinstalledColourSchemeFolder(), schemePaths_);
    appendSchemes(userColourSchemeFolder(), schemePaths_);
    // The items carry their paths, which stay put until the next rebuild.
    for (String& path : schemePaths_)
        schemeSelect_->append(colourSchemeDisplayName(path), &path);
    // Wide enough for the longest name, and for a short one to read well.
    schemeSelect_->fitMinSizeToItems();
    // The minimum width is 160 device-independent pixels: at 100 percent a fitted width of 120
    // becomes 160, while 210 stays 210.
    const wxSize fitted = schemeSelect_->GetMinSize();
    schemeSelect_->SetMinSize(
        wxSize(std::max(fitted.GetWidth(), FromDIP(160)), fitted.GetHeight()));
    Layout();
}

void ColourPropertyPanel::onSchemeSelected(int index)
{
    // A negative index means that nothing is selected; the upper bound guards against an index
    // that does not belong to the present list.
    if (index < 0 || static_cast<std::size_t>(index) >= schemePaths_.size())
        return;
    const auto* path = static_cast<const String*>(schemeSelect_->clientData(index));
    if (!path)
        return;
    UserSettings::instance().loadColourScheme(*path);
}

void ColourPropertyPanel::addScheme()
{
    const String name = gw::msgbox::AppGetTextFromUser(
        translate(String(L"Enter a name for the scheme")), translate(String(L"Add Scheme")),
        gw::Icon(), nullptr, String());
    // An empty name ends the operation without a message and leaves the list and its selection
    // alone.
    if (name.empty())
        return;
    try {
        // Building the path is inside the try block, so a name refused here is reported in the
        // same way as a failed write.
        const String path = colourSchemePath(userColourSchemeFolder(), name);
        if (pathExists(path)) {
            const String question =
                String(translate(String(L"Overwrite existing scheme \"%1\"?"))).arg(name);
            // Any answer but Yes keeps the existing file, and No is the default button.
            if (gw::AppMessageBox(question, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxID_YES)
                return;
        }
        UserSettings::instance().saveColourScheme(path);
    } catch (const Exception& e) {
        reportSaveFailure(name, e.message());
        return;
    } catch (const std::exception& e) {
        reportSaveFailure(name, String::fromUtf8(e.what()));
        return;
    }
    refreshSchemes();
}

void ColourPropertyPanel::removeScheme()
{
    const int index = schemeSelect_->selection();
    if (index < 0 || static_cast<std::size_t>(index) >= schemePaths_.size())
        return;
    const auto* chosen = static_cast<const String*>(schemeSelect_->clientData(index));
    if (!chosen || chosen->empty())
        return;
    // A copy, since refreshSchemes clears the vector that the item's pointer leads into.
    const String path = *chosen;
    // The folders are compared as the system compares names: on Linux a
    // user folder that differs only in case is another folder.
    if (pathsEqual(folderOf(path), preinstalledColourSchemeFolder())) {
        gw::AppWarningMessageBox(translate(String(L"Cannot remove pre-installed schemes")),
                                 wxOK | wxICON_WARNING);
        return;
    }
    deleteFile(path);
    refreshSchemes();
}

void ColourPropertyPanel::importColours()
{
    UserSettings& user = UserSettings::instance();
    // The dialog works on a copy of the remembered folder, which is written back only when a file
    // was chosen.
    String folder = user.folders().lastSettings;
    const String path = showFileDialog(this, translate(String(L"Import Colours")), true, folder,
                                       String(kSchemeFilter));
    if (path.empty())
        return;
    user.folders().lastSettings = folder;
    // An exception from the load leaves this method before saveAll, so the settings are not saved
    // then.
    user.loadColourScheme(path);
    AppSettings::instance().saveAll();
}

void ColourPropertyPanel::exportColours()
{
    UserSettings& user = UserSettings::instance();
    String folder = user.folders().lastSettings;
    const String path = showFileDialog(this, translate(String(L"Export Colours")), false, folder,
                                       String(kSchemeFilter));
    if (!path.empty()) {
        user.folders().lastSettings = folder;
        user.saveColourScheme(path);
        AppSettings::instance().saveAll();
    }
    // A scheme exported into a scheme folder is listed at once.
    refreshSchemes();
}

String ColourPropertyPanel::showFileDialog(wxWindow* parent, const String& title, bool open,
                                           String& folder, const String& filter)
{
    const long style =
        open ? (wxFD_OPEN | wxFD_FILE_MUST_EXIST) : (wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    gw::FileDialog dialog(parent, title, folder, wxString(), filter, style, "filedlg");
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return String();
    // The caller's folder changes only after OK, which is why a cancelled dialog leaves it
    // untouched.
    folder = String(dialog.GetDirectory());
    // GTK's save chooser may answer a new file by its folder and name alone.
    wxString path = dialog.GetPath();
    // The path is put together from its parts: folder "/home/me" and name "a.qcm" give
    // "/home/me/a.qcm".
    if (path.empty() && !dialog.GetFilename().empty())
        path = wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
    return String(path);
}

} // namespace korr
