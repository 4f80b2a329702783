/*
 * Tests how help topics and the program's web page are located and opened. The path helpers are
 * checked as plain string functions. CHtmlHelpBinding is pointed at a throwaway registry key under
 * HKEY_CURRENT_USER, which the fixture deletes before and after each test, so a library path can
 * be written with PutText. The app command tests route help output into g_seen through the display
 * and shell hooks, then check each command's enabled state through CTestCmdUI before running it.
 */
#include "app/EditorApp.h"
#include "app/HelpLauncher.h"
#include "app/Registry.h"
#include "resources/ResourceIds.h"

#include "tests/app/RegistryTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kFakeRoot = "Software\\LumadrelTests-h23-Help";
// The binding reads the default value of this subkey as the library path.
const std::string kFakeServer = kFakeRoot + "\\InprocServer32";

// Collects every string passed to the hooks in order, so a test can check that a command made
// exactly one call.
std::vector<std::string> g_seen;
void Note(const std::string& text) { g_seen.push_back(text); }

std::string SystemLibrary(const char* name) {
    char folder[MAX_PATH] = {};
    // Builds an absolute path in the system folder, so the registry entry names a file that
    // exists.
    GetSystemDirectoryA(folder, MAX_PATH);
    return std::string(folder) + "\\" + name;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class HelpBindingTest : public ::testing::Test {
  protected:
    void SetUp() override { CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kFakeRoot); }
    void TearDown() override { CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kFakeRoot); }
};

TEST(HelpLauncherTest, TopicPathNamesTheHelpFileAndItsWindow) {
    EXPECT_EQ("Lumadrel.chm", HelpFileName());
    // A null or an empty window name both fall back to "Main", which is appended after '>'.
    EXPECT_EQ("C:\\Prog\\Lumadrel.chm>Main", HelpTopicPath("C:\\Prog\\Lumadrel.chm", nullptr));
    EXPECT_EQ("C:\\Prog\\Lumadrel.chm>Main", HelpTopicPath("C:\\Prog\\Lumadrel.chm", ""));
    EXPECT_EQ("C:\\Prog\\Lumadrel.chm>PasteOptions", HelpTopicPath("C:\\Prog\\Lumadrel.chm", "PasteOptions"));
}

TEST(HelpLauncherTest, WebAddressNamesTheProgramAsSource) {
    const std::string address = WebPageAddress();
    EXPECT_EQ(0u, address.find("http"));
    EXPECT_TRUE(EndsWith(address, "/?source=Lumadrel.exe")) << address;
}

TEST_F(HelpBindingTest, LibraryNamedInTheRegistryComesFirst) {
    PutText(kFakeServer, "", SystemLibrary("hhctrl.ocx"));
    // The fallback name points nowhere, so a successful bind shows that the registry path was
    // used.
    CHtmlHelpBinding binding(HKEY_CURRENT_USER, kFakeServer, "lumadrel-no-such-viewer.ocx");
    ASSERT_TRUE(binding.Bind());
    EXPECT_NE(nullptr, binding.Module());
}

TEST_F(HelpBindingTest, LibraryIsLoadedByNameWhenTheRegistryHasNone) {
    CHtmlHelpBinding binding(HKEY_CURRENT_USER, kFakeServer, "hhctrl.ocx");
    EXPECT_TRUE(binding.Bind());
}

TEST_F(HelpBindingTest, WithoutAViewerHelpDoesNothingAndIsNotTriedAgain) {
    // A registry entry naming a missing file, and no library under the fallback name either.
    PutText(kFakeServer, "", "C:\\nowhere\\hhctrl.ocx");
    CHtmlHelpBinding binding(HKEY_CURRENT_USER, kFakeServer, "lumadrel-no-such-viewer.ocx");
    // DisplayTopic binds on first use and remembers the failure. Later calls and Bind then return
    // false without retrying, even after the registry names a real library, leaving one attempt
    // and no module.
    EXPECT_FALSE(binding.DisplayTopic("C:\\Prog\\Lumadrel.chm>Main"));
    // The viewer appearing later changes nothing for this run.
    PutText(kFakeServer, "", SystemLibrary("hhctrl.ocx"));
    EXPECT_FALSE(binding.DisplayTopic("C:\\Prog\\Lumadrel.chm>Main"));
    EXPECT_FALSE(binding.Bind());
    EXPECT_EQ(1, binding.BindAttempts());
    EXPECT_EQ(nullptr, binding.Module());
}

TEST(AppHelpCommandsTest, HelpMenuCommandsOpenTheirWindowsAndTheWebPage) {
    CEditorApp app;
    g_seen.clear();
    SetHelpDisplayHook(Note);
    SetShellOpenHook(Note);
    // Topic commands expect the help file in the module folder, with the window name after '>'.
    const std::string file = CEditorApp::GetModuleFolder() + "\\Lumadrel.chm>";
    const struct {
        UINT command;
        std::string expected;
    } cases[] = {
        {ID_HELP_TOPICS, file + "Main"},
        {ID_HELP_SHORTCUTS, file + "Shortcuts"},
        {ID_HELP_WEB, WebPageAddress()},
    };
    for (const auto& c : cases) {
        g_seen.clear();
        CTestCmdUI state;
        // Passing a CTestCmdUI queries the enabled state, while a null pointer runs the command.
        // Both return true when the app handles the id.
        EXPECT_TRUE(app.OnCmdMsg(c.command, &state)) << c.command;
        EXPECT_TRUE(state.m_enabled) << c.command;
        EXPECT_TRUE(app.OnCmdMsg(c.command, nullptr)) << c.command;
        EXPECT_EQ(std::vector<std::string>{c.expected}, g_seen) << c.command;
    }
    SetHelpDisplayHook(nullptr);
    SetShellOpenHook(nullptr);
}

TEST(AppHelpCommandsTest, TipCommandFollowsTheTipsAvailableFlag) {
    CEditorApp app;
    // Any nonzero byte counts as available and enables the tip command.
    for (BYTE available : {1, 0}) {
        app.m_tipsAvailable = available;
        CTestCmdUI state;
        EXPECT_TRUE(app.OnCmdMsg(ID_HELP_TIP, &state));
        EXPECT_EQ(available != 0, state.m_enabled);
    }
}

TEST(AppHelpCommandsTest, WithoutATipsFileTheTipCommandIsDisabledForTheRun) {
    // The tips file would be that of the tests' folder, which has none.
    const std::string tips = CEditorApp::GetModuleFolder() + "\\tips.txt";
    // If a tips file is present, ShowTipAtStartup would find it and the test could not see the
    // disabled case.
    if (GetFileAttributesA(tips.c_str()) != INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << tips << " exists";
    CEditorApp app;
    // When ShowTipAtStartup finds no tips file, the tip command reports disabled afterward.
    app.ShowTipAtStartup();
    CTestCmdUI state;
    EXPECT_TRUE(app.OnCmdMsg(ID_HELP_TIP, &state));
    EXPECT_FALSE(state.m_enabled);
}

} // namespace
