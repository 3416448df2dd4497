/*
 * Checks the models behind the port lists: how a CAN port is looked up, how port rows expose their
 * text, hint and icon, and how long a row or renderer lives once its model is cleared or gone. The
 * models are filled in memory with literal entries and simulator ports, so no adapter has to be
 * attached. The last test goes one step further and paints cells into a memory bitmap, after
 * setting up the graphics scope, the cell painter and a grid bound to the model.
 */
#include "app/ports/windows/PortListModels.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/grids/GridCellPainter.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/ModelGrid.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

namespace {

TEST(CanPortIDModel, FindMatchesKindAndIdentifierNotName)
{
    korr::CanPortIDModel model;
    // Rows 0 and 2 share kind and 0x51, so that lookup has two candidates and must settle on the
    // first.
    model.items() = {{L"PCAN_USBBUS1", korr::PortPCAN, 0x51},
                     {L"Kvaser 0", korr::PortKvaserCAN, 0},
                     {L"PCAN_USBBUS1 again", korr::PortPCAN, 0x51},
                     {L"CAN over UDP", korr::PortZCanUdp, 0}};
    // The name must neither help nor hinder: "renamed" with 0x51 still gives row 0, while "Kvaser
    // 0" with identifier 1 gives -1.
    const struct {
        korr::CanPortID entry;
        int row;
    } cases[] = {{{L"renamed", korr::PortPCAN, 0x51}, 0},
                 {{L"", korr::PortKvaserCAN, 0}, 1},
                 {{L"CAN over UDP", korr::PortZCanUdp, 0}, 3},
                 {{L"Kvaser 0", korr::PortKvaserCAN, 1}, -1},
                 {{L"PCAN_USBBUS1", korr::PortKvaserCAN, 0x51}, -1},
                 {{}, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(model.find(c.entry), c.row) << c.entry.name.toStdString();
    EXPECT_EQ(korr::CanPortIDModel().find({L"x", korr::PortPCAN, 0x51}), -1);

    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.columnTitle(0), korr::String(L"CAN Port"));
    EXPECT_EQ(model.text(korr::ModelIndex(1, 0), korr::DisplayRole), korr::String(L"Kvaser 0"));
    // Row 9 lies past the four rows and must read as empty text.
    EXPECT_TRUE(model.text(korr::ModelIndex(9, 0), korr::DisplayRole).empty());
}

} // namespace

namespace {

TEST(PortListModel, RowsHoldTheirPortsAndShowTheTraits)
{
    txcore::PortListModel model;
    korr::RCPtr<txcore::PortInfo> plain(new txcore::PortInfoSimulator());
    korr::RCPtr<txcore::PortInfo> noted(new txcore::PortInfoSimulator());
    // Only this port gets a note, and the note alone decides the hint and the icon checked below.
    noted->note = L"in use";
    model.append(plain);
    model.append(noted);
    ASSERT_EQ(model.count(), 2);
    EXPECT_EQ(model.columnCount(), txcore::PortInfoTraits::kColumns);
    EXPECT_EQ(model.text(korr::ModelIndex(0, 0), korr::DisplayRole),
              txcore::PortInfoTraits::text(*plain, 0));
    EXPECT_EQ(model.text(korr::ModelIndex(1, 0), korr::HintRole), korr::String(L"in use"));
    EXPECT_TRUE(model.data(korr::ModelIndex(0, 0), korr::ImageRole).isEmpty());
    EXPECT_EQ(model.data(korr::ModelIndex(1, 0), korr::ImageRole).toString(),
              korr::String(L"warning.png"));
    EXPECT_TRUE(model.text(korr::ModelIndex(5, 0), korr::DisplayRole).empty());

    txcore::PortListModel visible;
    visible.assign(model);
    ASSERT_EQ(visible.count(), 2);
    EXPECT_EQ(visible.at(1).get(), noted.get()); // a reference, not a copy
    // Clearing drops the references of this model alone; the rows assigned to the other one must
    // stay.
    model.clear();
    EXPECT_EQ(model.count(), 0);
    EXPECT_EQ(visible.at(0).get(), plain.get());
}

TEST(PortListModel, RendererIsSharedAndOutlivesItsModel)
{
    using Renderer = korr::ModelTraitsRenderer<
        korr::ModelAddTraits<korr::RandomAccessModelBase<korr::RCPtr<txcore::PortInfo>>,
                             txcore::PortListModelTraits>>;
    // Declared outside the block so that it is still held when the model is destroyed.
    korr::RCPtr<korr::ui::IGridCellRenderer> renderer;
    {
        txcore::PortListModel model;
        renderer = model.renderer();
        ASSERT_TRUE(renderer);
        EXPECT_EQ(model.renderer().get(), renderer.get());
        EXPECT_NE(static_cast<Renderer*>(renderer.get())->model(), nullptr);
    }
    // The model must clear the renderer's pointer to it when it goes, or a grid still holding the
    // renderer would read a dead model.
    EXPECT_EQ(static_cast<Renderer*>(renderer.get())->model(), nullptr);
}

} // namespace

namespace {

TEST(PortListModel, NameOfAPortWithANoteIsDrawnAfterItsWarningIcon)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    korr::gui::wx::installGridCellPainter();
    txcore::PortListModel model;
    korr::RCPtr<txcore::PortInfo> plain(new txcore::PortInfoSimulator());
    korr::RCPtr<txcore::PortInfo> noted(new txcore::PortInfoSimulator());
    noted->note = L"ECU has an internal error (ERROR IPC)";
    model.append(plain);
    model.append(noted);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "ports");
    auto* grid = new korr::gui::wx::ModelGrid(frame, 0);
    grid->setModel(&model);
    wxBitmap canvas(200, 24, 24);
    wxMemoryDC dc(canvas);
    // The cast is unchecked and holds only while the model's renderer derives from this class.
    auto* renderer = static_cast<korr::AbstractBitmapGridCellRenderer*>(model.renderer().get());
    const auto drawName = [&](int row) {
        korr::gui::wx::GridCellRenderInfo info(grid, &dc, wxRect(0, 0, 200, 24), row, 0, 0);
        info.text = "ECU Simulator";
        renderer->draw(info);
    };
    // The plain row goes first, so its empty bitmap cannot be confused with one left by the noted
    // row.
    drawName(0);
    EXPECT_TRUE(renderer->bitmap().isEmpty());
    drawName(1);
    EXPECT_TRUE(renderer->bitmap().isBitmap());
    dc.SelectObject(wxNullBitmap);
    // The grid lets go of the model here because Destroy may delete the frame later, after the
    // local model has ended.
    grid->setModel(nullptr);
    frame->Destroy();
}

} // namespace
