/*
 * Tests the pen, brush and border-pen descriptions, the LOGPEN, LOGBRUSH and LOGFONTA record
 * makers, and the app-services hook that decides where resources load from. Each description keeps
 * exactly one source and falls back to a default when given null. The tests check that copies and
 * assignments take deep copies, that a copy may switch its source kind, and that borrowed GDI
 * handles are never deleted by the description. The ResourceTest fixture installs services that
 * name the test module, so resource IDs resolve there. Its teardown restores whatever services
 * were installed before.
 */
#include "image/AppServices.h"
#include "image/DrawSpecs.h"

#include "tests/image/PatternModule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---- Fixtures --------------------------------------------------------------------------------

using namespace pattern_module;

// The pattern module is the resource module the installed services name.
class ResourceTest : public PatternModuleTest {
protected:
    // Answers whatever module the test stores in the field; a null field still means the program
    // file, as the AppServices test further down shows.
    class Services : public CAppServices {
      public:
        HINSTANCE GetResourceModule() const override { return module; }
        HMODULE module = nullptr;
    };

    // The base SetUp runs first so that m_module is already loaded when it is named.
    // SetAppServices returns the services it replaces, and those are kept for TearDown.
    void SetUp() override {
        PatternModuleTest::SetUp();
        m_services.module = m_module;
        m_previous = SetAppServices(&m_services);
    }

    // The previous services are reinstalled before the base teardown, so the global hook stops
    // pointing at this fixture's member once the test ends.
    void TearDown() override {
        SetAppServices(m_previous);
        PatternModuleTest::TearDown();
    }

    // Installed by address, so this member must stay alive until TearDown uninstalls it.
    Services m_services;
    CAppServices* m_previous = nullptr;
};

// ---- Record makers -----------------------------------------------------------------------------

TEST(NewRecords, PenAndBrushCarryTheirValues) {
    // The width goes into lopnWidth.x only; lopnWidth.y stays 0.
    const std::unique_ptr<LOGPEN> pen = NewLogPen(RGB(1, 2, 3), 7, PS_DASH);
    ASSERT_NE(nullptr, pen);
    EXPECT_EQ(static_cast<UINT>(PS_DASH), pen->lopnStyle);
    EXPECT_EQ(7, pen->lopnWidth.x);
    EXPECT_EQ(0, pen->lopnWidth.y);
    EXPECT_EQ(RGB(1, 2, 3), pen->lopnColor);

    // The hatch is widened into the pointer-sized lbHatch field.
    const std::unique_ptr<LOGBRUSH> brush = NewLogBrush(RGB(4, 5, 6), BS_HATCHED, HS_CROSS);
    ASSERT_NE(nullptr, brush);
    EXPECT_EQ(static_cast<UINT>(BS_HATCHED), brush->lbStyle);
    EXPECT_EQ(RGB(4, 5, 6), brush->lbColor);
    EXPECT_EQ(static_cast<ULONG_PTR>(HS_CROSS), brush->lbHatch);
}

// The LOGFONTA face holds 32 chars, so a 40-char name keeps 31 plus the terminator. A null face
// gives an empty name, and fields that are not passed in stay zero.
TEST(NewRecords, FontFaceIsCutTo31CharactersAndTheRestIsZero) {
    const std::unique_ptr<LOGFONTA> tahoma = NewLogFont("Tahoma", -11, 400, 0);
    ASSERT_NE(nullptr, tahoma);
    EXPECT_EQ(-11, tahoma->lfHeight);
    EXPECT_EQ(400, tahoma->lfWeight);
    EXPECT_EQ(0, tahoma->lfItalic);
    EXPECT_EQ(0, tahoma->lfWidth);
    EXPECT_EQ(0, tahoma->lfCharSet);
    EXPECT_STREQ("Tahoma", tahoma->lfFaceName);

    const std::string longFace(40, 'F');
    const std::unique_ptr<LOGFONTA> cut = NewLogFont(longFace.c_str(), 12, 700, 1);
    ASSERT_NE(nullptr, cut);
    EXPECT_EQ(std::string(31, 'F'), cut->lfFaceName);
    EXPECT_EQ(1, cut->lfItalic);

    const std::unique_ptr<LOGFONTA> unnamed = NewLogFont(nullptr, 10, 400, 0);
    ASSERT_NE(nullptr, unnamed);
    EXPECT_STREQ("", unnamed->lfFaceName);
}

// ---- CPenSpec ----------------------------------------------------------------------------------

void ExpectDefaultPen(const CPenSpec& pen) {
    // A default pen always owns a LOGPEN and never a record.
    ASSERT_NE(nullptr, pen.GetLogPen());
    EXPECT_EQ(PS_SOLID, pen.GetStyle());
    EXPECT_EQ(1, pen.GetWidth());
    EXPECT_EQ(RGB(0, 0, 0), pen.GetColor());
    EXPECT_EQ(0, pen.GetLogPen()->lopnWidth.y);
    EXPECT_EQ(nullptr, pen.GetRecord());
}

// Every null source falls back to the default pen; none of them is an error.
TEST(PenSpec, DefaultAndNullSourcesGiveSolidBlackWidthOne) {
    ExpectDefaultPen(CPenSpec());
    ExpectDefaultPen(CPenSpec(static_cast<const CPenSpec*>(nullptr)));
    ExpectDefaultPen(CPenSpec(static_cast<const LOGPEN*>(nullptr)));
    ExpectDefaultPen(CPenSpec(static_cast<const LOGBRUSH32*>(nullptr)));
}

// The width is stored as a BYTE, so 300 becomes 300 - 256 = 44 and 256 becomes 0. SetFromValues
// also drops an earlier record source.
TEST(PenSpec, WidthFromValuesIsStoredModulo256) {
    const struct {
        int width;
        BYTE stored;
    } cases[] = {{300, 44}, {256, 0}, {255, 255}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const CPenSpec built(RGB(9, 8, 7), c.width, PS_DOT);
        EXPECT_EQ(c.stored, built.GetWidth());
        EXPECT_EQ(c.stored, built.GetLogPen()->lopnWidth.x);

        const LOGBRUSH32 record = {BS_SOLID, RGB(1, 1, 1), 0};
        CPenSpec set(&record);
        EXPECT_TRUE(set.SetFromValues(RGB(9, 8, 7), c.width, PS_DOT));
        EXPECT_EQ(nullptr, set.GetRecord());
        EXPECT_EQ(c.stored, set.GetWidth());
        EXPECT_EQ(PS_DOT, set.GetStyle());
        EXPECT_EQ(RGB(9, 8, 7), set.GetColor());
    }
}

// A pen built from a 12-byte LOGBRUSH32 holds only a copy of that record. With no LOGPEN, the
// getters answer 0 for colour, 255 for width and -1 for style.
TEST(PenSpec, RecordPenAnswersTheValuesOfAMissingLogPen) {
    const LOGBRUSH32 record = {BS_HATCHED, RGB(10, 20, 30), HS_BDIAGONAL};
    const CPenSpec pen(&record);
    ASSERT_NE(nullptr, pen.GetRecord());
    EXPECT_EQ(0, std::memcmp(&record, pen.GetRecord(), sizeof(record)));
    EXPECT_EQ(nullptr, pen.GetLogPen());
    EXPECT_EQ(0u, pen.GetColor());
    EXPECT_EQ(255, pen.GetWidth());
    EXPECT_EQ(-1, pen.GetStyle());
}

// Assignment takes the source's kind, so the target ends up with a LOGPEN or a record, whichever
// the source has.
TEST(PenSpec, AssignmentTakesTheSourceKindAndCopiesDeeply) {
    const LOGBRUSH32 record = {BS_HATCHED, RGB(10, 20, 30), HS_CROSS};
    const CPenSpec recordPen(&record);
    const CPenSpec logPen(RGB(200, 100, 50), 3, PS_DASH);

    CPenSpec target(&record);
    target = logPen; // the 12-byte record gives way to a LOGPEN
    EXPECT_EQ(nullptr, target.GetRecord());
    ASSERT_NE(nullptr, target.GetLogPen());
    EXPECT_EQ(RGB(200, 100, 50), target.GetColor());
    EXPECT_EQ(3, target.GetWidth());
    EXPECT_EQ(PS_DASH, target.GetStyle());

    target = recordPen;
    EXPECT_EQ(nullptr, target.GetLogPen());
    ASSERT_NE(nullptr, target.GetRecord());
    EXPECT_EQ(0, std::memcmp(&record, target.GetRecord(), sizeof(record)));

    // The control core writes widths into a pen's LOGPEN: a copy must not share it.
    CPenSpec copy(logPen);
    // Writing through the copy's LOGPEN must leave logPen's width at 3, which proves the LOGPEN is
    // not shared.
    copy.GetLogPen()->lopnWidth.x = 9;
    EXPECT_EQ(3, logPen.GetWidth());
    // The pointer constructor takes a deep copy as well.
    CPenSpec fromPointer(&logPen);
    fromPointer.GetLogPen()->lopnColor = RGB(1, 1, 1);
    EXPECT_EQ(RGB(200, 100, 50), logPen.GetColor());

    // Self-assignment must keep the written width of 9, so the copy must not free its LOGPEN
    // before reading from it.
    CPenSpec& self = copy;
    copy = self;
    EXPECT_EQ(9, copy.GetWidth());
}

// Null setters return false and keep the earlier source and its values.
TEST(PenSpec, NullSettersChangeNothing) {
    CPenSpec pen(RGB(5, 6, 7), 4, PS_DOT);
    EXPECT_FALSE(pen.SetLogPen(nullptr));
    EXPECT_FALSE(pen.SetRecord(nullptr));
    EXPECT_EQ(nullptr, pen.GetRecord());
    EXPECT_EQ(RGB(5, 6, 7), pen.GetColor());
    EXPECT_EQ(4, pen.GetWidth());
    EXPECT_EQ(PS_DOT, pen.GetStyle());
}

// ---- CBrushSpec --------------------------------------------------------------------------------

void ExpectSolidBlack(const CBrushSpec& brush) {
    // Also checks the public fields, whose defaults are kind 0, opacity 255 and fallback colour 0.
    ASSERT_NE(nullptr, brush.GetLogBrush());
    EXPECT_EQ(BS_SOLID, brush.GetStyle());
    EXPECT_EQ(RGB(0, 0, 0), brush.GetColor());
    EXPECT_EQ(0, brush.GetHatch());
    EXPECT_EQ(nullptr, brush.GetSharedBrush());
    EXPECT_EQ(nullptr, brush.GetSharedBitmap());
    EXPECT_EQ(0, brush.m_kind);
    EXPECT_EQ(255, brush.m_opacity);
    EXPECT_EQ(0u, brush.m_fallbackColor);
}

// A null HBRUSH passed to the constructor gives solid black. SetSharedBrush(nullptr), tested next,
// behaves differently.
TEST(BrushSpec, DefaultAndNullSourcesGiveSolidBlack) {
    ExpectSolidBlack(CBrushSpec());
    ExpectSolidBlack(CBrushSpec(static_cast<const CBrushSpec*>(nullptr)));
    ExpectSolidBlack(CBrushSpec(static_cast<const LOGBRUSH*>(nullptr)));
    ExpectSolidBlack(CBrushSpec(static_cast<HBRUSH>(nullptr)));
}

// SetSharedBrush(nullptr) succeeds and clears every source, so the getters answer colour 0 and -1
// for style and hatch. m_fallbackColor is untouched by this.
TEST(BrushSpec, NullSharedBrushLeavesNothingSetAndTheFallbackColourPaints) {
    CBrushSpec brush(static_cast<HBRUSH>(nullptr));
    brush.m_fallbackColor = RGB(1, 2, 3);
    EXPECT_TRUE(brush.SetSharedBrush(nullptr));
    EXPECT_EQ(nullptr, brush.GetLogBrush());
    EXPECT_EQ(nullptr, brush.GetSharedBrush());
    EXPECT_EQ(nullptr, brush.GetSharedBitmap());
    EXPECT_EQ(0u, brush.GetColor());
    EXPECT_EQ(-1, brush.GetStyle());
    EXPECT_EQ(-1, brush.GetHatch());
    EXPECT_EQ(RGB(1, 2, 3), brush.m_fallbackColor);
}

// The sources are exclusive: a shared brush, a shared bitmap or an owned LOGBRUSH. Each setter
// clears the other two.
TEST(BrushSpec, EachSetterLeavesOnlyItsOwnSource) {
    GdiObject<HBITMAP> bitmap(CreateBitmap(1, 1, 1, 1, nullptr));
    ASSERT_NE(nullptr, bitmap.get());
    const HBRUSH shared = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    const HBITMAP picture = static_cast<HBITMAP>(bitmap.get());

    CBrushSpec brush(RGB(1, 2, 3), BS_SOLID, 0);
    EXPECT_TRUE(brush.SetSharedBrush(shared));
    EXPECT_EQ(nullptr, brush.GetLogBrush());
    EXPECT_EQ(shared, brush.GetSharedBrush());

    EXPECT_TRUE(brush.SetSharedBitmap(picture));
    EXPECT_EQ(nullptr, brush.GetSharedBrush());
    EXPECT_EQ(picture, brush.GetSharedBitmap());

    EXPECT_TRUE(brush.SetLogBrush(RGB(4, 5, 6), BS_HATCHED, HS_VERTICAL));
    EXPECT_EQ(nullptr, brush.GetSharedBrush());
    EXPECT_EQ(nullptr, brush.GetSharedBitmap());
    EXPECT_EQ(RGB(4, 5, 6), brush.GetColor());

    // Setting a description from its own record keeps the values.
    EXPECT_TRUE(brush.SetLogBrush(brush.GetLogBrush()));
    // Passing the description its own LOGBRUSH pointer must still keep the values, so the setter
    // has to read the record before it replaces it.
    EXPECT_EQ(BS_HATCHED, brush.GetStyle());
    EXPECT_EQ(HS_VERTICAL, brush.GetHatch());

    // A null record or a null handle returns false and leaves the hatched LOGBRUSH as it was.
    EXPECT_FALSE(brush.SetLogBrush(nullptr));
    EXPECT_FALSE(brush.SetFromBrushHandle(nullptr));
    EXPECT_EQ(RGB(4, 5, 6), brush.GetColor());
}

// Equality covers opacity, kind, fallback colour and every LOGBRUSH field. Each change in the
// table alone breaks equality in both directions, and a copy still equals what it was copied from.
TEST(BrushSpec, EqualityComparesValuesAndNeverSharedObjects) {
    const HBRUSH shared = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    const CBrushSpec base;
    EXPECT_TRUE(base == CBrushSpec());

    const struct {
        const char* change;
        void (*apply)(CBrushSpec&);
    } changes[] = {
        {"opacity", [](CBrushSpec& b) { b.m_opacity = 128; }},
        {"kind", [](CBrushSpec& b) { b.m_kind = 1; }},
        {"fallback colour", [](CBrushSpec& b) { b.m_fallbackColor = RGB(0, 0, 1); }},
        {"colour", [](CBrushSpec& b) { b.SetLogBrush(RGB(0, 0, 1), BS_SOLID, 0); }},
        {"style", [](CBrushSpec& b) { b.SetLogBrush(RGB(0, 0, 0), BS_HATCHED, 0); }},
        {"hatch", [](CBrushSpec& b) { b.SetLogBrush(RGB(0, 0, 0), BS_SOLID, 1); }},
        {"no LOGBRUSH", [](CBrushSpec& b) { b.SetSharedBitmap(nullptr); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        CBrushSpec changed;
        c.apply(changed);
        EXPECT_FALSE(changed == base);
        EXPECT_FALSE(base == changed);
        EXPECT_TRUE(changed == CBrushSpec(changed));
    }

    // Two descriptions of the same stock brush are unequal; among shared sources, only a
    // description compared with itself is equal.
    CBrushSpec first(shared);
    CBrushSpec second(shared);
    EXPECT_FALSE(first == second);
    EXPECT_TRUE(first == first);

    // Two descriptions with no source at all compare equal, whichever setter cleared them.
    CBrushSpec emptyA(static_cast<HBRUSH>(nullptr));
    CBrushSpec emptyB(static_cast<HBRUSH>(nullptr));
    emptyA.SetSharedBrush(nullptr);
    emptyB.SetSharedBitmap(nullptr);
    EXPECT_TRUE(emptyA == emptyB);
}

// Assigning over a shared-brush target takes the source's values and public fields, and allocates
// a separate LOGBRUSH. Changing the copy afterwards leaves the source's colour and hatch alone.
TEST(BrushSpec, AssignmentCopiesEveryFieldAndOwnsItsLogBrush) {
    CBrushSpec source(RGB(10, 20, 30), BS_HATCHED, HS_DIAGCROSS);
    source.m_kind = 2;
    source.m_opacity = 77;
    source.m_fallbackColor = RGB(7, 7, 7);

    CBrushSpec copy;
    copy.SetSharedBrush(static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    copy = source;
    EXPECT_TRUE(copy == source);
    EXPECT_NE(source.GetLogBrush(), copy.GetLogBrush());
    copy.SetLogBrush(RGB(1, 1, 1), BS_SOLID, 0);
    EXPECT_EQ(RGB(10, 20, 30), source.GetColor());
    EXPECT_EQ(HS_DIAGCROSS, source.GetHatch());

    // Self-assignment keeps both the LOGBRUSH values and the opacity.
    CBrushSpec& self = copy;
    copy = self;
    EXPECT_EQ(RGB(1, 1, 1), copy.GetColor());
    EXPECT_EQ(77, copy.m_opacity);
}

// The bitmap is only borrowed. Neither the copy's destruction nor Free on the original deletes it:
// GetObjectType still reports OBJ_BITMAP until the GdiObject wrapper deletes it.
TEST(BrushSpec, BorrowedBitmapSurvivesEveryDescriptionThatBorrowedIt) {
    GdiObject<HBITMAP> bitmap(CreateBitmap(2, 2, 1, 1, nullptr));
    ASSERT_NE(nullptr, bitmap.get());
    const HBITMAP picture = static_cast<HBITMAP>(bitmap.get());
    {
        CBrushSpec original;
        original.SetSharedBitmap(picture);
        original.m_opacity = 12;
        {
            CBrushSpec copy;
            copy = original;
            EXPECT_EQ(picture, copy.GetSharedBitmap());
            EXPECT_EQ(nullptr, copy.GetLogBrush());
            EXPECT_EQ(12, copy.m_opacity);
        }
        EXPECT_EQ(OBJ_BITMAP, static_cast<int>(GetObjectType(picture)));
        // Free drops the borrowed handle from the description.
        original.Free();
        EXPECT_EQ(nullptr, original.GetSharedBitmap());
    }
    EXPECT_EQ(OBJ_BITMAP, static_cast<int>(GetObjectType(picture)));
}

// SetFromBrushHandle reads the handle's LOGBRUSH into an owned record, which replaces the
// stock-brush source.
TEST(BrushSpec, FromBrushHandleTakesItsLogBrush) {
    GdiObject<HBRUSH> hatched(CreateHatchBrush(HS_CROSS, RGB(12, 34, 56)));
    ASSERT_NE(nullptr, hatched.get());
    CBrushSpec brush(static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    EXPECT_TRUE(brush.SetFromBrushHandle(static_cast<HBRUSH>(hatched.get())));
    EXPECT_EQ(BS_HATCHED, brush.GetStyle());
    EXPECT_EQ(HS_CROSS, brush.GetHatch());
    EXPECT_EQ(RGB(12, 34, 56), brush.GetColor());
    EXPECT_EQ(nullptr, brush.GetSharedBrush());

    // Not a solid brush: the system may keep a deleted solid brush alive in its cache.
    HBRUSH gone = CreateHatchBrush(HS_BDIAGONAL, RGB(1, 1, 1));
    // Deleted before use, so reading it fails. The call returns false and the earlier hatched
    // values stay.
    DeleteObject(gone);
    EXPECT_FALSE(brush.SetFromBrushHandle(gone));
    EXPECT_EQ(RGB(12, 34, 56), brush.GetColor());
}

// ---- CBorderPens -------------------------------------------------------------------------------

void ExpectPens(const CBorderPens& pens, COLORREF light, COLORREF dark) {
    // Both pens always exist; every pen these constructors make is solid with width 1.
    ASSERT_NE(nullptr, pens.GetLightPen());
    ASSERT_NE(nullptr, pens.GetDarkPen());
    EXPECT_EQ(light, pens.GetLightPen()->GetColor());
    EXPECT_EQ(dark, pens.GetDarkPen()->GetColor());
    for (const CPenSpec* pen : {pens.GetLightPen(), pens.GetDarkPen()}) {
        EXPECT_EQ(PS_SOLID, pen->GetStyle());
        EXPECT_EQ(1, pen->GetWidth());
    }
}

// Preset 0 gives face/face, 1 gives highlight/shadow, 2 the reverse, and 3 a mid grey. Any other
// value, such as 7 or -1, gives black. The system colours are read when the test runs.
TEST(BorderPens, PresetsGiveTheirColourPairs) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const struct {
        int preset;
        COLORREF light, dark;
    } cases[] = {
        {0, face, face},
        {1, highlight, shadow},
        {2, shadow, highlight},
        {3, RGB(128, 128, 128), RGB(128, 128, 128)},
        {7, RGB(0, 0, 0), RGB(0, 0, 0)},
        {-1, RGB(0, 0, 0), RGB(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        ExpectPens(CBorderPens(c.preset), c.light, c.dark);
    }
}

// One colour sets both pens. The pen-pointer constructor copies style and width as well as colour.
TEST(BorderPens, ColourAndPenConstructors) {
    ExpectPens(CBorderPens(RGB(1, 2, 3), RGB(4, 5, 6)), RGB(1, 2, 3), RGB(4, 5, 6));
    ExpectPens(CBorderPens(RGB(7, 8, 9)), RGB(7, 8, 9), RGB(7, 8, 9));
    ExpectPens(CBorderPens(static_cast<const CBorderPens*>(nullptr)), RGB(0, 0, 0), RGB(0, 0, 0));

    const CPenSpec light(RGB(10, 0, 0), 2, PS_DOT);
    const CPenSpec dark(RGB(0, 10, 0), 3, PS_DASH);
    const CBorderPens pair(&light, &dark);
    EXPECT_EQ(PS_DOT, pair.GetLightPen()->GetStyle());
    EXPECT_EQ(3, pair.GetDarkPen()->GetWidth());
    EXPECT_EQ(RGB(0, 10, 0), pair.GetDarkPen()->GetColor());

    // One missing pen gives two default pens, not half a pair.
    ExpectPens(CBorderPens(&light, nullptr), RGB(0, 0, 0), RGB(0, 0, 0));
    // If either pen is missing, both pens fall back to the default.
    ExpectPens(CBorderPens(nullptr, &dark), RGB(0, 0, 0), RGB(0, 0, 0));
}

// The copy constructor, the pointer constructor and assignment each allocate their own pens. The
// widths of 5 written into the copies leave the source at width 1.
TEST(BorderPens, CopiesOwnTheirPens) {
    const CBorderPens source(RGB(1, 1, 1), RGB(2, 2, 2));
    CBorderPens copy(source);
    CBorderPens fromPointer(&source);
    CBorderPens assigned(3);
    assigned = source;
    for (CBorderPens* pens : {&copy, &fromPointer, &assigned}) {
        ExpectPens(*pens, RGB(1, 1, 1), RGB(2, 2, 2));
        EXPECT_NE(source.GetLightPen(), pens->GetLightPen());
        // The control core writes its border width into the pens it draws with.
        pens->GetLightPen()->GetLogPen()->lopnWidth.x = 5;
        pens->GetDarkPen()->GetLogPen()->lopnWidth.x = 5;
    }
    ExpectPens(source, RGB(1, 1, 1), RGB(2, 2, 2));

    CBorderPens& self = copy;
    // CopyFrom on itself must keep the width of 5 written above.
    copy.CopyFrom(self);
    EXPECT_EQ(5, copy.GetLightPen()->GetWidth());
}

// A CopyPair with one null pen leaves the existing grey preset-3 pair alone; only a full pair
// replaces it.
TEST(BorderPens, CopyPairNeedsBothPens) {
    const CPenSpec light(RGB(10, 0, 0), 1, PS_SOLID);
    const CPenSpec dark(RGB(0, 10, 0), 1, PS_SOLID);
    CBorderPens pens(3);
    pens.CopyPair(&light, nullptr);
    pens.CopyPair(nullptr, &dark);
    ExpectPens(pens, RGB(128, 128, 128), RGB(128, 128, 128));
    pens.CopyPair(&light, &dark);
    ExpectPens(pens, RGB(10, 0, 0), RGB(0, 10, 0));
}

// ---- Resources ---------------------------------------------------------------------------------

TEST(AppServices, WithoutServicesResourcesComeFromTheProgramFile) {
    // With no services installed, resources come from the program's own handle and there is no
    // main window.
    EXPECT_EQ(GetModuleHandleA(nullptr), GetResourceModule());
    EXPECT_EQ(nullptr, GetMainWindow());
    // This program has no bitmap resources: the loaders answer null and the description stays usable.
    EXPECT_EQ(nullptr, CreateBrushFromDibResource(135));
    ExpectSolidBlack(CBrushSpec(135));
}

// Even with services installed, a null module resolves to the program file. SetAppServices hands
// back whatever was installed before, so it can be restored.
TEST(AppServices, InstalledServicesAnswerAndANullModuleMeansTheProgramFile) {
    struct Services : CAppServices {
        HINSTANCE GetResourceModule() const override { return module; }
        HWND GetMainWindow() const override { return GetDesktopWindow(); }
        HMODULE module = nullptr;
    } services;
    CAppServices* previous = SetAppServices(&services);
    EXPECT_EQ(GetModuleHandleA(nullptr), GetResourceModule());
    services.module = GetModuleHandleA("kernel32.dll");
    EXPECT_EQ(services.module, GetResourceModule());
    EXPECT_EQ(GetDesktopWindow(), GetMainWindow());
    EXPECT_EQ(&services, SetAppServices(previous));
    EXPECT_EQ(GetModuleHandleA(nullptr), GetResourceModule());
}

TEST_F(ResourceTest, PatternDescriptionOutlivesItsModuleAndItsSource) {
    // A separately loaded handle is named only while the two descriptions are built. The fixture's
    // module is named again before that handle is freed.
    HMODULE own = LoadModule();
    ASSERT_NE(nullptr, own);
    m_services.module = own;
    std::unique_ptr<CBrushSpec> original(new CBrushSpec(135));
    CBrushSpec named("CHECKER", RT_RCDATA);
    m_services.module = m_module;
    FreeLibrary(own); // the resource bytes are unmapped

    // Both descriptions must still hold a usable DIB pattern after FreeLibrary, and the copy must
    // still hold one after the original is destroyed. So the pattern bytes are copied, not pointed
    // at.
    ASSERT_NE(nullptr, original->GetLogBrush());
    EXPECT_EQ(BS_DIBPATTERNPT, original->GetStyle());
    CBrushSpec copy(*original);
    EXPECT_TRUE(copy == *original);
    original.reset();

    for (const CBrushSpec* spec : {&copy, &named}) {
        ASSERT_NE(nullptr, spec->GetLogBrush());
        // Building and painting a real brush from the LOGBRUSH proves the pattern data is still
        // readable and correct.
        GdiObject<HBRUSH> brush(CreateBrushIndirect(spec->GetLogBrush()));
        ASSERT_NE(nullptr, brush.get());
        EXPECT_EQ(ExpectedPattern(), PaintWith(static_cast<HBRUSH>(brush.get())));
    }
}

// For a truncated DIB, a missing ID or an ID of the wrong type: the setter returns false and
// leaves the hatched brush, the constructor gives solid black, and the loader returns null.
TEST_F(ResourceTest, BadOrMissingPatternResourceChangesNothing) {
    const struct {
        const char* what;
        int id;
    } cases[] = {{"DIB shorter than its header says", 238}, {"missing", 777}, {"bitmap of another id", 160}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CBrushSpec brush(RGB(1, 2, 3), BS_HATCHED, HS_CROSS);
        EXPECT_FALSE(brush.SetPatternFromResource(c.id));
        EXPECT_EQ(BS_HATCHED, brush.GetStyle());
        EXPECT_EQ(RGB(1, 2, 3), brush.GetColor());
        ExpectSolidBlack(CBrushSpec(c.id));
        EXPECT_EQ(nullptr, CreateBrushFromDibResource(c.id));
    }
    CBrushSpec brush;
    // "CHECKER" loads as RT_RCDATA above, so naming it as RT_BITMAP has to fail.
    EXPECT_FALSE(brush.SetPatternFromResource("CHECKER", RT_BITMAP));
    EXPECT_EQ(BS_SOLID, brush.GetStyle());
}

// ID 135 paints the expected pattern. Bitmap 159 is kSide pixels square, and 160 is not loadable
// as a bitmap.
TEST_F(ResourceTest, LoadersMakeObjectsOfTheResource) {
    GdiObject<HBRUSH> brush(CreateBrushFromDibResource(135));
    ASSERT_NE(nullptr, brush.get());
    EXPECT_EQ(ExpectedPattern(), PaintWith(static_cast<HBRUSH>(brush.get())));

    GdiObject<HBITMAP> bitmap(LoadBitmapResource(m_module, 159));
    ASSERT_NE(nullptr, bitmap.get());
    BITMAP info{};
    ASSERT_EQ(static_cast<int>(sizeof(info)), GetObjectA(bitmap.get(), sizeof(info), &info));
    EXPECT_EQ(kSide, info.bmWidth);
    EXPECT_EQ(kSide, info.bmHeight);
    EXPECT_EQ(nullptr, LoadBitmapResource(m_module, 160));
}

TEST_F(ResourceTest, EveryPathDeletesTheGdiObjectsItMakes) {
    // The test is skipped where GDI object counts cannot be read.
    if (!GdiObjectCountWorks())
        GTEST_SKIP() << "GetGuiResources does not count GDI objects on this platform";

    const auto exercise = [this] {
        // Objects from the loaders are deleted at once; the failing load of ID 238 makes nothing
        // to delete.
        DeleteObject(CreateBrushFromDibResource(135));
        EXPECT_EQ(nullptr, CreateBrushFromDibResource(238));
        DeleteObject(LoadBitmapResource(m_module, 159));
        {
            // Good, bad and missing IDs, a copy and an assignment across sources are all destroyed
            // at the end of this scope, along with the painted brush.
            CBrushSpec pattern(135);
            CBrushSpec named("CHECKER", RT_RCDATA);
            CBrushSpec bad(238);
            CBrushSpec missing(777);
            CBrushSpec copy(pattern);
            copy = named;
            GdiObject<HBRUSH> painted(CreateBrushIndirect(copy.GetLogBrush()));
        }
    };
    ExpectGdiObjectsBalance(exercise);
}

} // namespace
