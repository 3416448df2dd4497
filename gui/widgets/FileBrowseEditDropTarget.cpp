/*
 * Turns dropped URI text into file names and hands the first one on. The target's constructor
 * installs a FileNameDataObject, whose SetData fills the file list through fileNamesFromUriList;
 * the toolkit then passes that list to OnDropFiles, which emits dropped. A line that localPathOf
 * rejects is left out, so one bad URI does not spoil the others.
 */
#include "gui/widgets/FileBrowseEditDropTarget.h"

#include "core/foundation/paths/Paths.h"

#include <string>
#include <string_view>

namespace korr::gui::wx {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Folds only ASCII letters of text, so prefix must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// The bytes of the local path a "file:" URI names; false when it names none.
bool localPathOf(std::string_view uri, std::string& path)
{
    if (!startsWithNoCase(uri, "file:"))
        return false;
    uri.remove_prefix(5);
    if (uri.size() >= 2 && uri[0] == '/' && uri[1] == '/') {
        uri.remove_prefix(2);
        const std::size_t slash = uri.find('/');
        if (slash == std::string_view::npos)
            return false;
        const std::string_view host = uri.substr(0, slash);
        // The length test makes this an exact match: the prefix alone would also accept a longer
        // host that begins with "localhost".
        const bool local =
            host.empty() || (host.size() == 9 && startsWithNoCase(host, "localhost"));
        if (!local)
            return false;
        uri.remove_prefix(slash);
    }
    if (uri.empty() || uri.front() != '/')
        return false;
    // The caller reuses one buffer for all lines; on a false return its content may be partial and
    // must not be used.
    path.clear();
    for (std::size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] != '%') {
            path += uri[i];
            continue;
        }
        // An escape needs '%' and two digits: "%41" gives 4 × 16 + 1 = 65, 'A', while "%4" at the
        // end leaves 2 characters and fails.
        if (uri.size() - i < 3)
            return false;
        const int high = hexValue(uri[i + 1]);
        const int low = hexValue(uri[i + 2]);
        if (high < 0 || low < 0)
            return false;
        const char byte = char(high * 16 + low);
        if (byte == '\0' || byte == '/')
            return false;
        path += byte;
        i += 2;
    }
    return true;
}

} // namespace

std::vector<String> fileNamesFromUriList(const char* data, std::size_t size)
{
    std::vector<String> names;
    if (!data)
        return names;
    std::string_view text(data, size);
    if (const std::size_t zero = text.find('\0'); zero != std::string_view::npos)
        text = text.substr(0, zero);
    std::string path;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        // Only one separator character is removed, so "\r\n" yields an extra empty line, which the
        // next test skips.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (localPathOf(line, path))
            names.push_back(pathFromNativeBytes(path));
    }
    return names;
}

bool FileNameDataObject::SetData(size_t size, const void* data)
{
    // AddFile appends, so names of an earlier drop would remain without this.
    m_filenames.Empty();
    for (const String& name : fileNamesFromUriList(static_cast<const char*>(data), size))
        AddFile(name);
    return true;
}

FileBrowseEditDropTarget::FileBrowseEditDropTarget()
{
    // The target takes ownership of the data object.
    SetDataObject(new FileNameDataObject);
}

wxDragResult FileBrowseEditDropTarget::OnDragOver(wxCoord, wxCoord, wxDragResult)
{
    return wxDragLink;
}

bool FileBrowseEditDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& names)
{
    if (!names.empty())
        dropped(String(names[0]));
    return true;
}

} // namespace korr::gui::wx
