// Work not yet ended on a format (typed text, a moved selection) when the user chooses another format, and
// operations on the shown format while text is pending: the work stays with the format it was done on, as
// one undo step of its own, and no other format takes its pixels or size.
#include "EditImageTestUtil.h"
#include "FormatPixels.h"
#include "TextToolFixtures.h"

#include "../TestUtil.h"
#include "editor/EditImageBuilder.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace editing;

namespace {

enum class Work { Text, Selection };

const char* NameOf(Work work) { return work == Work::Text ? "text" : "moved selection"; }

class PendingWorkTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(m_resources.Loaded());
    }

    // An editor built as an image frame's view builds it, showing copies of the formats, on the pencil in red
    // on blue.
    HWND Open(int kind, const std::vector<const CImageFormat*>& formats) {
        CXEditImageCreateParams params;
        params.showDrawTools = params.showColorPanel = 0;
        params.zoom = 2;
        CXEditImageItem item;
        BuildEditImagePanel(&item, &params);
        const RECT whole{0, 0, 600, 450};
        HWND editor = Create(&item, &whole);
        // On a tool before the image comes, as the attached tool box gives it, so that its first state is kept.
        SendMessageA(editor, XEIM_SETTOOL, 0, TOOL_PENCIL);
        ImageFormatList list;
        for (const CImageFormat* format : formats)
            list.push_back(const_cast<CImageFormat*>(format));
        EXPECT_EQ(1, SendMessageA(editor, XEIM_NEWFROMFORMATS, kind, reinterpret_cast<LPARAM>(&list)));
        SetBrushes(CanvasOf(editor), CBrushSpec(RGB(255, 0, 0), BS_SOLID, 0), CBrushSpec(RGB(0, 0, 255), BS_SOLID, 0));
        return editor;
    }

    static HWND TextDialog(HWND editor) { return GetImageControlData(CanvasOf(editor))->m_textDialog; }

    // "W" typed key by key into the Text Tool's edit, in a box dragged at the top-left; or a block selected
    // and dragged two pixels right and one down. The canvas shows every image pixel at 2 x 2.
    static void StartWork(HWND editor, Work work) {
        const HWND canvas = CanvasOf(editor);
        if (work == Work::Text) {
            const LOGFONTA font = PlainTextFont();
            SendMessageA(editor, XEIM_SETFONT, 1, reinterpret_cast<LPARAM>(&font));
            SendMessageA(editor, XEIM_SETTOOL, 0, TOOL_TEXT);
            Mouse(canvas, WM_MOUSEMOVE, 4, 4, 0);
            Drag(canvas, {{4, 4}, {20, 20}});
            const HWND edit = GetDlgItem(TextDialog(editor), IDC_TEXT_EDIT);
            SendMessageA(edit, WM_CHAR, 'W', 0);
        } else {
            SendMessageA(editor, XEIM_SETTOOL, 0, TOOL_SELECTION);
            Drag(canvas, {{4, 4}, {16, 16}});
            Drag(canvas, {{8, 8}, {10, 9}, {12, 10}});
        }
    }

    // The work ended by hand: Return in the Text Tool, or another tool for the selection.
    static void EndWorkByHand(HWND editor, Work work) {
        if (work == Work::Text)
            SendMessageA(TextDialog(editor), WM_COMMAND, IDOK, 0);
        else
            SendMessageA(editor, XEIM_SETTOOL, 0, TOOL_PENCIL);
    }

    // The first format as the work ended by hand leaves it.
    FormatPtr EndedByHand(int kind, const std::vector<const CImageFormat*>& formats, Work work) {
        HWND editor = Open(kind, formats);
        StartWork(editor, work);
        EndWorkByHand(editor, work);
        FormatPtr result(DuplicateImageFormat(Committed(CanvasOf(editor))));
        DestroyWindow(editor);
        return result;
    }

    TextToolResources m_resources;
};

// A user's press and release on a cell's picture; the cell reports it under its own window.
void PressCell(HWND strip, int index, bool right) {
    const HWND picture = FindChildWindowById(GetChildByIndex(strip, index), kThumbnailPictureId);
    ASSERT_TRUE(picture);
    Mouse(picture, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, 5, 5, right ? MK_RBUTTON : MK_LBUTTON);
    Mouse(picture, right ? WM_RBUTTONUP : WM_LBUTTONUP, 5, 5, 0);
}

// The pixels a cell's picture shows equal those of a canvas that shows its format afresh.
void ExpectCellShowsItsFormat(HWND parent, HWND strip, int index, const CImageFormat* format, int kind,
                              const std::string& what) {
    const HWND picture = FindChildWindowById(GetChildByIndex(strip, index), kThumbnailPictureId);
    ASSERT_TRUE(picture) << what;
    ASSERT_EQ(format, reinterpret_cast<const CImageFormat*>(SendMessageA(picture, XIM_GETIMAGE, 0, 0))) << what;
    CMultiImage alone = MakeImage(kind, {DuplicateImageFormat(format)});
    CXImageItem item;
    item.SetImage(&alone, true);
    BrushSpecList screens{
        new CBrushSpec(static_cast<COLORREF>(SendMessageA(picture, XIM_GETSCREENCOLOR, 0, 0)), BS_SOLID, 0)};
    item.SetScreenBrushes(screens);
    delete screens[0];
    const RECT place{0, 0, 0, 0};
    const HWND fresh = CreateControlWindow(parent, &place, &item);
    const auto shown = reinterpret_cast<HDC>(SendMessageA(picture, XIM_GETPLANEDC, 1, 0));
    const auto wanted = reinterpret_cast<HDC>(SendMessageA(fresh, XIM_GETPLANEDC, 1, 0));
    ASSERT_TRUE(shown && wanted) << what;
    int wrong = 0;
    for (int y = 0; y < format->m_height; ++y)
        for (int x = 0; x < format->m_width; ++x)
            wrong += GetPixel(shown, x, y) != GetPixel(wanted, x, y) ? 1 : 0;
    EXPECT_EQ(0, wrong) << what << ": pixels of the cell that differ from its format";
    DestroyWindow(fresh);
}

// Another picture of a 32-bit format's size: each visible pixel's colour inverted.
void InvertColors(CImageFormat* format) {
    ASSERT_EQ(32, format->m_bitCount);
    const RasterRows rows = GetColorRows(format);
    for (int y = 0; y < format->m_height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(rows.Row(y));
        for (int x = 0; x < format->m_width; ++x) {
            if (row[x] >> 24)
                row[x] ^= 0x00FFFFFF;
        }
    }
}

// Every way of choosing another format, or of changing the list, with work pending on the first format of
// two: the work lands in the first format as when ended by hand, and its cell shows it; the other format
// keeps its picture, size and depth; the format chosen is shown with an empty history.
TEST_F(PendingWorkTest, PendingWorkStaysWithItsFormatWhateverChoosesAnother) {
    enum ShownAfter { Other, First, Added };
    const struct {
        const char* name;
        std::function<void(HWND editor, HWND strip)> act;
        ShownAfter shown;
        bool firstStays;
    } gestures[] = {
        {"press on the other cell", [](HWND, HWND strip) { PressCell(strip, 1, false); }, Other, true},
        {"right press on the other cell", [](HWND, HWND strip) { PressCell(strip, 1, true); }, Other, true},
        {"wheel down over the strip",
         [](HWND, HWND strip) {
             SendMessageA(strip, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
         },
         Other, true},
        {"press on the shown cell, then Down",
         [](HWND, HWND strip) {
             PressCell(strip, 0, false);
             SendMessageA(strip, WM_KEYDOWN, VK_DOWN, 0);
         },
         Other, true},
        {"format list", [](HWND editor, HWND) { SendMessageA(editor, XEIM_SELECTFORMAT, 0, 2); }, Other, true},
        {"new format",
         [](HWND editor, HWND) {
             CImageFormat blank;
             blank.m_width = blank.m_height = 48;
             blank.m_bitCount = 32;
             SendMessageA(editor, XEIM_ADDFORMAT, 0, reinterpret_cast<LPARAM>(&blank));
         },
         Added, true},
        {"move down", [](HWND editor, HWND) { SendMessageA(editor, XEIM_MOVEFORMAT, 0, 0); }, First, true},
        {"delete", [](HWND editor, HWND) { SendMessageA(editor, XEIM_DELETECURRENTFORMAT, 0, 0); }, Other, false},
    };
    // The first format is 24 x 20, the other 32 x 32 or, as a file may hold, of the same size and depth with
    // another picture.
    const struct {
        int first, second;
        bool sameSize;
    } depths[] = {{32, 32, false}, {8, 32, false}, {32, 8, false}, {8, 8, false},
                  {24, 32, false}, {4, 1, false},  {32, 32, true}};
    for (int kind : {IMAGE_KIND_ICON, IMAGE_KIND_CURSOR}) {
        for (const auto& d : depths) {
            FormatPtr first(MakeFormat(24, 20, d.first, true));
            FormatPtr second(d.sameSize ? MakeFormat(24, 20, d.second, true) : MakeFormat(32, 32, d.second, true));
            if (d.sameSize)
                InvertColors(second.get());
            const std::vector<const CImageFormat*> formats{first.get(), second.get()};
            for (Work work : {Work::Text, Work::Selection}) {
                const FormatPtr ended = EndedByHand(kind, formats, work);
                ASSERT_TRUE(ended);
                for (const auto& g : gestures) {
                    const std::string what = std::string(g.name) + ", " + NameOf(work) + ", " +
                                             (kind == IMAGE_KIND_ICON ? "icon " : "cursor ") + std::to_string(d.first) +
                                             " and " + std::to_string(d.second) + " bits" +
                                             (d.sameSize ? ", same size" : "");
                    SCOPED_TRACE(what);
                    HWND editor = Open(kind, formats);
                    const HWND strip = GetEditImageControlData(editor)->m_strip;
                    ASSERT_TRUE(strip);
                    StartWork(editor, work);
                    const CImageFormat* typedOn = (*Formats(editor))[0];
                    const CImageFormat* other = (*Formats(editor))[1];
                    FormatPtr otherBefore(DuplicateImageFormat(other));

                    g.act(editor, strip);

                    const ImageFormatList& now = *Formats(editor);
                    EXPECT_EQ(0, SendMessageA(editor, XEIM_CANUNDO, 0, 0));
                    const int otherIndex = static_cast<int>(std::find(now.begin(), now.end(), other) - now.begin());
                    ASSERT_LT(otherIndex, static_cast<int>(now.size()));
                    ExpectSameDib(otherBefore.get(), other, "the other format");
                    ExpectCellShowsItsFormat(m_parent, strip, otherIndex, other, kind, "the other format's cell");
                    const auto typedAt = std::find(now.begin(), now.end(), typedOn);
                    EXPECT_EQ(g.firstStays, typedAt != now.end());
                    if (typedAt != now.end()) {
                        ExpectSameDib(ended.get(), typedOn, "the format worked on");
                        ExpectCellShowsItsFormat(m_parent, strip, static_cast<int>(typedAt - now.begin()), typedOn,
                                                 kind, "the cell of the format worked on");
                    }
                    const CImageFormat* shown = Shown(editor);
                    if (g.shown == Other) {
                        EXPECT_EQ(other, shown);
                    } else if (g.shown == First) {
                        EXPECT_EQ(typedOn, shown);
                    } else {
                        ASSERT_TRUE(shown);
                        EXPECT_EQ(48, shown->m_width);
                        EXPECT_EQ(48, shown->m_height);
                        EXPECT_EQ(32, shown->m_bitCount);
                        EXPECT_EQ(3u, now.size());
                    }
                    EXPECT_EQ(static_cast<int>(std::find(now.begin(), now.end(), shown) - now.begin()),
                              SendMessageA(strip, XTHM_GETCURRENTINDEX, 0, 0));
                    SendMessageA(editor, XEIM_SETMODIFIED, 0, 0);
                    DestroyWindow(editor);
                }
            }
        }
    }
}

// An operation on the shown format while text is pending ends the text as Return does: the text is one
// undo step and the operation the next, and Undo and Redo walk both back and forth.
TEST_F(PendingWorkTest, OperationOnPendingTextFollowsItsOwnUndoStep) {
    const std::string palette = TestTempPath("lum-pending-greys.pal");
    {
        std::ofstream out(palette, std::ios::binary | std::ios::trunc);
        out << "JASC-PAL\r\n0100\r\n256\r\n";
        for (int i = 255; i >= 0; --i)
            out << i << ' ' << i << ' ' << i << "\r\n";
    }
    const struct {
        const char* name;
        std::function<void(HWND editor, HWND box)> act;
        bool palettesOnly;
    } operations[] = {
        {"resize, stretched",
         [](HWND editor, HWND) {
             SIZE size{30, 26};
             EXPECT_EQ(0, SendMessageA(editor, XEIM_RESIZE, reinterpret_cast<WPARAM>(&size), 1));
         },
         false},
        {"resize, cut",
         [](HWND editor, HWND) {
             SIZE size{18, 26};
             EXPECT_EQ(0, SendMessageA(editor, XEIM_RESIZE, reinterpret_cast<WPARAM>(&size), 0));
         },
         false},
        {"Invert of the Drawing Tools box", [](HWND editor, HWND box) { Forward(editor, box, 115, XCN_LBUTTONDOWN); },
         false},
        {"Load Palette",
         [&palette](HWND editor, HWND box) {
             ASSERT_EQ(0, SendMessageA(box, XPBM_LOADPALETTE, 0, reinterpret_cast<LPARAM>(palette.c_str())));
             Forward(editor, box, GetDlgCtrlID(box), XPBN_PALETTECHANGED);
         },
         true},
        {"Flip Vertical", [](HWND editor, HWND) { SendMessageA(editor, XEIM_SETTOOL, 0, TOOL_FLIP_VERTICAL); }, false},
    };
    const struct {
        const char* name;
        int kind, bits;
    } images[] = {{"8-bit bitmap", IMAGE_KIND_BITMAP, 8}, {"32-bit icon", IMAGE_KIND_ICON, 32}};
    for (const auto& image : images) {
        FormatPtr original(MakeFormat(24, 20, image.bits, image.kind != IMAGE_KIND_BITMAP));
        const std::vector<const CImageFormat*> formats{original.get()};
        const FormatPtr withText = EndedByHand(image.kind, formats, Work::Text);
        for (const auto& op : operations) {
            if (op.palettesOnly && image.bits > 8)
                continue;
            SCOPED_TRACE(std::string(op.name) + ", " + image.name);
            HWND editor = Open(image.kind, formats);
            const HWND box = MakeColorBox(m_parent);
            ASSERT_EQ(1, SendMessageA(editor, XEIM_ATTACHCOLORPANEL, 0, reinterpret_cast<LPARAM>(box)));
            // The text in the colours it has without the box.
            SetBrushes(CanvasOf(editor), CBrushSpec(RGB(255, 0, 0), BS_SOLID, 0),
                       CBrushSpec(RGB(0, 0, 255), BS_SOLID, 0));
            SetFocus(editor); // the colour box learns the image's palette
            StartWork(editor, Work::Text);

            op.act(editor, box);

            EXPECT_EQ(TOOL_PENCIL, SendMessageA(editor, XEIM_GETTOOL, 0, 0));
            EXPECT_FALSE(IsWindowVisible(TextDialog(editor)));
            const HWND canvas = CanvasOf(editor);
            FormatPtr after(DuplicateImageFormat(Committed(canvas)));
            ASSERT_TRUE(after);
            EXPECT_EQ(1, SendMessageA(editor, XEIM_UNDO, 1, 0));
            ExpectSameDib(withText.get(), Committed(canvas), "one undo: the text without the operation");
            EXPECT_EQ(1, SendMessageA(editor, XEIM_UNDO, 1, 0));
            ExpectSameDib(original.get(), Committed(canvas), "two undos: the picture before the text");
            EXPECT_EQ(0, SendMessageA(editor, XEIM_CANUNDO, 0, 0));
            EXPECT_EQ(1, SendMessageA(editor, XEIM_REDO, 1, 0));
            ExpectSameDib(withText.get(), Committed(canvas), "one redo: the text");
            EXPECT_EQ(1, SendMessageA(editor, XEIM_REDO, 1, 0));
            ExpectSameDib(after.get(), Committed(canvas), "two redos: the operation again");
            EXPECT_EQ(0, SendMessageA(editor, XEIM_CANREDO, 0, 0));
            SendMessageA(editor, XEIM_SETMODIFIED, 0, 0);
            DestroyWindow(editor);
            DestroyWindow(box);
        }
    }
    DeleteFileA(palette.c_str());
}

} // namespace
