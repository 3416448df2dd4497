/*
 * Puts the toolkit's media control into a dashboard panel and keeps the path of its file beside
 * it. The constructor settles whether there is a player; playback, loading and the state query
 * then test that pointer, so a view without one still works as a plain panel. The file dialog and
 * the reading of a layout both end in loadMedia, which changes the stored path only on success or
 * for an empty path; the layout reader alone puts a failed path back. Saving writes that path in
 * one of two shapes, depending on whether the archive keeps names.
 */
#include "app/dashboard/controls/MediaView.h"

#include "app/docking/model/DockArchive.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "platform/dynlib/DynamicLibrary.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mediactrl.h>
#include <wx/sizer.h>

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;

namespace {

gw::Icon mediaIcon(const char* name)
{
    // An icon that cannot be loaded becomes an empty one, so a korr::Exception from the loader
    // does not reach whoever asks for the view's icon.
    try {
        return gw::loadIcon(name);
    } catch (const korr::Exception&) {
        return {};
    }
}

// A local file that exists; no URL of any scheme.
bool isLocalFile(const String& path)
{
    // The text test runs first, so a URL never gets as far as the file check. A drive path such as
    // "C:/clips/a.avi" holds ":/" but not "://" and goes on to the file check.
    return !path.Contains("://") && korr::isRegularFile(path);
}

// The toolkit's GStreamer player ends the process when GStreamer has no
// "playbin" element (its plug-ins not installed): the player is made only
// where GStreamer has one. Asked once.
bool gstreamerHasPlaybin()
{
    // The static keeps the first answer for the life of the process: plug-ins installed later
    // count only after a restart.
    static const bool found = [] {
        void* gst = korr::platform::loadLibrary("libgstreamer-1.0.so.0");
        if (!gst)
            return false;
        using Init = int (*)(int*, char***, void**);
        using Find = void* (*)(const char*);
        using Unref = void (*)(void*);
        Init init = nullptr;
        Find find = nullptr;
        Unref unref = nullptr;
        // The chain stops at the first failure, so init is called only when all three functions
        // were found. It must run before any factory lookup, and gst_init_check reports a failure
        // to its caller where gst_init would end the process.
        if (!korr::platform::bindSymbol(gst, "gst_init_check", init) ||
            !korr::platform::bindSymbol(gst, "gst_element_factory_find", find) ||
            !korr::platform::bindSymbol(gst, "gst_object_unref", unref) ||
            !init(nullptr, nullptr, nullptr))
            return false;
        void* factory = find("playbin");
        if (!factory)
            return false;
        // The lookup hands over a reference that the caller owns. Only the element's existence
        // matters here, so the reference is given back at once.
        unref(factory);
        return true;
    }();
    return found;
}

} // namespace

MediaView::MediaView(wxWindow* parent) : AppViewPanel(parent, "MediaView")
{
    setBestSize(gw::scaleByDpi(this, 400, 400));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (gstreamerHasPlaybin()) {
        // Made in two steps, because Create returns whether a back end was found, which the
        // constructor taking a parent could not report.
        auto* media = new wxMediaCtrl;
        bool created = false;
        {
            // The back end reports a failure through the log.
            wxLogNull quiet;
            created = media->Create(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                    wxString(), wxDefaultValidator, "mediaCtrl");
        }
        if (created) {
            // Set only after Create succeeded, so a non-null media_ means a usable player. As a
            // child window it is destroyed with the panel and needs no delete in the destructor.
            media_ = media;
            sizer->Add(media_, 1, wxEXPAND);
        } else {
            delete media;
        }
    }
    SetSizer(sizer);
    // The title is the player's tool tip too.
    titleChanged().connect(static_cast<gw::Panel*>(this), [this](const String& title) {
        if (media_)
            media_->SetToolTip(wxString(title));
    });
}

MediaView::~MediaView() = default;

bool MediaView::playerLoads(const String& path)
{
    if (!media_)
        return false;
    const wxString file = wxFileName(path).GetFullPath();
    // Lasts for both calls below, so that the player's own log messages do not appear beside the
    // one loadMedia shows.
    wxLogNull quiet;
    media_->Load(file);
    return media_->Load(file);
}

bool MediaView::loadMedia(const String& path)
{
    // An empty path counts as success, so reading a layout whose source is empty shows no error.
    if (path.empty()) {
        source_.clear();
        return true;
    }
    // The file check comes before the player is asked, and source_ changes only when both agree. A
    // refused path and a failed load end in the same message.
    if (isLocalFile(path) && playerLoads(path)) {
        source_ = path;
        layoutModified();
        return true;
    }
    gw::showError(String(translate("Failed to load media \"%1\"")).arg(path), wxOK | wxICON_ERROR,
                  nullptr);
    return false;
}

void MediaView::openMedia()
{
    wxFileDialog dialog(nullptr, translate(String("Open Media")), wxString(), wxString(),
                        "Mpeg Files (*.mpg)|*.mpg|Windows(r) Media(tm) Files (*.wmv)|*.wmv|"
                        "AVI Files (*.avi)|*.avi|All Files (*.*)|*.*",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return;
    wxString chosen = dialog.GetPath();
    // When the dialog gives no full path, it is put together from the directory and the file name.
    if (chosen.empty())
        chosen = wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
    loadMedia(String(chosen));
}

void MediaView::play()
{
    if (media_)
        media_->Play();
}

void MediaView::pause()
{
    if (media_)
        media_->Pause();
}

void MediaView::stop()
{
    if (media_)
        media_->Stop();
}

const char* MediaView::playbackState() const
{
    if (!media_)
        return "none";
    switch (media_->GetState()) {
    case wxMEDIASTATE_PLAYING:
        return "playing";
    case wxMEDIASTATE_PAUSED:
        return "paused";
    default:
        return "stopped";
    }
}

void MediaView::serialize(korr::Archive& archive)
{
    // The session is set before the base class reads its part, so it is in place for the rest of
    // the reading.
    if (archive.loading())
        setSession(IViewSession::fromContext(archive));
    AppViewPanel::serialize(archive);
    // With names an element can be left out and looked for later. Without them the element is
    // written even for an empty source, since the reader does not test for it.
    const bool named = archiveKeepsNames(archive);
    if (!archive.loading()) {
        if (named && source_.empty())
            return;
        DockArchiveElement element(L"media", archive);
        if (!element)
            return;
        String src = source_;
        korr::transferAttribute(archive, L"src", src);
        // Reading an archive without names takes the path from the content, so the path has to be
        // written there too.
        if (!named)
            korr::transferContent(archive, src);
        return;
    }
    String src;
    // A layout without the element leaves the current source as it is.
    if (named && !archive.hasElement(L"media"))
        return;
    {
        // The inner block closes the element before loadMedia runs, which may show a message.
        DockArchiveElement element(L"media", archive);
        if (!element)
            return;
        if (named)
            korr::transferAttribute(archive, L"src", src);
        else
            korr::transferContent(archive, src);
    }
    // A file that does not load is reported, and its path kept for the
    // next save.
    if (!loadMedia(src))
        source_ = src;
}

void MediaView::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style, wxContextMenuEvent* event)
{
    AppViewPanel::addContextMenuItems(menu, style, event);
    korr::GuardedPtr<gw::Panel> self(this);
    // Turns a member function into a menu handler that only posts the call. The command thus runs
    // from a later message, and the guarded pointer is tested at that moment: if the view has gone
    // by then, the cast gives null and nothing is called.
    const auto later = [self](void (MediaView::*command)()) {
        return [self, command] {
            korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self, command] {
                if (auto* view = dynamic_cast<MediaView*>(self.get()))
                    (view->*command)();
            }));
        };
    };
    struct Entry
    {
        const char* label;
        const char* help;
        void (MediaView::*command)();
    };
    for (const Entry& entry :
         {Entry{"Open &Media", "Prompts for a media file to load.", &MediaView::openMedia},
          Entry{"Play", "Start Playback.", &MediaView::play},
          Entry{"Pause", "Pause playback.", &MediaView::pause},
          Entry{"Stop", "Stop playback.", &MediaView::stop}}) {
        gw::MenuItem* item = menu.appendItem(translate(String(entry.label)), later(entry.command));
        if (item)
            item->SetHelp(translate(String(entry.help)));
    }
}

gw::Icon MediaView::icon()
{
    return mediaIcon("play.png");
}

String MediaView::defaultTitle()
{
    return translate(String("Media"));
}

void registerMediaView()
{
    korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    if (!registry.isRegistered(String("MediaView")))
        registry.registerView<MediaView>(String("MediaView"));
}

} // namespace txcore
