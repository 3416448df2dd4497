#pragma once
// Layouts written as one expression instead of one wxSizer::Add per control.
//
//     BoxSizer* buttons = nullptr;
//     wxSizer* layout = (SizerBuilder()
//         << SizerEntry::label(this, "Name")
//         << SizerEntry(nameEdit, 0)
//         << SizerEntry(HSizerBuilder(-1, &buttons) << SizerSpacer::stretch()
//                           << SizerEntry(ok, 0) << SizerEntry(cancel, 0), 0)
//     ).sizer();
//
// Containers: SizerBuilder (a column: a vertical BoxSizer), HSizerBuilder (a
// row: a horizontal BoxSizer) and GridSizerBuilder (a wxFlexGridSizer). Each
// creates its sizer on first use, with its own gap or, for a gap of -1, the
// default gap of the evaluation (resolved once, when the sizer is made), and
// reports it through the caller's pointer when one is given. A grid makes
// its growable column and row when the builder is destroyed, so it has to
// outlive the evaluation of its items: a temporary in the layout expression
// does (it dies at the end of the full expression).
//
// Items: a SizerEntry names what it shows (a reference to the caller's
// window or sizer variable, read when the layout is evaluated; a window
// held by value, such as the label it creates; a spacer; or a nested
// container with its own items) and how it is placed (proportion, flags,
// border, user data) and may report the item it made through outItem.
// Defaults: windows, sizers and nested containers 1, wxEXPAND, 0; labels 0,
// wxALIGN_CENTER_VERTICAL, 0. A window or sizer variable that is null when
// the layout is evaluated makes no item: outItem receives null, the user
// data is deleted and the container keeps its other items.
//
// Evaluation (SizerEntryChain::sizer, at the root, with defaultBorder() as
// the default gap unless one is given) creates the root sizer, then commits
// the items in the order they are written. A nested container first makes
// its own item (with the placement its entry asks for, or proportion 1 for
// a stretch placement), is filled, and only then is appended to its parent.
// A column drops wxALIGN_CENTER_VERTICAL from the items it appends (the GUI
// library refuses it in a vertical box); rows and grids keep it. Every
// entry is committed once: evaluating a chain again only answers its sizer.
//
// Ownership: builders and entries own nothing the GUI library is given. The
// sizers go to their parent sizer or the caller, the items to the sizer they
// are appended to; an item made but not yet appended is freed when an
// exception passes. Main thread only.
#include "core/foundation/base/String.h"
#include "gui/graphics/DcDpi.h"

#include <concepts>
#include <memory>
#include <type_traits>
#include <vector>
#include <wx/defs.h>

class wxFlexGridSizer;
class wxObject;
class wxSizer;
class wxSizerItem;
class wxWindow;

namespace korr::gui::wx {

class BoxSizer;

// What the entries are appended to; the three builders implement it.
class SizerContainer
{
public:
    virtual ~SizerContainer() = default;

    // The container's sizer, made on first use.
    virtual wxSizer* baseSizer(int defaultGap) = 0;
    // The item that holds the container in its parent, made (after the
    // sizer) on first use with these placement values; later calls answer
    // the same item and ignore them. It is not appended anywhere here.
    virtual wxSizerItem* item(int defaultGap, int proportion, int flag, int border,
                              wxObject* userData) = 0;
    // Appends `item` (ownership passes) at the end of the sizer, which must
    // exist.
    virtual void add(wxSizerItem* item) = 0;
};

// The column and the row.
class BoxSizerBuilder : public SizerContainer
{
public:
    BoxSizerBuilder(BoxSizerBuilder&& other) noexcept;
    BoxSizerBuilder& operator=(BoxSizerBuilder&&) = delete;

    BoxSizer* sizer(int defaultGap);
    wxSizer* baseSizer(int defaultGap) override;
    wxSizerItem* item(int defaultGap, int proportion, int flag, int border,
                      wxObject* userData) override;
    void add(wxSizerItem* item) override;

    // -1 until a sizer made with the default gap resolves it.
    int gap() const { return gap_; }
    int orientation() const { return orientation_; }

protected:
    BoxSizerBuilder(int orientation, int gap, BoxSizer** outSizer);

private:
    int orientation_;
    int gap_;
    BoxSizer** outSizer_;
    BoxSizer* sizer_ = nullptr;
    wxSizerItem* item_ = nullptr;
};

// A column: a vertical BoxSizer.
class SizerBuilder : public BoxSizerBuilder
{
public:
    explicit SizerBuilder(int gap = -1, BoxSizer** outSizer = nullptr);
    SizerBuilder(SizerBuilder&&) noexcept = default;
    // Without wxALIGN_CENTER_VERTICAL.
    void add(wxSizerItem* item) override;
};

// A row: a horizontal BoxSizer.
class HSizerBuilder : public BoxSizerBuilder
{
public:
    explicit HSizerBuilder(int gap = -1, BoxSizer** outSizer = nullptr);
    HSizerBuilder(HSizerBuilder&&) noexcept = default;
};

// A grid: a wxFlexGridSizer of rows x cols (0: as many as the items need).
class GridSizerBuilder : public SizerContainer
{
public:
    explicit GridSizerBuilder(int rows, int cols, int vgap = -1, int hgap = -1,
                              int growableCol = -1, int growableRow = -1,
                              wxFlexGridSizer** outSizer = nullptr);
    GridSizerBuilder(GridSizerBuilder&& other) noexcept;
    GridSizerBuilder& operator=(GridSizerBuilder&&) = delete;
    // Makes the growable column, then the growable row (each with proportion
    // 0) when the sizer was made; nothing otherwise.
    ~GridSizerBuilder() override;

    // A gap of -1 takes the default gap of this call.
    wxFlexGridSizer* sizer(int defaultGap);
    wxSizer* baseSizer(int defaultGap) override;
    wxSizerItem* item(int defaultGap, int proportion, int flag, int border,
                      wxObject* userData) override;
    void add(wxSizerItem* item) override;

private:
    int rows_;
    int cols_;
    int vgap_;
    int hgap_;
    int growableCol_;
    int growableRow_;
    wxFlexGridSizer** outSizer_;
    wxFlexGridSizer* sizer_ = nullptr;
    wxSizerItem* item_ = nullptr;
};

// A spacer item: square (length x length), vertical (1 wide, length high) or
// horizontal (length wide, 1 high), with its own proportion.
struct SizerSpacer
{
    enum class Form
    {
        Square,
        Vertical,
        Horizontal
    };

    int length = 0;
    int proportion = 0;
    Form form = Form::Square;

    static SizerSpacer square(int length, int proportion = 0)
    {
        return {length, proportion, Form::Square};
    }
    static SizerSpacer vertical(int length, int proportion = 0)
    {
        return {length, proportion, Form::Vertical};
    }
    static SizerSpacer horizontal(int length, int proportion = 0)
    {
        return {length, proportion, Form::Horizontal};
    }
    // A spacer that takes the free room (proportion 1, no length).
    static SizerSpacer stretch() { return {0, 1, Form::Square}; }
};

class SizerEntryChain;

// One item of a layout.
class SizerEntry
{
public:
    // A reference to the caller's window variable.
    template <class W>
    requires std::derived_from<W, wxWindow>
    SizerEntry(W*& window, int proportion = 1, int flag = wxEXPAND, int border = 0,
               wxObject* userData = nullptr, wxSizerItem** outItem = nullptr)
        : SizerEntry(Kind::WindowRef, proportion, flag, border, userData, outItem)
    {
        ref_ = &window;
        readWindow_ = [](const void* ref) -> wxWindow* { return *static_cast<W* const*>(ref); };
    }
    // A window held by value.
    template <class W>
    requires std::derived_from<W, wxWindow>
    SizerEntry(W*&& window, int proportion = 1, int flag = wxEXPAND, int border = 0,
               wxObject* userData = nullptr, wxSizerItem** outItem = nullptr)
        : SizerEntry(Kind::Window, proportion, flag, border, userData, outItem)
    {
        window_ = window;
    }
    // A reference to the caller's sizer variable.
    template <class S>
    requires std::derived_from<S, wxSizer>
    SizerEntry(S*& sizer, int proportion = 1, int flag = wxEXPAND, int border = 0,
               wxObject* userData = nullptr, wxSizerItem** outItem = nullptr)
        : SizerEntry(Kind::SizerRef, proportion, flag, border, userData, outItem)
    {
        ref_ = &sizer;
        readSizer_ = [](const void* ref) -> wxSizer* { return *static_cast<S* const*>(ref); };
    }
    SizerEntry(const SizerSpacer& spacer, int flag = 0, int border = 0,
               wxObject* userData = nullptr, wxSizerItem** outItem = nullptr);
    // A nested container with its entries, placed with these values.
    SizerEntry(SizerEntryChain nested, int proportion = 1, int flag = wxEXPAND, int border = 0,
               wxObject* userData = nullptr, wxSizerItem** outItem = nullptr);

    // A nested container placed with proportion 1 and no user data,
    // whatever the enclosing level would ask for.
    static SizerEntry stretch(SizerEntryChain nested, int flag = wxEXPAND, int border = 0,
                              wxSizerItem** outItem = nullptr);
    // A new Label on `parent` with the text (style 0), made at once.
    static SizerEntry label(wxWindow* parent, const String& text, int proportion = 0,
                            int flag = wxALIGN_CENTER_VERTICAL, int border = 0,
                            wxSizerItem** outItem = nullptr);

    // Makes the item, writes it (or null) through outItem and appends it to
    // the owner, whose sizer is made first when it is not yet there.
    void commit(int defaultGap);
    // Makes sure the owner is placed (its own item made with these values),
    // then commits; answers the owner's item for the enclosing level.
    wxSizerItem* commitInBox(int defaultGap, int proportion, int flag, int border,
                             wxObject* userData);
    // As commitInBox with proportion 1 and no user data.
    wxSizerItem* commitInStretchBox(int defaultGap, int flag, int border);

    // The container the entry goes into (set when it joins a chain).
    SizerContainer* owner = nullptr;
    int proportion;
    int flag;
    int border;
    wxObject* userData;
    wxSizerItem** outItem;

    // The label a label entry made (null for the other kinds).
    wxWindow* heldWindow() const { return window_; }

private:
    enum class Kind
    {
        WindowRef,
        Window,
        SizerRef,
        Spacer,
        Nested
    };

    SizerEntry(Kind kind, int proportion, int flag, int border, wxObject* userData,
               wxSizerItem** outItem);
    // The item for the target; null when the referenced pointer is null.
    wxSizerItem* makeItem(int defaultGap) const;

    Kind kind_;
    const void* ref_ = nullptr;
    wxWindow* (*readWindow_)(const void*) = nullptr;
    wxSizer* (*readSizer_)(const void*) = nullptr;
    wxWindow* window_ = nullptr;
    SizerSpacer spacer_;
    bool stretch_ = false;
    std::shared_ptr<const SizerEntryChain> nested_;
};

// The same record in a row.
class HSizerEntry : public SizerEntry
{
public:
    using SizerEntry::SizerEntry;
    HSizerEntry(SizerEntry entry) : SizerEntry(std::move(entry)) {}
    wxSizerItem* commitInRow(int defaultGap, int proportion, int flag, int border,
                             wxObject* userData);
};

// A container and the entries written into it, in order.
class SizerEntryChain
{
public:
    explicit SizerEntryChain(std::shared_ptr<SizerContainer> container);

    SizerEntryChain& append(SizerEntry entry);

    // The root evaluation: the container's sizer, made with the default gap,
    // then every entry committed in order.
    wxSizer* sizer(int defaultGap) const;
    wxSizer* sizer() const { return sizer(defaultBorder()); }
    // The nested evaluation: the container's own item made with the
    // placement values, then the entries committed; answers the item.
    wxSizerItem* item(int defaultGap, int proportion, int flag, int border,
                      wxObject* userData) const;

    SizerContainer& container() const { return *container_; }

private:
    void commitAll(int defaultGap) const;

    std::shared_ptr<SizerContainer> container_;
    // Mutable: an entry learns its owner when it joins, and a chain commits
    // its entries once, however often it is evaluated.
    mutable std::vector<SizerEntry> entries_;
    mutable bool committed_ = false;
};

// A container written into an expression: a named builder is referenced (it
// stays the caller's), a temporary one is moved into the chain.
template <class C>
requires std::derived_from<std::remove_cvref_t<C>, SizerContainer>
    SizerEntryChain operator<<(C&& container, SizerEntry entry)
{
    using Builder = std::remove_cvref_t<C>;
    std::shared_ptr<SizerContainer> held;
    if constexpr (std::is_lvalue_reference_v<C>)
        held = std::shared_ptr<SizerContainer>(std::shared_ptr<void>(), &container);
    else
        held = std::make_shared<Builder>(std::move(container));
    SizerEntryChain chain(std::move(held));
    chain.append(std::move(entry));
    return chain;
}

inline SizerEntryChain operator<<(SizerEntryChain chain, SizerEntry entry)
{
    chain.append(std::move(entry));
    return chain;
}

// A new item for the window (or sizer); null when it is null.
wxSizerItem* newWindowSizerItem(wxWindow* window, int proportion, int flag, int border,
                                wxObject* userData);
wxSizerItem* newNestedSizerItem(wxSizer* sizer, int proportion, int flag, int border,
                                wxObject* userData);

} // namespace korr::gui::wx
