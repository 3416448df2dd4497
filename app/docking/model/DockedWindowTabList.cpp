/*
 * Keeps the tabs of one docked window with counted references, decides which is active and reports
 * each change of it. Changes of the active tab go through setActive, which stores the new tab
 * first and then hands the pair to report; report queues it and runs the signal unless an emission
 * is already under way. The queue and the signal live in a shared block, so an emission can finish
 * after the list is destroyed. Methods that change the entries generally do so before they
 * activate a tab, so slots find the new order. The reading code gathers its records apart and
 * replaces the entries only at the end.
 */
#include "app/docking/model/DockedWindowTabList.h"

#include "app/docking/model/DockArchive.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/ArchiveException.h"

#include <algorithm>

namespace txcore {

using korr::String;

// activeTabChanged_ points at the signal but shares ownership of the whole block, so whoever holds
// it keeps the queue alive too. It is built from reports_, which therefore has to be declared
// before it.
DockedWindowTabList::DockedWindowTabList()
    : reports_(std::make_shared<Reports>()), activeTabChanged_(reports_, &reports_->signal)
{}

DockedWindowTabList::~DockedWindowTabList()
{
    // A running emission delivers nothing more.
    reports_->listGone = true;
    // Releases the tabs of undelivered reports. The report being delivered was moved out of the
    // queue and keeps its own.
    reports_->pending.clear();
}

// If a slot answers (A, B) by activating C, the nested call only queues (B, C) and returns; the
// outer loop delivers it once all slots have had (A, B). Without the queue, later slots would get
// (B, C) before (A, B).
void DockedWindowTabList::report(DockedWindowInfoPtr previous, DockedWindowInfoPtr next)
{
    // Kept by the emission: a slot may destroy the list.
    const std::shared_ptr<Reports> reports = reports_;
    reports->pending.emplace_back(std::move(previous), std::move(next));
    if (reports->emitting)
        return;
    reports->emitting = true;
    // Runs when a slot throws as well. If `emitting` stayed set, every later change would be
    // queued and none delivered.
    struct EndOfEmission
    {
        Reports& reports;
        ~EndOfEmission()
        {
            reports.emitting = false;
            reports.pending.clear();
        }
    } end{*reports};
    while (!reports->pending.empty() && !reports->listGone) {
        // The tabs stay alive while their report runs.
        const auto change = std::move(reports->pending.front());
        // Removed before the signal runs, since a slot may destroy the list, which empties the
        // queue.
        reports->pending.pop_front();
        reports->signal(change.first.get(), change.second.get());
    }
}

// The tab is entered first, so slots of the change already find it in entries(). A tab that is
// already listed is not looked for.
void DockedWindowTabList::append(DockedWindowInfo* tab)
{
    entries_.emplace_back(tab);
    setActive(tab);
}

// Does not check that the tab is in the list; activateTab does that for callers that cannot be
// sure. Null means no active tab.
void DockedWindowTabList::setActive(DockedWindowInfo* tab)
{
    // Done before the comparison, so a hidden tab that is still the active one is shown again,
    // without a report.
    if (tab)
        tab->hidden = false;
    if (tab == activeTab_.get())
        return;
    // Holds a counted reference, because activeTab_ may be the last owner of the old tab, as after
    // removeTab.
    DockedWindowInfoPtr previous = activeTab_;
    activeTab_ = tab;
    report(std::move(previous), DockedWindowInfoPtr(tab));
}

bool DockedWindowTabList::activateTab(DockedWindowInfo* tab)
{
    if (!tab || !contains(tab))
        return false;
    setActive(tab);
    return true;
}

// Hidden tabs are found too and are shown by being activated. The loop ends right after setActive,
// as a slot may have changed entries_ by then.
bool DockedWindowTabList::activateByView(wxWindow* window)
{
    for (const DockedWindowInfoPtr& tab : entries_) {
        if (tab->target && tab->target->window() == window) {
            setActive(tab.get());
            return true;
        }
    }
    return false;
}

void DockedWindowTabList::hideTab(DockedWindowInfo* tab)
{
    if (!tab || !contains(tab))
        return;
    // The tab keeps its place in the list, so activating it later shows it at the same position.
    // When no other tab is visible, the neighbour is null and no tab is active.
    tab->hidden = true;
    setActive(neighbourOf(tab));
}

void DockedWindowTabList::removeTab(DockedWindowInfo* tab)
{
    if (!tab)
        return;
    // Held while it leaves the list and the signal runs.
    DockedWindowInfoPtr keep(tab);
    const bool wasActive = tab == activeTab_.get();
    // Looked up before the erase, while the tab still has a position. With A, B, C visible and B
    // active, removing B activates C; removing C next activates A.
    DockedWindowInfo* neighbour = wasActive ? neighbourOf(tab) : nullptr;
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(),
                       [tab](const DockedWindowInfoPtr& entry) { return entry.get() == tab; }),
        entries_.end());
    if (wasActive)
        setActive(neighbour);
}

DockedWindowInfo* DockedWindowTabList::neighbourOf(DockedWindowInfo* tab) const
{
    const auto at =
        std::find_if(entries_.begin(), entries_.end(),
                     [tab](const DockedWindowInfoPtr& entry) { return entry.get() == tab; });
    // A tab that is not in the list has no neighbour.
    if (at == entries_.end())
        return nullptr;
    for (auto it = at + 1; it != entries_.end(); ++it)
        if (!(*it)->hidden && it->get() != tab)
            return it->get();
    // Starts at the tab and steps back before each test, so the nearest earlier one wins and the
    // first entry is tested too. With A, B (hidden), C, D (hidden), the neighbour of C is A.
    for (auto it = at; it != entries_.begin();) {
        --it;
        if (!(*it)->hidden && it->get() != tab)
            return it->get();
    }
    return nullptr;
}

int DockedWindowTabList::visibleCount() const
{
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(),
                      [](const DockedWindowInfoPtr& tab) { return !tab->hidden; }));
}

bool DockedWindowTabList::contains(const DockedWindowInfo* tab) const
{
    return std::any_of(entries_.begin(), entries_.end(),
                       [tab](const DockedWindowInfoPtr& entry) { return entry.get() == tab; });
}

void DockedWindowTabList::moveAllTo(DockedWindowTabList& other)
{
    // Moving a list onto itself would end with the clear below and lose every tab.
    if (&other == this)
        return;
    // A copy, so the tabs stay alive and the loops stay valid while both lists change.
    const std::vector<DockedWindowInfoPtr> moved = entries_;
    for (const DockedWindowInfoPtr& tab : moved) {
        tab->hidden = false;
        auto& list = other.entries_;
        // Taken out first, so a tab that `other` already holds moves to the end and is not
        // doubled: A, B moved to a list of B, C gives C, A, B.
        list.erase(std::remove(list.begin(), list.end(), tab), list.end());
    }
    for (const DockedWindowInfoPtr& tab : moved)
        other.entries_.push_back(tab);
    // Has to come before the reset below, which forgets the active tab. Slots of `other` thus hear
    // of the tab before slots of this list hear that it has none.
    if (!other.activeTab_ && activeTab_)
        other.setActive(activeTab_.get());
    entries_.clear();
    setActive(nullptr);
}

// The minimum: the largest minimum of the views, per dimension; a view whose
// minimum is 0 in either dimension sets none.
wxSize DockedWindowTabList::combinedMinSize() const
{
    wxSize result(-1, -1);
    // Hidden tabs count here and in the two methods below; only tabs without a target are passed
    // over.
    for (const DockedWindowInfoPtr& tab : entries_) {
        if (!tab->target)
            continue;
        const wxSize size = tab->target->minSize();
        if (size.x == 0 || size.y == 0)
            continue;
        // Minimums of (100, 50) and (80, 70) give (100, 70), which may be the minimum of no single
        // view.
        result.x = std::max(result.x, size.x);
        result.y = std::max(result.y, size.y);
    }
    return result;
}

// The maximum: the smallest bounded maximum of the views, per dimension
// (-1 none); a view whose maximum is 0 in either dimension sets none.
wxSize DockedWindowTabList::combinedMaxSize() const
{
    wxSize result(-1, -1);
    // A negative value means unbounded on both sides: from -1, the bounds 300, -1 and 200 give
    // 300, 300 and 200.
    const auto lower = [](int& value, int bound) {
        if (bound >= 0 && (value < 0 || value > bound))
            value = bound;
    };
    for (const DockedWindowInfoPtr& tab : entries_) {
        if (!tab->target)
            continue;
        const wxSize size = tab->target->maxSize();
        if (size.x == 0 || size.y == 0)
            continue;
        lower(result.x, size.x);
        lower(result.y, size.y);
    }
    return result;
}

// The largest best size of the tabs, per dimension (-1 none).
wxSize DockedWindowTabList::combinedBestSize() const
{
    wxSize result(-1, -1);
    for (const DockedWindowInfoPtr& tab : entries_) {
        if (!tab->target)
            continue;
        // Each dimension stands alone: a tab may set a best width and leave the height at -1.
        if (tab->bestSize.x >= 0)
            result.x = std::max(result.x, tab->bestSize.x);
        if (tab->bestSize.y >= 0)
            result.y = std::max(result.y, tab->bestSize.y);
    }
    return result;
}

void DockedWindowTabList::serialize(korr::Archive& archive)
{
    serializeTabList(archive, *this);
}

// ---- archive form ----------------------------------------------------------------

namespace {

void reportSkippedTabs(korr::Archive& archive, std::uint64_t skipped)
{
    archive.report(String(korr::translate(String("Too many tabs in a docked window: %1 skipped")))
                       .arg(String(std::to_wstring(skipped))));
}

// Adopts what reading gave: records without a target are dropped, the last
// one marked active (else the first) becomes the active tab.
struct TabListReader
{
    std::vector<DockedWindowInfoPtr> read;
    DockedWindowInfoPtr active;

    void add(const DockedWindowInfoPtr& tab, bool isActive)
    {
        if (!tab->target)
            return;
        read.push_back(tab);
        // Comes after the target test, so a dropped record cannot become the active tab even when
        // it is marked.
        if (isActive)
            active = tab;
    }
};

// The count, then for each tab its active flag and its record. Nothing in the stream is named, so
// the reading side has to take the same values in the same order.
void writeBinary(korr::Archive& archive, const std::vector<DockedWindowInfoPtr>& entries,
                 DockedWindowInfo* activeTab)
{
    auto count = static_cast<std::uint32_t>(entries.size());
    korr::transfer(archive, count);
    for (const DockedWindowInfoPtr& tab : entries) {
        bool active = tab.get() == activeTab;
        korr::transfer(archive, active);
        tab->serialize(archive);
    }
}

} // namespace

// Writes or reads one of two layouts: unnamed archives get a count and records, named ones get
// elements. Both ways of reading fill the same TabListReader, so the rules for dropped records and
// the active tab hold for both.
void serializeTabList(korr::Archive& archive, DockedWindowTabList& tabs)
{
    const bool named = archiveKeepsNames(archive);
    if (!archive.loading()) {
        if (!named) {
            writeBinary(archive, tabs.entries_, tabs.activeTab());
            return;
        }
        // Carries no "active" mark; reading makes the first tab active when none is marked.
        if (tabs.entries_.size() == 1) {
            korr::ArchiveElement element(L"info", archive);
            if (element)
                tabs.entries_.front()->serialize(archive);
            return;
        }
        if (tabs.entries_.empty())
            return;
        korr::ArchiveElement windows(L"windows", archive);
        if (!windows)
            return;
        for (const DockedWindowInfoPtr& tab : tabs.entries_) {
            korr::ArchiveElement element(L"info", archive);
            if (!element)
                continue;
            if (tab.get() == tabs.activeTab()) {
                bool active = true;
                korr::transferAttribute(archive, L"active", active);
            }
            tab->serialize(archive);
        }
        return;
    }

    // The records are read before the list changes: a failure leaves it.
    TabListReader reader;
    if (!named) {
        std::uint32_t count = 0;
        korr::transfer(archive, count);
        // Tested before any record is made. Records here have no names to skip by, so reading
        // cannot go on past the surplus as it does below: a count of 1030 reports 6 skipped tabs
        // and then fails, with the list unchanged.
        if (count > static_cast<std::uint32_t>(kMaxTabsRead)) {
            reportSkippedTabs(archive, count - static_cast<std::uint64_t>(kMaxTabsRead));
            throw korr::ArchiveReadFailException();
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            bool active = false;
            korr::transfer(archive, active);
            DockedWindowInfoPtr tab(new DockedWindowInfo());
            tab->serialize(archive);
            reader.add(tab, active);
        }
    } else {
        korr::ArchiveElement windows(L"windows", archive);
        int seen = 0;
        std::uint64_t skipped = 0;
        // Finds the records of both named layouts, the lone "info" and those inside "windows".
        for (korr::ArchiveElementIterator it(L"info", archive); it.next();) {
            if (seen >= kMaxTabsRead) {
                ++skipped;
                continue;
            }
            // Counts every record read, including those the reader then drops for want of a
            // target.
            ++seen;
            bool active = false;
            korr::transferAttribute(archive, L"active", active);
            DockedWindowInfoPtr tab(new DockedWindowInfo());
            tab->serialize(archive);
            reader.add(tab, active);
        }
        if (skipped > 0)
            reportSkippedTabs(archive, skipped);
    }

    // Emptied before the old active tab is given up, so slots of that report see no entries; the
    // old tab itself lives until its report is over.
    tabs.entries_.clear();
    tabs.setActive(nullptr);
    tabs.entries_ = std::move(reader.read);
    if (!reader.active && !tabs.entries_.empty())
        reader.active = tabs.entries_.front();
    // Comes after the entries are in place, since the active tab has to be one of them. Replacing
    // a list that had an active tab thus reports twice: (old, null), then (null, new).
    tabs.setActive(reader.active.get());
}

} // namespace txcore
