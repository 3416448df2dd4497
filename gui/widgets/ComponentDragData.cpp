/*
 * Carries lists of names through a drag or the clipboard as newline-terminated UTF-8. The payload
 * itself is the only store for the object's own format: names() parses it afresh on each call, and
 * addNames() parses, extends and writes it back. Lists of other formats stay in others_, which the
 * payload does not include.
 */
#include "gui/widgets/ComponentDragData.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace korr::gui::wx {

ComponentDragData::ComponentDragData(const char* format, const std::vector<String>& names)
    : wxCustomDataObject(wxDataFormat(wxString::FromUTF8(format))), format_(format)
{
    std::string text;
    for (const String& name : names) {
        text += name.toUtf8();
        text += '\n';
    }
    // The data object keeps its own copy, so the local text may go away.
    SetData(text.size(), text.data());
}

std::vector<String> ComponentDragData::names() const
{
    std::vector<String> names;
    const char* data = static_cast<const char*>(GetData());
    const std::size_t size = GetSize();
    std::size_t start = 0;
    // The index runs one past the end so that a last name without a newline is still taken:
    // "a\n\nb" gives "a" and "b", the empty line being skipped. The limit counts accepted names,
    // and null data gives an empty list.
    for (std::size_t i = 0; data && i <= size && names.size() < kMaxNames; ++i) {
        if (i < size && data[i] != '\n')
            continue;
        if (i > start) {
            String name = String::fromUtf8(std::string_view(data + start, i - start));
            // No item of a definition has control characters in its name.
            const bool plain = std::none_of(name.begin(), name.end(),
                                            [](wxUniChar c) { return c.GetValue() < 0x20; });
            if (!name.empty() && name.length() <= kMaxNameLength && plain)
                names.push_back(std::move(name));
        }
        start = i + 1;
    }
    return names;
}

void ComponentDragData::addNames(const char* format, const std::vector<String>& names)
{
    // Compares the text of the ids, not the pointers.
    if (format_ == format) {
        std::vector<String> all = this->names();
        for (const String& name : names) {
            if (all.size() < kMaxNames)
                all.push_back(name);
        }
        std::string text;
        for (const String& name : all) {
            text += name.toUtf8();
            text += '\n';
        }
        SetData(text.size(), text.data());
        return;
    }
    for (OtherFormat& other : others_) {
        if (other.format == format) {
            for (const String& name : names) {
                if (other.names.size() < kMaxNames)
                    other.names.push_back(name);
            }
            return;
        }
    }
    // Reached only for a format not seen before, so others_ holds at most one entry per format.
    OtherFormat added{format, {}};
    for (const String& name : names) {
        if (added.names.size() < kMaxNames)
            added.names.push_back(name);
    }
    others_.push_back(std::move(added));
}

bool ComponentDragData::namesFor(const char* format, std::vector<String>& names) const
{
    if (format_ == format) {
        names = this->names();
        return true;
    }
    for (const OtherFormat& other : others_) {
        if (other.format == format) {
            // Replaces what the caller's list held.
            names = other.names;
            return true;
        }
    }
    return false;
}

} // namespace korr::gui::wx
