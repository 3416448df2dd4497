/*
 * Runs the firmware programming wizard: it reads the images, links the pages into a route and
 * swaps that route as the images, the user's choices and the result demand. In a manual run,
 * readInto() fills the image data, chooseNextAfterFirmware() turns it into the next page, and
 * finish() sends the working page on to success or error. An automatic run cuts the manual pages
 * out of the chain and goes straight from the summary to the working page. Page links are
 * therefore state: setPage() restores the default forward link of a page each time it is shown.
 * The recent-file lists and the map of firmware to definition files are stored here too, and both
 * tolerate damaged content.
 */
#include "app/file_operations/IspWizard.h"

#include "app/file_operations/IspPagePerformComms.h"
#include "app/file_operations/IspPages.h"
#include "app/mediator/EcuMediator.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/help/HelpId.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/PageContainer.h"

#include <wx/utils.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;
using korr::translate;

namespace {

// Returns a reference so that the constructor and destructor can assign the one shared pointer
// through it.
IspWizard*& currentWizard()
{
    static IspWizard* wizard = nullptr;
    return wizard;
}

void nameWizardControl(const char* id, wxWindow* window)
{
    korr::AssignHelpId(korr::defineHelpId(id), window);
}

// parse() and write() share these names. Changing one makes maps already saved on disk read back
// as empty.
const wchar_t* const kMapRoot = L"vdf_fin";
const wchar_t* const kMap = L"map";
const wchar_t* const kItem = L"item";
const wchar_t* const kKey = L"key";
const wchar_t* const kValue = L"value";

} // namespace

// ---- Choices of the run, histories, the definition map ----

IspSessionChoices& IspSessionChoices::current()
{
    static IspSessionChoices choices;
    return choices;
}

IspFileHistory::IspFileHistory(korr::UserSettings& settings, const char* kind)
    : settings_(settings), key_(String("ispwizard/history/") + String(kind))
{}

std::vector<String> IspFileHistory::entries() const
{
    std::vector<String> list;
    const std::wstring text = settings_.value(key_).toString().toStdWString();
    std::size_t start = 0;
    // Empty pieces are skipped: "a;;b" gives "a" at 0 to 1, nothing at 2, then "b" at 3 to 4, and
    // start becomes 5, past the size of 4. An unset value runs the loop once and yields an empty
    // list.
    while (start <= text.size()) {
        // The clamp to the text's size also ends the loop. With a bare npos, end + 1 would wrap to
        // 0 and the scan would begin again.
        const std::size_t end = std::min(text.find(L';', start), text.size());
        if (end > start)
            list.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return list;
}

void IspFileHistory::add(const String& path)
{
    std::vector<String> list = entries();
    // Removing the path before inserting it keeps entries unique: adding c to "a;b;c" gives
    // "c;a;b". Once ten are stored, a new path pushes out the last, which is the oldest.
    std::erase(list, path);
    list.insert(list.begin(), path);
    if (list.size() > kMaxEntries)
        list.resize(kMaxEntries);
    String joined;
    for (std::size_t i = 0; i < list.size(); ++i)
        joined = i ? joined + String(";") + list[i] : list[i];
    settings_.setValue(key_, korr::Variant(joined));
}

String IspFinVdfMap::filePath()
{
    return korr::combinePath(korr::userDataFolder(), String("isp_fin_vdf.xml"));
}

IspFinVdfMap IspFinVdfMap::parse(const std::string& xml)
{
    IspFinVdfMap map;
    try {
        korr::ArchiveXml archive(korr::ArchiveRead);
        archive.readFromString(String::fromUtf8(xml));
        korr::ArchiveElement root(kMapRoot, archive);
        if (!root)
            return map;
        korr::ArchiveElement list(kMap, archive);
        if (!list)
            return map;
        korr::ArchiveElementIterator items(kItem, archive);
        // Surplus items beyond the limit are ignored. A repeated key does not count twice, and its
        // later value wins.
        while (items.next() && map.entries.size() < kMaxEntries) {
            String key, value;
            // An item lacking its key or value, or with an empty key, is skipped without giving up
            // the rest.
            if (korr::transferElement(archive, kKey, key) &&
                korr::transferElement(archive, kValue, value) && !key.empty())
                map.entries[key] = value;
        }
    } catch (const std::exception&) {
        // A fresh map, not the partly filled one: a file that breaks in the middle yields no
        // entries at all.
        return IspFinVdfMap();
    }
    return map;
}

IspFinVdfMap IspFinVdfMap::read(const String& path)
{
    const std::optional<std::string> bytes = korr::readFileUpTo(path, kMaxFileBytes);
    return bytes ? parse(*bytes) : IspFinVdfMap();
}

void IspFinVdfMap::write(const String& path) const
{
    korr::ArchiveXml archive(path, korr::ArchiveWrite);
    {
        // The elements close when they go out of scope, so this block ends them, item before list
        // before root, ahead of commit().
        korr::ArchiveElement root(kMapRoot, archive);
        korr::ArchiveElement list(kMap, archive);
        for (const auto& [firmware, definition] : entries) {
            korr::ArchiveElement item(kItem, archive);
            // transferElement() takes a variable it can also fill, as in parse(), so the constant
            // map entries are copied first.
            String key = firmware, value = definition;
            korr::transferElement(archive, kKey, key);
            korr::transferElement(archive, kValue, value);
        }
    }
    archive.commit();
}

// ---- The mediator's view ----

class IspWizard::WindowView : public IFirmwareWindow
{
public:
    explicit WindowView(IspWizard& wizard) : wizard_(wizard) {}
    // Close() only asks: a close handler may refuse, so the wizard can still be open afterwards.
    void requestClose() override { wizard_.Close(); }
    void raise() override { wizard_.Raise(); }
    bool onProgrammingPage() const override { return wizard_.onProgrammingPage(); }
    bool onLastPage() const override { return wizard_.onLastPage(); }
    bool onFirstPage() const override { return wizard_.onFirstPage(); }
    void show() override { wizard_.show(); }
    void setFirmwareFile(const String& path) override { wizard_.readFirmware(path); }
    void setSource(const vellora::IspRequest& source) override { wizard_.startAutomatic(source); }

private:
    IspWizard& wizard_;
};

// ---- The wizard ----

IspWizard::IspWizard(wxWindow* parent, EcuMediator* mediator, IIspWizardHost& host)
    : gw::Wizard(parent, translate("Program Firmware"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      mediator_(mediator), host_(host)
{
    // A later wizard takes this place over, which is why the destructor clears it only when it
    // still points to itself.
    currentWizard() = this;
    destroyOnClose = true;
    windowView_ = std::make_unique<WindowView>(*this);

    auto_ = new IspPageAuto(this);
    selectFin_ = new IspPageSelectFin(this);
    installVdf_ = new IspPageInstallVdf(this);
    badFin_ = new IspPageBadFin(this);
    selectCal_ = new IspPageSelectCal(this);
    selectSequence_ = new IspPageSelectSequence(this);
    performComms_ = new IspPagePerformComms(this);
    success_ = new IspPageSuccess(this);
    error_ = new IspPageError(this);
    const std::pair<gw::WizardPage*, const char*> pages[] = {
        {auto_, "IspWizard/pageAuto"},
        {selectFin_, "IspWizard/pageFin"},
        {installVdf_, "IspWizard/pageInstallEcu"},
        {badFin_, "IspWizard/pageBadFin"},
        {selectCal_, "IspWizard/pageCal"},
        {selectSequence_, "IspWizard/pageSelectSequence"},
        {performComms_, "IspWizard/pageComms"},
        {success_, "IspWizard/pageSuccess"},
        {error_, "IspWizard/pageError"},
    };
    for (const auto& [page, id] : pages) {
        addPage(page);
        nameWizardControl(id, page);
    }

    // Default links only. chooseNextAfterFirmware() replaces those leaving the firmware and
    // install pages, and finish() replaces the one to the error page.
    selectFin_->chain(selectCal_);
    installVdf_->chain(selectCal_);
    selectCal_->chain(selectSequence_);
    badFin_->chain(selectSequence_);
    selectSequence_->chain(performComms_);
    performComms_->chain(error_);

    setPage(firstPage());
    buildLayout();
    // The tallest page (the warning on the firmware page) sets the height;
    // the long notes wrap to the width.
    int need = 0;
    for (const auto& [page, id] : pages)
        need = std::max(need, page->GetBestSize().y);
    // The window only grows: pages needing 520 in a client height of 480 add 40 to the whole
    // window, while a smaller need changes nothing.
    const int grow = need - this->pages()->GetClientSize().y;
    if (grow > 0) {
        SetSize(GetSize() + wxSize(0, grow));
        CentreOnParent();
    }
    nameWizardControl("IspWizard/backButton", backButton());
    nameWizardControl("IspWizard/nextButton", nextButton());
    nameWizardControl("IspWizard/cancelButton", cancelButton());

    host_.store().changed.connect(this, [this](vellora::EcuInstallHandler*) {
        // After the store's own slots, outside its emission.
        const korr::GuardedPtr<gw::Dialog> self(this);
        // The wizard may be destroyed before the postponed call runs, so the call goes through the
        // guarded pointer first.
        CallAfter([this, self] {
            if (self)
                onInstallationsChanged();
        });
    });
}

IspWizard::IspWizard(wxWindow* parent, EcuMediator* mediator, std::unique_ptr<IIspWizardHost> host)
    : IspWizard(parent, mediator, *host)
{
    // host_ already refers to the object itself, so moving the pointer leaves that reference
    // valid. The destructor body still uses host_, and ownedHost_ is released only after it.
    ownedHost_ = std::move(host);
}

IspWizard::~IspWizard()
{
    host_.store().changed.disconnect(this);
    if (currentWizard() == this)
        currentWizard() = nullptr;
    // Cuts the links both ways, so that no page points at a sibling while the pages are torn down
    // one after another.
    for (gw::WizardPage* page :
         std::initializer_list<gw::WizardPage*>{auto_, selectFin_, installVdf_, badFin_, selectCal_,
                                                selectSequence_, performComms_, success_, error_}) {
        page->clearPrevious();
        page->setNext(nullptr);
    }
}

IspWizard* IspWizard::currentFirmwareWizard()
{
    return currentWizard();
}

IFirmwareWindow* IspWizard::windowView()
{
    return windowView_.get();
}

bool IspWizard::onProgrammingPage() const
{
    return currentPage() == performComms_;
}

bool IspWizard::onLastPage() const
{
    // The working page does not count as last, since it is linked to a result page from the start.
    return !currentPage() || !currentPage()->next();
}

bool IspWizard::onFirstPage() const
{
    return IsShown() && currentPage() == selectFin_;
}

void IspWizard::show()
{
    if (!IsShown())
        Show(true);
    Raise();
}

gw::WizardPage* IspWizard::firstPage() const
{
    return automatic_ ? static_cast<gw::WizardPage*>(auto_) : selectFin_;
}

bool IspWizard::showingFirmwarePage() const
{
    return currentPage() == selectFin_;
}

bool IspWizard::showingPerformPage() const
{
    return currentPage() == performComms_;
}

void IspWizard::setPage(gw::WizardPage* page)
{
    // The links are renewed before the page is shown. This undoes what finish() did to the steps
    // page, so that Next there leads to the working page again and not to the old result. The
    // summary page uses setNext() so that the working page's cleared way back stays cleared.
    if (page == auto_)
        auto_->setNext(performComms_);
    else if (page == selectFin_ || page == installVdf_)
        page->chain(selectCal_);
    else if (page == selectCal_ || page == badFin_)
        page->chain(selectSequence_);
    else if (page == selectSequence_)
        page->chain(performComms_);

    gw::Button* next = nextButton();
    const bool leaf = page && (page == success_ || page == error_);
    if (next) {
        if (leaf) {
            // The size is taken only on the first change to a result look, before the icon can
            // alter it. Going from one result page to the other keeps the stored size.
            if (!nextDressed_)
                nextMinSize_ = next->GetSize();
            next->SetBitmap(
                gw::loadIconOrNone(page == success_ ? "tick.png" : "cross.png").bundle());
            next->SetMinSize(nextMinSize_);
            nextDressed_ = true;
        } else if (nextDressed_) {
            next->SetBitmap(wxBitmapBundle());
            nextDressed_ = false;
        }
    }
    if (gw::Button* cancel = cancelButton())
        cancel->Show(!leaf);
    if (next)
        Layout();
    gw::Wizard::setPage(page);
}

void IspWizard::updateTitle()
{
    const String title = translate("Program Firmware");
    if (firmware_.nameFound)
        SetTitle(String("%0 - %1").arg(title).arg(String::fromUtf8(firmware_.ecuName)));
    else
        SetTitle(title);
}

vellora::InstalledQuery IspWizard::installedQuery()
{
    vellora::EcuInstallHandler* store = &host_.store();
    // The query holds the store and not the wizard, so it stays usable for as long as the store
    // lives.
    return [store](const vellora::EcuIdentityList& ids) { return store->isInstalled(ids); };
}

void IspWizard::readInto(const String& path, vellora::FirmwareFileInfo& info, String& stored,
                         bool firmware)
{
    // A read arriving while another is under way is dropped whole, its path not even stored. The
    // flag stays set until the error box has been closed, so this also covers calls made while the
    // box is open.
    if (busy_)
        return;
    busy_ = true;
    stored = path;
    if (firmware)
        selectFin_->setFirmwarePath(path);
    else
        selectFin_->setMainProcessorPath(path);
    String failure;
    bool failed = false;
    {
        wxBusyCursor busy;
        try {
            if (path.empty())
                info.reset();
            else
                vellora::readFirmwareFileInfo(path, info, installedQuery());
            if (firmware)
                selectFin_->updateForFirmware(info);
        } catch (const std::exception& error) {
            failed = true;
            failure = String::fromUtf8(error.what());
        }
    }
    // Reported outside the block above, so the busy cursor is gone before the box opens. The image
    // data is cleared but the path stays stored, which lets rereadFirmware() try the same file
    // again.
    if (failed) {
        gw::showError(translate("An error occurred reading firmware image:\n\n") + failure, wxOK,
                      this);
        info.reset();
    }
    updateTitle();
    busy_ = false;
}

void IspWizard::readFirmware(const String& path)
{
    readInto(path, firmware_, firmwarePath_, true);
}

void IspWizard::setMainProcessorFirmware(const String& path)
{
    readInto(path, mainProcessor_, mainProcessorPath_, false);
}

void IspWizard::rereadFirmware()
{
    // Copies, because readInto() assigns to these very members while it still uses the path it was
    // given.
    const String firmware = firmwarePath_;
    const String main = mainProcessorPath_;
    readFirmware(firmware);
    setMainProcessorFirmware(main);
}

void IspWizard::setReinstallDefinition(const String& path, bool on)
{
    reinstallPath_ = path;
    reinstall_ = on;
}

String IspWizard::reinstallDefinitionPath() const
{
    // A remembered file that has since disappeared counts as none chosen.
    return reinstall_ && !reinstallPath_.empty() && korr::pathExists(reinstallPath_)
               ? reinstallPath_
               : String();
}

void IspWizard::chooseNextAfterFirmware()
{
    gw::WizardPage* leaving = currentPage();
    if (!leaving)
        return;
    try {
        const bool f = firmware_.hasIdentity && !firmware_.identities.empty();
        if (f && !firmware_.definitionInstalled) {
            const String definition = reinstallDefinitionPath();
            if (!definition.empty()) {
                host_.installDefinitionFile(definition);
                // definitionInstalled is settled when an image is read, so the route below would
                // miss the new definition without a second read.
                rereadFirmware();
            }
        }
        // Null means that no main-processor file was picked. A picked file that failed to read is
        // still passed, with cleared data.
        const vellora::FirmwareFileInfo* main =
            mainProcessorPath_.empty() ? nullptr : &mainProcessor_;
        const vellora::IspRoute route = vellora::decideIspRoute(
            firmware_, main, leaving == installVdf_, installVdf_->programAnywayCheck()->GetValue());
        gw::WizardPage* candidate = badFin_;
        switch (route.page) {
        case vellora::IspRoutePage::BadFin:
            candidate = badFin_;
            break;
        case vellora::IspRoutePage::InstallVdf:
            candidate = installVdf_;
            break;
        case vellora::IspRoutePage::SelectCal:
            candidate = selectCal_;
            break;
        case vellora::IspRoutePage::SelectSequence:
            candidate = selectSequence_;
            break;
        }
        if (route.page != vellora::IspRoutePage::BadFin)
            selectSequence_->setCalibrationStepsPossible(route.calibrationSteps);
        switch (route.notice) {
        case vellora::IspInstallNotice::FirmwareIdentity:
            installVdf_->updateForIdentity(firmware_.identity());
            break;
        case vellora::IspInstallNotice::MainProcessorIdentity:
            installVdf_->updateForIdentity(mainProcessor_.identity());
            break;
        case vellora::IspInstallNotice::Incompatible:
            installVdf_->showIncompatibleBase(firmware_.identities, mainProcessor_.identities);
            break;
        case vellora::IspInstallNotice::None:
            break;
        }
        // Leaving the install page, the target is chained to the firmware page, so Back from it
        // skips the install page. From elsewhere, Back returns to the page just left.
        if (leaving == installVdf_) {
            installVdf_->setNext(candidate);
            selectFin_->chain(candidate);
        } else {
            leaving->chain(candidate);
        }
        const bool m = main && main->hasIdentity && !main->identities.empty();
        // The firmware's own identities come first. The main processor's serve when the firmware
        // names none, as a co-processor image may, and the list is empty when neither does.
        selectCal_->setEcuIdentity(f   ? firmware_.identities
                                   : m ? mainProcessor_.identities
                                       : vellora::EcuIdentityList());
        selectSequence_->updateSteps();
    } catch (const std::exception& error) {
        gw::showError(translate("An error occurred checking firmware:\n\n") +
                          String::fromUtf8(error.what()),
                      wxOK, this);
        // If the check fails, the user is led to the page that demands an explicit confirmation,
        // not on along an older route.
        leaving->chain(badFin_);
    }
}

void IspWizard::onInstallationsChanged()
{
    if (currentPage() != installVdf_)
        return;
    rereadFirmware();
    installVdf_->updateForIdentity(firmware_.identity());
    // The page is checked again because the read above can show an error box, during which the
    // user's position may have changed.
    if (currentPage() == installVdf_ && firmware_.definitionInstalled)
        goNext();
}

void IspWizard::startAutomatic(const vellora::IspRequest& request)
{
    automatic_ = true;
    request_ = request;
    if (EcuMediator* mediator = mediator_.get())
        if (vellora::Ecu* ecu = mediator->ecu())
            notConnected_ = !ecu->commsApi().isReady();
    // The image programmed; a co-processor image brings the main
    // processor's along.
    readFirmware(request.firmwarePath);
    setMainProcessorFirmware(request.mainProcessorFirmwarePath);
    // Taking the manual pages out of the chain leaves no path from the automatic run into them.
    // setPage() below then links the summary to the working page.
    for (gw::WizardPage* page : std::initializer_list<gw::WizardPage*>{
             selectFin_, installVdf_, badFin_, selectCal_, selectSequence_})
        page->unlink();
    performComms_->clearPrevious();
    auto_->updateText();
    auto_->Enable(true);
    setPage(auto_);
}

void IspWizard::finish(vellora::EcuError code)
{
    // Code 0 means success. Any other code is put into words by the mediator or, if that is gone,
    // shown as a bare number: 5 becomes "Error 5".
    gw::WizardPage* target = success_;
    if (code != 0) {
        EcuMediator* mediator = mediator_.get();
        error_->showResult(mediator ? mediator->errorText(code)
                                    : String("Error %0").arg(String(std::to_string(code))));
        target = error_;
    }
    performComms_->setNext(target);
    if (automatic_) {
        target->clearPrevious();
    } else {
        // Back from the result leads to the steps; Next there starts anew.
        selectSequence_->chain(target);
    }
    if (currentPage() != target)
        setPage(target);
}

bool IspWizard::autoConvertRequested() const
{
    // The choice alone is not enough: without the firmware's installed definition this is false
    // even when the option is selected.
    return firmware_.definitionInstalled && selectCal_->autoConvert();
}

bool IspWizard::uploadsCalibration() const
{
    // True for a picked file as well as for an automatic conversion.
    return !selectCal_->dontUpload();
}

} // namespace txcore
