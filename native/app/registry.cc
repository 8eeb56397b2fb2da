/*
 * Decodes command argument text into Args and dispatches named commands. Args::parse first rejects
 * text nested too deeply, then parses with a callback that records duplicate keys per top-level
 * member, and accepts only an object, null or blank text. Each typed getter goes through decode,
 * which checks for a duplicate, then for presence, then runs its type check, and wraps any reason
 * in the "invalid args" message. Registry maps each name to its RunOn and handler. prepare parses
 * text for the bridge, while call wraps an already built Json, so call skips the depth and
 * duplicate checks.
 */
#include "native/app/registry.h"

#include <limits>
#include <set>
#include <vector>

namespace kova {

namespace {

// For example, set_dock_edge becomes `set_dock_edge`.
std::string ticked(std::string_view s) { return "`" + std::string(s) + "`"; }

std::string invalid_type(const Json& j, std::string_view expected) {
  return "invalid type: " + json_type_phrase(j) + ", expected " + std::string(expected);
}

}  // namespace

// Counts open brackets outside strings. A backslash skips the next character, so an escaped quote
// does not end a string. A closer at depth 0 is ignored, so a stray "]" cannot underflow the
// count. Example with max_depth 2: "[[[" returns true at the third bracket, while "[\"[[[\"]"
// reaches depth 1 only.
bool json_too_deep(std::string_view text, size_t max_depth) {
  size_t depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Returns as soon as the limit is passed, without scanning the rest.
      if (++depth > max_depth) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

std::expected<Args, std::string> Args::parse(std::string_view command, std::string_view text) {
  Args args;
  args.command_ = std::string(command);
  size_t first = text.find_first_not_of(" \t\r\n");
  // Blank text yields an empty object, so every required getter then reports a missing field.
  if (first == std::string_view::npos) return args;
  // Checked before Json::parse, so over-deep text never reaches the parser.
  if (json_too_deep(text)) {
    return std::unexpected("invalid args for command " + ticked(command) + ": nested deeper than " +
                           std::to_string(kMaxJsonDepth) + " levels");
  }

  // A stack of key sets, one per open object (arrays push an empty marker that is never
  // checked). The parser callback sees every key before it is stored, so duplicates that
  // the JSON library would silently merge are caught here.
  struct Frame {
    bool object;
    std::set<std::string> keys;
  };
  std::vector<Frame> stack;
  std::string member;  // the top-level key whose value is being parsed
  auto& dups = args.duplicates_;
  Json::parser_callback_t cb = [&](int, Json::parse_event_t ev, Json& parsed) {
    switch (ev) {
      case Json::parse_event_t::object_start:
        stack.push_back({true, {}});
        break;
      case Json::parse_event_t::array_start:
        stack.push_back({false, {}});
        break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        if (!stack.empty()) stack.pop_back();
        break;
      case Json::parse_event_t::key: {
        std::string key = parsed.get<std::string>();
        // A stack size of 1 means the key belongs to the outer object, so it names the member that
        // any later duplicate is charged to.
        if (stack.size() == 1) member = key;
        // A duplicate at any depth is charged to its top-level member. For example, {"a":1,"a":2}
        // records a→a, and {"a":{"x":1,"x":2}} records a→x. Only the first duplicate per member is
        // kept.
        if (!stack.empty() && stack.back().object && !stack.back().keys.insert(key).second) {
          if (!dups.contains(member)) dups.emplace(member, key);
        }
        break;
      }
      default:
        break;
    }
    // Returning true keeps every value, so the callback only observes the parse and never filters
    // it.
    return true;
  };
  // With exceptions off, malformed text gives a discarded value instead of throwing.
  Json parsed = Json::parse(text, cb, /*allow_exceptions=*/false);
  if (parsed.is_discarded())
    return std::unexpected("invalid args for command " + ticked(command) + ": malformed JSON");
  // The text "null" is treated like blank text.
  if (parsed.is_null()) return args;
  if (!parsed.is_object()) {
    return std::unexpected("invalid args for command " + ticked(command) + ": " +
                           invalid_type(parsed, "an argument object"));
  }
  args.object_ = std::move(parsed);
  return args;
}

// Unlike parse, a non-object here, including the default null, silently becomes an empty object,
// and duplicates are never recorded.
Args Args::from_json(std::string_view command, Json object) {
  Args args;
  args.command_ = std::string(command);
  if (object.is_object()) args.object_ = std::move(object);
  return args;
}

std::string Args::fail(std::string_view key, std::string_view reason) const {
  // For example: "invalid args `width` for command `update_workspace_visible_width`: missing field
  // `width`".
  return "invalid args " + ticked(key) + " for command " + ticked(command_) + ": " +
         std::string(reason);
}

std::optional<std::string> Args::duplicate_reason(std::string_view key) const {
  auto it = duplicates_.find(key);
  if (it == duplicates_.end()) return std::nullopt;
  return "duplicate field " + ticked(it->second);
}

const Json* Args::raw(std::string_view key) const {
  // A member with a duplicate reads as absent here, so decode must check duplicate_reason before
  // raw to report it.
  if (duplicates_.contains(key)) return nullptr;
  auto it = object_.find(std::string(key));
  if (it == object_.end()) return nullptr;
  return &*it;
}

bool Args::present(std::string_view key) const {
  const Json* j = raw(key);
  // Null counts as absent here, but raw still returns it, so a required getter on a null member
  // gives a type error rather than "missing field".
  return j && !j->is_null();
}

std::expected<std::string, std::string> Args::text(std::string_view key) const {
  return decode<std::string>(key, [](const Json& j) -> std::expected<std::string, std::string> {
    if (!j.is_string()) return std::unexpected(invalid_type(j, "a string"));
    return j.get<std::string>();
  });
}

std::expected<bool, std::string> Args::boolean(std::string_view key) const {
  return decode<bool>(key, [](const Json& j) -> std::expected<bool, std::string> {
    if (!j.is_boolean()) return std::unexpected(invalid_type(j, "a boolean"));
    return j.get<bool>();
  });
}

std::expected<uint32_t, std::string> Args::u32(std::string_view key) const {
  return decode<uint32_t>(key, [](const Json& j) -> std::expected<uint32_t, std::string> {
    // Example: 7 passes; -1 and 4294967296 give "invalid value"; 12.5, strings and booleans give
    // "invalid type".
    if (j.is_number_unsigned() && j.get<uint64_t>() <= std::numeric_limits<uint32_t>::max()) {
      return static_cast<uint32_t>(j.get<uint64_t>());
    }
    if (j.is_number_integer() && !j.is_number_unsigned()) {
      return std::unexpected("invalid value: " + json_type_phrase(j) + ", expected u32");
    }
    if (j.is_number_unsigned()) {
      return std::unexpected("invalid value: " + json_type_phrase(j) + ", expected u32");
    }
    return std::unexpected(invalid_type(j, "u32"));
  });
}

std::expected<double, std::string> Args::number(std::string_view key) const {
  return decode<double>(key, [](const Json& j) -> std::expected<double, std::string> {
    if (!j.is_number()) return std::unexpected(invalid_type(j, "a number"));
    return j.get<double>();
  });
}

std::expected<std::optional<std::string>, std::string> Args::opt_text(std::string_view key) const {
  // Duplicates are checked first because present reports a duplicated member as absent, and
  // without this check the member would read as missing instead of failing.
  if (!duplicates_.contains(key) && !present(key)) return std::optional<std::string>();
  auto v = text(key);
  if (!v) return std::unexpected(v.error());
  return std::optional<std::string>(std::move(*v));
}

std::expected<std::optional<bool>, std::string> Args::opt_boolean(std::string_view key) const {
  if (!duplicates_.contains(key) && !present(key)) return std::optional<bool>();
  auto v = boolean(key);
  if (!v) return std::unexpected(v.error());
  return std::optional<bool>(*v);
}

void Registry::add(std::string name, RunOn run_on, Handler handler) {
  // operator[] replaces any entry that already has this name.
  commands_[std::move(name)] = Entry{run_on, std::move(handler)};
}

bool Registry::has(std::string_view name) const { return commands_.contains(name); }

std::optional<RunOn> Registry::run_on(std::string_view name) const {
  auto it = commands_.find(name);
  if (it == commands_.end()) return std::nullopt;
  return it->second.run_on;
}

std::expected<PreparedCall, std::string> Registry::prepare(std::string_view name,
                                                           std::string_view args_text) const {
  auto it = commands_.find(name);
  if (it == commands_.end()) return std::unexpected("unknown command " + ticked(name));
  // Only parses here and does not run the handler, so it can run on any thread.
  auto args = Args::parse(name, args_text);
  if (!args) return std::unexpected(args.error());
  // The handler is copied into the PreparedCall, so a later add that replaces this command does
  // not change a call already prepared.
  return PreparedCall{it->second.run_on, it->second.handler, std::move(*args)};
}

CommandResult Registry::call(std::string_view name, const Json& args) const {
  auto it = commands_.find(name);
  if (it == commands_.end()) return std::unexpected("unknown command " + ticked(name));
  // Runs the handler inline on the calling thread whatever its RunOn.
  return it->second.handler(Args::from_json(name, args));
}

}  // namespace kova
