// Names dropped from other programs, read from their "text/uri-list" data.
#include "core/foundation/paths/Paths.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/AbstractFileBrowseEdit.h"
#include "gui/widgets/DirBrowseEdit.h"
#include "gui/widgets/FileBrowseEditDropTarget.h"
#include "gui/widgets/FileBrowseLabel.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextEdit.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace korr::gui::wx;
using korr::String;

namespace {

std::vector<std::string> bytesOf(const std::vector<String>& names)
{
    std::vector<std::string> out;
    for (const String& name : names)
        out.push_back(korr::nativeBytesOfPath(name));
    return out;
}

TEST(DroppedNamesTest, FileUrisOnThisMachineGiveTheirPathBytes)
{
    struct Case
    {
        const char* name;
        std::string data;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"two lines", "file:///a/b.cal\r\nfile:///c%20d.bin\r\n", {"/a/b.cal", "/c d.bin"}},
        {"bare newlines, no end", "file:///a\nfile:///b", {"/a", "/b"}},
        {"local host, any case", "FILE://LocalHost/x\r\nfile://localhost/y", {"/x", "/y"}},
        {"byte beyond UTF-8", "file:///t/cal%FF.bin\r\n", {"/t/cal\xff.bin"}},
        {"UTF-8 escaped", "file:///%C3%A9\r\n", {"/\xc3\xa9"}},
        {"comments and empty lines", "# from a file manager\r\n\r\nfile:///k\r\n", {"/k"}},
        {"other host", "file://server/share/x\r\n", {}},
        {"other scheme", "http://host/x\r\nsmb://server/x\r\n", {}},
        {"relative", "file:x\r\nfile:\r\n", {}},
        {"cut escape", "file:///x%4\r\nfile:///x%zz\r\n", {}},
        {"escaped NUL or slash", "file:///a%00b\r\nfile:///a%2Fb\r\n", {}},
        {"stops at a zero byte", std::string("file:///a\0file:///b", 19), {"/a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bytesOf(fileNamesFromUriList(c.data.data(), c.data.size())), c.paths);
    }
    // The size bounds the read: no zero byte is needed.
    const char unterminated[] = {'f', 'i', 'l', 'e', ':', '/', '/', '/', 'q', 'x'};
    EXPECT_EQ(bytesOf(fileNamesFromUriList(unterminated, 9)), std::vector<std::string>{"/q"});
    EXPECT_TRUE(fileNamesFromUriList(nullptr, 5).empty());
}

// A drop as the GUI library delivers it: the data object reads the data,
// then the target gets the object's names.
bool drop(wxFileDropTarget* target, const std::string& uriList)
{
    auto* data = dynamic_cast<FileNameDataObject*>(target->GetDataObject());
    if (!data)
        return false;
    data->SetData(uriList.size() + 1, uriList.c_str());
    return target->OnDropFiles(1, 1, data->GetFilenames());
}

class DroppedFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "drops");
        char pattern[] = "/tmp/korr-drop-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        file = folder + "/run\xff\xfe.cal";
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        uriList = "file://" + folder + "/run%FF%FE.cal\r\n";
    }
    void TearDown() override
    {
        ::unlink(file.c_str());
        ::rmdir(folder.c_str());
        frame->Destroy();
    }

    wxFrame* frame = nullptr;
    std::string folder;
    std::string file;
    std::string uriList;
};

TEST_F(DroppedFileTest, ANameThatIsNoUtf8ReachesEveryFieldWithAllItsBytes)
{
    auto* edit = new FileBrowseEdit(frame, "...");
    ASSERT_TRUE(drop(edit->dropTarget(), uriList));
    EXPECT_EQ(korr::nativeBytesOfPath(edit->value()), file);
    EXPECT_TRUE(korr::isRegularFile(edit->value()));
    // The field shows the bytes as U+FFFD; committing what it shows keeps
    // the value with its bytes.
    EXPECT_EQ(edit->text(), korr::displayPathText(edit->value()));
    EXPECT_NE(edit->text(), edit->value());
    edit->textEdit()->editingFinished(edit->text());
    EXPECT_EQ(korr::nativeBytesOfPath(edit->value()), file);
    EXPECT_EQ(korr::nativeBytesOfPath(edit->options().directory), folder);

    auto* label = new FileBrowseLabel(frame, "...", Icon());
    String labelled;
    label->changed.connect([&](const String& path) { labelled = path; });
    ASSERT_TRUE(drop(label->dropTarget(), uriList));
    EXPECT_EQ(korr::nativeBytesOfPath(labelled), file);
    EXPECT_EQ(label->nameLabel()->GetLabel(), L"run\uFFFD\uFFFD.cal");

    auto* folders = new DirBrowseEdit(frame, "...");
    ASSERT_TRUE(drop(folders->dropTarget(), uriList));
    EXPECT_EQ(korr::nativeBytesOfPath(folders->path()), file);
    EXPECT_TRUE(korr::isRegularFile(folders->path()));
}

} // namespace
