#pragma once
// korr::gui::wx::NameListClipboardData: a clipboard and drag data object
// that carries a list of names (channel or object names) in the private
// format "KorrNameListClipboardDataFormat" and, unless switched off, as
// plain text: the names joined by "\r\n".
//
// Private format: a binary archive of an int32 version (written as 0) and
// the list of names (a uint32 count, then each text). A version above 0 is
// a later writer's: its list is ignored. The reader is bounded: counts and
// text sizes beyond the bytes given are damage, which leaves the list
// empty.
//
// Text from other programs is split at tab, CR, LF and comma; runs of
// separators give no names and each name is trimmed of white space. On this
// platform both text formats carry UTF-8, as the GUI library's clipboard
// does (the system code page and its Unicode text are UTF-8 here), sized
// without a terminating zero, as X selections carry text.
// Main thread only.
#include "core/foundation/base/String.h"

#include <string>
#include <utility>
#include <vector>
#include <wx/dataobj.h>

namespace korr::gui::wx {

class NameListClipboardData : public wxDataObject
{
public:
    static constexpr const wchar_t* kFormatName = L"KorrNameListClipboardDataFormat";

    NameListClipboardData();
    explicit NameListClipboardData(std::vector<String> names);

    const std::vector<String>& names() const { return names_; }
    const String& text() const { return text_; }
    const std::string& archiveBytes() const { return bytes_; }
    const wxDataFormat& privateFormat() const { return format_; }

    // Replaces the plain-text form (by default the names joined by
    // "\r\n"); the names and the private format stay.
    void setText(String text) { text_ = std::move(text); }

    bool offersText() const { return offerText_; }
    void setOfferText(bool offer) { offerText_ = offer; }

    // The pieces of a text between tab, CR, LF and comma, each trimmed;
    // runs of separators give none.
    static std::vector<String> splitNames(const String& text);

    wxDataFormat GetPreferredFormat(Direction dir = Get) const override;
    size_t GetFormatCount(Direction dir = Get) const override;
    void GetAllFormats(wxDataFormat* formats, Direction dir = Get) const override;
    size_t GetDataSize(const wxDataFormat& format) const override;
    bool GetDataHere(const wxDataFormat& format, void* buffer) const override;
    bool SetData(const wxDataFormat& format, size_t length, const void* buffer) override;

private:
    void build();
    void readArchive();

    wxDataFormat format_;
    std::vector<String> names_;
    std::string bytes_;
    String text_;
    bool offerText_ = true;
};

} // namespace korr::gui::wx
