// Daily snapshots of the notes folder into <app data>/backups/YYYY-MM-DD, keeping the
// fourteen newest dated snapshots. Reports only to standard error ("[kova-backup] ...").
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kova {

// Starts a detached thread that runs run_once and then sleeps six hours, forever. Returns at
// once; the process stops with "failed to spawn thread" if the thread cannot start.
void start_daily_backup();

// One attempt for today's local date; prints one outcome line.
void run_once();

// Copies `source` to root/date unless the source is missing or that snapshot exists, then
// prunes dated snapshots beyond `keep`. True when a snapshot was created.
std::expected<bool, std::string> snapshot(const std::filesystem::path& source,
                                          const std::filesystem::path& root, std::string_view date,
                                          size_t keep);

// Copies regular files and folders; symbolic links and other kinds are skipped. The first
// failure ends the copy.
std::expected<void, std::string> copy_dir_recursive(const std::filesystem::path& source,
                                                    const std::filesystem::path& destination);

// The names to delete: dated names (YYYY-MM-DD) beyond the `keep` newest.
std::vector<std::string> select_prune(const std::vector<std::string>& names, size_t keep);

// Today's local date as YYYY-MM-DD.
std::string local_date_today();

}  // namespace kova
