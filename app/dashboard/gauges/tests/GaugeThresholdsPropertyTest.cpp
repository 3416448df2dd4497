// The thresholds property: its fixed text, equal lists changing nothing, its
// stored form inside a property model and its editor button running the
// thresholds editor.
#include "app/dashboard/gauges/GaugeThresholdsProperty.h"
#include "app/dashboard/gauges/GaugeThresholdsPanel.h"

#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/properties/PropertyModel.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/PresetGradients.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ButtonEdit.h"
#include "gui/windows/ModalLoop.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <wx/frame.h>

namespace gauge_thresholds_property_test {

using txcore::GaugeThresholdList;
namespace gw = korr::gui::wx;

// A renderer's list behind the property.
struct Owner
{
    // Both callbacks capture this, so an Owner has to stay where it was built; each test keeps one
    // as a local and never copies it.
    Owner()
    {
        gw::addPresetGradients();
        // The property is given no list of its own: it reads through the first callback, which
        // returns a copy, and writes through the second.
        property = new txcore::GaugeThresholdsProperty([this] { return list; },
                                                       [this](const GaugeThresholdList& l) {
                                                           // Counted before the refusal, so a refused write
                                                           // still shows up as an attempt.
                                                           ++sets;
                                                           // The throw comes before the assignment, so a
                                                           // refused list leaves the old one in place.
                                                           if (refuse)
                                                               throw std::runtime_error("refused");
                                                           list = l;
                                                       });
        property->changedSignal.connect([this](const GaugeThresholdList&) { ++changes; });
    }
    GaugeThresholdList list;
    int sets = 0;
    int changes = 0;
    bool refuse = false;
    // Declared last, so this reference is released first, while the list and counters its
    // callbacks use still exist.
    korr::RCPtr<txcore::GaugeThresholdsProperty> property;
};

TEST(GaugeThresholdsProperty, TextIsFixedAndEqualListsChangeNothing)
{
    Owner owner;
    EXPECT_EQ(owner.property->id(), korr::String("threshold_markers"));
    EXPECT_EQ(owner.property->name(), korr::String("Threshold Markers"));
    EXPECT_EQ(owner.property->valueText(), korr::String("{values}"));
    EXPECT_TRUE(owner.property->isDefault());
    // Even an empty, default list is written out when the property is saved.
    EXPECT_TRUE(owner.property->shouldSave());
    // The text is a fixed placeholder and cannot be turned into a list, so setting it never gets
    // as far as the setter.
    owner.property->setValueText(korr::String("nonsense"));
    EXPECT_EQ(owner.sets, 0);

    // Two default thresholds differ from the empty list, so this makes one setter call and one
    // signal.
    owner.property->writeValue(GaugeThresholdList(2));
    EXPECT_EQ(owner.sets, 1);
    EXPECT_EQ(owner.changes, 1);
    EXPECT_EQ(owner.property->valueText(), korr::String("{values}"));
    EXPECT_FALSE(owner.property->isDefault());
    // A newly built list of the same content: lists are compared by value, so neither counter
    // moves.
    owner.property->writeValue(GaugeThresholdList(2));
    EXPECT_EQ(owner.sets, 1) << "an equal list sends no change";
    EXPECT_EQ(owner.changes, 1);

    // A refusing setter is reported and the change still announced.
    owner.refuse = true;
    EXPECT_NO_THROW(owner.property->writeValue(GaugeThresholdList(1)));
    // The signal count goes from 1 to 2 although the setter threw, while the list below keeps its
    // two entries.
    EXPECT_EQ(owner.changes, 2);
    EXPECT_EQ(owner.list.size(), 2u);
}

TEST(GaugeThresholdsProperty, StoredAsItemsInsideItsElement)
{
    Owner owner;
    // The list is changed behind the property's back, without setter or signal; saving still finds
    // it because the property asks its getter each time.
    owner.list.resize(2);
    owner.list.back().maximum = 8000;
    korr::PropertyModel model;
    model.add(owner.property.get());
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // The scope closes the root element before the text is taken from the archive.
        korr::ArchiveElement root(L"tacho", out);
        model.serialize(out);
    }
    korr::String text;
    out.writeToString(text, false);
    const std::string xml = text.toUtf8();
    const auto element = xml.find("<threshold_markers>");
    ASSERT_NE(element, std::string::npos) << xml;
    // The search starts at the property's element, so an item written ahead of it would not count.
    EXPECT_NE(xml.find("<item minimum=\"0\" maximum=\"8000\"", element), std::string::npos) << xml;

    // This owner starts with an empty list, so the two entries compared at the end can only have
    // come from the archive through its setter.
    Owner other;
    korr::PropertyModel otherModel;
    otherModel.add(other.property.get());
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    korr::ArchiveElement root(L"tacho", in);
    otherModel.serialize(in);
    EXPECT_EQ(other.list, owner.list);
}

TEST(GaugeThresholdsProperty, TheButtonRunsTheEditor)
{
    // Declared first so that it outlives the frame, the property and the dialogs.
    gw::ProgramGraphicsScope graphics;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "property");
    Owner owner;
    auto* edit = dynamic_cast<gw::ButtonEdit*>(owner.property->createEditor(nullptr, frame));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->button()->GetLabel(), "...");
    int shown = 0;
    int answer = wxID_CANCEL;
    // The hook takes the place of the modal loop: it gets the dialog and what it returns is the
    // dialog's result. The answer is captured by reference, so changing it later steers the second
    // run.
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        ++shown;
        auto* editor = dynamic_cast<txcore::GaugeThresholdsEditor*>(&dialog);
        EXPECT_NE(editor, nullptr);
        // The expectation above does not end the lambda, so the pointer is checked again before
        // use.
        if (editor)
            editor->panel()->addThreshold();
        return answer;
    });
    const auto press = [&] {
        // The click is handed straight to the button's handler. The call returns after the dialog
        // has been answered, so the counters can be read at once.
        wxCommandEvent event(wxEVT_BUTTON, edit->button()->GetId());
        event.SetEventObject(edit->button());
        edit->button()->GetEventHandler()->ProcessEvent(event);
    };
    press();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(owner.sets, 0) << "Cancel changes nothing";
    answer = wxID_OK;
    press();
    EXPECT_EQ(shown, 2);
    // One entry and not two: the threshold added in the cancelled run was dropped, and the second
    // run began again from the empty list.
    EXPECT_EQ(owner.list.size(), 1u);
    // Deleted by hand while the owner, and with it the property behind the editor, still exists.
    delete frame;
}

} // namespace gauge_thresholds_property_test
