/*
 * Builds composite image editors for tests and wraps the editor messages they use.
 * EditorTest::Editor fills a 300 x 200 CXEditImageItem description with an optional thumbnail
 * strip from StripItem on the left and an optional container holding the canvas on the right, then
 * creates it through CanvasTest's Create. CanvasOf reads the canvas handle back from the editor's
 * data. Load and LoadResource pass a request struct by pointer in WPARAM and copy its result out
 * after the send. ExpectPlaceholder checks that the editor holds a single 1 x 1, 1-bit format.
 */
#pragma once

// Editors in the test parent: a description with the canvas container and, when asked, a thumbnail strip.

#include "CanvasTestUtil.h"

#include "../controls/ColorBoxFixtures.h"

#include "editor/EditImageControl.h"
#include "editor/EditImageControlData.h"

#include <string>

namespace editing {

using namespace canvas;

// The editor's current format as the canvas shows it.
inline const CImageFormat* Shown(HWND editor) {
    return reinterpret_cast<const CImageFormat*>(SendMessageA(editor, XEIM_GETIMAGE, 0, 0));
}

inline const ImageFormatList* Formats(HWND editor) {
    return reinterpret_cast<const ImageFormatList*>(SendMessageA(editor, XEIM_GETFORMATLIST, 0, 0));
}

// A strip of cells holding a picture and a caption.
inline CXThumbnailsItem* StripItem() {
    // The strip spans x 2..120, leaving x 122..298 for the canvas container. Each 95 x 70 cell
    // holds a 48 x 48 picture (child 450) at the top and a caption (child 451) across its last 18
    // rows.
    auto* strip = new CXThumbnailsItem;
    strip->m_childId = EDIT_CHILD_THUMBNAILS;
    const RECT place{2, 2, 120, 198};
    strip->SetRect(&place);
    strip->m_vertAlign = 0;
    CContainerItem& cell = *strip->m_cellTemplate;
    const SIZE size{95, 70};
    cell.SetCellSize(&size);
    cell.m_borderWidth = 0;
    auto* picture = new CXImageItem;
    picture->m_childId = 450;
    const RECT pictureRect{23, 2, 71, 50};
    picture->SetRect(&pictureRect);
    cell.m_children.push_back(new CChildItemEntry{picture, nullptr});
    auto* caption = new CXButtonItem;
    caption->m_childId = 451;
    const RECT captionRect{0, 52, 95, 70};
    caption->SetRect(&captionRect);
    cell.m_children.push_back(new CChildItemEntry{caption, nullptr});
    return strip;
}

// A colour box as the main frame's, outside any editor.
inline HWND MakeColorBox(HWND parent) {
    // The same params fill the item and give the box's rect, so the description and the window
    // agree.
    const CColorBoxParams params;
    CXPickBrushItem item;
    fixtures::FillColorBox(item, params);
    return CreateControlWindow(parent, &params.m_box, &item);
}

// A notification of a panel outside the editor, forwarded to it as the view does.
inline LRESULT Forward(HWND editor, HWND from, int id, int code) {
    // The id goes both into idFrom and into WPARAM, as WM_NOTIFY carries it.
    NMHDR header{from, static_cast<UINT_PTR>(id), static_cast<UINT>(code)};
    return SendMessageA(editor, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&header));
}

class EditorTest : public CanvasTest {
  protected:
    void SetUp() override {
        CanvasTest::SetUp();
        // The assertion in SetUp stops a test before any editor is created when the editor's
        // window class is missing.
        ASSERT_TRUE(IsEditImageControlClassRegistered());
    }

    // An editor whose description holds the canvas container (and, when asked, a thumbnail strip).
    HWND Editor(bool withCanvas = true, bool withStrip = false) {
        CXEditImageItem item;
        item.m_borderWidth = 0;
        const RECT whole{0, 0, 300, 200};
        item.SetRect(&whole);
        if (withStrip)
            item.m_children.push_back(new CChildItemEntry{StripItem(), nullptr});
        if (withCanvas) {
            auto* container = new CContainerItem;
            container->m_childId = EDIT_CHILD_CONTAINER;
            // The container keeps its own scroll bars, and the canvas inside it starts as a 1 x 1
            // rect at (1, 1) with zoom 2 and no border.
            container->m_ownVScroll = 1;
            container->m_ownHScroll = 1;
            const RECT place{122, 2, 298, 198};
            container->SetRect(&place);
            auto* canvasItem = new CXImageItem;
            canvasItem->m_childId = EDIT_CHILD_CANVAS;
            canvasItem->m_zoom = 2;
            canvasItem->m_borderWidth = 0;
            const RECT at{1, 1, 2, 2};
            canvasItem->SetRect(&at);
            container->m_children.push_back(new CChildItemEntry{canvasItem, nullptr});
            item.m_children.push_back(new CChildItemEntry{container, nullptr});
        }
        return Create(&item, &whole);
    }

    static HWND CanvasOf(HWND editor) {
        // Gives null when the editor has no control data, so a test can check for a missing canvas
        // without crashing.
        const CXEditImageControlData* data = GetEditImageControlData(editor);
        return data ? data->m_canvas : nullptr;
    }

    static LRESULT Load(HWND editor, const std::string& path, int number, CImageIoResult* result) {
        CImageLoadRequest request;
        request.m_path = path;
        request.m_formatNumber = number;
        // SendMessageA is synchronous, so the stack request lives through the call and its
        // m_result is read only afterwards.
        const LRESULT answer = SendMessageA(editor, XEIM_LOADFILE, reinterpret_cast<WPARAM>(&request), 0);
        *result = request.m_result;
        return answer;
    }

    static LRESULT LoadResource(HWND editor, const CImageSource& source, int number, CImageIoResult* result) {
        CResourceLoadRequest request;
        request.m_source = source;
        request.m_formatNumber = number;
        const LRESULT answer = SendMessageA(editor, XEIM_LOADRESOURCE, reinterpret_cast<WPARAM>(&request), 0);
        *result = request.m_result;
        return answer;
    }

    static void ExpectPlaceholder(HWND editor, const char* what) {
        // An empty editor shows one format of 1 x 1 pixels at 1 bit. The ASSERT_NE stops the test
        // before a null format is dereferenced.
        EXPECT_EQ(1, SendMessageA(editor, XEIM_GETFORMATCOUNT, 0, 0)) << what;
        const CImageFormat* shown = Shown(editor);
        ASSERT_NE(shown, nullptr) << what;
        EXPECT_EQ(1, shown->m_width) << what;
        EXPECT_EQ(1, shown->m_height) << what;
        EXPECT_EQ(1, shown->m_bitCount) << what;
    }
};

} // namespace editing
