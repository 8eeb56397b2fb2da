/*
 * Tests the command registry's argument decoding and the event bus. Each table case builds a fresh
 * registry whose four commands bump a shared atomic counter only after every argument has decoded.
 * The case prepares a call from a name and raw JSON text, runs it, and checks either the dumped
 * result or the exact error text. A refused call must leave the counter at zero. The bus test
 * checks delivery to each sink in subscription order, refusal of malformed event names with
 * nothing delivered, and that an unsubscribed sink hears nothing more.
 */
#include "native/app/registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "native/app/events.h"

namespace kova {
namespace {

// A registry with one command of each argument shape the catalogue uses.
Registry make_registry(std::atomic<int>* runs) {
  // Each handler returns on the first argument that fails to decode, so the counter only moves
  // when the whole call was accepted. The returned JSON echoes the decoded value for the table to
  // compare.
  Registry r;
  r.add("set_flag", RunOn::Main, [runs](const Args& a) -> CommandResult {
    auto v = a.boolean("active");
    if (!v) return std::unexpected(v.error());
    ++*runs;
    return Json(*v);
  });
  r.add("set_width", RunOn::Main, [runs](const Args& a) -> CommandResult {
    auto w = a.u32("width");
    if (!w) return std::unexpected(w.error());
    ++*runs;
    return Json(*w);
  });
  // opt_boolean yields an empty optional when the key is missing or null, or when the argument
  // text is empty or null; this handler turns that into the string "keep", while {"left":false}
  // gives false.
  r.add("summon", RunOn::Main, [runs](const Args& a) -> CommandResult {
    auto left = a.opt_boolean("left");
    if (!left) return std::unexpected(left.error());
    ++*runs;
    return left->has_value() ? Json(**left) : Json("keep");
  });
  r.add("save", RunOn::Main, [runs](const Args& a) -> CommandResult {
    auto scope = a.text("scope");
    if (!scope) return std::unexpected(scope.error());
    // decode hands the raw member to the given parser, and the parser's error string comes back
    // wrapped with the key and command name, as the `save` case "missing field `id`" shows.
    auto note =
        a.decode<std::string>("note", [](const Json& j) -> std::expected<std::string, std::string> {
          if (!j.is_object()) return std::unexpected("expected a note");
          if (!j.contains("id")) return std::unexpected("missing field `id`");
          return j["id"].get<std::string>();
        });
    if (!note) return std::unexpected(note.error());
    ++*runs;
    return Json(*scope + "/" + *note);
  });
  return r;
}

// Errors can come from either step: an unknown name or unusable argument text from prepare, or a
// bad argument from the handler during run. Both are returned unchanged so one table covers them.
CommandResult dispatch_sync(const Registry& r, std::string_view name, std::string_view args) {
  auto call = r.prepare(name, args);
  if (!call) return std::unexpected(call.error());
  return call->run();
}

TEST(Registry, DecodesArgumentsOrNamesTheBadOne) {
  static const struct {
    const char* command;
    const char* args;
    const char* ok;     // expected result dump, or nullptr
    const char* error;  // expected error, or nullptr
  } kCases[] = {
      {"set_flag", R"({"active":true})", "true", nullptr},
      {"set_flag", R"({"active":true,"extra":1})", "true", nullptr},
      {"set_flag", R"({})", nullptr,
       "invalid args `active` for command `set_flag`: missing field `active`"},
      {"set_flag", R"({"active":"yes"})", nullptr,
       "invalid args `active` for command `set_flag`: invalid type: string \"yes\", expected a "
       "boolean"},
      {"set_width", R"({"width":120})", "120", nullptr},
      {"set_width", R"({"width":12.5})", nullptr,
       "invalid args `width` for command `set_width`: invalid type: floating point `12.5`, "
       "expected u32"},
      {"set_width", R"({"width":-1})", nullptr,
       "invalid args `width` for command `set_width`: invalid value: integer `-1`, expected u32"},
      {"set_width", R"({"width":4294967296})", nullptr,
       "invalid args `width` for command `set_width`: invalid value: integer `4294967296`, "
       "expected u32"},
      // A command whose only parameter is optional needs no argument object at all.
      {"summon", "", "\"keep\"", nullptr},
      {"summon", "null", "\"keep\"", nullptr},
      {"summon", R"({"left":null})", "\"keep\"", nullptr},
      {"summon", R"({"left":false})", "false", nullptr},
      {"summon", R"({"left":1})", nullptr,
       "invalid args `left` for command `summon`: invalid type: integer `1`, expected a boolean"},
      // Parameters are decoded in order: the first bad one is named.
      {"save", R"({"note":{"id":"a"}})", nullptr,
       "invalid args `scope` for command `save`: missing field `scope`"},
      {"save", R"({"scope":"sticky","note":{}})", nullptr,
       "invalid args `note` for command `save`: missing field `id`"},
      {"save", R"({"scope":"sticky","note":{"id":"a","id":"b"}})", nullptr,
       "invalid args `note` for command `save`: duplicate field `id`"},
      {"save", R"({"scope":"sticky","scope":"trash","note":{"id":"a"}})", nullptr,
       "invalid args `scope` for command `save`: duplicate field `scope`"},
      // A duplicate in one member does not spoil the others.
      {"save", R"({"scope":"sticky","note":{"id":"a"},"other":{"k":1,"k":2}})", "\"sticky/a\"",
       nullptr},
      {"save", R"({"scope":"sticky","note":{"id":"a","pos":[{"x":1},{"x":2}]}})", "\"sticky/a\"",
       nullptr},
      {"save", "[1,2]", nullptr,
       "invalid args for command `save`: invalid type: sequence, expected an argument object"},
      {"save", "{", nullptr, "invalid args for command `save`: malformed JSON"},
      {"nope", "{}", nullptr, "unknown command `nope`"},
  };
  for (const auto& c : kCases) {
    // A new counter and registry for each case, so a count of 1 or 0 belongs to this case alone.
    std::atomic<int> runs = 0;
    Registry r = make_registry(&runs);
    CommandResult res = dispatch_sync(r, c.command, c.args);
    // Set after the call but before the assertions, so each failure below is labelled with the
    // command and its argument text.
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    if (c.ok) {
      ASSERT_TRUE(res.has_value()) << res.error();
      EXPECT_EQ(res->dump(), c.ok);
      EXPECT_EQ(runs, 1);
    } else {
      // On an unexpected success the streamed dump shows what the handler returned.
      ASSERT_FALSE(res.has_value()) << res->dump();
      EXPECT_EQ(res.error(), c.error);
      EXPECT_EQ(runs, 0) << "a refused call must not run the command";
    }
  }
}

TEST(EventBus, DeliversToEverySinkAndRefusesBadNames) {
  EventBus bus;
  std::vector<std::string> got;
  // Only the first subscription's handle is kept; it is needed later to unsubscribe sink a, while
  // sink b stays for the whole test.
  auto a = bus.subscribe(
      [&](const std::string& n, const Json& p) { got.push_back("a:" + n + p.dump()); });
  bus.subscribe([&](const std::string& n, const Json& p) { got.push_back("b:" + n + p.dump()); });
  ASSERT_TRUE(bus.emit("notes-changed", Json{{"source", "sticky"}}).has_value());
  // Both sinks get the same event, a before b, matching the order they subscribed.
  EXPECT_EQ(got, (std::vector<std::string>{R"(a:notes-changed{"source":"sticky"})",
                                           R"(b:notes-changed{"source":"sticky"})"}));
  got.clear();
  // Empty names, spaces, non-ASCII letters, dots and control characters are refused; the check
  // after the loop shows a refused emit reaches no sink.
  for (const char* bad : {"", "notes changed", "é", "a.b", "x\n"}) {
    EXPECT_FALSE(bus.emit(bad, nullptr).has_value()) << bad;
  }
  EXPECT_TRUE(got.empty());
  // Letters of both cases, digits, slash, colon, underscore and hyphen are accepted together in
  // one name.
  for (const char* good : {"a/b:c_d-E9"}) EXPECT_TRUE(bus.emit(good, nullptr).has_value());
  bus.unsubscribe(a);
  got.clear();
  ASSERT_TRUE(bus.emit("x", nullptr).has_value());
  // Only sink b remains, and a null payload dumps as "null".
  EXPECT_EQ(got, (std::vector<std::string>{"b:xnull"}));
}

}  // namespace
}  // namespace kova
