/*
 * Registers the note store commands, each on the main thread, as closures that decode their
 * arguments in order, call the matching store function and map its Status to null JSON or the
 * error text. Save, delete and move pass a SaveReport through. When the store kept another
 * program's version of a file, they emit notices on the optional bus. notes_list also feeds the
 * store's names of unreadable files to one shared Unreadable record, which reports each file once
 * until it reads again. open_url accepts only http and https links before handing them to the
 * system opener.
 */
#include "native/app/store_commands.h"

#include <cstdio>
#include <memory>
#include <set>

#include "native/store/note.h"
#include "native/store/store.h"

namespace kova {

namespace {

// Maps a store Status to a command result: null JSON on success, the status error text otherwise.
CommandResult done(const Status& st) {
  if (!st) return std::unexpected(st.error());
  return Json();
}

// Decode errors name the `note` key, giving "invalid args `note` for command …".
std::expected<Note, std::string> decode_note(const Args& a) {
  return a.decode<Note>("note", [](const Json& j) { return note_from_json(j); });
}

// Tells the pages, once, that a file changed or removed by another program was kept, and has
// them read the scopes again so both versions show.
void tell_pages(EventBus* bus, const SaveReport& report, std::string_view scope,
                std::string_view id) {
  if (!bus || report.kind == SaveReport::Kind::Written) return;
  // Any kind other than Written, ConflictCopy and SentToTrash is reported as "kept".
  const char* kind = report.kind == SaveReport::Kind::ConflictCopy  ? "conflict"
                     : report.kind == SaveReport::Kind::SentToTrash ? "trashed"
                                                                    : "kept";
  Json notice{{"kind", kind}, {"scope", std::string(scope)}, {"id", std::string(id)}};
  if (!report.copy_id.empty()) notice["copyId"] = report.copy_id;
  Json scopes = Json::array({std::string(scope)});
  // A note sent to trash appears in the trash scope too, so both scopes are listed for reloading.
  // notes-changed is emitted before disk-notice.
  if (report.kind == SaveReport::Kind::SentToTrash) scopes.push_back("trash");
  (void)bus->emit("notes-changed", Json{{"source", "disk"}, {"scopes", scopes}});
  (void)bus->emit("disk-notice", notice);
}

// .md files of the notes folder that are no notes KOVA can read, reported once each while
// they stay that way. Main thread only.
struct Unreadable {
  std::set<std::string> reported;  // "scope/name"

  void seen(EventBus* bus, const std::string& scope, const std::vector<std::string>& names) {
    const std::string prefix = scope + "/";
    std::set<std::string> now;
    for (const std::string& name : names) now.insert(prefix + name);
    // Drops keys of this scope whose files now read, so a file that is mended and later broken
    // again is reported anew; keys of other scopes stay.
    std::erase_if(reported,
                  [&](const std::string& k) { return k.starts_with(prefix) && !now.contains(k); });
    for (const std::string& key : now) {
      // insert returns false for a key already reported, which skips both the log line and the
      // notice.
      if (!reported.insert(key).second) continue;
      std::fprintf(stderr, "[kova] %s is not a note KOVA can read; it is left as it is\n",
                   key.c_str());
      if (bus)
        (void)bus->emit(
            "disk-notice",
            Json{{"kind", "unreadable"}, {"scope", scope}, {"file", key.substr(prefix.size())}});
    }
  }
};

}  // namespace

void register_store_commands(Registry& r, EventBus* bus) {
  // One record, reached through the closure's shared copy, serves every notes_list call, so
  // once-only reporting spans calls.
  auto unreadable = std::make_shared<Unreadable>();
  r.add("notes_list", RunOn::Main, [bus, unreadable](const Args& a) -> CommandResult {
    auto scope = a.text("scope");
    if (!scope) return std::unexpected(scope.error());
    std::vector<std::string> bad;
    auto notes = notes_list(*scope, &bad);
    if (!notes) return std::unexpected(notes.error());
    // Reached only after a successful listing, so a failed list reports nothing and clears
    // nothing.
    unreadable->seen(bus, *scope, bad);
    Json out = Json::array();
    for (const Note& n : *notes) out.push_back(note_to_json(n));
    return out;
  });
  r.add("note_save", RunOn::Main, [bus](const Args& a) -> CommandResult {
    auto scope = a.text("scope");
    if (!scope) return std::unexpected(scope.error());
    auto note = decode_note(a);
    if (!note) return std::unexpected(note.error());
    SaveReport report;
    // The id is copied before the note is moved into note_save, because the notice needs it
    // afterwards.
    const std::string id = note->id;
    Status st = note_save(*scope, std::move(*note), &report);
    // Notices go out only when the store call succeeded.
    if (st) tell_pages(bus, report, *scope, id);
    return done(st);
  });
  r.add("note_delete", RunOn::Main, [bus](const Args& a) -> CommandResult {
    auto scope = a.text("scope");
    if (!scope) return std::unexpected(scope.error());
    auto id = a.text("id");
    if (!id) return std::unexpected(id.error());
    SaveReport report;
    Status st = note_delete(*scope, *id, &report);
    if (st) tell_pages(bus, report, *scope, *id);
    return done(st);
  });
  r.add("notes_clear", RunOn::Main, [](const Args& a) -> CommandResult {
    auto scope = a.text("scope");
    if (!scope) return std::unexpected(scope.error());
    return done(notes_clear(*scope));
  });
  r.add("note_move", RunOn::Main, [bus](const Args& a) -> CommandResult {
    auto from = a.text("from");
    if (!from) return std::unexpected(from.error());
    auto to = a.text("to");
    if (!to) return std::unexpected(to.error());
    auto note = decode_note(a);
    if (!note) return std::unexpected(note.error());
    SaveReport report;
    const std::string id = note->id;
    Status st = note_move(*from, *to, std::move(*note), &report);
    // The notice names the source scope, not the destination.
    if (st) tell_pages(bus, report, *from, id);
    return done(st);
  });
  r.add("rebuild_index", RunOn::Main,
        [](const Args&) -> CommandResult { return done(rebuild_index()); });
  r.add("open_notes_dir", RunOn::Main,
        [](const Args&) -> CommandResult { return done(open_notes_dir()); });
  r.add("tevra_dir_path", RunOn::Main,
        [](const Args&) -> CommandResult { return Json(tevra_dir_path()); });

  r.add("open_url", RunOn::Main, [](const Args& a) -> CommandResult {
    auto url = a.text("url");
    if (!url) return std::unexpected(url.error());
    // Only web links: anything else handed to the desktop handler could open local files
    // or start other programs.
    if (!url->starts_with("https://") && !url->starts_with("http://")) {
      return std::unexpected("http/https のURLのみ開けます");
    }
    if (auto st = open_with_system(*url); !st)
      return std::unexpected("failed to open url: " + st.error());
    return Json();
  });
  r.add("app_version", RunOn::Main,
        [](const Args&) -> CommandResult { return Json(KOVA_VERSION); });
}

}  // namespace kova
