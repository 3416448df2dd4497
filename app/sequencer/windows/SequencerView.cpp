#include "app/sequencer/windows/SequencerView.h"

#include "app/calmodel/ISession.h"
#include "app/help/HelpIdRegistry.h"
#include "app/mediator/EcuMediator.h"
#include "app/sequencer/SeqController.h"
#include "app/sequencer/SeqItem.h"
#include "app/sequencer/SeqItemKindRegistry.h"
#include "app/sequencer/SequencerEnv.h"
#include "app/sequencer/SequencerModel.h"
#include "app/sequencer/script/SeqScript.h"
#include "app/sequencer/windows/SeqDialogs.h"
#include "app/sequencer/windows/SeqItemPrompt.h"
#include "app/sequencer/windows/SeqPortEditors.h"
#include "app/sequencer/windows/SequencerTreeGrid.h"
#include "app/session/Session.h"
#include "app/settings/windows/SimplePropertyPanel.h"
#include "app/docking/model/DockArchive.h"
#include "app/views/IViewHost.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/HeaderViewGridAdapter.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/Splitter.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/PropertyGrid.h"

#include <exception>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/datetime.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/time.h>

namespace txcore {

using korr::ModelIndex;
using korr::String;
namespace gw = korr::gui::wx;

namespace {

// The text form of a splitter's two pane sizes; -1 for a free pane.
String paneSizesText(const gw::Splitter& splitter)
{
    return splitter.stateText();
}

} // namespace

SequencerView::SequencerView(wxWindow* parent, const SeqItemKindRegistry* kinds)
    : AppViewPanel(parent, "SequencerView")
{
    xSplitter_ = new gw::Splitter(this);
    leftPanel_ = new gw::Panel(xSplitter_);
    ySplitter_ = new gw::Splitter(leftPanel_);
    itemPanel_ = new gw::Panel(ySplitter_);
    itemTreeGrid_ = new SequencerTreeGrid(itemPanel_);
    buttonPanel_ = new gw::Panel(itemPanel_);
    runButton_ = new gw::Button(buttonPanel_, korr::translate("Run"));
    cancelButton_ = new gw::Button(buttonPanel_, korr::translate("Cancel"));
    trace_ = new gw::RichTextEdit(ySplitter_, String(), wxTE_READONLY, String("trace"));
    statusPanel_ = new gw::Panel(leftPanel_);
    statusLabel_ = new wxStaticText(statusPanel_, wxID_ANY, wxString(korr::translate("Ready")),
                                    wxDefaultPosition, wxDefaultSize, 0, "statusLabel");
    propertyGrid_ = new korr::SimplePropertyPanel(xSplitter_);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(runButton_, 1, wxALL, 5);
    buttons->Add(cancelButton_, 1, wxALL, 5);
    buttonPanel_->SetSizer(buttons);
    auto* items = new wxBoxSizer(wxVERTICAL);
    items->Add(itemTreeGrid_, 1, wxEXPAND);
    items->Add(buttonPanel_, 0, wxEXPAND);
    itemPanel_->SetSizer(items);
    auto* status = new wxBoxSizer(wxHORIZONTAL);
    status->Add(statusLabel_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    statusPanel_->SetSizer(status);
    ySplitter_->setWindows(itemPanel_, trace_, false);
    ySplitter_->setPaneSizes(-1, gw::scaleByDpiValue(this, 150));
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(ySplitter_, 1, wxEXPAND);
    left->Add(statusPanel_, 0, wxEXPAND);
    leftPanel_->SetSizer(left);
    xSplitter_->setWindows(leftPanel_, propertyGrid_, true);
    xSplitter_->setPaneSizes(-1, gw::scaleByDpiValue(this, 250));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(xSplitter_, 1, wxEXPAND);
    SetSizer(top);
    // Room for the steps, the trace and the property pane when added.
    setBestSize(gw::scaleByDpi(this, 720, 440));

    const auto& ids = korr::helpIdRegistry.SequencerView;
    korr::AssignHelpId(*ids.xSplitter, xSplitter_);
    korr::AssignHelpId(*ids.leftPanel, leftPanel_);
    korr::AssignHelpId(*ids.ySplitter, ySplitter_);
    korr::AssignHelpId(*ids.itemPanel, itemPanel_);
    korr::AssignHelpId(*ids.itemTreeGrid, itemTreeGrid_);
    korr::AssignHelpId(*ids.buttonPanel, buttonPanel_);
    korr::AssignHelpId(*ids.runButton, runButton_);
    korr::AssignHelpId(*ids.cancelButton, cancelButton_);
    korr::AssignHelpId(*ids.propertyGrid, propertyGrid_);
    korr::AssignHelpId(*ids.trace, trace_);
    korr::AssignHelpId(*ids.statusPanel, statusPanel_);
    korr::AssignHelpId(*ids.statusLabel, statusLabel_);

    env_ = korr::makeRC<SequencerEnv>();
    controller_ = std::make_unique<SeqController>();
    model_ = korr::makeRC<SequencerModel>(env_.get(), kinds);
    // The scripts see this view and the session's script host.
    scripts_ = std::make_unique<SeqScriptFactory>(this, [this]() -> IScriptHost* {
        auto* s = dynamic_cast<korr::ISession*>(session());
        return s ? s->scriptHost() : nullptr;
    });
    model_->setScriptMaker(scripts_.get());
    ports_ = std::make_unique<SeqWindowPortServices>([this]() -> std::shared_ptr<korr::CaptureSink> {
        auto* s = dynamic_cast<Session*>(session());
        return s && s->mediator() ? s->mediator()->commsMonitor() : nullptr;
    });
    env_->setPortServices(ports_.get());
    model_->setController(controller_.get());
    controller_->setModel(model_.get());
    env_->setModel(model_.get());
    // Steps open their windows over this view and reach its session.
    env_->setOwner(this, [this] { return session(); });
    gw::attachHeaderView(itemTreeGrid_);
    itemTreeGrid_->setSequence(model_.get());
    itemTreeGrid_->setCellRenderer(new SeqGridRenderer);

    runButton_->clicked.connect(this, [this] { runAll(); });
    cancelButton_->clicked.connect(this, [this] { cancel(); });
    itemTreeGrid_->doubleClicked.connect(this, [this](ModelIndex index) {
        runItem(itemTreeGrid_->rootIndexOf(index.row(), 0));
    });
    itemTreeGrid_->selectionChanged.connect(
        this, [this](const korr::ModelSelection&) { refreshProperties(); });
    model_->traced.connect(this, [this](const String& text, bool stamped) {
        appendTrace(text, stamped);
    });
    model_->itemChanged.connect(this, [this](SeqItem*) { propertyGrid_->model().emitReset(); });
    model_->itemLayoutChanged.connect(
        this, [this](SeqItem*) { korr::postSignalToMainThread(propertiesInvalidated); });
    env_->traced.connect(this, [this](String text, bool stamped) { appendTrace(text, stamped); });
    env_->traceCleared.connect(this, [this] { clearTrace(); });
    traceFlush_.connect(this, [this] { flushTrace(); });
    controller_->stateChanged.connect(this, [this](SeqItemState state) { showState(state); });
    controller_->currentChanged.connect(this, [this](const ModelIndex&) { showStatus(); });
    propertiesInvalidated.connect(this, [this] { refreshProperties(); });
    showState(SeqItemState::Stopped);
}

SequencerView::~SequencerView()
{
    if (variables_)
        variables_->Destroy();
    propertiesInvalidated.disconnect(this);
    traceFlush_.disconnect(this);
    controller_->cancel();
    env_->setOwner(nullptr, {});
    itemTreeGrid_->setSequence(nullptr);
    propertyGrid_->model().clear();
    controller_->setModel(nullptr);
    controller_.reset();
    model_->setScriptMaker(nullptr);
    env_->setPortServices(nullptr);
    model_ = nullptr;
    env_ = nullptr;
}

// ---- saved state -----------------------------------------------------------------

void SequencerView::serialize(korr::Archive& archive)
{
    AppViewPanel::serialize(archive);
    const bool loading = archive.loading();
    for (auto [name, splitter] : {std::pair{L"xsplit", xSplitter_}, {L"ysplit", ySplitter_}}) {
        String text = loading ? String() : paneSizesText(*splitter);
        DockArchiveElement element(name, archive);
        if (!element)
            continue;
        korr::transferContent(archive, text);
        // The splitter reads "-1,-1", an empty and a broken text as free panes.
        if (loading)
            splitter->setState(text);
    }
    {
        String columns = loading ? String() : itemTreeGrid_->columnLayoutText();
        DockArchiveElement element(L"columns", archive);
        if (element) {
            korr::transferContent(archive, columns);
            if (loading && !columns.empty()) {
                try {
                    korr::ArchiveXml in(korr::ArchiveRead);
                    in.readFromString(columns);
                    korr::ArchiveElement cols(L"cols", in);
                    if (cols)
                        itemTreeGrid_->restoreColumns(in);
                } catch (const std::exception&) {
                    // Columns that do not read leave the grid as it was.
                }
            }
        }
    }
    {
        int shown = propertiesShown_ ? 1 : 0;
        DockArchiveElement element(L"show_properties", archive);
        if (element) {
            korr::transferContent(archive, shown);
            if (loading && (shown != 0) != propertiesShown_)
                toggleProperties();
        }
    }
    DockArchiveElement element(L"items", archive);
    if (!element)
        return;
    if (loading) {
        itemTreeGrid_->clearSelection();
        propertyGrid_->model().clear();
        propertyGrid_->refresh();
    }
    model_->serialize(archive);
}

// ---- the edit commands -----------------------------------------------------------

String SequencerView::selectionText()
{
    const korr::ModelSelection selection = itemTreeGrid_->selectedSteps();
    if (selection.isEmpty())
        return String();
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement items(L"items", archive);
        model_->writeItems(archive, selection);
    }
    String text;
    archive.writeToString(text, false);
    return text;
}

bool SequencerView::pasteText(const String& text, String* why)
{
    const korr::ModelSelection selection = itemTreeGrid_->selectedSteps();
    const ModelIndex before = selection.isEmpty() ? ModelIndex() : selection.first();
    try {
        korr::ArchiveXml archive(korr::ArchiveRead);
        archive.readFromString(text);
        korr::ArchiveElement items(L"items", archive);
        if (!items)
            throw std::runtime_error(korr::translate("The text holds no sequence steps.").toUtf8());
        model_->readItems(archive, before);
    } catch (const std::exception& e) {
        if (why)
            *why = String(korr::translate("Paste: %0")).arg(String::fromUtf8(e.what())).str();
        model_->emitReset();
        return false;
    }
    model_->emitReset();
    return true;
}

void SequencerView::cut()
{
    copy();
    deleteSelection();
}

void SequencerView::copy()
{
    const String text = selectionText();
    if (text.empty() || !wxTheClipboard->Open())
        return;
    wxTheClipboard->SetData(new wxTextDataObject(wxString(text)));
    wxTheClipboard->Close();
}

void SequencerView::paste()
{
    if (!wxTheClipboard->Open())
        return;
    wxTextDataObject data;
    const bool got =
        wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    if (!got)
        return;
    String why;
    if (!pasteText(String(data.GetText()), &why))
        reportInStatusBar(why);
}

bool SequencerView::deleteSelection()
{
    if (isLayoutLocked())
        return true;
    const korr::ModelSelection selection = itemTreeGrid_->selectedSteps();
    if (!selection.isEmpty()) {
        propertyGrid_->model().clear();
        propertyGrid_->refresh();
        model_->removeItems(selection);
        itemTreeGrid_->clearSelection();
        refreshProperties();
    }
    return true;
}

void SequencerView::selectAll()
{
    const int rows = itemTreeGrid_->rowCount();
    if (rows > 0)
        itemTreeGrid_->setSelection(korr::ModelSelection(itemTreeGrid_->makeCellIndex(0, 0),
                                                         itemTreeGrid_->makeCellIndex(rows - 1, 0)));
}

void SequencerView::selectNone()
{
    itemTreeGrid_->clearSelection();
}

gw::Icon SequencerView::icon()
{
    return gw::loadIcon("sequencer.png");
}

void SequencerView::reportInStatusBar(const String& text)
{
    auto* frame = wxDynamicCast(wxGetTopLevelParent(this), wxFrame);
    if (frame && frame->GetStatusBar())
        frame->SetStatusText(wxString(text));
}

// ---- the context menu -----------------------------------------------------------

ModelIndex SequencerView::currentIndex()
{
    const korr::ModelSelection selection = itemTreeGrid_->selectedSteps();
    if (selection.isEmpty())
        return ModelIndex();
    const ModelIndex first = selection.first();
    return model_->item(first) ? first : ModelIndex();
}

void SequencerView::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                        wxContextMenuEvent* event)
{
    AppViewPanel::addContextMenuItems(menu, style, event);
    const bool locked = isLayoutLocked();
    if (!locked) {
        menu.appendSeparator();
        addCutMenu(menu);
        addCopyMenu(menu);
        addPasteMenu(menu);
        addDeleteMenu(menu);
    }
    menu.appendSeparator();
    addSelectAllMenu(menu);
    addSelectNoneMenu(menu);
    const wxWeakRef<SequencerView> self(this);
    const ModelIndex current = currentIndex();
    SeqItem* step = current.isValid() ? model_->item(current) : nullptr;
    // The step the menu was opened for, found again when an entry runs.
    korr::GuardedPtr<SeqItem> chosen(step);
    auto atChosen = [this, chosen]() -> ModelIndex {
        SeqItem* s = chosen.get();
        return s ? model_->indexOfItem(s) : ModelIndex();
    };
    if (!locked) {
        menu.appendSeparator();
        menu.appendItem(korr::translate("Add Item..."), [self] {
            if (self)
                self->addItem(ModelIndex::root());
        });
        if (step) {
            menu.appendItem(korr::translate("Insert Item..."), [self, atChosen] {
                if (self)
                    if (const ModelIndex at = atChosen(); at.isValid())
                        self->insertItem(at);
            });
            if (step->isContainer())
                menu.appendItem(korr::translate("Add Child Item..."), [self, atChosen] {
                    if (self)
                        if (const ModelIndex at = atChosen(); at.isValid())
                            self->addItem(at);
                });
        }
        menu.appendItem(korr::translate("Variables..."), [self] {
            if (self)
                self->showVariables();
        });
        menu.appendCheckItem(korr::translate("Show Properties"), propertiesShown_, [self] {
            if (self)
                self->toggleProperties();
        });
    }
    menu.appendSeparator();
    menu.appendItem(korr::translate("Run All"), [self] {
        if (self)
            self->runAll();
    });
    if (step) {
        menu.appendItem(korr::translate("Run Selected"), [self] {
            if (self)
                self->runSelected();
        });
        menu.appendItem(korr::translate("Run From Here"), [self, atChosen] {
            if (self)
                if (const ModelIndex at = atChosen(); at.isValid())
                    self->runFromHere(at);
        });
    }
}

// ---- running -----------------------------------------------------------------------

void SequencerView::runAll()
{
    clearTrace();
    appendTrace(korr::translate("Started"), true);
    controller_->runAll();
}

void SequencerView::runSelected()
{
    clearTrace();
    appendTrace(korr::translate("Started"), true);
    controller_->runSelected(itemTreeGrid_->selectedSteps());
}

void SequencerView::runFromHere(const ModelIndex& index)
{
    clearTrace();
    appendTrace(korr::translate("Started"), true);
    controller_->runFrom(index);
}

void SequencerView::runItem(const ModelIndex& index)
{
    if (!model_->item(index))
        return;
    appendTrace(korr::translate("Started"), true);
    controller_->runOne(index);
}

void SequencerView::cancel()
{
    controller_->cancel();
}

// ---- adding steps -------------------------------------------------------------------

String SequencerView::uniqueItemName()
{
    for (;;) {
        const String name = String(L"Item%0").arg(nextItemNumber_++).str();
        if (!model_->findItemByName(name))
            return name;
    }
}

void SequencerView::addItem(const ModelIndex& parent)
{
    addOrInsert(parent, ModelIndex());
}

void SequencerView::insertItem(const ModelIndex& index)
{
    addOrInsert(ModelIndex(), index);
}

void SequencerView::addOrInsert(const ModelIndex& parent, const ModelIndex& before)
{
    if (isLayoutLocked())
        return;
    auto* dialog = new SeqItemTypeDialog(this, model_.get());
    SeqItem* made = nullptr;
    if (gw::runModalLoop(*dialog, [dialog] { return dialog->ShowModal(); }) == wxID_OK)
        made = dialog->createItem();
    dialog->Destroy();
    if (!made)
        return;
    made->setName(uniqueItemName());
    ModelIndex at;
    if (before.isValid())
        at = model_->insertItemBefore(made, before);
    else
        at = model_->appendItem(parent.isValid() ? parent : ModelIndex::root(), made);
    model_->emitReset();
    if (at.isValid() && parent.isValid() && !parent.isRoot())
        itemTreeGrid_->setExpanded(itemTreeGrid_->toTree(parent), true);
    refreshProperties();
}

void SequencerView::showVariables()
{
    if (!variables_) {
        auto* dialog = new SeqVarDialog(env_.get(), wxGetTopLevelParent(this));
        dialog->destroyOnClose = true;
        // Over the view: the frame is its parent, so that it stacks as the
        // frame's own dialogs do.
        const wxRect over = GetScreenRect();
        const wxSize size = dialog->GetSize();
        dialog->Move(over.x + (over.width - size.x) / 2, over.y + (over.height - size.y) / 2);
        variables_ = dialog;
    }
    // Shown once the context menu it was chosen from has gone, so that it
    // opens over the frame the menu returns to.
    wxWeakRef<SeqVarDialog> shown(variables_.get());
    CallAfter([shown] {
        if (!shown)
            return;
        shown->Show();
        shown->Raise();
    });
}

bool SequencerView::propertiesShown() const
{
    return propertiesShown_;
}

void SequencerView::toggleProperties()
{
    propertiesShown_ = !propertiesShown_;
    if (propertiesShown_)
        xSplitter_->unzoom();
    else
        xSplitter_->zoomPane(leftPanel_);
    Layout();
}

// ---- trace, status and properties ------------------------------------------------

const wxString& SequencerView::stamp()
{
    // One stamp a second: the host's mode is asked when the second changes.
    const long long second = wxGetUTCTimeMillis().GetValue() / 1000;
    if (second == stampSecond_)
        return stampText_;
    stampSecond_ = second;
    IViewHost* host = viewHost();
    if (host && host->helpGenerationMode())
        stampText_ = L"2044-01-01T12:00:00 - ";
    else
        stampText_ = wxDateTime::Now().Format(L"%Y-%m-%dT%H:%M:%S") + L" - ";
    return stampText_;
}

void SequencerView::appendTrace(const String& text, bool stamped)
{
    if (stamped)
        pendingTrace_ += stamp();
    pendingTrace_ += wxString(text);
    pendingTrace_ += L'\n';
    korr::postSignalToMainThreadOnce(traceFlush_);
}

void SequencerView::flushTrace()
{
    if (pendingTrace_.empty())
        return;
    const bool follow = trace_->isEndVisible();
    trace_->AppendText(pendingTrace_);
    pendingTrace_.clear();
    if (follow)
        trace_->showEnd();
}

void SequencerView::clearTrace()
{
    pendingTrace_.clear();
    trace_->Clear();
}

String SequencerView::traceText()
{
    flushTrace();
    return trace_->text();
}

void SequencerView::showStatus()
{
    const SeqItemState state = controller_->state();
    static const char* const words[] = {"Ready",  "Running", "Cancelling", "Canceled",
                                        "Passed", "Failed",  "Skipped"};
    const int i = static_cast<int>(state);
    String text = i >= 0 && i < 7 ? String(korr::translate(words[i])) : String();
    if (state == SeqItemState::Running || state == SeqItemState::Canceling ||
        state == SeqItemState::Canceled || state == SeqItemState::Skipped)
        if (SeqItem* current = controller_->currentItem(); current && !current->name().empty())
            text += L": " + current->name();
    statusLabel_->SetLabel(wxString(text));
    statusPanel_->Layout();
    appendTrace(text, true);
}

void SequencerView::showState(SeqItemState state)
{
    korr::RgbaColour colour;
    const wxColour background = seqStateColour(state, colour)
                                    ? gw::toColour(colour)
                                    : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    statusPanel_->SetBackgroundColour(background);
    statusLabel_->SetForegroundColour(gw::toColour(seqStateTextColour(gw::toRgba(background))));
    statusPanel_->Refresh();
    showStatus();
}

void SequencerView::refreshProperties()
{
    korr::PropertyModel& properties = propertyGrid_->model();
    properties.clear();
    const korr::ModelSelection selection = itemTreeGrid_->selectedSteps();
    if (!selection.isEmpty())
        if (SeqItem* step = model_->item(selection.first()))
            step->defineProperties(properties);
    propertyGrid_->refresh();
    propertyGrid_->grid()->expandAll(true);
}

// ---- registration -------------------------------------------------------------------

void registerSequencerViews(SeqItemKindRegistry* kinds)
{
    if (kinds)
        kinds->add<SeqItemPrompt>(String(L"SeqItemPrompt"));
    korr::ViewRegistry::instance().registerView(
        typeid(SequencerView), String("SequencerView"),
        [kinds](wxWindow* parent) -> wxWindow* { return new SequencerView(parent, kinds); });
}

} // namespace txcore
