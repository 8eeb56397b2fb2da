// Test fixture: a fresh temporary HOME (and XDG_DATA_HOME inside it) per test, restored
// afterwards. Store functions read the environment on every call, so this isolates them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace kova::testing_support {

// Gives each test a fresh temporary home directory and restores the environment afterwards.
class TempHome : public ::testing::Test {
 protected:
  void SetUp() override {
    // Records HOME, XDG_DATA_HOME and PATH, and whether each was unset. TearDown can then restore
    // each value or unset it again. PATH is saved even though SetUp never changes it, so tests
    // that change PATH get it back.
    for (const char* var : {"HOME", "XDG_DATA_HOME", "PATH"}) {
      const char* v = std::getenv(var);
      saved_.emplace_back(var, v ? std::optional<std::string>(v) : std::nullopt);
    }
    std::string templ = (std::filesystem::temp_directory_path() / "kova-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX part of the buffer in place to make a unique directory.
    home_ = ::mkdtemp(templ.data());
    // A failed ASSERT only ends SetUp, and it runs before HOME or XDG_DATA_HOME is changed.
    ASSERT_FALSE(home_.empty());
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
  }
  void TearDown() override {
    for (auto& [var, value] : saved_) {
      if (value)
        ::setenv(var.c_str(), value->c_str(), 1);
      else
        ::unsetenv(var.c_str());
    }
    std::error_code ec;
    // The error_code overload reports a failed cleanup in `ec` instead of throwing from TearDown.
    std::filesystem::remove_all(home_, ec);
  }

  // This only builds the path under the temporary home; nothing creates the directory.
  std::filesystem::path notes() const { return home_ / "Documents" / "KOVA"; }

  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void write(const std::filesystem::path& p, const std::string& text) {
    // Creates missing parent directories first. The temporary ofstream is flushed and closed at
    // the end of the statement.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }

  std::filesystem::path home_;

 private:
  // Each entry is a variable name and its previous value; nullopt means it was unset.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace kova::testing_support
