// The application object: which object it is, what it lends the lower layers, and the shared brushes and
// bitmaps it makes from its resource module.
#include "app/EditorApp.h"
#include "image/DrawSpecs.h"

#include "tests/image/PatternModule.h"

#include <gtest/gtest.h>

namespace {

using namespace pattern_module;

// The application object takes the pattern module as its resource module.
class SharedResourcesTest : public PatternModuleTest {
protected:
    // Both steps depend on the fixture's member being the first application object constructed, so
    // GetEditorApp returns it. Pointing its resource module at the pattern module makes every
    // resource lookup below read from that module.
    void SetUp() override {
        PatternModuleTest::SetUp();
        ASSERT_EQ(&m_app, GetEditorApp());
        m_app.m_resourceModule = m_module;
    }

    // Shared objects are freed before the resource module is reset to the executable's handle, and
    // both happen before the base fixture tears down the pattern module.
    void TearDown() override {
        m_app.FreeSharedResources();
        m_app.m_resourceModule = GetModuleHandleA(nullptr);
        PatternModuleTest::TearDown();
    }

    CEditorApp m_app;
};

// Registration follows construction order. The first object registers itself, a second one built
// while it lives leaves the registration alone, and destroying the first clears both the
// application lookup and the main window lookup.
TEST(EditorApp, TheFirstObjectIsTheApplicationUntilItIsDestroyed) {
    ASSERT_EQ(nullptr, GetEditorApp());
    EXPECT_EQ(nullptr, GetMainWindow());
    EXPECT_EQ(GetModuleHandleA(nullptr), GetResourceModule());
    {
        CEditorApp app;
        EXPECT_EQ(&app, GetEditorApp());
        EXPECT_EQ(0, app.m_isWindows95);
        EXPECT_EQ(nullptr, GetMainWindow());
        app.m_mainWindow = GetDesktopWindow();
        EXPECT_EQ(GetDesktopWindow(), GetMainWindow());
        {
            CEditorApp second;
            EXPECT_EQ(&app, GetEditorApp());
        }
        EXPECT_EQ(&app, GetEditorApp());
        // A null resource module is not returned as-is: GetResourceModule falls back to the
        // executable's own handle.
        app.m_resourceModule = nullptr;
        EXPECT_EQ(GetModuleHandleA(nullptr), GetResourceModule());
    }
    EXPECT_EQ(nullptr, GetEditorApp());
    EXPECT_EQ(nullptr, GetMainWindow());
}

TEST(EditorApp, Windows95IsThe9xFamilyWithMinorVersionZero) {
    const struct {
        const char* platform;
        DWORD version; // GetVersion: high bit 9x family, low byte major, next byte minor
        bool windows95;
    } cases[] = {
        {"Windows 95", 0xC3B60004u, true},
        {"Windows 98", 0xC0000A04u, false},
        {"Windows Me", 0xC0005A04u, false},
        {"Win32s 3.10", 0x80000A03u, false},
        {"9x family 5.0", 0x80000005u, true},
        {"Windows NT 4.0", 0x05650004u, false},
        {"Windows XP", 0x0A280105u, false},
    };
    // Each value is read by the layout comment. 0xC3B60004 has the high bit set, major 4 and minor
    // 0, so it is true. 0xC0000A04 has minor 0x0A, so it is false. 0x80000005 is true because only
    // the family and a zero minor count. 0x05650004 is 4.0 without the high bit, so it is false.
    for (const auto& c : cases)
        EXPECT_EQ(c.windows95, IsWindows95Version(c.version)) << c.platform;

    // CheckWindowsVersion must agree with the pure check applied to the running system's
    // GetVersion, stored as 1 or 0.
    CEditorApp app;
    app.CheckWindowsVersion();
    EXPECT_EQ(IsWindows95Version(GetVersion()) ? 1 : 0, app.m_isWindows95);
}

TEST_F(SharedResourcesTest, PatternDescriptionsComeFromTheApplicationsResourceModule) {
    // Built after SetUp, the spec for id 135 can only match the expected pattern if it read the
    // pattern from the application's resource module.
    CBrushSpec pattern(135);
    ASSERT_NE(nullptr, pattern.GetLogBrush());
    GdiObject<HBRUSH> brush(CreateBrushIndirect(pattern.GetLogBrush()));
    EXPECT_EQ(ExpectedPattern(), PaintWith(static_cast<HBRUSH>(brush.get())));
}

TEST_F(SharedResourcesTest, AreLentAndDeletedByTheApplication) {
    m_app.LoadSharedResources();
    const HBRUSH brush = m_app.GetSharedBrush(135);
    const HBITMAP bitmap = m_app.GetSharedBitmap(159);
    ASSERT_NE(nullptr, brush);
    ASSERT_NE(nullptr, bitmap);
    EXPECT_EQ(ExpectedPattern(), PaintWith(brush));
    for (int id : {238, 260, 263, 264})
        EXPECT_EQ(nullptr, m_app.GetSharedBrush(id)) << id; // bad or missing resources
    for (int id : {160, 249, 250})
        EXPECT_EQ(nullptr, m_app.GetSharedBitmap(id)) << id;
    // Brushes and bitmaps are looked up by kind as well as id, so each id answers only for its own
    // kind.
    EXPECT_EQ(nullptr, m_app.GetSharedBrush(159)); // a bitmap id, not a brush id
    EXPECT_EQ(nullptr, m_app.GetSharedBitmap(135));

    {
        // The shared handles are borrowed by the specs, not owned. Destroying the specs leaves
        // GetObjectType still reporting a live brush and a live bitmap.
        CBrushSpec borrower(brush);
        CBrushSpec pictures;
        pictures.SetSharedBitmap(bitmap);
    }
    EXPECT_EQ(OBJ_BRUSH, static_cast<int>(GetObjectType(brush)));
    EXPECT_EQ(OBJ_BITMAP, static_cast<int>(GetObjectType(bitmap)));

    // A second load replaces the objects of the first.
    m_app.LoadSharedResources();
    // GetObjectType returning 0 means the handle no longer names a GDI object, so the reload
    // deleted the first set.
    EXPECT_EQ(0u, GetObjectType(brush));
    EXPECT_EQ(0u, GetObjectType(bitmap));

    const HBRUSH reloaded = m_app.GetSharedBrush(135);
    const HBITMAP reloadedBitmap = m_app.GetSharedBitmap(159);
    // Freeing both deletes the objects and clears the lookups.
    m_app.FreeSharedResources();
    EXPECT_EQ(nullptr, m_app.GetSharedBrush(135));
    EXPECT_EQ(nullptr, m_app.GetSharedBitmap(159));
    EXPECT_EQ(0u, GetObjectType(reloaded));
    EXPECT_EQ(0u, GetObjectType(reloadedBitmap));

    HBRUSH leftBrush = nullptr;
    HBITMAP leftBitmap = nullptr;
    {
        // Even an application object that is not the registered one deletes what it loaded when
        // destroyed.
        CEditorApp other;
        other.m_resourceModule = m_module;
        other.LoadSharedResources();
        leftBrush = other.GetSharedBrush(135);
        leftBitmap = other.GetSharedBitmap(159);
        ASSERT_NE(nullptr, leftBrush);
        ASSERT_NE(nullptr, leftBitmap);
    }
    EXPECT_EQ(0u, GetObjectType(leftBrush));
    EXPECT_EQ(0u, GetObjectType(leftBitmap));
}

TEST_F(SharedResourcesTest, EveryPathDeletesTheGdiObjectsItMakes) {
    // Skipped rather than failed where GDI object counts cannot be read, since the balance check
    // would mean nothing there.
    if (!GdiObjectCountWorks())
        GTEST_SKIP() << "GetGuiResources does not count GDI objects on this platform";

    // The lambda walks each path that makes or releases shared objects: a double load, a borrow, a
    // free, and a second application destroyed with its objects loaded. ExpectGdiObjectsBalance
    // compares GDI usage around it.
    const auto exercise = [this] {
        m_app.LoadSharedResources();
        m_app.LoadSharedResources();
        {
            CBrushSpec borrower(m_app.GetSharedBrush(135));
        }
        m_app.FreeSharedResources();
        {
            CEditorApp other;
            other.m_resourceModule = m_module;
            other.LoadSharedResources();
        }
    };
    ExpectGdiObjectsBalance(exercise);
}

} // namespace
