#include "platform/shell/MimeTypes.h"

#include <gio/gio.h>

#include <memory>

namespace korr::platform {

namespace {

struct GFreeDeleter
{
    void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

struct GObjectDeleter
{
    void operator()(gpointer object) const { g_object_unref(object); }
};

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

std::string mimeTypeOfFileName(const std::string& fileName)
{
    if (fileName.empty())
        return {};
    gboolean uncertain = FALSE;
    const GText type(g_content_type_guess(fileName.c_str(), nullptr, 0, &uncertain));
    if (!type || uncertain || g_content_type_is_unknown(type.get()))
        return {};
    const GText mime(g_content_type_get_mime_type(type.get()));
    return mime ? std::string(mime.get()) : std::string();
}

std::vector<std::string> mimeTypeIconNames(const std::string& mimeType)
{
    std::vector<std::string> names;
    if (mimeType.empty())
        return names;
    const GText type(g_content_type_from_mime_type(mimeType.c_str()));
    if (!type)
        return names;
    const std::unique_ptr<GIcon, GObjectDeleter> icon(g_content_type_get_icon(type.get()));
    if (!icon || !G_IS_THEMED_ICON(icon.get()))
        return names;
    const gchar* const* themed = g_themed_icon_get_names(G_THEMED_ICON(icon.get()));
    for (; themed && *themed; ++themed) {
        const std::string name(*themed);
        if (!name.empty() && !endsWith(name, "-symbolic"))
            names.push_back(name);
    }
    return names;
}

} // namespace korr::platform
