#pragma once
// The one error type for content that cannot be loaded: a file that is missing, is not valid JSON, or
// holds a value the loader cannot use. It names the file and the key so that whoever wrote the
// content can go straight to the line, and it is an exception rather than a crash or a silent
// default because bad content must be visible the moment it is loaded.
//
// Below it, the two reading steps every content loader shares (read the file, parse JSON with
// comments), so that all loaders report the same faults in the same words.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bb {

struct AssetError : std::runtime_error {
  // key is a path into the file such as "sprites.knife.rows[3]"; empty when the whole file is at
  // fault (unreadable, not JSON). The message reads "FILE: KEY: what" (or "FILE: what").
  AssetError(std::string fileName, std::string keyPath, const std::string& what)
      : std::runtime_error(format(fileName, keyPath, what)),
        file(std::move(fileName)),
        key(std::move(keyPath)),
        reason(what) {}

  std::string file;
  std::string key;
  std::string reason;  // the "what" part alone, for callers that show file and key themselves

 private:
  static std::string format(const std::string& file, const std::string& key, const std::string& what) {
    return key.empty() ? file + ": " + what : file + ": " + key + ": " + what;
  }
};

// Content files are small; the cap keeps a wrong path (a device, a huge log) from eating memory.
inline constexpr size_t kMaxAssetFileBytes = 64u << 20;

// The whole file as text, or AssetError(path, "", why) when it cannot be read.
inline std::string readAssetText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AssetError(path, "", std::string("cannot open file: ") + std::strerror(errno));
  std::string text;
  char buffer[1 << 16];
  while (in) {
    in.read(buffer, sizeof buffer);
    text.append(buffer, static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxAssetFileBytes) throw AssetError(path, "", "file is larger than 64 MB");
  }
  if (in.bad()) throw AssetError(path, "", "read error");
  return text;
}

// What content readers share: failing with the file and key, and refusing keys they do not know
// (a misspelt key would otherwise be silently ignored).
struct AssetReader {
  const std::string& file;

  [[noreturn]] void fail(const std::string& key, const std::string& what) const { throw AssetError(file, key, what); }

  void onlyKeys(const nlohmann::json& object, const std::string& key,
                std::initializer_list<std::string_view> allowed) const {
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) {
        std::string list;
        for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
        fail(key.empty() ? it.key() : key + "." + it.key(), "unknown key (expected one of: " + list + ")");
      }
    }
  }
};

// Parses JSON with comments allowed. A syntax error becomes AssetError(file, "line L, column C", what); a key
// written twice in one object is an error too, because the parser would silently keep only the last
// one and a sprite or sound would vanish without a word.
inline nlohmann::json parseAssetJson(std::string_view text, const std::string& file) {
  struct Level {
    bool isObject;
    std::string key;  // current key, for objects
    int index = 0;    // current element, for arrays
    std::set<std::string> seen;
  };
  std::vector<Level> levels;
  auto pathTo = [&levels](const std::string& last) {
    std::string path;
    for (const Level& l : levels) {
      if (&l == &levels.back()) break;
      if (l.isObject) {
        path += (path.empty() ? "" : ".") + l.key;
      } else {
        // Appended piece by piece: "[" + std::to_string(...) makes GCC 12 at -O3 warn of an
        // overlapping copy inside std::string that cannot happen (a false -Wrestrict).
        path += '[';
        path += std::to_string(l.index);
        path += ']';
      }
    }
    return path.empty() ? last : path + "." + last;
  };
  auto elementDone = [&levels] {
    if (!levels.empty() && !levels.back().isObject) ++levels.back().index;
  };
  using Event = nlohmann::json::parse_event_t;
  nlohmann::json::parser_callback_t callback = [&](int, Event event, nlohmann::json& parsed) {
    switch (event) {
      case Event::object_start:
        levels.push_back({true, {}, 0, {}});
        break;
      case Event::array_start:
        levels.push_back({false, {}, 0, {}});
        break;
      case Event::object_end:
      case Event::array_end:
        if (!levels.empty()) levels.pop_back();
        elementDone();
        break;
      case Event::key:
        if (!levels.empty() && parsed.is_string()) {
          Level& l = levels.back();
          l.key = parsed.get<std::string>();
          if (!l.seen.insert(l.key).second) throw AssetError(file, pathTo(l.key), "key appears twice");
        }
        break;
      case Event::value:
        elementDone();
        break;
    }
    return true;
  };
  // The parser takes a NUL byte for the end of the text, so whatever follows one would pass unread.
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos)
    throw AssetError(file, "byte " + std::to_string(nul + 1), "not valid JSON: a NUL byte in the file");
  try {
    return nlohmann::json::parse(text.begin(), text.end(), callback, true, true);
  } catch (const nlohmann::json::parse_error& e) {
    // The key is where the fault is, as an editor shows it; the reason is the parser's own words
    // without its exception-id prefix.
    size_t line = 1, column = 1;
    for (size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    std::string what = e.what();
    const size_t cut = what.find(": ");
    if (cut != std::string::npos) what = what.substr(cut + 2);
    throw AssetError(file, "line " + std::to_string(line) + ", column " + std::to_string(column),
                     "not valid JSON: " + what);
  } catch (const nlohmann::json::out_of_range& e) {
    // A number too large for a double ("1e400"): the parser's other error type, which must not
    // escape as anything but AssetError. It carries no position; the key being read says where.
    std::string key;
    if (!levels.empty()) {
      const Level& l = levels.back();
      key = l.isObject ? pathTo(l.key) : pathTo("");
      if (!l.isObject) key = (key.empty() ? "" : key.substr(0, key.size() - 1)) + "[" + std::to_string(l.index) + "]";
    }
    std::string what = e.what();
    const size_t cut = what.find("] ");
    if (cut != std::string::npos) what = what.substr(cut + 2);
    throw AssetError(file, key, "not valid JSON: " + what);
  }
}

}  // namespace bb
