/*
 * Checks the notes-folder rules in two ways. parse_user_documents_dir is run against fixed
 * user-dirs texts with a made-up home. tevra_dir is run against real folders built under a fresh
 * temporary HOME for each case. The NotesFolder fixture saves HOME and XDG_CONFIG_HOME before each
 * test and restores or unsets them afterwards, so environment changes made inside a test never
 * reach later tests. Each table row carries a name that goes into its failure message, so a
 * failing row is identified while the other rows still run.
 */
#include "native/base/app_paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace kova {
namespace {

namespace fs = std::filesystem;

// Each row pairs a user-dirs text with the expected path, or nullopt when the line must be
// ignored. The rows show that a trailing slash is dropped ("/srv/docs/ana/" gives
// "/srv/docs/ana"), that "$HOME/" alone gives home itself, and that a bad later line does not
// discard an earlier good one.
TEST(UserDirs, ReadsTheDocumentsLine) {
  const fs::path home = "/home/ana";
  const struct {
    const char* name;
    const char* text;
    std::optional<fs::path> want;
  } kCases[] = {
      {"as xdg-user-dirs writes it",
       "# This file is written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n",
       "/home/ana/Dokumente"},
      {"absolute, trailing slash", "XDG_DOCUMENTS_DIR=\"/srv/docs/ana/\"\n", "/srv/docs/ana"},
      {"blanks around", "  XDG_DOCUMENTS_DIR = \"$HOME/Docs\"", "/home/ana/Docs"},
      {"the last line wins", "XDG_DOCUMENTS_DIR=\"$HOME/Old\"\nXDG_DOCUMENTS_DIR=\"$HOME/New\"\n",
       "/home/ana/New"},
      {"escaped quote and backslash", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\" \\\\ x\"\n",
       "/home/ana/My \"Docs\" \\ x"},
      {"home itself (no documents folder)", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "/home/ana"},
      {"relative: ignored", "XDG_DOCUMENTS_DIR=\"Documents\"\n", std::nullopt},
      {"another variable: ignored", "XDG_DOCUMENTS_DIRX=\"$HOME/x\"\n", std::nullopt},
      {"$HOMEx is no $HOME", "XDG_DOCUMENTS_DIR=\"$HOMEx/y\"\n", std::nullopt},
      {"not quoted: ignored", "XDG_DOCUMENTS_DIR=$HOME/Docs\n", std::nullopt},
      {"no closing quote", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\n", std::nullopt},
      {"commented out", "# XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", std::nullopt},
      {"a bad line after a good one keeps the good one",
       "XDG_DOCUMENTS_DIR=\"$HOME/Good\"\nXDG_DOCUMENTS_DIR=\"bad\"\n", "/home/ana/Good"},
      {"empty", "", std::nullopt},
  };
  // EXPECT rather than ASSERT, so every row is checked even after one fails.
  for (const auto& c : kCases) {
    EXPECT_EQ(parse_user_documents_dir(c.text, home), c.want) << c.name;
  }
}

// A fresh HOME per case, with XDG_CONFIG_HOME unset unless the case sets it.
class NotesFolder : public ::testing::Test {
 protected:
  // Both variables are recorded before the test touches them, including whether each was set at
  // all.
  void SetUp() override {
    for (const char* var : {"HOME", "XDG_CONFIG_HOME"}) {
      const char* v = std::getenv(var);
      saved_.emplace_back(var, v ? std::optional<std::string>(v) : std::nullopt);
    }
    // mkdtemp replaces the XXXXXX in the buffer it is given, which is why the string's writable
    // data() is passed.
    std::string templ = (fs::temp_directory_path() / "kova-paths-XXXXXX").string();
    root_ = ::mkdtemp(templ.data());
    // Stops the test when no temporary directory could be made.
    ASSERT_FALSE(root_.empty());
  }
  // Puts each variable back to its saved value, or unsets it when it had been absent.
  void TearDown() override {
    for (auto& [var, value] : saved_) {
      if (value)
        ::setenv(var.c_str(), value->c_str(), 1);
      else
        ::unsetenv(var.c_str());
    }
    // The error_code overload keeps a cleanup failure from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  fs::path root_;

 private:
  // Variable name and prior value; nullopt means the variable was unset.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The rows set the precedence. An existing ~/Documents/KOVA wins over the user-dirs folder, even
// as a dangling link. So does the legacy ~/Documents/tevra. An empty ~/Documents does not win.
TEST_F(NotesFolder, FollowsTheDocumentsFolderUnlessNotesAreAlreadyThere) {
  const char* kDokumente = "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  const struct {
    const char* name;
    const char* user_dirs;              // in ~/.config, nullptr: no file
    const char* config_home_user_dirs;  // in $XDG_CONFIG_HOME (set only when given)
    std::vector<const char*> folders;   // made under HOME beforehand
    const char* symlink;                // a dangling link made under HOME, or nullptr
    const char* want;                   // under HOME
  } kCases[] = {
      {"no user-dirs file", nullptr, nullptr, {}, nullptr, "Documents/KOVA"},
      {"first start, documents named Dokumente",
       kDokumente,
       nullptr,
       {},
       nullptr,
       "Dokumente/KOVA"},
      {"Dokumente with an empty ~/Documents",
       kDokumente,
       nullptr,
       {"Documents"},
       nullptr,
       "Dokumente/KOVA"},
      {"Dokumente, the notes already in Dokumente",
       kDokumente,
       nullptr,
       {"Dokumente/KOVA"},
       nullptr,
       "Dokumente/KOVA"},
      {"existing ~/Documents/KOVA is kept",
       kDokumente,
       nullptr,
       {"Documents/KOVA/sticky"},
       nullptr,
       "Documents/KOVA"},
      {"both exist: ~/Documents/KOVA",
       kDokumente,
       nullptr,
       {"Documents/KOVA", "Dokumente/KOVA"},
       nullptr,
       "Documents/KOVA"},
      {"~/Documents/KOVA a link to an absent drive is kept",
       kDokumente,
       nullptr,
       {},
       "Documents/KOVA",
       "Documents/KOVA"},
      {"the old ~/Documents/tevra stays in ~/Documents",
       kDokumente,
       nullptr,
       {"Documents/tevra"},
       nullptr,
       "Documents/KOVA"},
      {"documents folder is home itself",
       "XDG_DOCUMENTS_DIR=\"$HOME/\"\n",
       nullptr,
       {},
       nullptr,
       "KOVA"},
      {"a relative value is ignored",
       "XDG_DOCUMENTS_DIR=\"Dokumente\"\n",
       nullptr,
       {},
       nullptr,
       "Documents/KOVA"},
      {"XDG_CONFIG_HOME's file is the one read",
       kDokumente,
       "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n",
       {},
       nullptr,
       "Docs/KOVA"},
  };
  // Each row gets its own home under root_, named by a counter ("0", "1", …), so folders from
  // earlier rows cannot sway later ones.
  int n = 0;
  for (const auto& c : kCases) {
    const fs::path home = root_ / std::to_string(n++);
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    if (c.user_dirs) {
      fs::create_directories(home / ".config");
      std::ofstream(home / ".config" / "user-dirs.dirs") << c.user_dirs;
    }
    if (c.config_home_user_dirs) {
      fs::create_directories(home / "cfg");
      std::ofstream(home / "cfg" / "user-dirs.dirs") << c.config_home_user_dirs;
      ::setenv("XDG_CONFIG_HOME", (home / "cfg").c_str(), 1);
    }
    for (const char* f : c.folders) fs::create_directories(home / f);
    if (c.symlink) {
      fs::create_directories((home / c.symlink).parent_path());
      // The target never exists, so the link dangles; the row expects tevra_dir to treat it as
      // present anyway.
      fs::create_symlink("/nonexistent/drive/KOVA", home / c.symlink);
    }
    EXPECT_EQ(tevra_dir(), home / c.want) << c.name;
  }
  ::unsetenv("HOME");
  // With HOME unset the fallback is the relative path "Documents/KOVA".
  EXPECT_EQ(tevra_dir(), fs::path("Documents/KOVA"));
}

}  // namespace
}  // namespace kova
