// The command catalogue: named native commands that pages call with a JSON argument
// object, and that answer with one JSON value or one error text.
//
// The registry is transport-independent: the bridge (page_link.h) hands it a command name and
// the raw argument text, and runs the prepared call on the thread its RunOn names. Nothing
// here touches a toolkit.
#pragma once

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "native/base/json.h"

namespace kova {

// Success carries the JSON result (null for "nothing"); failure carries the message text.
using CommandResult = std::expected<Json, std::string>;

// Where a command runs: synchronously on the main thread, in arrival order, or as a task
// on the async runtime.
enum class RunOn { Main, Worker };

// The argument object of one call. Decoding a member gives either its value or the full
// "invalid args `key` for command `name`: reason" message, ready to return.
class Args {
 public:
  // Parses the argument text. Empty text and "null" mean "no argument object". A duplicate
  // key anywhere inside a member makes that member undecodable (and only that member).
  static std::expected<Args, std::string> parse(std::string_view command, std::string_view text);
  static Args from_json(std::string_view command, Json object);

  bool present(std::string_view key) const;  // present and not null
  // The raw member, or nullptr when absent. Members holding a duplicate key report absent
  // here; decode them through the typed getters to get the error.
  const Json* raw(std::string_view key) const;

  std::expected<std::string, std::string> text(std::string_view key) const;
  std::expected<bool, std::string> boolean(std::string_view key) const;
  std::expected<uint32_t, std::string> u32(std::string_view key) const;
  std::expected<double, std::string> number(std::string_view key) const;
  // Optional members: missing or null gives nullopt; a present member of the wrong type fails.
  std::expected<std::optional<std::string>, std::string> opt_text(std::string_view key) const;
  std::expected<std::optional<bool>, std::string> opt_boolean(std::string_view key) const;

  // Runs a custom decoder over a required member. The decoder returns the value or a
  // reason; the reason is wrapped into the "invalid args" message.
  template <typename T, typename F>
  std::expected<T, std::string> decode(std::string_view key, F&& decoder) const {
    if (auto dup = duplicate_reason(key)) return std::unexpected(fail(key, *dup));
    const Json* j = raw(key);
    if (!j) return std::unexpected(fail(key, "missing field `" + std::string(key) + "`"));
    std::expected<T, std::string> r = decoder(*j);
    if (!r) return std::unexpected(fail(key, r.error()));
    return r;
  }

  // The shell's message for a malformed argument.
  std::string fail(std::string_view key, std::string_view reason) const;

 private:
  std::optional<std::string> duplicate_reason(std::string_view key) const;
  std::string command_;
  Json object_ = Json::object();
  std::map<std::string, std::string, std::less<>> duplicates_;  // member key -> duplicated key
};

using Handler = std::function<CommandResult(const Args&)>;

// The deepest nesting of arrays and objects accepted in a bridge message or an argument text;
// real messages nest a few levels.
inline constexpr size_t kMaxJsonDepth = 64;
// True when `text` nests arrays and objects deeper than `max_depth`. Strings are skipped;
// the text need not be valid JSON. Linear, allocates nothing: run it before parsing.
bool json_too_deep(std::string_view text, size_t max_depth = kMaxJsonDepth);

// A call whose command was found and whose argument text was decoded: ready to run on the
// thread its RunOn names.
struct PreparedCall {
  RunOn run_on;
  Handler handler;
  Args args;
  CommandResult run() const { return handler(args); }
};

class Registry {
 public:
  // Registers (or replaces) a command.
  void add(std::string name, RunOn run_on, Handler handler);
  bool has(std::string_view name) const;
  std::optional<RunOn> run_on(std::string_view name) const;

  // Looks the command up and decodes its argument text, on any thread. An unknown name or an
  // unparsable argument text fails with the message to answer.
  std::expected<PreparedCall, std::string> prepare(std::string_view name,
                                                   std::string_view args_text) const;

  // Synchronous call for tests and native callers: runs the handler on this thread whatever
  // its RunOn.
  CommandResult call(std::string_view name, const Json& args = Json()) const;

 private:
  struct Entry {
    RunOn run_on;
    Handler handler;
  };
  std::map<std::string, Entry, std::less<>> commands_;
};

}  // namespace kova
