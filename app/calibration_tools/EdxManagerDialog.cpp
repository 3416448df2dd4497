#include "app/calibration_tools/EdxManagerDialog.h"

#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/SettingsProperty.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/objects/extensions/EcuDefExtension.h"
#include "ecu/objects/extensions/ExtensionFileSource.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/widgets/FileDialog.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/ParserMessagesDialog.h"
#include "gui/windows/TaskDialog.h"

#include <wx/sizer.h>

#include <filesystem>
#include <set>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;

namespace {

String edxTr(const char* text)
{
    return korr::translate(String(text));
}

vellora::Calibration* edxImageOf(vellora::Ecu* ecu)
{
    vellora::ICalibration* image = ecu ? ecu->calibration() : nullptr;
    return image ? vellora::asCalibration(*image) : nullptr;
}

// The duplicate question; the pressed button and whether the answer holds
// for the rest.
int askReplace(wxWindow* parent, const String& fileName, bool& forAll)
{
    gw::TaskDialogInfo info;
    info.title = gw::appName();
    info.heading = String(edxTr("Replace %0?")).arg(nameWithoutExtensions(fileName));
    info.text = edxTr("An extension file with the same original path already exists.");
    gw::TaskDialogInfo::addButton(info.commandLinks, kEdxReplace, edxTr("Replace"), 0, 0,
                                  gw::loadIcon("delete.png"));
    gw::TaskDialogInfo::addButton(info.commandLinks, kEdxSkip, edxTr("Skip"), 0, 0,
                                  gw::loadIcon("skip.png"));
    gw::TaskDialogInfo::addButton(info.commandLinks, kEdxContinue, edxTr("Continue"), 0, 0,
                                  gw::loadIcon("plus.png"));
    gw::TaskDialogInfo::addButton(info.buttons, wxID_CANCEL, String());
    info.verificationText = edxTr("Apply to all similar items");
    gw::TaskDialog dialog(parent, info);
    const int answer = dialog.ShowModal();
    forAll = dialog.isVerificationChecked();
    return answer == wxID_CANCEL ? kEdxCancel : answer;
}

// Shows what an import or commit ended by.
template <class F>
bool guarded(wxWindow* parent, F run)
{
    try {
        run();
        return true;
    } catch (const korr::Exception& e) {
        gw::showError(String(e.message()), wxOK | wxICON_ERROR, parent);
    } catch (const std::exception& e) {
        gw::showError(String::fromUtf8(e.what()), wxOK | wxICON_ERROR, parent);
    } catch (...) {
        gw::showError(edxTr("Unspecified Exception"), wxOK | wxICON_ERROR, parent);
    }
    return false;
}

} // namespace

String nameWithoutExtensions(const String& fileName)
{
    std::filesystem::path name(fileName.toUtf8());
    while (name.has_extension() && name.stem() != name)
        name = name.stem();
    return String::fromUtf8(name.string());
}

EdxManagerModelTraits::EdxManagerModelTraits()
{
    Field& name = addField(edxTr("Name"));
    name.displayTextFunction = [](const ExtensionSourcePtr& source) {
        return source ? nameWithoutExtensions(source->fileName) : String();
    };
    name.secondTextFunction = [](const ExtensionSourcePtr& source) {
        return source ? source->fileName : String();
    };
}

void showExtensionMessages(wxWindow* parent, vellora::Calibration& calibration)
{
    const std::shared_ptr<vellora::EcuDefExtension> extension = calibration.definitionExtension();
    if (!extension || extension->messages().records.empty())
        return;
    korr::RCPtr<gw::ParserMessageModel> messages(new gw::ParserMessageModel);
    for (const korr::parsers::ParseError& record : extension->messages().records) {
        gw::ParserMessage message;
        message.code = int(record.code);
        message.message = String::fromUtf8(record.message);
        message.file = String::fromUtf8(record.location.fileName);
        message.line = int(record.location.line);
        message.column = int(record.location.column);
        messages->append(message);
    }
    gw::ParserMessagesDialog dialog(parent, String(), messages);
    (void)gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
}

bool importExtensionFiles(wxWindow* parent, vellora::Calibration& calibration,
                          const std::vector<String>& paths)
{
    korr::GuardedPtr<vellora::Calibration> target(&calibration);
    return guarded(parent, [&] {
        std::vector<ExtensionSourcePtr> sources = calibration.extensionSources();
        // The ids as they were before this import: a path chosen twice now
        // is added twice.
        std::set<std::string> known;
        for (const ExtensionSourcePtr& source : sources)
            if (source)
                known.insert(source->id);
        int remembered = 0;
        for (const String& path : paths) {
            const std::string id = vellora::ExtensionFileSource::idForPath(path);
            int choice = kEdxContinue;
            if (known.count(id)) {
                if (remembered) {
                    choice = remembered;
                } else {
                    bool forAll = false;
                    const String name =
                        String::fromUtf8(std::filesystem::path(path.toUtf8()).filename().string());
                    choice = askReplace(parent, name, forAll);
                    if (forAll || choice == kEdxCancel)
                        remembered = choice == kEdxCancel ? kEdxSkip : choice;
                    if (choice == kEdxCancel)
                        continue;
                }
            }
            if (choice == kEdxReplace) {
                const ExtensionSourcePtr source = vellora::ExtensionFileSource::fromFile(path);
                for (ExtensionSourcePtr& entry : sources)
                    if (entry && entry->id == id)
                        entry = source;
            } else if (choice == kEdxContinue) {
                sources.push_back(vellora::ExtensionFileSource::fromFile(path));
            }
        }
        if (!target)
            return;
        calibration.setExtensionSources(std::move(sources));
        if (target)
            showExtensionMessages(parent, calibration);
    });
}

// ---- EdxManagerDialog ----

class EdxManagerDialog::Editor : public gw::GenericModelEditor
{
public:
    explicit Editor(EdxManagerDialog& owner) : owner_(owner) {}
    void onAdd() override { owner_.import(); }
    void onRemove() override { owner_.remove(); }
    void onUp() override { owner_.moveUp(); }
    void onDown() override { owner_.moveDown(); }

private:
    EdxManagerDialog& owner_;
};

EdxManagerDialog::EdxManagerDialog(wxWindow* parent)
    : gw::Dialog(parent, edxTr("Manage ECU Defintion Extensions"),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      model_(new EdxManagerModel), editorOwner_(std::make_unique<Editor>(*this)),
      editor_(*editorOwner_)
{
    editor_.setIcons(gw::loadIcon("folder-open.png"), gw::loadIcon("delete.png"));
    editor_.setMoveIcons(gw::loadIcon("arrow-up.png"), gw::loadIcon("arrow-down.png"));
    using E = gw::GenericModelEditor;
    wxBoxSizer* list = editor_.createControls(
        this, E::kAdd | E::kRemove | E::kUp | E::kDown | E::kHeaderView | E::kStretchLastColumn);
    editor_.setModel(model_.get());
    editor_.grid()->setSelectionMode(4);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(list, 1, wxEXPAND | wxALL, gw::defaultBorder());
    SetSizer(column);
    const int percent = gw::dpiPercent(this);
    SetSize(wxSize(400 * percent / 100, 500 * percent / 100));
    Centre(wxBOTH);
    korr::SettingsPropertyList settings;
    settings.push_back(gw::GeometrySetting(String(kGeometryKey), this));
    try {
        settings.loadFromApp();
    } catch (const korr::Exception&) {
        // Without the application's settings the dialog keeps its place.
    }
}

EdxManagerDialog::~EdxManagerDialog()
{
    korr::SettingsPropertyList settings;
    settings.push_back(gw::GeometrySetting(String(kGeometryKey), this));
    try {
        settings.saveToApp();
    } catch (const korr::Exception&) {
    }
    disconnectEcu();
    if (editor_.grid())
        editor_.grid()->detachModel();
}

vellora::Calibration* EdxManagerDialog::currentCalibration() const
{
    return session_ ? edxImageOf(session_->ecu()) : nullptr;
}

void EdxManagerDialog::disconnectEcu()
{
    if (ecu_) {
        ecu_->calibrationReset.disconnect(this);
        ecu_->constantsChanged.disconnect(this);
    }
    ecu_ = nullptr;
}

void EdxManagerDialog::connectEcu()
{
    vellora::Ecu* ecu = session_ ? session_->ecu() : nullptr;
    if (!ecu)
        return;
    ecu_ = ecu;
    // A new image, and every new application of its extensions.
    ecu->calibrationReset.connect(this, [this] { refresh(); });
    ecu->constantsChanged.connect(this, [this] { refresh(); });
}

void EdxManagerDialog::setSession(Session* session)
{
    disconnectEcu();
    session_ = session;
    model_->clear();
    if (session_ && session_->ecu()) {
        connectEcu();
        refresh();
    }
}

void EdxManagerDialog::refresh()
{
    model_->items().clear();
    if (vellora::Calibration* calibration = currentCalibration())
        for (const ExtensionSourcePtr& source : calibration->extensionSources())
            model_->items().push_back(source);
    if (model_->count() > 0)
        model_->emitRowsInserted(korr::ModelIndex::root(), 0, model_->count() - 1);
    model_->emitReset();
}

void EdxManagerDialog::import()
{
    if (!currentCalibration())
        return;
    korr::UserSettings& settings = korr::UserSettings::instance();
    String wildcard = edxTr("ECU Definition Extension Files (*.%0)|*.%0;*.?*edx");
    wildcard.Replace("%0", "korredx");
    gw::FileDialog dialog(this, wxString(edxTr("Import ECU Definition Extensions")),
                          wxString(settings.getLastFolder(String("edx"))), wxString(),
                          wxString(wildcard), wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return;
    if (!dialog.GetDirectory().empty()) {
        settings.setLastFolder(String("edx"), String(dialog.GetDirectory()));
        settings.save();
    }
    importPaths(dialog.paths());
}

void EdxManagerDialog::importPaths(const std::vector<String>& paths)
{
    if (vellora::Calibration* calibration = currentCalibration())
        (void)importExtensionFiles(this, *calibration, paths);
}

void EdxManagerDialog::remove()
{
    if (gw::AppMessageBox(edxTr("Remove ECU Definition Extensions\n\nThis cannot be undone.  "
                                "Continue?"),
                          wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) != wxID_YES)
        return;
    const std::vector<int> rows =
        editor_.grid()->selectionIn(model_.get()).sortedRows();
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        if (model_->isValidRow(*row))
            model_->items().erase(model_->items().begin() + *row);
    model_->emitReset();
    commit();
}

void EdxManagerDialog::moveBy(int offset)
{
    std::vector<int> rows = editor_.grid()->selectionIn(model_.get()).sortedRows();
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [this](int row) { return !model_->isValidRow(row); }),
               rows.end());
    if (rows.empty())
        return;
    if ((offset < 0 && rows.front() == 0) || (offset > 0 && rows.back() == model_->count() - 1))
        return;
    auto& items = model_->items();
    if (offset < 0) {
        for (int row : rows)
            std::swap(items[std::size_t(row - 1)], items[std::size_t(row)]);
    } else {
        for (auto row = rows.rbegin(); row != rows.rend(); ++row)
            std::swap(items[std::size_t(*row)], items[std::size_t(*row + 1)]);
    }
    model_->emitReset();
    korr::ModelSelection moved;
    for (int row : rows)
        moved.add(model_->index(row + offset, 0));
    editor_.grid()->setSelectionFrom(model_.get(), moved);
    commit();
}

void EdxManagerDialog::moveUp()
{
    moveBy(-1);
}

void EdxManagerDialog::moveDown()
{
    moveBy(1);
}

void EdxManagerDialog::commit()
{
    vellora::Calibration* calibration = currentCalibration();
    if (!calibration)
        return;
    std::vector<ExtensionSourcePtr> sources(model_->items().begin(), model_->items().end());
    (void)guarded(this, [&] {
        calibration->setExtensionSources(std::move(sources));
        showExtensionMessages(this, *calibration);
    });
}

} // namespace txcore
