#include "native/app/notes_watch.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "native/base/folder_watch.h"
#include "native/store/store.h"

namespace kova {

namespace {

constexpr const char* kScopes[] = {"sticky", "workspace", "archive", "trash"};

}  // namespace

bool is_watched_note_name(std::string_view name) {
  if (name.size() <= 3 || !name.ends_with(".md")) return false;
  return name.front() != '.' && name.front() != '#';
}

struct NotesWatch::Impl {
  explicit Impl(Changed changed, Options options)
      : on_changed(std::move(changed)),
        folders(
            {options.quiet, options.max_wait},
            [this](const std::string& scope, const std::filesystem::path& path,
                   FolderWatch::Change change) { on_event(scope, path, change); },
            [this] { settle(); }) {}

  Changed on_changed;
  FolderWatch folders;                         // keyed by scope; "" for the notes folder itself
  std::map<std::string, std::string> pending;  // path -> scope
  std::set<std::string> appeared;              // scope folders made again since the last report

  // Starts a monitor on `dir`; `scope` is "" for the notes folder, whose monitor only looks for
  // scope folders that appear. A scope's earlier monitor (of a folder since removed) is replaced.
  std::expected<void, std::string> watch(const std::filesystem::path& dir,
                                         const std::string& scope) {
    return folders.add(scope, dir);
  }

  // A scope folder made again (or moved in) after the old one went: watch the new one, and
  // report the scope, whose notes are those of the new folder now.
  void scope_folder_appeared(const std::filesystem::path& where) {
    const std::string name = where.filename().string();
    for (const char* scope : kScopes) {
      if (name != scope || !std::filesystem::is_directory(where)) continue;
      if (auto st = watch(where, scope); !st) {
        std::fprintf(stderr, "[kova] live pick-up of %s is off: %s\n", scope, st.error().c_str());
      }
      appeared.insert(scope);
      folders.note();
    }
  }

  void mark(const std::string& scope, const std::filesystem::path& path) {
    if (!is_watched_note_name(path.filename().string())) return;
    // Moves between scope folders report the file's new path through the other folder's
    // monitor; record the scope by the folder the path lies in.
    pending.insert_or_assign(path.string(), scope);
    folders.note();
  }

  void settle() {
    std::set<std::string> scopes = std::move(appeared);
    appeared.clear();
    auto marked = std::move(pending);
    pending.clear();
    // Only a stat per file: the files are read once, by the listing the report leads to.
    for (const auto& [path, scope] : marked) {
      if (!scopes.contains(scope) && !is_own_state(path)) scopes.insert(scope);
    }
    if (!scopes.empty() && on_changed) on_changed({scopes.begin(), scopes.end()});
  }

  void on_event(const std::string& scope, const std::filesystem::path& path,
                FolderWatch::Change change) {
    if (scope.empty()) {
      if (change == FolderWatch::Change::Came) scope_folder_appeared(path);
      return;
    }
    mark(scope, path);
  }
};

NotesWatch::NotesWatch(Changed on_changed, Options options)
    : impl_(std::make_unique<Impl>(std::move(on_changed), options)) {}

NotesWatch::~NotesWatch() = default;

std::expected<void, std::string> NotesWatch::start() {
  if (auto st = ensure_dirs(); !st) return st;
  for (const char* scope : kScopes) {
    // The same resolved folder as the store's note paths, so the paths compare equal.
    auto probe = note_path_for(scope, "x");
    if (!probe) return std::unexpected(probe.error());
    if (auto st = impl_->watch(probe->parent_path(), scope); !st) return st;
    if (scope == std::string_view(kScopes[0])) {
      if (auto st = impl_->watch(probe->parent_path().parent_path(), ""); !st) return st;
    }
  }
  return {};
}

std::unique_ptr<NotesWatch> start_notes_watch(EventBus& bus, NotesWatch::Options options) {
  auto watch = std::make_unique<NotesWatch>(
      [&bus](const std::vector<std::string>& scopes) {
        Json list = Json::array();
        for (const std::string& s : scopes) list.push_back(s);
        (void)bus.emit("notes-changed", Json{{"source", "disk"}, {"scopes", list}});
      },
      options);
  if (auto st = watch->start(); !st) {
    std::fprintf(stderr, "[kova] live pick-up of outside edits is off: %s\n", st.error().c_str());
  }
  return watch;
}

}  // namespace kova
