#include "native/app/store_commands.h"

#include "native/store/note.h"
#include "native/store/store.h"

namespace kova {

namespace {

CommandResult done(const Status& st) {
  if (!st) return std::unexpected(st.error());
  return Json();
}

std::expected<Note, std::string> decode_note(const Args& a) {
  return a.decode<Note>("note", [](const Json& j) { return note_from_json(j); });
}

}  // namespace

void register_store_commands(Registry& r) {
  r.add("notes_list", RunOn::Main, [](const Args& a) -> CommandResult {
    auto scope = a.text("scope");
    if (!scope) return std::unexpected(scope.error());
    auto notes = notes_list(*scope);
    if (!notes) return std::unexpected(notes.error());
    Json out = Json::array();
    for (const Note& n : *notes) out.push_back(note_to_json(n));
    return out;
  });
  r.add("note_save", RunOn::Main, [](const Args& a) -> CommandResult {
    auto scope = a.text("scope");
    if (!scope) return std::unexpected(scope.error());
    auto note = decode_note(a);
    if (!note) return std::unexpected(note.error());
    return done(note_save(*scope, std::move(*note)));
  });
  r.add("note_delete", RunOn::Main, [](const Args& a) -> CommandResult {
    auto scope = a.text("scope");
    if (!scope) return std::unexpected(scope.error());
    auto id = a.text("id");
    if (!id) return std::unexpected(id.error());
    return done(note_delete(*scope, *id));
  });
  r.add("notes_clear", RunOn::Main, [](const Args& a) -> CommandResult {
    auto scope = a.text("scope");
    if (!scope) return std::unexpected(scope.error());
    return done(notes_clear(*scope));
  });
  r.add("note_move", RunOn::Main, [](const Args& a) -> CommandResult {
    auto from = a.text("from");
    if (!from) return std::unexpected(from.error());
    auto to = a.text("to");
    if (!to) return std::unexpected(to.error());
    auto note = decode_note(a);
    if (!note) return std::unexpected(note.error());
    return done(note_move(*from, *to, std::move(*note)));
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
