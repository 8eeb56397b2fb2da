/*
 * Drives the store commands through the same prepare-then-run path a page's call uses, inside a
 * temporary home whose notes folder starts empty. The tests check that all ten commands run on the
 * main thread and that malformed arguments return the exact error for the first bad key while
 * writing nothing. They also cover a save, list, move, delete, clear and index round trip, and
 * check that open_url refuses non-web links but passes accepted ones to a fake opener found on
 * PATH. A second fixture wires a bus and records every event to check the conflict and
 * unreadable-file notices.
 */
#include "native/app/store_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "native/store/store.h"
#include "native/store/test_home.h"

namespace kova {
namespace {

class StoreCommands : public testing_support::TempHome {
 protected:
  // The base fixture sets up the temporary home first; the registry here has no bus, so no notices
  // are emitted.
  void SetUp() override {
    TempHome::SetUp();
    register_store_commands(registry_);
  }

  // Goes through the argument parser, as a page's call does.
  CommandResult call(std::string_view name, std::string_view args) {
    // prepare parses the argument text itself, so malformed JSON and duplicate keys are caught as
    // they would be for a page.
    auto prepared = registry_.prepare(name, args);
    if (!prepared) return std::unexpected(prepared.error());
    return prepared->run();
  }

  Registry registry_;
};

TEST_F(StoreCommands, RegisteredOnTheMainThread) {
  for (const char* name :
       {"notes_list", "note_save", "note_delete", "notes_clear", "note_move", "rebuild_index",
        "open_notes_dir", "tevra_dir_path", "open_url", "app_version"}) {
    EXPECT_EQ(registry_.run_on(name), RunOn::Main) << name;
  }
  // Empty argument text is accepted by a command that takes no arguments.
  EXPECT_EQ(call("app_version", "")->get<std::string>(), "1.1.0");
  // A null argument text is accepted too, and the reported folder is the fixture's notes folder.
  EXPECT_EQ(call("tevra_dir_path", "null")->get<std::string>(), notes().string());
}

TEST_F(StoreCommands, MalformedArgumentsNameTheKeyAndWriteNothing) {
  // The rows cover missing keys, wrong number types, null where a string is needed, duplicate keys
  // at two depths, a path-like id, a scope in the wrong case or not known, and a non-string id.
  static const struct {
    const char* command;
    const char* args;
    const char* error;
  } kCases[] = {
      {"note_save", R"({"note":{"id":"a"}})",
       "invalid args `scope` for command `note_save`: missing field `scope`"},
      {"note_save", R"({"scope":"sticky","note":{"text":"x"}})",
       "invalid args `note` for command `note_save`: missing field `id`"},
      {"note_save", R"({"scope":"sticky","note":{"id":"a","height":61.5}})",
       "invalid args `note` for command `note_save`: invalid type: floating point `61.5`, expected "
       "u32"},
      {"note_save", R"({"scope":"sticky","note":{"id":"a","due":null}})",
       "invalid args `note` for command `note_save`: invalid type: null, expected a string"},
      {"note_save", R"({"scope":"sticky","note":{"id":"a","text":"x","text":"y"}})",
       "invalid args `note` for command `note_save`: duplicate field `text`"},
      {"note_save", R"({"scope":"sticky","note":{"id":"a","freePos":{"x":1,"x":2,"y":3}}})",
       "invalid args `note` for command `note_save`: duplicate field `x`"},
      {"note_save", R"({"scope":"sticky","note":{"id":"../x"}})", "note.id has invalid char: '.'"},
      {"note_move", R"({"from":"sticky","note":{"id":"a"}})",
       "invalid args `to` for command `note_move`: missing field `to`"},
      {"note_move", R"({"from":"sticky","to":"Archive","note":{"id":"a"}})",
       "invalid scope: \"Archive\""},
      {"note_delete", R"({"scope":"sticky","id":5})",
       "invalid args `id` for command `note_delete`: invalid type: integer `5`, expected a string"},
      {"notes_list", R"({"scope":"bin"})", "invalid scope: \"bin\""},
      {"notes_clear", R"({})",
       "invalid args `scope` for command `notes_clear`: missing field `scope`"},
  };
  for (const auto& c : kCases) {
    auto r = call(c.command, c.args);
    ASSERT_FALSE(r) << c.args;
    EXPECT_EQ(r.error(), c.error) << c.args;
  }
  // After all refusals no scope folder holds anything; the error_code overload keeps a missing
  // folder from throwing, and the exists check accepts it.
  for (const char* scope : {"sticky", "workspace", "archive", "trash"}) {
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(notes() / scope, ec) || !fs::exists(notes() / scope)) << scope;
  }
}

TEST_F(StoreCommands, SaveListMoveDeleteThroughTheWire) {
  // Includes an unknown "extra" key, a null height and an array freePos, all of which the save
  // accepts.
  auto saved =
      call("note_save", R"({"scope":"sticky","note":{"id":"n_1","text":"hi","color":"post-red",
      "freePos":[10,20.5],"tilt":-1.5,"height":null,"due":"2025-03-01","extra":true}})");
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_TRUE(saved->is_null());

  // The listing returns the note in the store's key order, shown below.
  auto list = call("notes_list", R"({"scope":"sticky"})");
  ASSERT_TRUE(list) << list.error();
  ASSERT_EQ(list->size(), 1u);
  Json n = (*list)[0];
  std::vector<std::string> keys;
  for (auto it = n.begin(); it != n.end(); ++it) keys.push_back(it.key());
  // Neither height nor extra appears in the listing, while defaults such as hasCheckbox and done
  // do.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "text", "color", "freePos", "tilt", "hasCheckbox",
                                            "done", "due", "dueStart", "dueDeadline", "created",
                                            "updated"}));
  // A two-element freePos array comes back as an object with floating-point x and y, so 10 dumps
  // as 10.0.
  EXPECT_EQ(n["freePos"].dump(), R"({"x":10.0,"y":20.5})");
  // On a first save the created and updated times are equal.
  EXPECT_EQ(n["created"], n["updated"]);

  // The move takes the whole note body, and afterwards the note is listed only in the destination
  // scope.
  ASSERT_TRUE(
      call("note_move", R"({"from":"sticky","to":"trash","note":{"id":"n_1","text":"hi"}})"));
  EXPECT_EQ(call("notes_list", R"({"scope":"sticky"})")->size(), 0u);
  EXPECT_EQ(call("notes_list", R"({"scope":"trash"})")->size(), 1u);
  ASSERT_TRUE(call("note_delete", R"({"scope":"trash","id":"n_1"})"));
  ASSERT_TRUE(call("notes_clear", R"({"scope":"trash"})"));
  EXPECT_EQ(call("notes_list", R"({"scope":"trash"})")->size(), 0u);
  // rebuild_index writes INDEX.md at the top of the notes folder.
  ASSERT_TRUE(call("rebuild_index", ""));
  EXPECT_TRUE(fs::exists(notes() / "INDEX.md"));
}

// open_url is checked against a fake xdg-open that appends its argument count and each argument,
// each followed by "|", to a log file. PATH is narrowed to the fake's folder.
TEST_F(StoreCommands, OpenUrlTakesOnlyWebLinks) {
  fs::path bin = home_ / "bin";
  fs::path log = home_ / "opened.txt";
  write(bin / "xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" >> '" + log.string() + "'\n");
  // The script must be executable to be found and started through PATH.
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  ::setenv("PATH", bin.c_str(), 1);

  static const struct {
    const char* url;
    bool accepted;
  } kCases[] = {
      {"HTTPS://example.com", false},
      {"mailto:a@example.com", false},
      {"file:///etc/passwd", false},
      {" https://example.com", false},
      {"--help https://x", false},
      {"http://", true},
      {"https://example.com/a b;$(touch x)", true},
  };
  std::string expected_log;
  for (const auto& c : kCases) {
    Json args = {{"url", c.url}};
    auto r = call("open_url", args.dump());
    if (c.accepted) {
      EXPECT_TRUE(r) << c.url;
      // An accepted URL should reach the handler as exactly one argument, logged as "1|url|".
      expected_log += std::string("1|") + c.url + "|";
      // Wait for this handler before starting the next so the log keeps the order.
      for (int i = 0; i < 500 && read(log) != expected_log; ++i) ::usleep(10000);
    } else {
      ASSERT_FALSE(r) << c.url;
      EXPECT_EQ(r.error(), "http/https のURLのみ開けます");
    }
  }
  // The log matches only the accepted URLs, in table order.
  EXPECT_EQ(read(log), expected_log);  // one argument each, passed through untouched
  // No file named x was created, so the shell syntax in the accepted URL was never run.
  EXPECT_FALSE(fs::exists(fs::current_path() / "x"));

  ::setenv("PATH", (home_ / "empty").c_str(), 1);
  // With PATH pointing at an empty folder no opener can start, and the OS error text is passed
  // through after "failed to open url: ".
  auto r = call("open_url", R"({"url":"https://example.com"})");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "failed to open url: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace kova

namespace kova {
namespace {

// With a bus: what the pages are told when another program's version of a file was kept, and
// about files that are no notes.
class StoreNotices : public testing_support::TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    register_store_commands(registry_, &bus_);
    // Every event is recorded in order, so tests can check both names and payloads.
    bus_.subscribe([this](const std::string& name, const Json& payload) {
      events_.emplace_back(name, payload);
    });
  }
  // Builds note_save arguments for the sticky scope with a given id and text.
  Json note(const std::string& id, const std::string& text) {
    return Json{{"scope", "sticky"}, {"note", {{"id", id}, {"text", text}, {"color", "p-yellow"}}}};
  }
  Registry registry_;
  EventBus bus_;
  std::vector<std::pair<std::string, Json>> events_;
};

TEST_F(StoreNotices, AConflictCopyIsAnnouncedAndTheScopeReadAgain) {
  ASSERT_TRUE(registry_.call("note_save", note("a", "kova")));
  ASSERT_TRUE(registry_.call("notes_list", Json{{"scope", "sticky"}}));
  // The bus stays silent for the command's own write and for a listing with nothing unreadable.
  EXPECT_TRUE(events_.empty()) << "own saves and listings announce nothing";
  // Rewrites the note file behind the store's back with different text, so the next save meets a
  // version it did not write.
  write(notes() / "sticky" / "a.md", "---\nid: a\ncolor: p-yellow\n---\nchanged elsewhere\n");
  // This save finds the changed file and keeps it as a conflict copy, which yields exactly two
  // events.
  ASSERT_TRUE(registry_.call("note_save", note("a", "kova again")));
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[0].first, "notes-changed");
  // Only the saved note's scope is listed for reloading.
  EXPECT_EQ(events_[0].second, (Json{{"source", "disk"}, {"scopes", {"sticky"}}}));
  EXPECT_EQ(events_[1].first, "disk-notice");
  EXPECT_EQ(events_[1].second["kind"], "conflict");
  EXPECT_EQ(events_[1].second["id"], "a");
  // The copy's id is reported, and a file of that id exists next to the note.
  const std::string copy = events_[1].second["copyId"];
  EXPECT_TRUE(std::filesystem::exists(notes() / "sticky" / (copy + ".md")));
}

TEST_F(StoreNotices, AFileThatIsNoNoteIsReportedOnceWhileItStaysSo) {
  const auto bad = notes() / "sticky" / "bad.md";
  // A .md file without front matter is not a note the store can read.
  write(bad, "just text, no front matter\n");
  const auto unreadable = [&] {
    return std::count_if(events_.begin(), events_.end(), [](const auto& e) {
      return e.first == "disk-notice" && e.second["kind"] == "unreadable";
    });
  };
  // Three listings while the file stays bad give a single notice.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(registry_.call("notes_list", Json{{"scope", "sticky"}}));
  EXPECT_EQ(unreadable(), 1);
  // The notice carries the scope and the file name within it.
  EXPECT_EQ(events_.back().second,
            (Json{{"kind", "unreadable"}, {"scope", "sticky"}, {"file", "bad.md"}}));
  // Reporting leaves the file's content as it was.
  EXPECT_EQ(read(bad), "just text, no front matter\n");
  // Mended, then broken again: told again.
  write(bad, "---\nid: bad\n---\nfixed\n");
  // Listing while the file reads drops it from the reported set.
  ASSERT_TRUE(registry_.call("notes_list", Json{{"scope", "sticky"}}));
  write(bad, "broken again");
  ASSERT_TRUE(registry_.call("notes_list", Json{{"scope", "sticky"}}));
  // The second break is reported again, making two notices in all.
  EXPECT_EQ(unreadable(), 2);
}

}  // namespace
}  // namespace kova
