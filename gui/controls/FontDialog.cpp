/*
 * Builds a dialog with a list of faces, a list of styles and a preview, and keeps the user's
 * choice in selection_. The faces reach their grid through a sorting proxy, so their grid rows can
 * differ from the rows of the face model; the styles are shown directly. Reactions to the grids
 * and check boxes first update selection_, then refresh the preview and the enabled grids from it.
 * They are connected at the end of the constructor, after the first selection is loaded.
 */
#include "gui/controls/FontDialog.h"

#include "core/foundation/ui/BusyCursor.h"
#include "core/models/proxies/ModelProxySort.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DivBoxSizer.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/SpinBox.h"

#include <wx/fontenum.h>
#include <wx/sizer.h>

namespace korr::gui::wx {

namespace {

constexpr long kGridStyle = wxVSCROLL | wxHSCROLL | wxBORDER_THEME;

} // namespace

FontDialog::FontDialog(wxWindow* parent, const String& title, const FontSelection& selection,
                       const wxFont& defaultFont)
    : Dialog(parent, title, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      defaultFont_(defaultFont), faces_(new FontFaceModel), sortedFaces_(new ModelProxySort),
      styles_(new FontStyleModel)
{
    const int border = defaultBorder();

    auto* faceSection = new DivBoxSizer(this, translate(String("Font Faces")));
    defaultFace_ = new CheckBox(this, translate(String("Use Default Face")));
    faceGrid_ = new ModelGridAuto(this, kGridStyle);
    faceSection->Add(defaultFace_, 0, wxBOTTOM, border);
    faceSection->Add(faceGrid_, 1, wxEXPAND);

    auto* styleSection = new DivBoxSizer(this, translate(String("Styles")));
    defaultStyle_ = new CheckBox(this, translate(String("Use Default Style")));
    styleGrid_ = new ModelGridAuto(this, kGridStyle);
    styleSection->Add(defaultStyle_, 0, wxBOTTOM, border);
    styleSection->Add(styleGrid_, 1, wxEXPAND);

    auto* previewSection = new DivBoxSizer(this, translate(String("Preview")));
    preview_ = new Label(this, translate(String("The Quick Brown Fox\nJumps Over The Lazy Dog.")));
    size_ = new SpinBox(this, 2, 100, 14);
    auto* sizeRow = new wxBoxSizer(wxHORIZONTAL);
    sizeRow->Add(new Label(this, translate(String("Size"))), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                 border);
    sizeRow->Add(size_, 0);
    previewSection->Add(preview_, 0, wxEXPAND | wxBOTTOM, border);
    previewSection->Add(sizeRow, 0);

    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    lists->Add(faceSection, 1, wxEXPAND | wxRIGHT, border);
    lists->Add(styleSection, 1, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* ok = new Button(this, translate(String("OK")), 0, wxID_OK);
    auto* cancel = new Button(this, translate(String("Cancel")), 0, wxID_CANCEL);
    buttons->Add(ok, 0, wxRIGHT, border);
    buttons->Add(cancel, 0);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(lists, 1, wxEXPAND | wxALL, border);
    column->Add(previewSection, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);

    fillFaces();
    sortedFaces_->setSourceModel(faces_.get());
    sortedFaces_->setSortPolicy(faces_.get());
    sortedFaces_->setSort(0, ModelSortMode::Ascending);
    faceGrid_->setModel(sortedFaces_.get());

    for (const FontStyle& style : fontDialogStyles())
        styles_->items().push_back(style);
    styles_->emitReset();
    styleGrid_->setModel(styles_.get());

    faceGrid_->setCellRenderer(faces_->createRenderer());
    styleGrid_->setCellRenderer(styles_->createRenderer());
    setSelection(selection);
    // 400 x 500 at 100 %, grown with the DPI and to what the contents ask
    // (the preview in the chosen font among them): at 150 % the fixed size
    // cut the preview's second line and the style check box.
    wxSize size = scaleByDpi(this, 400, 500);
    // IncTo raises each dimension on its own: a best size of 450 x 480 against 400 x 500 gives 450
    // x 500.
    size.IncTo(GetBestSize());
    SetSize(size);
    Centre();

    // Connected only now, so loading the selection above ran none of these. The style rows are
    // reset too, since their model carries the face name.
    defaultFace_->toggled.connect(this, [this](bool on) {
        selection_.useDefaultFace = on;
        resetStyles();
        updatePreview();
        updateEnabled();
    });
    defaultStyle_->toggled.connect(this, [this](bool on) {
        selection_.useDefaultStyle = on;
        updatePreview();
        updateEnabled();
    });
    faceGrid_->selectionChanged.connect(this, [this] { onFaceSelected(); });
    styleGrid_->selectionChanged.connect(this, [this] { onStyleSelected(); });
    // The chosen row goes into selection_ before accept, so the accepted result holds it.
    styleGrid_->activated.connect(this, [this] {
        onStyleSelected();
        accept();
    });
    size_->valueChanged.connect(this, [this] { updatePreview(); });
}

FontDialog::~FontDialog()
{
    // The grids go with the window; they must not read the models after.
    faceGrid_->setModel(nullptr);
    styleGrid_->setModel(nullptr);
}

void FontDialog::fillFaces()
{
    ui::BusyCursor busy;
    const wxArrayString names =
        wxFontEnumerator::GetFacenames(wxFONTENCODING_SYSTEM, /*fixedWidthOnly=*/false);
    auto& items = faces_->items();
    items.clear();
    for (const wxString& name : names)
        items.push_back(String(name));
    // Three names announce rows 0 to 2; with none the last row would be -1, so nothing is
    // announced as inserted.
    if (!items.empty())
        faces_->emitRowsInserted(ModelIndex::root(), 0, int(items.size()) - 1);
    faces_->emitReset();
}

// Grid rows count in sorted order, so the lookup goes through the proxy and not through faces_.
String FontDialog::faceAtGridRow(int row) const
{
    return sortedFaces_->text(ModelIndex(row, 0), DisplayRole);
}

// The reverse of faceAtGridRow: answers a row in sorted order, -1 when the face is not found.
int FontDialog::gridRowOfFace(const String& face) const
{
    const ModelIndex found = findRowByText(*sortedFaces_, face, 0, sortedFaces_->rowCount(), true);
    return found.isValid() ? found.row() : -1;
}

void FontDialog::setSelection(const FontSelection& selection)
{
    selection_ = selection;
    defaultFace_->SetValue(selection_.useDefaultFace);
    defaultStyle_->SetValue(selection_.useDefaultStyle);

    // The row found is one of faces_, hence the root selection, which the grid maps to its sorted
    // row. A face that is not in the list leaves the grid's selection as it was.
    const ModelIndex face = findRowByText(*faces_, selection_.faceName(), 0, faces_->count(), true);
    if (face.isValid())
        faceGrid_->setRootSelection(ModelSelection(face));
    const auto& styles = styles_->items();
    for (std::size_t row = 0; row < styles.size(); ++row) {
        // Both style and weight must match; without such a row the grid keeps its selection, while
        // selection_ still carries the values asked for.
        if (styles[row].style == selection_.style && styles[row].weight == selection_.weight) {
            styleGrid_->setSelection(ModelSelection(ModelIndex(int(row), 0)));
            break;
        }
    }
    // Selecting rows above answered through the reactions; the loaded
    // selection is the one asked for.
    selection_ = selection;
    resetStyles();
    updatePreview();
    updateEnabled();
    if (face.isValid())
        faceGrid_->scrollToRootIndex(face);
}

void FontDialog::onFaceSelected()
{
    const ModelSelection chosen = faceGrid_->rootSelection();
    if (!chosen.isEmpty()) {
        const int row = chosen.first().row();
        if (faces_->isValidRow(row)) {
            // Without a font to rename, a 12 point one is made first; the preview replaces its
            // size anyway.
            if (!selection_.font.IsOk())
                selection_.font = wxFont(wxFontInfo(12));
            selection_.font.SetFaceName(faces_->at(row));
        }
    }
    // The style row is read before resetStyles announces its reset, so the reset cannot change
    // what is taken.
    takeStyleFromGrid();
    updatePreview();
    updateEnabled();
    resetStyles();
}

// An empty selection or an invalid row leaves the style and weight in selection_ as they were.
void FontDialog::takeStyleFromGrid()
{
    const ModelSelection chosen = styleGrid_->selection();
    if (chosen.isEmpty())
        return;
    const int row = chosen.first().row();
    if (!styles_->isValidRow(row))
        return;
    selection_.style = styles_->at(row).style;
    selection_.weight = styles_->at(row).weight;
}

void FontDialog::onStyleSelected()
{
    takeStyleFromGrid();
    updatePreview();
    updateEnabled();
}

void FontDialog::resetStyles()
{
    const wxFont font = selection_.toFont(defaultFont_);
    // The face must be stored before the reset, so that whatever reads the rows in answer to it
    // finds the new name.
    styles_->traits().face = font.IsOk() ? String(font.GetFaceName()) : String();
    styles_->emitReset();
}

// Works on a copy: with the spin box at 24 the preview is drawn at 24 points while selection_
// keeps its own size. The text's new extent calls for a fresh layout.
void FontDialog::updatePreview()
{
    wxFont font = selection_.toFont(defaultFont_);
    if (!font.IsOk())
        font = wxFont(wxFontInfo(size_->value()));
    font.SetPointSize(size_->value());
    preview_->SetFont(font);
    Layout();
}

// Only the grids are switched off; the chosen face, style and weight stay in selection_ while a
// default is ticked.
void FontDialog::updateEnabled()
{
    faceGrid_->Enable(!selection_.useDefaultFace);
    styleGrid_->Enable(!selection_.useDefaultStyle);
}

} // namespace korr::gui::wx
