#include "app/frame/UiDescription.h"

#include "app/frame/AppMainFrame.h"
#include "app/frame/UiDescriptionWriter.h"
#include "gui/widgets/Menu.h"

namespace txcore {

namespace {

UiMenuSources menuSources(AppMainFrame& frame)
{
    const MainMenus& menus = frame.menus();
    UiMenuSources sources;
    sources.bar = frame.GetMenuBar();
    sources.recentFiles = menus.recentFiles;
    sources.objectMenus = {menus.tables, menus.maps};
    return sources;
}

void writeHelpInfo(UiDescriptionWriter& writer, AppMainFrame& frame)
{
    writer.beginObject();
    writer.writeMenus(menuSources(frame), korr::helpIdTable());
    writer.writeHelpIds(korr::helpIdTable());
    writer.endObject();
    writer.commit();
}

void writeWindows(UiDescriptionWriter& writer, AppMainFrame& frame)
{
    writer.beginObject();
    writer.beginArray("windows");
    writer.writeWindow(frame);
    writer.endArray();
    writer.endObject();
    writer.commit();
}

} // namespace

std::string generateHelpInfo(AppMainFrame& frame)
{
    std::string text;
    UiDescriptionWriter writer(text);
    writeHelpInfo(writer, frame);
    return text;
}

void generateHelpInfoFile(AppMainFrame& frame, const korr::String& path)
{
    UiDescriptionWriter writer(path);
    writeHelpInfo(writer, frame);
}

std::string enumerateWindows(AppMainFrame& frame)
{
    std::string text;
    UiDescriptionWriter writer(text);
    writeWindows(writer, frame);
    return text;
}

void enumerateWindowsFile(AppMainFrame& frame, const korr::String& path)
{
    UiDescriptionWriter writer(path);
    writeWindows(writer, frame);
}

} // namespace txcore
