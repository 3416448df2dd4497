#include "app/file_operations/ColumnScripts.h"

#include "core/foundation/archivexml/ArchiveXml.h"

#include <gtest/gtest.h>

namespace txcore {
namespace column_scripts_test {

TEST(ColumnScriptsTest, PredefinedFormulasInOrder)
{
    const std::vector<PredefinedScriptEntry> entries = predefinedColumnScripts();
    ASSERT_EQ(entries.size(), 4u);
    const std::pair<const char*, const char*> expected[] = {
        {"{custom}", ""},
        {"Difference", "(src.real - dst.real)"},
        {"Percentage Difference", "100.0 * ((src.real - dst.real) / src.real)"},
        {"Raw Values", "src.raw + \", \" + dst.raw"},
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, korr::String(expected[i].first));
        EXPECT_EQ(entries[i].script, korr::String(expected[i].second));
    }
}

// Assigning an equal list still announces the removal and the insertion of
// every row, then a reset.
TEST(ColumnScriptsTest, AssignmentAnnouncesEveryRow)
{
    korr::RCPtr<ColumnScriptModel> model(new ColumnScriptModel);
    const std::deque<ColumnScriptEntry> two = {{"a", "{custom}", "1"}, {"b", "{custom}", "2"}};
    assignColumnScripts(*model, two);
    std::vector<std::string> heard;
    model->rowsRemoved.connect([&](const korr::ModelIndex&, int first, int last) {
        heard.push_back("removed " + std::to_string(first) + "-" + std::to_string(last));
    });
    model->rowsInserted.connect([&](const korr::ModelIndex&, int first, int last) {
        heard.push_back("inserted " + std::to_string(first) + "-" + std::to_string(last));
    });
    model->changed.connect([&] { heard.push_back("reset"); });
    assignColumnScripts(*model, two);
    EXPECT_EQ(heard, (std::vector<std::string>{"removed 0-1", "inserted 0-1", "reset"}));
    EXPECT_EQ(model->items(), two);
}

std::deque<ColumnScriptEntry> readBack(const korr::String& xml, std::vector<korr::String>* reports)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(xml);
    std::vector<korr::String> heard;
    archive.reportSignal().connect([&](const korr::String& text) { heard.push_back(text); });
    std::deque<ColumnScriptEntry> entries{{"old", "", ""}};
    if (archive.beginElement(L"comparison")) {
        transferColumnScripts(archive, entries);
        archive.endElement();
    }
    if (reports)
        *reports = heard;
    return entries;
}

TEST(ColumnScriptsTest, SavedFormRoundTrip)
{
    std::deque<ColumnScriptEntry> entries = {
        {"Diff", "Difference", "(src.real - dst.real)"},
        {"Both <raw>", "{custom}", "src.raw + \", \" + dst.raw"},
    };
    korr::ArchiveXml out(korr::ArchiveWrite);
    out.beginElement(L"comparison");
    transferColumnScripts(out, entries);
    out.endElement();
    korr::String xml;
    out.writeToString(xml, false);
    EXPECT_NE(xml.toStdString().find("<script>(src.real - dst.real)</script>"), std::string::npos)
        << xml.toStdString();
    EXPECT_EQ(readBack(xml, nullptr), entries);
}

TEST(ColumnScriptsTest, ReadingIsBounded)
{
    std::string many = "<comparison><columns>";
    for (std::size_t i = 0; i < kMaxColumns + 3; ++i)
        many += "<column><name>c" + std::to_string(i) + "</name><script>1</script></column>";
    many += "<column><name>" + std::string(kMaxColumnText + 1, 'x') + "</name></column>";
    many += "</columns></comparison>";
    std::vector<korr::String> reports;
    const std::deque<ColumnScriptEntry> read = readBack(korr::String::fromUtf8(many), &reports);
    ASSERT_EQ(read.size(), kMaxColumns);
    EXPECT_EQ(read.back().name, korr::String("c255"));
    EXPECT_EQ(reports.size(), 1u);

    const std::string longOne = "<comparison><columns><column><name>ok</name></column><column>"
                                "<script>" +
                                std::string(kMaxColumnText + 1, 'y') +
                                "</script></column></columns></comparison>";
    const std::deque<ColumnScriptEntry> one = readBack(korr::String::fromUtf8(longOne), &reports);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].name, korr::String("ok"));
    EXPECT_EQ(reports.size(), 1u);
}

// No "columns" element leaves the list as it was.
TEST(ColumnScriptsTest, MissingElementKeepsTheList)
{
    EXPECT_EQ(readBack(korr::String("<comparison/>"), nullptr).size(), 1u);
}

} // namespace column_scripts_test
} // namespace txcore
