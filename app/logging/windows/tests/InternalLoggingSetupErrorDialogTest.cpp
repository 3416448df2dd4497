// The window of rejected slots: its own copy of the errors in three
// columns, each window independent; pictures in both themes at 100 % and
// 150 %.
#include "app/logging/windows/InternalLoggingSetupErrorDialog.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/ModelGrid.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>

namespace {

using namespace txcore;

// Builds one rejected slot. The name repeats the entry, so a test tells the slots apart by row,
// entry and text alone.
LogSetupChannelError error(int row, const char* entry, const char* text)
{
    LogSetupChannelError e;
    e.row = row;
    e.entry = korr::String(entry);
    e.name = e.entry;
    e.error = korr::String(text);
    return e;
}

TEST(InternalLoggingSetupErrorDialog, ShowsItsOwnCopyOfTheErrors)
{
    // Lives for the whole test, so that both windows are made, painted and destroyed within it.
    korr::gui::wx::ProgramGraphicsScope graphics;
    LogSetupChannelErrorModel errors;
    errors.append(error(3, "Boost Pressure", "Missing"));
    errors.append(error(12, "Throttle [LSB]", "Address + Size Mismatch"));
    // The window deletes itself after Close, so it is held weakly: the reference turns null at
    // that moment and can be waited on.
    wxWeakRef<InternalLoggingSetupErrorDialog> first(
        new InternalLoggingSetupErrorDialog(nullptr, errors));
    // The model is emptied and refilled after the first window was made. If the window only
    // referred to it, the checks below would find one row, "RPM", instead of two.
    errors.clear();
    errors.append(error(0, "RPM", "Missing"));
    wxWeakRef<InternalLoggingSetupErrorDialog> second(
        new InternalLoggingSetupErrorDialog(nullptr, errors));
    first->Show();
    second->Show();
    EXPECT_EQ(first->GetTitle(), "Log Setup Errors");
    ASSERT_EQ(first->errors().count(), 2);
    EXPECT_EQ(second->errors().count(), 1);
    // The columns are the row number, the entry and the error text, in this order.
    EXPECT_EQ(first->grid()->cellText(0, 0), "3");
    EXPECT_EQ(first->grid()->cellText(1, 1), "Throttle [LSB]");
    EXPECT_EQ(first->grid()->cellText(1, 2), "Address + Size Mismatch");
    EXPECT_EQ(first->closeButton()->GetId(), wxID_OK);

    // Close destroys the window, the other stays.
    first->closeButton()->clicked();
    // wxWidgets deletes a destroyed top-level window at idle time, so pumping events alone might
    // never finish it; each round runs the idle work too.
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !first;
    });
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->grid()->cellText(0, 1), "RPM");
    second->Destroy();
    korr::testing::pumpEvents();
}

TEST(InternalLoggingSetupErrorDialog, Pictures)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    // Image handlers are registered for the whole process, so the PNG handler is added only if no
    // earlier test did.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    LogSetupChannelErrorModel errors;
    errors.append(error(3, "Boost Pressure", "Missing"));
    errors.append(error(12, "Throttle [LSB]", "Address + Size Mismatch"));
    for (const int theme : {0, 1})
        for (const int scale : {100, 150}) {
            // Theme and scale are set before the dialog is made and outlast it, so that it is
            // built, laid out and painted under one look.
            korr::testing::ThemeScope themed(theme);
            korr::testing::DisplayScale scaled(scale);
            auto* dialog = new InternalLoggingSetupErrorDialog(nullptr, errors);
            dialog->Show();
            dialog->Layout();
            dialog->Update();
            // The header paints some rounds after the rows.
            korr::testing::settle(300);
            // The picture is taken from the screen rectangle, so the dialog has to be shown and
            // painted by now.
            korr::gui::wx::captureScreen(dialog->GetScreenRect())
                .SaveFile(korr::testing::screenshotPath(std::string("log_setup_errors_") +
                                                        (theme ? "dark_" : "light_") +
                                                        std::to_string(scale) + ".png")
                              .string(),
                          wxBITMAP_TYPE_PNG);
            // Destroyed within the pass: the next look gets a new dialog instead of a restyled
            // one.
            dialog->Destroy();
            korr::testing::pumpEvents();
        }
}

} // namespace
