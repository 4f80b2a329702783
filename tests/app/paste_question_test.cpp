// test-screen: x24 alone
// Alone: the clipboard is shared with every other test program of the Wine prefix.
#include "app/ChildFrame.h"
#include "app/dialogs/PasteOptionsDlg.h"
#include "editor/EditImageControl.h"
#include "image/RasterEngine.h"

#include "tests/app/MainFrameFixture.h"
#include "tests/editor/CanvasTestUtil.h"
#include "tests/image/ClipboardWriter.h"

#include <string>
#include <vector>

namespace {

const uint32_t kPasted = 0xFF2040C0; // the clipboard picture's one colour, as a 32-bit pixel

// What the prompt was asked and what it answers.
struct PromptLog {
    int calls = 0;
    int kind = -1;
    int fits = -1;
    int bitCount = 0;
    unsigned current[2] = {};
    unsigned clipboard[2] = {};
};

PromptLog g_log;
int g_answer = 0; // the paste mode chosen; 0 cancels

bool AnswerWithoutDialog(CPasteOptionsDlg& dialog) {
    ++g_log.calls;
    g_log.kind = dialog.m_imageKind;
    g_log.fits = dialog.m_fits;
    g_log.bitCount = dialog.m_bitCount;
    g_log.current[0] = dialog.m_currentWidth;
    g_log.current[1] = dialog.m_currentHeight;
    g_log.clipboard[0] = dialog.m_clipboardWidth;
    g_log.clipboard[1] = dialog.m_clipboardHeight;
    // A cancelled dialog may still hold a mode (the stored one): it must not be taken.
    dialog.m_settings.m_pasteMode = g_answer ? g_answer : 4;
    return g_answer != 0;
}

class PasteQuestionTest : public MainFrameFixture {
  protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        m_previous = SetPasteOptionsPrompt(AnswerWithoutDialog);
    }
    void TearDown() override {
        SetPasteOptionsPrompt(m_previous);
        clipboard_writer::Clear();
        for (CChildFrame* frame : std::vector<CChildFrame*>(m_app->GetImageFrames()))
            SendMessageA(frame->GetView().GetEditorWnd(), XEIM_SETMODIFIED, 0, 0);
        MainFrameFixture::TearDown();
    }

    PasteOptionsPrompt m_previous = nullptr;
};

// A picture that does not fit the 8x6 image is pasted through the edit view: the prompt is asked what the
// dialog would show, and each answer places it (1 at 1:1 over the top rows, 3 scaled to the image, 4 with
// the image taking its size); cancel leaves every pixel as it was. A plain paste asks nothing.
TEST_F(PasteQuestionTest, EachAnswerPlacesTheTooLargePicture) {
    const struct {
        const char* name;
        int kind; // the editor's numbering
        int pasteWidth, pasteHeight;
        BYTE withOptions;
        int answer;
        int fits;          // -1: the prompt is not asked
        int width, height; // the image after the paste
        RECT pasted;       // where it shows the pasted colour; elsewhere the pixels of before
    } cases[] = {
        {"cancel", IMAGE_KIND_BITMAP, 10, 3, 1, 0, 1, 8, 6, {0, 0, 0, 0}},
        {"1:1", IMAGE_KIND_BITMAP, 10, 3, 1, 1, 1, 8, 6, {0, 0, 8, 3}},
        {"scale", IMAGE_KIND_BITMAP, 10, 3, 1, 3, 1, 8, 6, {0, 0, 8, 6}},
        {"resize", IMAGE_KIND_BITMAP, 10, 3, 1, 4, 1, 10, 3, {0, 0, 10, 3}},
        {"plain paste", IMAGE_KIND_BITMAP, 10, 3, 0, 0, -1, 8, 6, {0, 0, 8, 3}},
        {"icon, wider than 256, cancel", IMAGE_KIND_ICON, 300, 2, 1, 0, 0, 8, 6, {0, 0, 0, 0}},
        {"icon, wider than 256, scale", IMAGE_KIND_ICON, 300, 2, 1, 3, 0, 8, 6, {0, 0, 8, 6}},
    };
    for (const auto& c : cases) {
        g_log = PromptLog();
        g_answer = c.answer;
        clipboard_writer::Content content;
        content.bitmap.assign(static_cast<size_t>(c.pasteWidth) * c.pasteHeight, kPasted & 0xFFFFFF);
        content.width = c.pasteWidth;
        content.height = c.pasteHeight;
        ASSERT_TRUE(clipboard_writer::Put(content)) << c.name;

        m_app->NewImage(c.kind == IMAGE_KIND_ICON ? 1 : 0, true);
        ASSERT_FALSE(m_app->GetImageFrames().empty()) << c.name;
        CViewEditImg& view = m_app->GetImageFrames().back()->GetView();
        canvas::FormatPtr original(canvas::MakeFormat(8, 6, 32, c.kind == IMAGE_KIND_ICON));
        ASSERT_EQ(
            1, SendMessageA(view.GetEditorWnd(), XEIM_NEWFROMFORMAT, c.kind, reinterpret_cast<LPARAM>(original.get())))
            << c.name;
        ASSERT_TRUE(view.CanPaste()) << c.name;
        canvas::FormatPtr before(DuplicateImageFormat(view.GetImage()));
        ASSERT_TRUE(before) << c.name;
        view.Paste(c.withOptions);

        EXPECT_EQ(c.fits < 0 ? 0 : 1, g_log.calls) << c.name;
        if (c.fits >= 0) {
            EXPECT_EQ(c.kind == IMAGE_KIND_ICON ? 1 : 0, g_log.kind) << c.name;
            EXPECT_EQ(c.fits, g_log.fits) << c.name;
            EXPECT_EQ(32, g_log.bitCount) << c.name;
            EXPECT_EQ(8u, g_log.current[0]) << c.name;
            EXPECT_EQ(6u, g_log.current[1]) << c.name;
            EXPECT_EQ(static_cast<unsigned>(c.pasteWidth), g_log.clipboard[0]) << c.name;
            EXPECT_EQ(static_cast<unsigned>(c.pasteHeight), g_log.clipboard[1]) << c.name;
        }
        const CImageFormat* got = view.GetImage();
        ASSERT_TRUE(got) << c.name;
        ASSERT_EQ(c.width, got->m_width) << c.name;
        ASSERT_EQ(c.height, got->m_height) << c.name;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const POINT p = {x, y};
                const uint32_t want = PtInRect(&c.pasted, p) ? kPasted : GetPixel32(before.get(), x, y);
                ASSERT_EQ(want, GetPixel32(got, x, y)) << c.name << " at " << x << "," << y;
            }
        }
    }
}

} // namespace
