#include "app/Registry.h"
#include "app/dialogs/TipOfDayDlg.h"
#include "framework/WinApp.h"
#include "resources/ResourceIds.h"

#include "tests/TestUtil.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/RegistryTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

const std::string kTestCompany = "LumadrelTests-h23-Tips";
const std::string kTipKey = "Software\\" + kTestCompany + "\\Editor\\Tip";

// The program's resources, and a profile under a key of the tests' own.
class TestApp : public CWinApp {
  public:
    HINSTANCE GetResourceHandle() const override { return m_resources.get(); }
    ProgramResources m_resources;
};

class TipOfDayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(nullptr, m_app.m_resources.get());
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, "Software\\" + kTestCompany);
        m_app.SetRegistryKey(kTestCompany.c_str());
        m_app.m_profileName = "Editor";
        m_path = TestTempPath("tips.txt");
    }
    void TearDown() override {
        DeleteFileA(m_path.c_str());
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, "Software\\" + kTestCompany);
    }
    void WriteTips(const std::string& bytes) {
        FILE* file = fopen(m_path.c_str(), "wb");
        ASSERT_NE(nullptr, file);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
    DWORD Stored(const char* name, DWORD missing = 0xDEADBEEF) {
        DWORD value = missing;
        CRegistry::ReadDword(HKEY_CURRENT_USER, kTipKey, name, value);
        return value;
    }

    TestApp m_app;
    std::string m_path;
};

// Comment, first tip, empty line, a line beginning with a blank, second tip; CR LF line ends.
const char kTwoTips[] = ";comment\r\nfirst tip\r\n\r\n indented\r\nsecond tip\r\n";
const long kAfterFirstTip = 21; // ";comment\r\n" + "first tip\r\n"

TEST_F(TipOfDayTest, TipsFollowOneAnotherSkipLinesAndWrapAround) {
    WriteTips(kTwoTips);
    {
        CTipOfDayDlg tip(nullptr, m_path);
        EXPECT_EQ(1, tip.m_tipAvailable);
        EXPECT_EQ("first tip\n", tip.m_tipText);
        tip.ReadNextTip();
        EXPECT_EQ("second tip\n", tip.m_tipText);
        tip.ReadNextTip();
        EXPECT_EQ("first tip\n", tip.m_tipText);
    }
    EXPECT_EQ(static_cast<DWORD>(kAfterFirstTip), Stored("FilePos"));
    // Every showing goes on where the last one stopped.
    CTipOfDayDlg next(nullptr, m_path);
    EXPECT_EQ("second tip\n", next.m_tipText);
}

// A file written on Linux ends its lines with a line feed alone; the next showing still starts at a tip.
TEST_F(TipOfDayTest, LineFeedEndsKeepTheNextShowingAtTheStartOfATip) {
    WriteTips("first tip\nsecond tip\nthird tip\n");
    { CTipOfDayDlg tip(nullptr, m_path); }
    EXPECT_EQ(10u, Stored("FilePos"));
    {
        CTipOfDayDlg next(nullptr, m_path);
        EXPECT_EQ("second tip\n", next.m_tipText);
    }
    CTipOfDayDlg third(nullptr, m_path);
    EXPECT_EQ("third tip\n", third.m_tipText);
}

TEST_F(TipOfDayTest, AnEditedFileOrAnOffsetBeyondItsEndStartsAtTheFirstTip) {
    WriteTips(kTwoTips);
    { CTipOfDayDlg first(nullptr, m_path); }
    const std::string stamp = GetRaw(kTipKey, "TimeStamp").text();
    EXPECT_EQ(24u, stamp.size()) << stamp; // "Thu Dec 10 04:22:06 2026"

    // Another modification time than the stored one.
    PutText(kTipKey, "TimeStamp", "Mon Jan  1 00:00:00 2001");
    {
        CTipOfDayDlg edited(nullptr, m_path);
        EXPECT_EQ("first tip\n", edited.m_tipText);
    }
    EXPECT_EQ(stamp, GetRaw(kTipKey, "TimeStamp").text());

    const DWORD beyondEnd = 100000;
    PutRaw(kTipKey, "FilePos", REG_DWORD, &beyondEnd, sizeof(beyondEnd));
    CTipOfDayDlg beyond(nullptr, m_path);
    EXPECT_EQ("first tip\n", beyond.m_tipText);
}

TEST_F(TipOfDayTest, AnOffsetThatCannotBeSoughtSaysSoAndGivesNoTip) {
    WriteTips(kTwoTips);
    PutText(kTipKey, "TimeStamp", "");
    { CTipOfDayDlg stamp(nullptr, m_path); } // the file's own time stamp is stored
    const DWORD negative = 0x80000000u;
    PutRaw(kTipKey, "FilePos", REG_DWORD, &negative, sizeof(negative));
    std::string message;
    ModalDriver driver({[&](HWND box) {
        message = TextOf(GetDlgItem(box, 0xFFFF));
        Press(box, IDOK);
    }});
    {
        CTipOfDayDlg tip(nullptr, m_path);
        EXPECT_EQ(0, tip.m_tipAvailable);
    }
    EXPECT_EQ("Could not the tips file.", message);
    // The next showing starts afresh.
    CTipOfDayDlg next(nullptr, m_path);
    EXPECT_EQ("first tip\n", next.m_tipText);
}

TEST_F(TipOfDayTest, ALongLineIsReadIn999CharacterPieces) {
    const std::string tail(501, 'b');
    WriteTips(std::string(999, 'a') + tail + "\n");
    CTipOfDayDlg tip(nullptr, m_path);
    EXPECT_EQ(std::string(999, 'a'), tip.m_tipText);
    tip.ReadNextTip();
    EXPECT_EQ(tail + "\n", tip.m_tipText);
}

TEST_F(TipOfDayTest, AFileWithoutTipsGivesNoTipInsteadOfSearchingForever) {
    for (const char* bytes : {"", ";only\n\n \tblank\n", "; no line end"}) {
        WriteTips(bytes);
        CTipOfDayDlg tip(nullptr, m_path);
        EXPECT_EQ(0, tip.m_tipAvailable) << bytes;
        tip.ReadNextTip();
        EXPECT_EQ(0, tip.m_tipAvailable) << bytes;
    }
}

TEST_F(TipOfDayTest, AMissingFileSaysSoDisablesNextAndStoresNothing) {
    bool nextEnabled = true;
    std::string shown;
    {
        CTipOfDayDlg tip(nullptr, m_path);
        EXPECT_EQ(0, tip.m_tipAvailable);
        EXPECT_EQ("Tips file does not exist in the prescribed directory.", tip.m_tipText);
        ModalDriver driver({[&](HWND dialog) {
            nextEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_TIP_NEXT)) != FALSE;
            shown = TextOf(GetDlgItem(dialog, IDC_TIP_TEXT));
            Press(dialog, IDOK);
        }});
        EXPECT_EQ(IDOK, tip.DoModal());
        EXPECT_FALSE(driver.ClosedLeftover());
    }
    EXPECT_FALSE(nextEnabled);
    EXPECT_EQ("Tips file does not exist in the prescribed directory.", shown);
    EXPECT_EQ(0xDEADBEEFu, Stored("FilePos"));
}

TEST_F(TipOfDayTest, NextTipShowsTheNextOneAndOnlyCloseStoresTheStartUpChoice) {
    WriteTips(kTwoTips);
    // Escape: the cleared check box is not stored.
    {
        CTipOfDayDlg tip(nullptr, m_path);
        EXPECT_TRUE(tip.m_showAtStartup);
        std::string afterNext;
        ModalDriver driver({[&](HWND dialog) {
            EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, IDC_TIP_STARTUP));
            Press(dialog, IDC_TIP_NEXT);
            afterNext = TextOf(GetDlgItem(dialog, IDC_TIP_TEXT));
            SetCheckAndNotify(dialog, IDC_TIP_STARTUP, false);
            Press(dialog, IDCANCEL);
        }});
        EXPECT_EQ(IDCANCEL, tip.DoModal());
        EXPECT_EQ("second tip\n", afterNext);
    }
    EXPECT_EQ(0xDEADBEEFu, Stored("StartUp"));
    // Close with the box cleared stores 1: no tips at start-up.
    {
        CTipOfDayDlg tip(nullptr, m_path);
        ModalDriver driver({[&](HWND dialog) {
            SetCheckAndNotify(dialog, IDC_TIP_STARTUP, false);
            Press(dialog, IDOK);
        }});
        EXPECT_EQ(IDOK, tip.DoModal());
    }
    EXPECT_EQ(1u, Stored("StartUp"));
    CTipOfDayDlg again(nullptr, m_path);
    EXPECT_FALSE(again.m_showAtStartup);
}

} // namespace
