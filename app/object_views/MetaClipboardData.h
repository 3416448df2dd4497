#pragma once
// MetaClipboardData: copied sites of a table or map, between object views
// and to and from other programs. A copy takes every value of the object as
// the view shows it (its proxy), with the view's selection and weights; a
// paste writes the copied block at one target site, or stretched over the
// target selection, blending by the weights of both (one undo step).
//
// Formats, in this order for reading and writing: the private format
// "TxMetaClipboardDataFormat", then 8-bit and Unicode text (on this
// platform both carry UTF-8, as the GUI library's clipboard does, sized
// without a terminating zero).
//
// Private payload, a binary archive: int32 version (0; a reader that finds a
// later version takes nothing), int32 columns, int32 rows, the values (a
// sequence of floats, row-major), then the selection in its archive form.
//
// Text: one line per row of the selection's bounding box, each value of the
// box written like a stream writes a float ("%g", six digits) and followed
// by a tab, each line ended by CR LF; a site outside the copied data is the
// tab alone. Text read from other programs: lines at LF, cells at tabs, each
// cell trimmed and read as a number in the classic locale; the cells that
// read are selected, the others hold 0; empty lines at the end are dropped.
//
// Outside input is bounded: at most kMaxRows rows, kMaxColumns columns and
// kMaxCells sites, in text and payload alike. A payload whose sizes do not
// agree with its values and selection, or that breaks a bound, loads
// nothing; text beyond the bounds loads nothing either (never a part of it),
// and nothing is pasted from an empty clipboard.
//
// Main thread only.
#include "app/calmodel/SiteSelection.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <string>
#include <vector>
#include <wx/dataobj.h>

namespace korr {

class AbstractMetaObjectModelProxy;
class IMetaObjectModel;

// The copied block itself, without the clipboard: what copies make, the
// decoders read and paste writes.
struct ClipboardSites
{
    static constexpr std::uint32_t kMaxRows = 4096;
    static constexpr std::uint32_t kMaxColumns = 4096;
    static constexpr std::uint64_t kMaxCells = SiteSelection::kMaxSites;

    SiteSelection selection;
    std::uint32_t columns = 0;
    std::uint32_t rows = 0;
    std::vector<float> values;

    // The sizes agree (values and selection) and keep the bounds.
    bool isConsistent() const;
    void clear();
    float value(std::uint32_t row, std::uint32_t column) const
    {
        return values[std::size_t(row) * columns + column];
    }

    // The copy of a view's model (its proxy, when it has one) and selection.
    static ClipboardSites copyFrom(IMetaObjectModel& viewModel, const SiteSelection& selection);

    // The bounding box of the selection; false when it selects nothing.
    bool bounds(int& top, int& left, int& bottom, int& right) const;

    std::string toPayload() const;
    // False (and cleared) for damaged or later-version bytes.
    bool fromPayload(const std::string& bytes);
    String toText() const;
    // False (and cleared) for text beyond the bounds.
    bool fromText(const String& text);

    // Writes the block into the target model (the view's object model) at
    // the target selection, through the orientation of the view's proxy when
    // one is given. False when nothing could be pasted.
    bool paste(IMetaObjectModel& target, const SiteSelection& targetSelection,
               const AbstractMetaObjectModelProxy* proxy) const;
};

class MetaClipboardData : public wxDataObject
{
public:
    static constexpr const wchar_t* kFormatName = L"TxMetaClipboardDataFormat";

    // For receiving a paste.
    MetaClipboardData();
    // A copy of the view's sites.
    MetaClipboardData(IMetaObjectModel& viewModel, const SiteSelection& selection);
    explicit MetaClipboardData(ClipboardSites sites);

    const ClipboardSites& sites() const { return sites_; }
    const wxDataFormat& privateFormat() const { return format_; }
    bool paste(IMetaObjectModel& target, const SiteSelection& targetSelection,
               const AbstractMetaObjectModelProxy* proxy) const
    {
        return sites_.paste(target, targetSelection, proxy);
    }

    wxDataFormat GetPreferredFormat(Direction dir = Get) const override;
    size_t GetFormatCount(Direction dir = Get) const override;
    void GetAllFormats(wxDataFormat* formats, Direction dir = Get) const override;
    size_t GetDataSize(const wxDataFormat& format) const override;
    bool GetDataHere(const wxDataFormat& format, void* buffer) const override;
    bool SetData(const wxDataFormat& format, size_t length, const void* buffer) override;

private:
    const std::string& payload() const;
    const std::string& text() const;

    wxDataFormat format_;
    ClipboardSites sites_;
    // Built on the first request and kept.
    mutable std::string payload_;
    mutable bool payloadBuilt_ = false;
    mutable std::string text_;
    mutable bool textBuilt_ = false;
};

} // namespace korr
