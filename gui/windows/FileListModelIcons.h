#pragma once
// Where the file list finds the icons of its items besides the registry's
// DefaultIcon files: the desktop's icon theme, by the MIME type a file's name
// gives or by an icon name of the shell ("folder", "user-home"), and last the
// GUI library's own file and folder images, which it always has.
//
// Main thread only (bitmaps of the GUI library).
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"

#include <map>
#include <memory>
#include <vector>

namespace korr::gui::wx {

class FileTypeIconTheme
{
public:
    virtual ~FileTypeIconTheme() = default;
    // The theme's icon for files with the extension (".txt", dot included),
    // by the MIME type their names give; empty when the type is unknown or
    // the theme draws none of its icons.
    virtual Icon fileTypeIcon(const String& extension) = 0;
    // The theme's icon of an icon name; empty when the theme has none.
    virtual Icon namedIcon(const String& name) = 0;
};

// The desktop's icon theme (GTK's, which the GUI library loads), with the
// types of the shared MIME database.
std::shared_ptr<FileTypeIconTheme> desktopFileTypeIconTheme();

// The GUI library's own image of a folder (opened or closed) or a file; never
// empty.
Icon toolkitFileIcon(bool folder, bool open = false);

// Draws the first of a list of icon names the GUI library's art provider
// gives (the desktop's icon theme, then the library's built-in images) at
// 16 × 16 logical pixels, each scale loaded once.
class ArtIconSource : public IconSource
{
public:
    explicit ArtIconSource(std::vector<String> names);

    wxBitmap bitmap(int scalePercent) override;
    String name() const override;
    bool equals(const IconSource& other) const override;

    const std::vector<String>& names() const { return names_; }

private:
    std::vector<String> names_;
    std::map<int, wxBitmap> loaded_;
};

} // namespace korr::gui::wx
