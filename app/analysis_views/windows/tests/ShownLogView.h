#pragma once
// A log view panel over a log context in a frame of its own, shown: what the
// lanes' drawing tests look at. The frame, and the view in it, go with this
// object, so one declared after the context goes before it, also when a test
// stops early.
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "app/analysis_views/windows/LogViewPanel.h"

#include "testing/TestSupport.h"

#include <wx/frame.h>

#include <memory>

namespace lumo::test {

class ShownLogView
{
public:
    ShownLogView(LogContextImpl& context, const char* title, const wxSize& size)
        : frame_(new wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, size)),
          panel_(new LogViewPanel(frame_.get()))
    {
        panel_->setLogContext(&context);
        frame_->Show();
        frame_->Layout();
    }

    wxFrame* frame() const { return frame_.get(); }
    LogViewImpl& view() const { return panel_->view(); }
    // The view has laid its lanes out and its channels list holds the
    // channel (the context's log is read on a thread of its own).
    bool readyWith(const char* channel) const
    {
        return korr::testing::pumpUntil([&] {
            return view().usableWidth() > 300 && view().channelsModel() &&
                   view().channelsModel()->findRow(korr::String(channel)) >= 0;
        });
    }

private:
    std::unique_ptr<wxFrame> frame_;
    LogViewPanel* panel_;
};

} // namespace lumo::test
