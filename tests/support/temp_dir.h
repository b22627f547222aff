#pragma once
// Where tests write their files. Each run of a test program gets its own folder under the
// system's temporary folder (made on first use, removed with everything in it when the program
// ends), and each test or fixture a fresh folder inside that. Nothing is written to a fixed name
// in the shared temporary folder, so runs side by side (ctest starts every test as a process of
// its own, several at once) and other programs' files never meet.
//
// Pictures a test writes for a person to look at go to shotsDir(): $BONEBOX_SHOTS when set (and
// kept there), else the run's folder (and gone with it).
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace bb::test {

namespace detail {

class RunFolder {
 public:
  static const std::filesystem::path& path() {
    static RunFolder folder;
    return folder.path_;
  }

 private:
  RunFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bonebox-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
      std::perror("cannot make the test run's temporary folder");
      std::abort();
    }
    path_ = tmpl;
  }
  ~RunFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::filesystem::path path_;
};

}  // namespace detail

// This run's own folder.
inline const std::filesystem::path& runTempDir() { return detail::RunFolder::path(); }

// A fresh, empty folder below runTempDir(), removed with its contents (whatever a test did to its
// permissions) when the guard goes.
class TempDir {
 public:
  explicit TempDir(const std::string& label = "dir") {
    static std::atomic<int> count{0};
    path_ = runTempDir() / (label + "-" + std::to_string(count++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Writes a file in the folder and returns its path.
  std::string write(const std::string& name, const std::string& text) const {
    const std::filesystem::path p = path_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

 private:
  std::filesystem::path path_;
};

// The folder for pictures written to be looked at, made when missing.
inline std::filesystem::path shotsDir(const std::string& name) {
  const char* env = std::getenv("BONEBOX_SHOTS");
  const std::filesystem::path dir = env && *env ? std::filesystem::path(env) / name : runTempDir() / "shots" / name;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

}  // namespace bb::test
