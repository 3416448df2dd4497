// Arbitrary bytes, read as UTF-8 XML, as the part of a layout file that
// holds a number gauge: its properties (texts, heights and their caps,
// decimals, alignments, fonts, colours) and its alarm limits. Bad XML is
// refused by the archive with its exception. Whatever reads, the settings
// keep their ranges (decimals -1..14, heights 0..100 %, caps 0..500 dp,
// alignments among the toolkit's flags, texts of at most 1024 characters),
// and an alarm bound is finite or as it was before.
//
// Without a display the settings and the limits are read on their own,
// each setting's text through the policy its property reads it with. Under
// a display the same bytes are read by the view itself, which is then drawn
// once at a small and at an ordinary size.
#include "app/calmodel/ParamEntry.h"
#include "app/dashboard/gauges/NumberGaugeLayout.h"
#include "app/dashboard/gauges/NumberView.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/NumberPolicies.h"
#include "fuzz/WxFuzzSetup.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using korr::String;
using txcore::NumberGaugeSettings;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool finiteBound(const vellora::Var& v)
{
    return std::isfinite(v.toDouble());
}

void checkSettings(const NumberGaugeSettings& s)
{
    require(s.decimals() >= -1 && s.decimals() <= 14);
    for (double percent : {s.labelHeightPercent(), s.valueHeightPercent()})
        require(std::isfinite(percent) && percent >= 0 && percent <= 100);
    for (double cap : {s.labelHeightMax(), s.valueHeightMax()})
        require(std::isfinite(cap) && cap >= 0 && cap <= 500);
    require(NumberGaugeSettings::isHorizontalAlign(s.labelAlign()));
    require(NumberGaugeSettings::isHorizontalAlign(s.valueAlign()));
    require(NumberGaugeSettings::isVerticalAlign(s.labelVAlign()));
    require(NumberGaugeSettings::isVerticalAlign(s.valueVAlign()));
    for (const String* text :
         {&s.labelText(), &s.lowLimitText(), &s.highLimitText(), &s.valueOverrideText(),
          &s.maxLengthText(), &s.prefixText(), &s.postfixText()})
        require(text->length() <= std::size_t(NumberGaugeSettings::kMaxTextLength));
}

void checkLimits(const korr::ParamEntry& entry)
{
    require(finiteBound(entry.alarmRange.lower));
    require(finiteBound(entry.alarmRange.upper));
}

// The attribute "value" of the element, when there is one.
bool valueOf(korr::Archive& archive, const wchar_t* name, String& text)
{
    korr::ArchiveElement element(name, archive);
    if (!element)
        return false;
    return korr::transferAttribute(archive, L"value", text);
}

// The settings and limits without a window.
void readWindowFree(const String& xml)
{
    NumberGaugeSettings s;
    korr::ParamEntry limits;
    limits.flags = korr::ParamEntry::OffersAlarmRange;
    try {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(xml);
        korr::ArchiveElement root(L"window", in);
        {
            korr::ArchiveElement properties(L"properties", in);
            String text;
            korr::SignedIntPolicy integer;
            int places = 0;
            if (valueOf(in, L"decimal_places", text) && integer.fromText(text, places))
                s.setDecimals(places);
            korr::ArchiveElement appearance(L"appearance", in);
            korr::RealPropertyPolicy real;
            const struct
            {
                const wchar_t* key;
                void (NumberGaugeSettings::*set)(double);
            } reals[] = {
                {L"value_height_percent", &NumberGaugeSettings::setValueHeightPercent},
                {L"value_height_max_dp", &NumberGaugeSettings::setValueHeightMax},
                {L"label_height_percent", &NumberGaugeSettings::setLabelHeightPercent},
                {L"label_height_max_dp", &NumberGaugeSettings::setLabelHeightMax},
            };
            for (const auto& r : reals) {
                double v = 0;
                if (valueOf(in, r.key, text) && real.fromText(text, v))
                    (s.*r.set)(v);
            }
            const struct
            {
                const wchar_t* key;
                void (NumberGaugeSettings::*set)(const String&);
            } texts[] = {
                {L"prefix_text", &NumberGaugeSettings::setPrefixText},
                {L"postfix_text", &NumberGaugeSettings::setPostfixText},
                {L"label_text", &NumberGaugeSettings::setLabelText},
                {L"low_limit_text", &NumberGaugeSettings::setLowLimitText},
                {L"high_limit_text", &NumberGaugeSettings::setHighLimitText},
                {L"value_text", &NumberGaugeSettings::setValueOverrideText},
                {L"max_length_text", &NumberGaugeSettings::setMaxLengthText},
            };
            for (const auto& t : texts)
                if (valueOf(in, t.key, text))
                    (s.*t.set)(text);
        }
        const korr::LimitRange before = limits.alarmRange;
        try {
            limits.serializeLimits(in);
        } catch (const korr::Exception&) {
            limits.alarmRange = txcore::heldLimitRange(limits.alarmRange, before);
            throw;
        }
        limits.alarmRange = txcore::heldLimitRange(limits.alarmRange, before);
    } catch (const korr::Exception&) {
        // What was read before the fault stays, inside its ranges.
    }
    checkSettings(s);
    checkLimits(limits);
}

bool guiAvailable()
{
    const wxAppConsole* app = wxAppConsole::GetInstance();
    return app && app->IsGUI();
}

wxFrame* frame()
{
    static wxFrame* made = new wxFrame(nullptr, wxID_ANY, "number");
    return made;
}

// The view reads the bytes, then draws itself.
void readView(const String& xml)
{
    auto* view = new txcore::NumberView(frame());
    try {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(xml);
        korr::ArchiveElement root(L"window", in);
        view->serialize(in);
    } catch (const korr::Exception&) {
        // What was read before the fault stays, inside its ranges.
    }
    checkSettings(view->settings());
    checkLimits(*view->limits());
    for (const wxSize size : {wxSize(5, 40), wxSize(300, 110)}) {
        view->SetClientSize(size);
        wxBitmap target(size.x, size.y, 24);
        wxMemoryDC dc(target);
        view->canvas().invalidate(false);
        view->canvas().paint(dc, false);
    }
    view->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (std::getenv("DISPLAY"))
        wxApp::SetInstance(new wxApp);
    fuzzwx::initialiseGuiLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1u << 16)
        return 0;
    const String xml = String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    readWindowFree(xml);
    if (guiAvailable())
        readView(xml);
    return 0;
}
