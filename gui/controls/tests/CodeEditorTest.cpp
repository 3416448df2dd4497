#include "gui/controls/CodeEditor.h"

#include <gtest/gtest.h>

using namespace korr::gui::wx;

TEST(CodeEditor, Builds)
{
    EXPECT_EQ(codeEditorOwnKeys().size(), 27u);
}
