/*
 * Shows a palette as a grid of channels (rows) by layers (columns) and lets the user edit, copy,
 * load, save and generate it. The palette itself is the grid's model, so colour edits, pasted text
 * and loaded files change it directly and there is no separate apply step. The constructor builds
 * the controls, takes sizes from the font, adds the header grids, connects the signals and sets
 * the model last. The palette is held by a guarded pointer, as it can be destroyed while the
 * dialog is open. showFor() is the way in from a log context and reuses a dialog already open on
 * the same palette.
 */
#include "app/analysis_views/windows/PaletteDialog.h"

#include "analysis/logdata/Layers.h"
#include "analysis/logdata/Palette.h"
#include "app/analysis_views/windows/GraphColours.h"
#include "app/analysis_views/windows/LayerConfigPanel.h"
#include "app/analysis_views/windows/PaletteCells.h"
#include "app/analysis_views/windows/PaletteGeneratorDialog.h"
#include "app/help/HelpIdRegistry.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/proxies/ModelProxyHeader.h"
#include "core/runtime/settings/Settings.h"
#include "gui/controls/ColourPicker.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/DefaultGridCellRenderer.h"
#include "gui/grids/GridAxisGridAdapter.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/ModelGrid.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/SpinBox.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/wrapsizer.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace lumo {

namespace {

constexpr int kPaletteGap = 5;
// The settings key shared by lastFolder() and rememberFolder(), so that loading and saving start
// in the same place.
constexpr const char* kPaletteFolder = "palette";
constexpr const char* kExtension = "korrpalette";

enum MenuId
{
    // Numbered from above wxID_HIGHEST to keep clear of the toolkit's stock ids.
    kCopyColour = wxID_HIGHEST + 1,
    kPasteColour,
    kCopyPalette,
    kPastePalette,
    kResetDefaults,
};

// Draws every palette cell through the dialog.
class PaletteCellRenderer : public korr::gui::wx::DefaultGridCellRenderer
{
public:
    explicit PaletteCellRenderer(PaletteDialog& dialog) : dialog_(dialog) {}
    void draw(korr::ui::GridCellRenderInfo& context) override
    {
        korr::gui::wx::GridCellRenderInfo& info = korr::gui::wx::GridCellRenderInfo::of(context);
        dialog_.drawCell(*info.dc, info.cellRect, info.index());
    }

private:
    // Not owned: the dialog has to outlive the renderer, which holds for as long as the grid goes
    // down with the dialog's children.
    PaletteDialog& dialog_;
};

// Dialogs that are gone leave null entries behind, which showFor() erases before it searches the
// list.
std::vector<korr::GuardedPtr<PaletteDialog>>& openDialogs()
{
    static std::vector<korr::GuardedPtr<PaletteDialog>> dialogs;
    return dialogs;
}

// Missing settings and a failed lookup both give an empty string, so the file dialog then simply
// gets no starting folder.
korr::String lastFolder()
{
    auto* settings = dynamic_cast<korr::Settings*>(korr::installedUserSettings());
    if (!settings)
        return korr::String();
    try {
        return settings->getLastFolder(korr::String(kPaletteFolder));
    } catch (const korr::Exception&) {
        return korr::String();
    }
}

void rememberFolder(const korr::String& path)
{
    auto* settings = dynamic_cast<korr::Settings*>(korr::installedUserSettings());
    if (!settings)
        return;
    // A folder that cannot be stored is ignored: the load or save that follows matters more and
    // still runs.
    try {
        settings->setLastFolder(korr::String(kPaletteFolder),
                                korr::String(wxFileName(path).GetPath()));
    } catch (const korr::Exception&) {
    }
}

} // namespace

// `layers` may be null. The dialog then has no layer count and no layer panel, and cellColour()
// shows the palette's stored colours.
PaletteDialog::PaletteDialog(wxWindow* parent, Palette& palette, Layers* layers)
    : korr::gui::wx::Dialog(parent, korr::translate("Colour Palette"),
                            wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      palette_(&palette), layers_(layers)
{
    destroyOnClose = true;
    using korr::gui::wx::SpinBox;
    channelsLabel_ = new korr::gui::wx::Label(this, korr::translate("Channels"));
    channels_ = new SpinBox(this, 1, kMaxChannels, palette.channelCount());
    grid_ = new korr::gui::wx::ModelGrid(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME);
    // Drawing reads showBrightness_, which is created further down. The grid has no model until
    // the end of the constructor, so there is no cell to draw before that.
    grid_->setCellRenderer(new PaletteCellRenderer(*this));
    grid_->setEditorFactory(this);
    grid_->SetBackgroundColour(graphColour("GraphBackground"));
    grid_->SetForegroundColour(graphColour("GraphText"));
    showBrightness_ = new korr::gui::wx::CheckBox(this, korr::translate("Show Brightness"));
    const auto iconButton = [this](const char* icon) {
        return new korr::gui::wx::Button(this, korr::gui::wx::loadIcon(icon), korr::String());
    };
    load_ = iconButton("folder-open.png");
    save_ = iconButton("save.png");
    generate_ = iconButton("calculate.png");
    if (layers_) {
        layersLabel_ = new korr::gui::wx::Label(this, korr::translate("Layers"));
        layersSpin_ = new SpinBox(this, 1, kMaxLayers, palette.layerCount());
        layerPanel_ = new LayerConfigPanel(this, *layers_);
    }

    const int h = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).IsOk()
                      ? GetTextExtent("Tp").GetHeight()
                      : 16;
    // The cell sizes follow the text height: 16 pixels give columns of 4 * 16 + 32 = 96, rows of
    // (48 + 24) / 2 = 36 and a column header of 24.
    columnWidth_ = 4 * h + 32;
    rowHeight_ = (3 * h + 24) / 2;
    // Sized for a two-digit channel number in the current language, with a tenth to spare.
    rowHeaderWidth_ = int(GetTextExtent(korr::translate("Channel 99")).GetWidth() * 1.1);
    columnHeaderHeight_ = h + 8;
    grid_->setDefaultColumnWidth(float(columnWidth_));
    grid_->setUniformRowHeight(float(rowHeight_));
    // Has to come after the sizes, colours and default column width are set, as the header grids
    // copy them from here and from the grid.
    buildHeaders();

    // A wrapping sizer moves the buttons to a further row when the dialog gets narrow.
    auto* controls = new wxWrapSizer(wxHORIZONTAL);
    controls->Add(channelsLabel_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kPaletteGap);
    controls->Add(channels_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kPaletteGap);
    if (layersSpin_) {
        controls->Add(layersLabel_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kPaletteGap);
        controls->Add(layersSpin_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kPaletteGap);
    }
    controls->Add(showBrightness_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kPaletteGap);
    for (korr::gui::wx::Button* button : {load_, save_, generate_})
        controls->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, kPaletteGap);

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(grid_, 1, wxEXPAND);
    if (layerPanel_)
        body->Add(layerPanel_, 0, wxEXPAND | wxLEFT, 16);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(controls, 0, wxEXPAND | wxALL, kPaletteGap);
    sizer->Add(body, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kPaletteGap);
    SetSizer(sizer);

    const auto& ids = korr::helpIdRegistry.PaletteDialog;
    const std::pair<const korr::HelpIdHandle*, wxWindow*> help[] = {
        {&ids.numChannelsLabel, channelsLabel_},
        {&ids.numChannels, channels_},
        {&ids.showBrightness, showBrightness_},
        {&ids.load, load_},
        {&ids.save, save_},
        {&ids.generate, generate_},
        {&ids.numLayersLabel, layersLabel_},
        {&ids.numLayers, layersSpin_},
        {&ids.layerConfigPanel, layerPanel_},
    };
    // The layer entries are null in a dialog without layers and are skipped.
    for (const auto& [id, window] : help) {
        if (!window)
            continue;
        // The label is put back after the help id is assigned, so the visible text stays the same
        // whatever that call does to it.
        const wxString label = window->GetLabel();
        korr::AssignHelpId(**id, window);
        window->SetLabel(label);
    }

    // Connected after the spin boxes got their starting values, so filling them in does not write
    // to the palette.
    channels_->valueChanged.connect([this](int) { applyCounts(); });
    if (layersSpin_)
        layersSpin_->valueChanged.connect([this](int) { applyCounts(); });
    showBrightness_->changed.connect([this](bool) {
        // Written with `this->` because the constructor's parameter `palette` hides the method of
        // that name. The check box changes how cells look and not the colours, hence the explicit
        // announcement and repaint.
        this->palette().announceAll();
        grid_->Refresh();
    });
    load_->clicked.connect([this] { onLoad(); });
    save_->clicked.connect([this] { onSave(); });
    generate_->clicked.connect([this] { onGenerate(); });
    grid_->contextMenuRequestedAt.connect(
        [this](korr::ModelIndex index, wxPoint point) { onGridContextMenu(index, point); });
    setModels();

    // Room for three columns and the row header, plus the layer panel with the same 16-pixel gap
    // its sizer item has.
    int width = 3 * columnWidth_ + rowHeaderWidth_;
    if (layerPanel_)
        width += 16 + layerPanel_->GetBestSize().GetWidth();
    // The sizer's minimum covers the client area, while SetSize takes the outer size, so an
    // allowance is added for the frame in both directions.
    const wxSize least = GetSizer()->CalcMin();
    SetSize(wxSize(std::max(FromDIP(width), least.GetWidth() + FromDIP(16)),
                   std::max(16 * rowHeight_, least.GetHeight() + FromDIP(40))));
    // The grid needs its real size before its viewport is measured below.
    Layout();
    // The width above counts the cells only: the margins around the grid and
    // its frame would otherwise cut into the third column.
    const int shortfall = 3 * columnWidth_ - grid_->viewportRect().GetWidth();
    // Three columns of 96 need 288 pixels; a viewport of 280 widens the dialog by 8.
    if (shortfall > 0) {
        SetSize(GetSize() + wxSize(shortfall, 0));
        Layout();
    }
    if (layerPanel_)
        layerPanel_->grid().refreshLayout();
}

// The order matters. The generator works on the same palette and goes first. An open editor is
// closed while its grid and model still exist, and the headers let go of their proxies before the
// palette grid, from which the proxies take the palette, lets go of its model.
PaletteDialog::~PaletteDialog()
{
    if (PaletteGeneratorDialog* generator = generator_.get())
        generator->Destroy();
    grid_->endEdit();
    rowHeader_->detachModel();
    columnHeader_->detachModel();
    grid_->detachModel();
    // Done here rather than left to the base class, whose destructor runs after this class's
    // members are gone: the child windows refer to the header proxies and to the dialog itself.
    DestroyChildren();
    grid_ = nullptr;
}

// Throws once the palette is destroyed, so the returned reference is valid at the time of the
// call. Code that may run later, such as painting, tests palette_ first.
Palette& PaletteDialog::palette() const
{
    Palette* palette = palette_.get();
    if (!palette)
        throw std::runtime_error("PaletteDialog: palette destroyed.");
    return *palette;
}

void PaletteDialog::buildHeaders()
{
    // Each header grid shows the palette's header texts through its proxy,
    // in the palette grid's colours and font, and scrolls and sizes with
    // the palette grid along its side.
    const auto headerGrid = [this](korr::ModelProxyHeader& proxy, int side) {
        auto* header = new korr::gui::wx::ModelGrid(this, 0);
        header->SetBackgroundColour(grid_->GetBackgroundColour());
        header->SetForegroundColour(grid_->GetForegroundColour());
        header->SetFont(grid_->GetFont());
        // Along its side a header uses the palette grid's own cell size, so that headers and cells
        // line up; across it, the header's depth.
        if (side == wxHORIZONTAL) {
            header->setDefaultColumnWidth(float(columnWidth_));
            header->setUniformRowHeight(float(columnHeaderHeight_));
        } else {
            header->setDefaultColumnWidth(float(rowHeaderWidth_));
            header->setUniformRowHeight(float(rowHeight_));
        }
        // The adapter takes the header's depth across the side from the
        // cells it has when it is made.
        header->setModel(&proxy);
        auto* adapter = new korr::gui::wx::GridAxisGridAdapter(grid_, header, side);
        adapter->setProxy(&proxy);
        if (side == wxHORIZONTAL)
            grid_->setColumnHeader(adapter);
        else
            grid_->setRowHeader(adapter);
        return header;
    };
    // The proxies are kept in members because the header grids and adapters are given only their
    // plain addresses.
    columnHeaderModel_ = korr::RCPtr<korr::ModelProxyHeader>(new korr::ModelProxyHeader);
    columnHeaderModel_->setOrientation(korr::ModelProxyHeader::kColumnHeader);
    rowHeaderModel_ = korr::RCPtr<korr::ModelProxyHeader>(new korr::ModelProxyHeader);
    rowHeaderModel_->setOrientation(korr::ModelProxyHeader::kRowHeader);
    columnHeader_ = headerGrid(*columnHeaderModel_, wxHORIZONTAL);
    rowHeader_ = headerGrid(*rowHeaderModel_, wxVERTICAL);
    // Fills the corner where the two headers meet, in the grid's own background colour.
    auto* corner = new korr::gui::wx::Panel(grid_);
    corner->SetBackgroundColour(grid_->GetBackgroundColour());
    grid_->setCornerWindow(corner);
}

void PaletteDialog::setModels()
{
    // The header grids stay on their proxies: the proxies take the palette
    // from the palette grid, and a header grid without a model would give
    // its adapter no depth across its side.
    grid_->endEdit();
    // The same palette is taken off and set again on purpose: this makes the grid start afresh
    // with the new number of rows and columns. The editor is closed first, as its cell may no
    // longer exist.
    grid_->detachModel();
    grid_->setModel(&palette());
}

// Runs for a change in either spin box and writes both counts. Without a layer spin box the
// palette's layer count is left alone.
void PaletteDialog::applyCounts()
{
    palette().setChannelCount(channels_->value());
    if (layersSpin_)
        palette().setLayerCount(layersSpin_->value());
    setModels();
}

wxWindow* PaletteDialog::createEditor(wxWindow* parent, korr::Model&, const korr::ModelIndex& index,
                                      const korr::ui::ModelEditorStyle&, korr::ModelEditorHost*)
{
    auto* picker = new korr::gui::wx::ColourPicker(parent);
    // Set before the signal is connected, so that showing the present colour does not count as an
    // edit.
    picker->setColour(palette().colourAt(index));
    const int row = index.row();
    const int layer = index.column();
    // The handler holds the guarded palette and plain numbers instead of the dialog or the index,
    // so a change that arrives after the palette is gone does nothing.
    korr::GuardedPtr<Palette> target = palette_;
    picker->colourChanged.connect([target, row, layer](const korr::gui::wx::SmartColour& colour) {
        if (Palette* palette = target.get())
            palette->setColour(row, layer, colour);
    });
    return picker;
}

// With layers the cell shows the colour as the layer mode renders it, which can differ from the
// stored colour that the editor and copyColour() work on.
korr::RgbaColour PaletteDialog::cellColour(const korr::ModelIndex& index) const
{
    Palette& p = palette();
    if (layers_)
        return korr::gui::wx::rgbaColour(p.layerModeColour(*layers_, index.row(), index.column()));
    return p.colourAt(index).colour();
}

void PaletteDialog::drawCell(wxDC& dc, const wxRect& cell, const korr::ModelIndex& index) const
{
    // Painting can still be asked for after the palette is destroyed; palette() would throw in the
    // middle of it.
    if (!palette_.get() || !index.isValid())
        return;
    drawPaletteCell(dc, cell, cellColour(index),
                    korr::RgbaColour::fromWxColour(grid_->GetBackgroundColour()),
                    showBrightness_->GetValue());
}

// ---- Clipboard ----

korr::String PaletteDialog::clipboardText()
{
    // Stays empty when the clipboard cannot be opened or holds no text. The paste methods take
    // that as nothing to paste.
    korr::String text;
    if (wxTheClipboard->Open()) {
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) ||
            wxTheClipboard->IsSupported(wxDF_TEXT)) {
            wxTextDataObject data;
            if (wxTheClipboard->GetData(data))
                text = korr::String(data.GetText());
        }
        wxTheClipboard->Close();
    }
    return text;
}

void PaletteDialog::setClipboardText(const korr::String& text)
{
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it must not be deleted here.
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
    }
}

// The caller owns the returned menu. `text` is the clipboard's content and only decides which
// paste entries are enabled; `index` may be invalid, which disables the two colour entries.
wxMenu* PaletteDialog::contextMenu(const korr::ModelIndex& index, const korr::String& text)
{
    const bool cell = index.isValid() && palette().isValidIndex(index);
    auto* menu = new wxMenu;
    menu->Append(kCopyColour, korr::translate("Copy Colour"))->Enable(cell);
    menu->Append(kPasteColour, korr::translate("Paste Colour"))
        ->Enable(cell && text.toStdString().rfind('#', 0) == 0);
    menu->AppendSeparator();
    menu->Append(kCopyPalette, korr::translate("Copy Palette"));
    menu->Append(kPastePalette, korr::translate("Paste Palette"))
        ->Enable(text.toStdString().find("<palette") != std::string::npos);
    menu->AppendSeparator();
    menu->Append(kResetDefaults, korr::translate("Reset to Default"));
    // The index is captured by value, as the handler runs after this method has returned. The
    // paste entries read the clipboard again instead of using `text`.
    menu->Bind(wxEVT_MENU, [this, index](wxCommandEvent& event) {
        switch (event.GetId()) {
        case kCopyColour:
            copyColour(index);
            break;
        case kPasteColour:
            pasteColour(index);
            break;
        case kCopyPalette:
            copyPalette();
            break;
        case kPastePalette:
            pastePalette();
            break;
        case kResetDefaults:
            resetToDefaults();
            break;
        default:
            break;
        }
    });
    return menu;
}

void PaletteDialog::onGridContextMenu(const korr::ModelIndex& index, wxPoint point)
{
    std::unique_ptr<wxMenu> menu(contextMenu(index, clipboardText()));
    // PopupMenu returns once the menu is closed, so the menu can be freed at the end of this
    // method.
    grid_->PopupMenu(menu.get(), point);
}

void PaletteDialog::copyColour(const korr::ModelIndex& index)
{
    const korr::gui::wx::SmartColour& colour = palette().colourAt(index);
    // A colour with a qualified name is copied by that name; the hex text is the fallback for a
    // colour without one.
    korr::String text = colour.qualifiedName();
    if (text.empty())
        text = korr::colourHexText(colour.colour());
    setClipboardText(text);
}

void PaletteDialog::pasteColour(const korr::ModelIndex& index)
{
    try {
        const korr::String text = clipboardText();
        if (text.empty())
            return;
        korr::gui::wx::SmartColour colour;
        if (!colour.parse(text))
            return;
        // The editor is closed only once the text has parsed, so unusable clipboard text leaves an
        // edit in progress untouched.
        grid_->endEdit();
        palette().setColour(index.row(), index.column(), colour);
    } catch (const std::exception& error) {
        korr::gui::wx::AppWarningMessageBox(korr::String(korr::translate("Failed to paste:\n")) +
                                                korr::String(error.what()),
                                            wxOK, this);
    }
}

void PaletteDialog::copyPalette()
{
    setClipboardText(palette().toXml());
}

void PaletteDialog::pastePalette()
{
    const korr::String text = clipboardText();
    if (text.empty())
        return;
    grid_->endEdit();
    palette().fromXml(text);
    grid_->Refresh();
}

void PaletteDialog::resetToDefaults()
{
    palette().resetToDefaults();
}

// ---- Files ----

void PaletteDialog::savePalette(const korr::String& path)
{
    korr::ArchiveXml archive(path, korr::ArchiveWrite);
    palette().serialize(archive);
    archive.commit();
    // Reached only if nothing above has thrown: after a failed save the next file dialog still
    // suggests the previous path.
    lastPath_ = path;
}

void PaletteDialog::loadPalette(const korr::String& path)
{
    korr::ArchiveXml archive(path, korr::ArchiveRead);
    grid_->endEdit();
    // The same serialize() call reads here and writes in savePalette(); the mode the archive was
    // opened with decides. Errors pass to onLoad(), which reports them.
    palette().serialize(archive);
    grid_->Refresh();
    lastPath_ = path;
}

void PaletteDialog::reportError(const std::exception& error)
{
    const korr::String message = korr::messageOf(error);
    korr::gui::wx::AppMessageBox(korr::String(korr::translate("An error occurred: ")) + message,
                                 wxOK | wxICON_INFORMATION, this);
}

namespace {

// An empty result means the user cancelled. Saving asks before replacing a file, loading accepts
// existing files only.
korr::String runFileDialog(wxWindow* parent, bool save, const korr::String& folder,
                           const korr::String& name)
{
    const korr::String filter = PaletteDialog::fileFilter();
    wxFileDialog dialog(
        parent, save ? korr::translate("Save Palette") : korr::translate("Load Palette"), folder,
        name, filter, save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return korr::String();
    return korr::String(dialog.GetPath());
}

} // namespace

korr::String PaletteDialog::fileFilter()
{
    // Expands to "Palettes (*.korrpalette)|*.korrpalette": the part before the bar is shown to the
    // user, the part after it is the pattern.
    return korr::String(korr::translate("Palettes (*.%0)|*.%1")).arg(kExtension).arg(kExtension);
}

void PaletteDialog::onSave()
{
    // A chooser, when set, stands in for the file dialog. It gets the same folder and suggested
    // name, with true for saving and false for loading.
    const korr::String path = chooser_ ? chooser_(true, lastFolder(), lastPath_)
                                       : runFileDialog(this, true, lastFolder(), lastPath_);
    if (path.empty())
        return;
    // Done before the save, so the chosen folder is remembered even if writing fails.
    rememberFolder(path);
    try {
        savePalette(path);
    } catch (const std::exception& error) {
        reportError(error);
    }
}

void PaletteDialog::onLoad()
{
    const korr::String path = chooser_ ? chooser_(false, lastFolder(), lastPath_)
                                       : runFileDialog(this, false, lastFolder(), lastPath_);
    if (path.empty())
        return;
    rememberFolder(path);
    try {
        loadPalette(path);
    } catch (const std::exception& error) {
        reportError(error);
    }
}

void PaletteDialog::onGenerate()
{
    // One generator per dialog: while it exists it is shown and raised again, and after it has
    // been destroyed the guarded pointer is null and a new one is made.
    if (!generator_.get())
        generator_ = new PaletteGeneratorDialog(this, palette());
    generator_.get()->Show();
    generator_.get()->Raise();
}

// ---- Opening from a log context ----

PaletteDialog* PaletteDialog::showFor(LogContextImpl& context)
{
    auto& dialogs = openDialogs();
    // With the dead entries erased first, the loop below can use its pointers without testing
    // them.
    std::erase_if(dialogs, [](const korr::GuardedPtr<PaletteDialog>& d) { return !d.get(); });
    for (const korr::GuardedPtr<PaletteDialog>& entry : dialogs) {
        PaletteDialog* dialog = entry.get();
        // Palettes are matched by address. A dialog whose palette was destroyed yields null here
        // and so never matches.
        if (dialog->palette_.get() == &context.palette()) {
            dialog->Show();
            dialog->Raise();
            dialog->SetFocus();
            return dialog;
        }
    }
    // Without an application object the dialog is created with no parent.
    auto* dialog = new PaletteDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr,
                                     context.palette(), &context.layers());
    dialogs.emplace_back(dialog);
    dialog->Show();
    return dialog;
}

// Constructing this object registers showFor() as the handler that opens the dialog for a log
// context. The returned pointer is dropped, as openDialogs() keeps track of the dialog.
PaletteDialogs::PaletteDialogs()
    : hook([](LogContextImpl& context) { PaletteDialog::showFor(context); })
{}

} // namespace lumo
