// Puts aside what the Wine prefix holds under the editor's own key and in the associations of .bmp, .ico
// and .cur for a test program's run, and brings it back at the end.
#pragma once

#include "app/Registry.h"

#include "tests/app/RegistryTestUtil.h"

#include <gtest/gtest.h>

#include <string>

// A gtest environment: SetUp runs once before the program's tests and TearDown once after them, so
// the saved state covers every test in between.
class ProductKeyGuard : public ::testing::Environment {
  public:
    static constexpr const char* kCompanyKey = "Software\\Quillmere";
    static constexpr const char* kFileExts = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

    // A key path below HKEY_CURRENT_USER where the saved keys are kept during the run.
    explicit ProductKeyGuard(std::string backup) : m_backup(std::move(backup)) {}

    // Indexes 0 to 2, the range every loop here uses.
    static const char* Extension(int i) {
        static const char* const kExtensions[] = {".bmp", ".ico", ".cur"};
        return kExtensions[i];
    }

    // Neither settings nor associations.
    static void Clean() {
        // Deletes the company key, the per-user Explorer key of each extension, and only the
        // default value of each extension's class key, which itself stays.
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kCompanyKey);
        for (int i = 0; i < 3; ++i) {
            CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, std::string(kFileExts) + Extension(i));
            CRegistry::DeleteValue(HKEY_CLASSES_ROOT, Extension(i), "");
        }
    }

    void SetUp() override {
        // A stale backup from an earlier run is dropped first, or TearDown would restore it.
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, m_backup);
        if (RawKeyExists(kCompanyKey)) {
            // Moved rather than copied, so the tests start without the company key.
            ASSERT_TRUE(CRegistry::MoveKey(HKEY_CURRENT_USER, kCompanyKey, HKEY_CURRENT_USER, m_backup + "\\Company"));
        }
        for (int i = 0; i < 3; ++i) {
            const std::string explorer = std::string(kFileExts) + Extension(i);
            // The class key's existence and default value are remembered in memory, not in the
            // backup key.
            m_states[i].classKey = RawKeyExists(Extension(i), HKEY_CLASSES_ROOT);
            m_states[i].classDefault = GetRaw(Extension(i), "", HKEY_CLASSES_ROOT);
            if (RawKeyExists(explorer))
                CRegistry::CopyKey(HKEY_CURRENT_USER, explorer, HKEY_CURRENT_USER, m_backup + "\\" + Extension(i),
                                   true);
        }
    }

    void TearDown() override {
        // Clean first removes whatever the tests left behind. A class key that existed without a
        // default value keeps none, since Clean deleted it and nothing is written back.
        Clean();
        for (int i = 0; i < 3; ++i) {
            const std::string explorer = std::string(kFileExts) + Extension(i);
            const State& state = m_states[i];
            // A class key that did not exist before the run is deleted whole.
            if (!state.classKey)
                CRegistry::DeleteKeyTree(HKEY_CLASSES_ROOT, Extension(i));
            else if (!state.classDefault.missing())
                PutRaw(Extension(i), "", state.classDefault.type, state.classDefault.data.data(),
                       static_cast<DWORD>(state.classDefault.data.size()), HKEY_CLASSES_ROOT);
            // The Explorer copies and the company key are moved back only when the backup holds
            // them.
            if (RawKeyExists(m_backup + "\\" + Extension(i)))
                CRegistry::MoveKey(HKEY_CURRENT_USER, m_backup + "\\" + Extension(i), HKEY_CURRENT_USER, explorer);
        }
        if (RawKeyExists(m_backup + "\\Company"))
            CRegistry::MoveKey(HKEY_CURRENT_USER, m_backup + "\\Company", HKEY_CURRENT_USER, kCompanyKey);
        // The backup key is removed last, once everything in it has been restored.
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, m_backup);
    }

  private:
    // What HKEY_CLASSES_ROOT held for one extension before the run: whether its key existed and
    // its default value, missing when there was none.
    struct State {
        bool classKey = false;
        RawValue classDefault;
    };
    std::string m_backup;
    State m_states[3];
};
