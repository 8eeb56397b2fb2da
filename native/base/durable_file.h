// Writing a file so that a crash or a power loss leaves either its old or its new content,
// complete: the data goes to "<dest>.tmp", is flushed, renamed over <dest>, and the folder is
// flushed. Notes, the notes index and the preference files are all written this way.
//
// The temporary file is always one this call created: a stale one (from a crash) or a
// symbolic link planted under its name is removed first, and it is opened with O_EXCL and
// O_NOFOLLOW, so nothing is ever written through a link. A failed write removes its
// temporary file and leaves <dest> as it was.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace kova {

using Status = std::expected<void, std::string>;

// "<strerror> (os error N)": the one place an errno becomes an error text.
std::string os_error_text(int err);

// `in_place`, when given, says whether <dest> holds the new data, failure or not: after the
// rename only the flush of the folder can fail ("... folder not flushed: <os error>"), and the
// new content is then what every reader sees, only not yet safe from a power loss.
Status write_file_durably(const std::filesystem::path& dest, std::string_view data,
                          bool* in_place = nullptr);

// Creates `path` and writes `data` to it (flushed), refusing to follow a link or to replace
// anything that exists under that name.
Status write_new_file(const std::filesystem::path& path, std::string_view data);

}  // namespace kova
