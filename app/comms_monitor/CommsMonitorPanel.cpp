#include "app/comms_monitor/CommsMonitorPanel.h"

#include "app/comms_monitor/CommsLogPanel.h"
#include "app/mediator/CommsCapture.h"
#include "app/settings/UserSettings.h"
#include "app/views/MenuStyle.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "core/runtime/capture/CaptureExporter.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/threads/SignalProxy.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/HeaderView.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/FileDialog.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/ScrollBar.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/ProgressDialog.h"

#include <wx/app.h>
#include <wx/fontenum.h>
#include <wx/sizer.h>

#include <atomic>
#include <chrono>
#include <future>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

namespace {

std::int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool isHtmlPath(const String& path)
{
    String lower = path.Lower();
    return lower.EndsWith(wxT(".htm")) || lower.EndsWith(wxT(".html"));
}

} // namespace

std::vector<std::vector<std::uint16_t>> parseCommsFilters(const String& text)
{
    std::vector<std::vector<std::uint16_t>> filters;
    const std::wstring all = text.ToStdWstring();
    const auto split = [](const std::wstring& source, wchar_t separator) {
        std::vector<std::wstring> parts;
        std::wstring part;
        for (const wchar_t c : source) {
            if (c == separator) {
                if (!part.empty())
                    parts.push_back(part);
                part.clear();
            } else {
                part += c;
            }
        }
        if (!part.empty())
            parts.push_back(part);
        return parts;
    };
    for (const std::wstring& part : split(all, L';')) {
        if (filters.size() == kMaxCommsFilters)
            break;
        std::vector<std::uint16_t> filter;
        for (std::wstring token : split(part, L' ')) {
            const auto first = token.find_first_not_of(L" \t\r\n");
            const auto last = token.find_last_not_of(L" \t\r\n");
            token = first == std::wstring::npos ? std::wstring()
                                                : token.substr(first, last - first + 1);
            std::uint64_t value = 0;
            bool number = !token.empty() && token.size() <= 16;
            for (const wchar_t c : token) {
                int digit = -1;
                if (c >= L'0' && c <= L'9')
                    digit = c - L'0';
                else if (c >= L'a' && c <= L'f')
                    digit = c - L'a' + 10;
                else if (c >= L'A' && c <= L'F')
                    digit = c - L'A' + 10;
                if (digit < 0) {
                    number = false;
                    break;
                }
                value = value * 16 + std::uint64_t(digit);
            }
            filter.push_back(number ? std::uint16_t(value & 0xFFFF) : std::uint16_t(0xFFFF));
        }
        if (!filter.empty())
            filters.push_back(std::move(filter));
    }
    return filters;
}

bool CommsRefreshThrottle::tick(std::uint32_t count, std::int64_t nowMs)
{
    if (count == lastCount_ || nowMs - lastMs_ <= kIntervalMs)
        return false;
    lastCount_ = count;
    lastMs_ = nowMs;
    return true;
}

CommsVerticalBar commsVerticalBar(bool hasSource, std::uint32_t count, int visible, int oldPosition,
                                  int oldThumb, int oldRange)
{
    CommsVerticalBar bar;
    const int shown = std::max(visible, 0);
    bar.range = hasSource ? int(std::max<std::uint64_t>(count, std::uint64_t(shown))) : 0;
    const int tail = bar.range - shown + 1;
    bar.thumb = shown;
    if (oldPosition >= oldRange - oldThumb || oldPosition > tail) {
        bar.position = std::max(tail, 0);
        bar.followTail = true;
    } else {
        bar.position = oldPosition;
    }
    return bar;
}

// ---- export ----

bool ExportCapture(std::unique_ptr<korr::qcap::Exporter> exporter)
{
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    auto* dialog = new gw::ProgressDialog(top, String(korr::appName), gw::ProgressDialog::NoHeading,
                                          wxID_ANY, gw::ProgressDialog::kStyle);
    dialog->addMessage(korr::translate(String("Exporting Capture...")),
                       gw::ProgressDialog::PlainLevel, true);
    dialog->setRange(256);

    // The worker's reports, re-emitted on the main thread.
    struct Channel
    {
        korr::Signal<int> progress;
        korr::Signal<String> finished;
    };
    auto channel = std::make_shared<Channel>();
    std::vector<korr::SignalConnectionTemporary> connections;
    connections.push_back(
        channel->progress.connect(dialog, [dialog](int value) { dialog->setValue(value); }));
    connections.push_back(channel->finished.connect(dialog, [dialog](const String& error) {
        if (error.empty()) {
            dialog->accept();
            return;
        }
        dialog->addMessage(korr::translate(String("Export Failed")), gw::ProgressDialog::PlainLevel,
                           true);
        dialog->setStatus(error);
        dialog->setValue(256);
        dialog->setErrorState();
        dialog->finish();
    }));

    auto keepRunning = std::make_shared<std::atomic<bool>>(true);
    const korr::SignalProxy postProgress(channel->progress);
    const korr::SignalProxy postFinished(channel->finished);
    auto lastPosted = std::make_shared<int>(-1);
    exporter->setProgress([keepRunning, postProgress, lastPosted](unsigned done, unsigned total) {
        if (total > 0) {
            const int position = int(double(done) / double(total) * 256.0);
            if (position != *lastPosted) {
                *lastPosted = position;
                postProgress(position);
            }
        }
        return keepRunning->load();
    });
    korr::qcap::Exporter* running = exporter.get();
    std::future<bool> task = std::async(std::launch::async, [running, postFinished] {
        String error;
        bool result = false;
        try {
            result = running->exportFile();
        } catch (const korr::Exception& e) {
            error = e.message();
        } catch (const std::exception& e) {
            error = String(e.what());
        }
        // An empty text: done (also after an abort, when the dialog is gone).
        postFinished(error);
        return result;
    });
    (void)gw::runModalLoop(*dialog, [dialog] { return dialog->ShowModal(); });
    keepRunning->exchange(false);
    const bool result = task.get();
    for (const korr::SignalConnectionTemporary& connection : connections)
        connection.disconnect();
    dialog->Destroy();
    exporter.reset();
    return result;
}

// ---- panel ----

CommsMonitorPanel::CommsMonitorPanel(wxWindow* parent) : AppViewPanel(parent, "txpanel")
{
    startMs_ = steadyMs();
    tick_ =
        gw::AnimTimer::shared()->tick.connect(this, [this] { onTimerTick(steadyMs() - startMs_); });

    header_ = new gw::HeaderView(this);
    header_->SetMaxSize(wxSize(-1, GetCharHeight() * 4 / 3));
    rows_ = new CommsLogPanel(this);
    rows_->setRowIndex(&index_);
    header_->setModel(&rows_->columns());

    horizontalBar_ = new gw::ScrollBar(this, wxHORIZONTAL);
    verticalBar_ = new gw::ScrollBar(this, wxVERTICAL);
    for (const wxEventTypeTag<wxScrollEvent>& type :
         {wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_CHANGED, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
          wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN}) {
        horizontalBar_->Bind(type, &CommsMonitorPanel::onHorizontalScroll, this);
        verticalBar_->Bind(type, &CommsMonitorPanel::onVerticalScroll, this);
    }
    for (gw::ScrollBar* bar : {horizontalBar_, verticalBar_})
        bar->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) { SetFocus(); });
    rows_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        updateScrollBars();
        event.Skip();
    });

    // The monitor's fixed-pitch face where the system has it, else the
    // system's teletype face.
    const wxString face =
        wxFontEnumerator::IsValidFacename("Consolas") ? wxString("Consolas") : wxString();
    rows_->SetFont(wxFont(gw::scaleByDpi(this, 8, 14), wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL,
                          wxFONTWEIGHT_NORMAL, false, face));
    // The titles in the rows' face, so that each fits its column.
    header_->SetFont(rows_->GetFont());

    auto* corner = new gw::Panel(this);
    corner->SetBackgroundColour(GetBackgroundColour());
    corner->SetMinSize(
        wxSize(verticalBar_->GetBestSize().GetWidth(), horizontalBar_->GetBestSize().GetHeight()));

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(header_, 0, wxEXPAND);
    column->Add(rows_, 1, wxEXPAND);
    top->Add(column, 1, wxEXPAND);
    top->Add(verticalBar_, 0, wxEXPAND);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(horizontalBar_, 1, wxEXPAND);
    bottom->Add(corner, 0);
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(top, 1, wxEXPAND);
    all->Add(bottom, 0, wxEXPAND);
    SetSizer(all);

    applyColumnWidths();
    header_->columnResized.connect(this,
                                   [this](int index, int width) { onColumnResized(index, width); });
    refresh();
}

CommsMonitorPanel::~CommsMonitorPanel()
{
    tick_.disconnect();
    rows_->setRowIndex(nullptr);
}

korr::UserSettings& CommsMonitorPanel::settings() const
{
    return settings_ ? *settings_ : korr::UserSettings::instance();
}

std::shared_ptr<korr::qcap::File> CommsMonitorPanel::currentFile() const
{
    if (loadedFile_)
        return loadedFile_;
    return CommsCapture::instance().file();
}

void CommsMonitorPanel::openWithDialog()
{
    korr::UserSettings& store = settings();
    gw::FileDialog dialog(
        this, korr::translate(String("Load Trace")), store.folders().lastCommsTraceFolder, String(),
        korr::translate(String("Capture (*.qcap)|*.qcap")), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return;
    store.folders().lastCommsTraceFolder = String(dialog.GetDirectory());
    store.save();
    openFile(String(dialog.GetPath()));
}

void CommsMonitorPanel::openFile(const String& path)
{
    korr::qcap::OpenParams params;
    params.mode = korr::qcap::ModeReadCapture;
    params.path = path;
    auto file = std::make_shared<korr::qcap::File>(params);
    loadedFile_ = std::move(file);
    loadedPath_ = path;
    refresh();
}

void CommsMonitorPanel::closeFile()
{
    loadedFile_.reset();
    loadedPath_.clear();
    refresh();
}

void CommsMonitorPanel::clearCapture()
{
    CommsCapture::instance().clear();
    if (!loadedFile_)
        index_.reset();
    updateScrollBars();
    rows_->Refresh();
}

void CommsMonitorPanel::refresh()
{
    index_.reset();
    rows_->setFile(currentFile());
    updateScrollBars();
    verticalBar_->SetThumbPosition(
        std::max(0, verticalBar_->GetRange() - verticalBar_->GetThumbSize()));
    updateScrollBars();
}

void CommsMonitorPanel::updateScrollBars()
{
    updateVerticalBar();
    updateHorizontalBar();
}

void CommsMonitorPanel::updateVerticalBar()
{
    const std::shared_ptr<korr::qcap::File> file = currentFile();
    if (file && index_.active())
        (void)index_.update(*file);
    const CommsVerticalBar bar = commsVerticalBar(
        file != nullptr, rows_->rowCount(), rows_->visibleRowCount(),
        verticalBar_->GetThumbPosition(), verticalBar_->GetThumbSize(), verticalBar_->GetRange());
    rows_->setFirstRow(bar.followTail ? -1 : bar.position);
    verticalBar_->SetScrollbar(bar.position, bar.thumb, bar.range, bar.thumb);
}

void CommsMonitorPanel::updateHorizontalBar()
{
    const int charWidth = rows_->GetCharWidth();
    double characters = 0;
    for (const CommsMonitorColumn& column : rows_->columns().columns())
        characters += column.width;
    const int total = int(characters * charWidth);
    const int client = rows_->GetClientSize().GetWidth();
    const int position = client <= total ? horizontalBar_->GetThumbPosition() : 0;
    horizontalBar_->SetScrollbar(position, client, std::max(total, client), client);
    rows_->setHorizontalOffset(horizontalBar_->GetThumbPosition());
}

void CommsMonitorPanel::setVerticalPosition(int position, bool redraw)
{
    verticalBar_->SetThumbPosition(position);
    updateScrollBars();
    if (redraw)
        rows_->Update();
}

void CommsMonitorPanel::onHorizontalScroll(wxScrollEvent&)
{
    const int position = horizontalBar_->GetThumbPosition();
    header_->setScrollOffset(position);
    rows_->setHorizontalOffset(position);
    rows_->Update();
    Update();
}

void CommsMonitorPanel::onVerticalScroll(wxScrollEvent&)
{
    rows_->setFirstRow(verticalBar_->GetThumbPosition());
}

void CommsMonitorPanel::onTimerTick(std::int64_t nowMs)
{
    if (!IsShownOnScreen())
        return;
    const std::shared_ptr<korr::qcap::File> file = currentFile();
    if (!file)
        return;
    if (index_.active())
        (void)index_.update(*file);
    if (throttle_.tick(rows_->rowCount(), nowMs)) {
        updateScrollBars();
        rows_->Refresh();
    }
}

void CommsMonitorPanel::onColumnResized(int index, int widthPixels)
{
    if (applyingWidths_)
        return;
    auto& columns = rows_->columns().columns();
    if (index < 0 || index >= int(columns.size()))
        return;
    columns[std::size_t(index)].width = double(widthPixels) / std::max(1, rows_->GetCharWidth());
    rows_->Refresh();
    updateHorizontalBar();
}

void CommsMonitorPanel::applyColumnWidths()
{
    const bool was = applyingWidths_;
    applyingWidths_ = true;
    const int charWidth = rows_->GetCharWidth();
    const auto& columns = rows_->columns().columns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        header_->setColumnWidth(int(i), int(charWidth * columns[i].width));
    applyingWidths_ = was;
}

void CommsMonitorPanel::setFilter(const String& text)
{
    filters_.clear();
    filterText_ = text;
    filters_ = parseCommsFilters(text);
    index_.setFilters(filters_);
    updateScrollBars();
    rows_->Refresh();
}

String CommsMonitorPanel::openLogFilename() const
{
    return loadedFile_ ? loadedPath_ : String();
}

void CommsMonitorPanel::setOpenLogFilename(const String& path)
{
    openFile(path);
}

void CommsMonitorPanel::saveCapture(bool exportFormat)
{
    if (!currentFile())
        return;
    korr::UserSettings& store = settings();
    const String title = korr::translate(String(exportFormat ? "Export Trace" : "Save Trace"));
    const String wildcard =
        korr::translate(String(exportFormat ? "HTML (*.htm;*.html)|*.htm;*.html|Text (*.txt)|*.txt"
                                            : "Capture (*.qcap)|*.qcap"));
    gw::FileDialog dialog(this, title, store.folders().lastCommsTraceFolder, String(), wildcard,
                          wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return;
    store.folders().lastCommsTraceFolder = String(dialog.GetDirectory());
    store.save();
    saveCaptureTo(String(dialog.GetPath()), exportFormat);
}

void CommsMonitorPanel::saveCaptureTo(const String& path, bool exportFormat)
{
    const std::shared_ptr<korr::qcap::File> file = currentFile();
    if (!file)
        return;
    try {
        if (!exportFormat) {
            file->saveCopy(path);
            return;
        }
        std::unique_ptr<korr::qcap::Exporter> exporter;
        if (isHtmlPath(path))
            exporter = std::make_unique<korr::qcap::HtmlExporter>(file.get(), path);
        else
            exporter = std::make_unique<korr::qcap::TxtExporter>(file.get(), path);
        if (!filters_.empty())
            exporter->setFilter([filters = filters_](const korr::qcap::Record& record) {
                return commsRecordPasses(record, filters);
            });
        (void)ExportCapture(std::move(exporter));
    } catch (const std::runtime_error& error) {
        const String message = korr::messageOf(error);
        gw::showError(korr::translate(String("Could not save:")) + String("\r\n") + message, wxOK,
                      this);
    }
}

// ---- AppView ----

void CommsMonitorPanel::defineProperties(korr::PropertyModel& model)
{
    AppViewPanel::defineProperties(model);
    korr::GuardedPtr<korr::GuardedObject> alive(static_cast<korr::GuardedObject*>(this));
    const auto text = [](const char* t) { return korr::translate(String(t)); };
    {
        auto p = korr::makeProperty(
            korr::StringPropertyPolicy(),
            korr::describeProperty(
                String("filter"), text("Filter"),
                text("Enables comms traffic filtering.") + String("\n") +
                    text("Semicolon separated list of filters.") + String("\n") +
                    text("Each filter should have matching bytes defined in hex.Bytes should be "
                         "separated by spaces.") +
                    String("\n") + text("* is a wildcard byte.")),
            [this, alive] { return alive ? filter() : String(); },
            [this, alive](const String& value) {
                if (alive)
                    setFilter(value);
            });
        model.addProperty(p.get());
    }
    {
        auto p = korr::makeProperty(
            korr::StringPropertyPolicy(),
            korr::describeProperty(String("open_log_filename"), text("Open Log Filename"),
                                   text("Filename of currently open log file (if any).  Will be "
                                        "blank for capture session.")),
            [this, alive] { return alive ? openLogFilename() : String(); },
            [this, alive](const String& value) {
                if (alive)
                    setOpenLogFilename(value);
            });
        model.addProperty(p.get());
    }
}

void CommsMonitorPanel::serialize(korr::Archive& archive)
{
    AppView::serialize(archive);
    auto& columns = rows_->columns();
    {
        korr::ArchiveElement element(L"columns", archive);
        if (element) {
            if (archive.loading()) {
                for (korr::ArchiveElementIterator it(L"column", archive); it.next();) {
                    int id = -1;
                    double width = 0;
                    korr::transferAttribute(archive, L"id", id);
                    const bool hasWidth = korr::transferAttribute(archive, L"w", width);
                    if (CommsMonitorColumn* column = columns.find(id))
                        if (hasWidth && width > 0 && width < 10000)
                            column->width = width;
                }
            } else {
                for (CommsMonitorColumn& column : columns.columns()) {
                    korr::ArchiveElement item(L"column", archive);
                    if (!item)
                        continue;
                    int id = column.id;
                    double width = column.width;
                    korr::transferAttribute(archive, L"id", id);
                    korr::transferAttribute(archive, L"w", width);
                }
            }
        }
    }
    int hscroll = horizontalBar_->GetThumbPosition();
    korr::transferElement(archive, L"hscroll", hscroll);
    if (archive.loading()) {
        applyColumnWidths();
        updateHorizontalBar();
        horizontalBar_->SetThumbPosition(std::max(0, hscroll));
        rows_->setHorizontalOffset(horizontalBar_->GetThumbPosition());
    }
}

void CommsMonitorPanel::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                            wxContextMenuEvent* event)
{
    AppViewPanel::addContextMenuItems(menu, style, event);
    korr::GuardedPtr<korr::GuardedObject> alive(static_cast<korr::GuardedObject*>(this));
    const auto item = [&](const char* label, const char* icon, std::function<void()> action) {
        return menu.appendItemWithIcon(korr::translate(String(label)), gw::loadIcon(icon),
                                       [alive, action] {
                                           if (alive)
                                               action();
                                       });
    };
    item("&Open", "folder-open.png", [this] { openWithDialog(); });
    gw::MenuItem* close = item("&Close", "cross.png", [this] { closeFile(); });
    if (close)
        close->Enable(loadedFile_ != nullptr);
    item("&Save", "save.png", [this] { saveCapture(false); });
    item("E&xport", "notes.png", [this] { saveCapture(true); });
    item("&Clear", "delete.png", [this] { clearCapture(); });
}

void registerMediatorViews()
{
    korr::ViewRegistry::instance().registerView(
        typeid(CommsMonitorPanel), String("CommsTracePane"),
        [](wxWindow* parent) -> wxWindow* { return CommsMonitorPanel::obtain(parent); });
}

} // namespace txcore
