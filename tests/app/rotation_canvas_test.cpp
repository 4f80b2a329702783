// test-screen: x24
// The shell's rotation dialog on a real canvas: made by the canvas through the installed maker, its
// buttons turn that canvas's image and end the tool.
#include "tests/editor/CanvasTestUtil.h"

#include "app/EditorApp.h"
#include "app/dialogs/RotationToolDlg.h"
#include "editor/FlipRotate.h"
#include "resources/ResourceIds.h"

#include "tests/app/ModalDriver.h"

using namespace canvas;

namespace {

class RotationCanvasTest : public CanvasTest {
  protected:
    // The resources must be loaded before the app is pointed at them. The maker installed here is
    // what a canvas calls to build its rotation dialog, and the maker it replaces is kept for
    // TearDown.
    void SetUp() override {
        CanvasTest::SetUp();
        ASSERT_NE(nullptr, m_resources.get());
        m_app.m_resourceModule = m_resources.get();
        m_previous = SetRotationDialogMaker(CreateRotationToolDialog);
    }
    void TearDown() override {
        // Putting the earlier maker back keeps this fixture's dialog maker out of later tests.
        SetRotationDialogMaker(m_previous);
        CanvasTest::TearDown();
    }

    ProgramResources m_resources;
    CEditorApp m_app;
    RotationDialogMaker m_previous = nullptr;
};

TEST_F(RotationCanvasTest, EachCanvasTurnsOnlyItsOwnImageAndCloseEndsTheTool) {
    CMultiImage first = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(4, 2, 24, false)});
    CMultiImage second = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(6, 2, 24, false)});
    const HWND one = Canvas(&first), two = Canvas(&second);
    for (HWND canvas : {one, two}) {
        // Each canvas takes the line tool first, so that ending the rotation tool can be seen to
        // return to it. Selecting TOOL_ROTATE must then report 1.
        SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_LINE);
        ASSERT_EQ(1, SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_ROTATE));
    }
    const HWND dialog = Data(one)->m_rotateDialog;
    ASSERT_NE(nullptr, dialog);
    // Each canvas builds its own dialog, so buttons pressed in the first dialog must leave the
    // second image alone.
    EXPECT_NE(dialog, Data(two)->m_rotateDialog);
    EXPECT_TRUE(IsWindowVisible(dialog));

    Press(dialog, IDOK); // Left, 90
    // A turn of 90 makes the 4x2 image 2 wide, while the 6-wide second image keeps its width.
    EXPECT_EQ(2, Data(one)->m_format->m_width);
    EXPECT_EQ(6, Data(two)->m_format->m_width);
    CheckRadioButton(dialog, IDC_ROT_90, IDC_ROT_270, IDC_ROT_180);
    // Checking the radio button sends no notification, so it is pressed as well for the dialog to
    // take 180. A half turn keeps the width at 2.
    Press(dialog, IDC_ROT_180);
    Press(dialog, IDOK);
    EXPECT_EQ(2, Data(one)->m_format->m_width);

    Press(dialog, IDCANCEL);
    EXPECT_EQ(TOOL_LINE, SendMessageA(one, XIM_GETTOOL, 0, 0));
    EXPECT_FALSE(IsWindowVisible(dialog));
    // The next use shows the same dialog with the last choices.
    ASSERT_EQ(1, SendMessageA(one, XIM_SETTOOL, 0, TOOL_ROTATE));
    EXPECT_EQ(dialog, Data(one)->m_rotateDialog);
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, IDC_ROT_180));
    // Destroying the canvas that owns the dialog destroys the dialog too.
    DestroyWindow(one);
    DestroyWindow(two);
    EXPECT_FALSE(IsWindow(dialog));
}

} // namespace
