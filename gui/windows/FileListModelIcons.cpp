/*
 * Turns icon names into bitmaps from the GUI library's art provider. The desktop theme maps an
 * extension to a MIME type and that to a list of icon names; ArtIconSource tries the names in
 * order and keeps the outcome for each scale. An empty icon from the theme tells FileListModel to
 * go on to its next choice.
 */
#include "gui/windows/FileListModelIcons.h"

#include "core/foundation/paths/Paths.h"
#include "platform/shell/MimeTypes.h"

#include <wx/artprov.h>

#include <algorithm>

namespace korr::gui::wx {

namespace {

constexpr int kLogicalSize = 16;

// The icon of the first name the art provider draws; empty when it draws none.
Icon artIcon(std::vector<String> names)
{
    if (names.empty())
        return Icon();
    auto source = std::make_shared<ArtIconSource>(std::move(names));
    // A trial load at 100 percent shows now whether any name can be drawn; the bitmap stays in the
    // source for later use.
    if (!source->bitmap(100).IsOk())
        return Icon();
    return Icon(source);
}

class DesktopFileTypeIconTheme : public FileTypeIconTheme
{
public:
    Icon fileTypeIcon(const String& extension) override
    {
        if (extension.empty())
            return Icon();
        // The lookup takes a file name, so ".txt" is asked as "file.txt".
        const std::string type = platform::mimeTypeOfFileName("file" + nativeBytesOfPath(extension));
        std::vector<String> names;
        for (const std::string& name : platform::mimeTypeIconNames(type))
            names.push_back(String::FromUTF8(name));
        return artIcon(std::move(names));
    }

    Icon namedIcon(const String& name) override
    {
        if (name.empty())
            return Icon();
        return artIcon({name});
    }
};

} // namespace

ArtIconSource::ArtIconSource(std::vector<String> names) : names_(std::move(names)) {}

wxBitmap ArtIconSource::bitmap(int scalePercent)
{
    if (scalePercent <= 0)
        return wxBitmap();
    if (auto found = loaded_.find(scalePercent); found != loaded_.end())
        return found->second;
    // Gives 24 pixels at 150 percent. At 5 percent the division gives 0, which the lower bound
    // raises to 1.
    const int side = std::max(1, kLogicalSize * scalePercent / 100);
    wxBitmap result;
    for (const String& name : names_) {
        result = wxArtProvider::GetBitmap(name, wxART_LIST, wxSize(side, side));
        if (result.IsOk())
            break;
    }
    if (result.IsOk()) {
        // The provider may return a larger image than asked for. The scale factor is set after the
        // fitting, which replaces the bitmap.
        if (result.GetWidth() > side || result.GetHeight() > side)
            result = fitBitmap(result, wxSize(side, side));
        result.SetScaleFactor(scalePercent / 100.0);
    }
    // A failure is stored too, so each scale is tried only once.
    loaded_[scalePercent] = result;
    return result;
}

String ArtIconSource::name() const
{
    return names_.empty() ? String() : names_.front();
}

bool ArtIconSource::equals(const IconSource& other) const
{
    const auto* art = dynamic_cast<const ArtIconSource*>(&other);
    return art && art->names_ == names_;
}

std::shared_ptr<FileTypeIconTheme> desktopFileTypeIconTheme()
{
    // Made on the first call and shared by all callers.
    static const std::shared_ptr<FileTypeIconTheme> theme =
        std::make_shared<DesktopFileTypeIconTheme>();
    return theme;
}

Icon toolkitFileIcon(bool folder, bool open)
{
    const wxArtID id = !folder ? wxART_NORMAL_FILE : open ? wxART_FOLDER_OPEN : wxART_FOLDER;
    return Icon(std::make_shared<ArtIconSource>(std::vector<String>{String(id)}));
}

} // namespace korr::gui::wx
