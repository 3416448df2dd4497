#include "app/frame/UiDescriptionWriter.h"

#include "core/runtime/files/ReplacingFile.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/HelpIdWindow.h"

#include <wx/menu.h>
#include <wx/window.h>

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <stdexcept>
#include <typeinfo>

namespace txcore {

namespace {

// The text is gathered and handed to the file in pieces of this size.
constexpr std::size_t kFlushSize = 64 * 1024;

bool needsEscape(unsigned char c)
{
    return c < 0x20 || c == '"' || c == '\\';
}

std::string commandHelpIdOf(int id)
{
    if (id == wxID_ANY || id == wxID_SEPARATOR)
        return {};
    const korr::gui::wx::Action* action = korr::gui::wx::ActionHandler::instance().findAction(id);
    return action ? action->helpTopic().toUtf8() : std::string();
}

} // namespace

UiDescriptionWriter::UiDescriptionWriter(std::string& buffer, unsigned indent)
    : buffer_(&buffer), indent_(indent)
{}

UiDescriptionWriter::UiDescriptionWriter(const korr::String& path, unsigned indent)
    : file_(std::make_unique<korr::ReplacingFileStream>()), indent_(indent)
{
    file_->openFor(path, korr::TFileStream::ModeWrite);
}

UiDescriptionWriter::~UiDescriptionWriter() = default;

void UiDescriptionWriter::put(std::string_view text)
{
    if (buffer_) {
        buffer_->append(text);
        return;
    }
    pending_.append(text);
    if (pending_.size() >= kFlushSize) {
        file_->write(pending_.data(), static_cast<std::uint32_t>(pending_.size()));
        pending_.clear();
    }
}

void UiDescriptionWriter::commit()
{
    if (!file_)
        return;
    if (!pending_.empty()) {
        file_->write(pending_.data(), static_cast<std::uint32_t>(pending_.size()));
        pending_.clear();
    }
    file_->commit();
}

void UiDescriptionWriter::separate()
{
    if (holds_.size() <= depth_)
        holds_.resize(depth_ + 1, false);
    if (holds_[depth_])
        put(",");
    holds_[depth_] = true;
}

void UiDescriptionWriter::newLine()
{
    if (indent_ == 0)
        return;
    put("\n");
    put(std::string(depth_ * indent_, ' '));
}

void UiDescriptionWriter::open(char bracket)
{
    if (afterKey_) {
        afterKey_ = false;
    } else {
        separate();
        if (depth_ != 0)
            newLine();
    }
    put(std::string_view(&bracket, 1));
    ++depth_;
    if (holds_.size() <= depth_)
        holds_.resize(depth_ + 1, false);
    holds_[depth_] = false;
}

void UiDescriptionWriter::close(char bracket)
{
    if (depth_ == 0)
        throw std::logic_error("JsonWriter: endArray()/endObject() called too many times");
    afterKey_ = false;
    --depth_;
    newLine();
    put(std::string_view(&bracket, 1));
    if (indent_ != 0 && depth_ == 0)
        put("\n");
}

void UiDescriptionWriter::beginObject()
{
    open('{');
}

void UiDescriptionWriter::endObject()
{
    close('}');
}

void UiDescriptionWriter::beginArray(std::string_view name)
{
    key(name);
    open('[');
}

void UiDescriptionWriter::endArray()
{
    close(']');
}

void UiDescriptionWriter::key(std::string_view name)
{
    if (depth_ == 0)
        throw std::logic_error("JsonWriter::putKey depth == 0");
    separate();
    newLine();
    put("\"");
    put(escape(name));
    put("\": ");
    afterKey_ = true;
}

void UiDescriptionWriter::value(std::string_view utf8)
{
    if (afterKey_) {
        afterKey_ = false;
    } else {
        separate();
        newLine();
    }
    put("\"");
    put(escape(utf8));
    put("\"");
}

void UiDescriptionWriter::value(int number)
{
    if (afterKey_) {
        afterKey_ = false;
    } else {
        separate();
        newLine();
    }
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", number);
    put(std::string_view(text, std::size_t(n)));
}

void UiDescriptionWriter::member(std::string_view name, std::string_view utf8)
{
    if (utf8.empty())
        return;
    key(name);
    value(utf8);
}

void UiDescriptionWriter::member(std::string_view name, const korr::String& text)
{
    if (!text.empty())
        member(name, std::string_view(text.toUtf8()));
}

void UiDescriptionWriter::member(std::string_view name, int number)
{
    key(name);
    value(number);
}

std::string UiDescriptionWriter::escape(std::string_view utf8)
{
    bool plain = true;
    for (char c : utf8)
        plain = plain && !needsEscape(static_cast<unsigned char>(c));
    if (plain)
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size() + 8);
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (byte < 0x20) {
                char code[8];
                std::snprintf(code, sizeof code, "\\u%04X", unsigned(byte));
                out += code;
            } else {
                out += c;
            }
        }
    }
    return out;
}

korr::String UiDescriptionWriter::labelTextOf(const korr::String& title)
{
    const std::wstring text = title.ToStdWstring();
    const std::wstring cut = text.substr(0, text.find(L'\t'));
    std::wstring out;
    for (std::size_t i = 0; i < cut.size(); ++i) {
        if (cut[i] == L'&') {
            if (i + 1 < cut.size() && cut[i + 1] == L'&') {
                out += L'&';
                ++i;
            }
            continue;
        }
        out += cut[i];
    }
    return korr::String(out);
}

std::string UiDescriptionWriter::typeName(const wxWindow& window)
{
    const char* mangled = typeid(window).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    return name;
}

void UiDescriptionWriter::writeMenuItem(const wxMenuItem& item, const UiMenuSources& sources,
                                        bool inObjectMenu)
{
    const int id = item.GetId();
    const std::string helpId =
        sources.commandHelpId ? sources.commandHelpId(id) : commandHelpIdOf(id);
    beginObject();
    if (inObjectMenu && helpId.empty()) {
        endObject();
        return;
    }
    const wxMenu* submenu = item.GetSubMenu();
    if (submenu) {
        member("kind", std::string_view("menu"));
    } else {
        switch (item.GetKind()) {
        case wxITEM_SEPARATOR:
            member("kind", std::string_view("separator"));
            break;
        case wxITEM_NORMAL:
            member("kind", std::string_view("normal"));
            break;
        case wxITEM_CHECK:
            member("kind", std::string_view("check"));
            break;
        case wxITEM_RADIO:
            member("kind", std::string_view("radio"));
            break;
        default:
            break;
        }
    }
    if (item.IsSeparator()) {
        endObject();
        return;
    }
    member("label", korr::String(item.GetItemLabel()));
    member("labelText", korr::String(item.GetItemLabelText()));
    member("help", korr::String(item.GetHelp()));
    member("id", id);
    member("helpId", std::string_view(helpId));
    if (submenu && submenu != sources.recentFiles && !inObjectMenu) {
        bool objectMenu = false;
        for (const wxMenu* menu : sources.objectMenus)
            objectMenu = objectMenu || menu == submenu;
        beginArray("items");
        for (const wxMenuItem* child : submenu->GetMenuItems())
            writeMenuItem(*child, sources, objectMenu);
        endArray();
    }
    endObject();
}

void UiDescriptionWriter::writeMenus(const UiMenuSources& sources, const korr::HelpIdTable& table)
{
    beginArray("menu");
    if (sources.bar) {
        for (std::size_t i = 0; i < sources.bar->GetMenuCount(); ++i) {
            const wxMenu* menu = sources.bar->GetMenu(i);
            beginObject();
            member("label", korr::String(sources.bar->GetMenuLabel(i)));
            member("labelText", korr::String(sources.bar->GetMenuLabelText(i)));
            bool objectMenu = false;
            for (const wxMenu* list : sources.objectMenus)
                objectMenu = objectMenu || list == menu;
            beginArray("items");
            if (menu && menu != sources.recentFiles)
                for (const wxMenuItem* item : menu->GetMenuItems())
                    writeMenuItem(*item, sources, objectMenu);
            endArray();
            endObject();
        }
    }
    // The commands only context menus offer.
    const korr::String context(korr::translate("Context"));
    beginObject();
    member("label", context);
    member("labelText", context);
    beginArray("items");
    constexpr std::string_view prefix = "actions/context/";
    for (auto it = table.lower_bound(std::string(prefix));
         it != table.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
        const korr::HelpIdData& entry = it->second;
        beginObject();
        member("kind", std::string_view("normal"));
        member("helpId", std::string_view(it->first));
        member("label", entry.title);
        member("labelText", labelTextOf(entry.title));
        member("help", entry.tip);
        endObject();
    }
    endArray();
    endObject();
    endArray();
}

void UiDescriptionWriter::writeHelpIds(const korr::HelpIdTable& table)
{
    beginArray("helpIds");
    for (const auto& [id, entry] : table) {
        beginObject();
        member("id", std::string_view(id));
        member("title", entry.title);
        member("tip", entry.tip);
        member("status", entry.status);
        member("help", entry.help);
        endObject();
    }
    endArray();
}

void UiDescriptionWriter::writeRect(std::string_view name, int x, int y, int w, int h)
{
    key(name);
    beginObject();
    member("x", x);
    member("y", y);
    member("w", w);
    member("h", h);
    endObject();
}

void UiDescriptionWriter::writeWindow(wxWindow& window)
{
    beginObject();
    member("id", window.GetId());
    member("label", korr::String(window.GetLabel()));
    member("name", korr::String(window.GetName()));
    member("tip", korr::String(window.GetToolTipText()));
    member("type", std::string_view(typeName(window)));
    member("helpId", std::string_view(korr::getHelpId(&window)));
    const wxPoint position = window.GetPosition();
    const wxSize size = window.GetSize();
    writeRect("rect", position.x, position.y, size.x, size.y);
    const wxRect screen = window.GetScreenRect();
    writeRect("screen", screen.x, screen.y, screen.width, screen.height);
    const wxPoint origin = window.GetClientAreaOrigin();
    const wxSize client = window.GetClientSize();
    writeRect("client", origin.x, origin.y, client.x, client.y);
    const wxWindowList& children = window.GetChildren();
    if (!children.empty()) {
        beginArray("windows");
        for (wxWindow* child : children)
            writeWindow(*child);
        endArray();
    }
    endObject();
}

} // namespace txcore
