// Environment variables KOVA sets for itself: for its toolkit and for the web engine's
// processes, which inherit them. Programs started for the user (the file manager, the browser)
// get the environment KOVA was started with, not these.
#pragma once

#include <string>
#include <vector>

namespace kova {

// Sets NAME to VALUE in this process, like setenv; with `overwrite` false a value already set
// is kept (the user's choice wins). Remembers what it changed for user_environment. Call it
// before threads start (setenv is not thread-safe).
void set_own_env(const char* name, const char* value, bool overwrite);

// The current environment as "NAME=value" strings, with every variable set_own_env changed
// back as KOVA found it (restored, or left out when it was not set).
std::vector<std::string> user_environment();

}  // namespace kova
