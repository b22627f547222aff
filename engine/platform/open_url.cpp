#include "engine/platform/open_url.h"

#include "engine/core/app_names.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/core/log.h"

namespace bb {
namespace {

std::mutex& openerMutex() {
  static std::mutex m;
  return m;
}

std::string& openerOverride() {
  static std::string s;
  return s;
}

std::string opener() {
  {
    std::lock_guard lock(openerMutex());
    if (!openerOverride().empty()) return openerOverride();
  }
  const std::string name = appNames().envVar("URL_OPENER");
  const char* env = name.empty() ? nullptr : std::getenv(name.c_str());
  return env && *env ? env : "xdg-open";
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
  size_t n = std::strlen(prefix);
  return s.size() >= n && ::strncasecmp(s.c_str(), prefix, n) == 0;
}

// Only async-signal-safe calls between fork and exec: the parent may have other threads.
void writeErrno(int fd, int err) {
  ssize_t unused = ::write(fd, &err, sizeof err);
  (void)unused;
}

}  // namespace

bool isOpenableUrl(const std::string& url) {
  size_t rest;
  if (startsWithNoCase(url, "http://")) {
    rest = 7;
  } else if (startsWithNoCase(url, "https://")) {
    rest = 8;
  } else {
    return false;
  }
  if (url.size() == rest || url[rest] == '/') return false;  // no host
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

void setUrlOpener(const std::string& program) {
  std::lock_guard lock(openerMutex());
  openerOverride() = program;
}

bool openUrl(const std::string& url) {
  if (!isOpenableUrl(url)) {
    // Quoted with escapes so that a hostile address cannot forge log lines.
    std::string shown;
    for (unsigned char c : url.substr(0, 200)) {
      if (c < 0x20 || c == 0x7f) {
        shown += fmt::format("\\x{:02x}", c);
      } else {
        shown += static_cast<char>(c);
      }
    }
    log::warn("refused to open '{}': only http:// and https:// addresses are opened", shown);
    return false;
  }
  std::string program = opener();
  // Built before forking: the child may not allocate.
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};

  // The grandchild reports a failed exec through this pipe; a successful exec closes it (CLOEXEC),
  // so reading end-of-file means the opener is running.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    log::error("cannot open '{}': pipe: {}", url, std::strerror(errno));
    return false;
  }
  pid_t child = ::fork();
  if (child < 0) {
    int e = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    log::error("cannot open '{}': fork: {}", url, std::strerror(e));
    return false;
  }
  if (child == 0) {
    // Double fork: the middle child exits at once and is reaped below; the opener is adopted by
    // init, which reaps it, so no zombie is left however long the browser runs.
    ::close(fds[0]);
    pid_t grandchild = ::fork();
    if (grandchild < 0) {
      writeErrno(fds[1], errno);
      ::_exit(1);
    }
    if (grandchild == 0) {
      ::setsid();  // not tied to our terminal or process group
      ::execvp(argv[0], argv);
      writeErrno(fds[1], errno);
      ::_exit(127);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t n;
  while ((n = ::read(fds[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  ::close(fds[0]);
  if (n > 0) {
    log::error("cannot open '{}' with '{}': {}", url, program, std::strerror(err));
    return false;
  }
  return true;
}

}  // namespace bb
