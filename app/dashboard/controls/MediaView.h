#pragma once
// MediaView: the dashboard's media player (kind "MediaView", the "Media" of
// the view catalogue): the GUI library's media control (window name
// "mediaCtrl", GStreamer on Linux) filling the view, playing one video or
// sound file; its context menu offers "Open &Media", "Play", "Pause" and
// "Stop". It has no script and no properties of its own.
//
// The source is a local file, never a URL: a path that names no existing
// file (a "scheme://" text among them) is refused before the player sees it.
// A failed load shows "Failed to load media \"<path>\"" and keeps the
// previous source; a load that succeeds stores the path; an empty path
// clears it.
//
// Layouts keep the element "media" with the attribute "src" only once a
// file was loaded. Reading a layout loads that file; when it does not load
// (moved, or no player on the machine) the failure is shown and the path is
// kept all the same, so that saving the layout again does not lose it.
//
// Where GStreamer has no "playbin" element (its plug-ins not installed; the
// toolkit's player would end the process) or the GUI library makes no
// player, the view has none: it shows its background, and loading fails.
// Main thread only.
#include "app/views/AppViewPanel.h"
#include "core/foundation/base/String.h"

class wxMediaCtrl;

namespace txcore {

class MediaView : public AppViewPanel
{
public:
    explicit MediaView(wxWindow* parent);
    ~MediaView() override;

    // The player, or null without a media back end.
    wxMediaCtrl* mediaControl() const { return media_; }
    bool hasPlayer() const { return media_ != nullptr; }
    const korr::String& source() const { return source_; }
    // Loads the file (see the header comment); false when it failed (the
    // message shown).
    bool loadMedia(const korr::String& path);
    // "Open &Media": a file dialog "Open Media"; a chosen file is loaded.
    void openMedia();
    void play();
    void pause();
    void stop();
    // "playing", "paused" or "stopped"; "none" without a player.
    const char* playbackState() const;

    // AppView
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    korr::gui::wx::Icon icon() override;
    korr::String defaultTitle() override;

private:
    // The player's answer to the path (asked twice: the second answer
    // counts).
    bool playerLoads(const korr::String& path);

    wxMediaCtrl* media_ = nullptr;
    korr::String source_;
};

// Registers "MediaView" with the view registry (once).
void registerMediaView();

} // namespace txcore
