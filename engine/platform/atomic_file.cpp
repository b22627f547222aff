#include "engine/platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace bb {

bool writeFileAtomically(const std::string& path, const std::string& text, std::string* error) {
  namespace fs = std::filesystem;
  std::string temp = path + ".tmp-XXXXXX";
  bool tempMade = false;
  // fd: still open (closed here), or -1.
  auto fail = [&](const char* step, int fd) {
    const int e = errno;
    if (fd >= 0) ::close(fd);
    if (tempMade) ::unlink(temp.c_str());
    if (error) *error = "cannot write " + path + " (" + step + "): " + std::strerror(e);
    return false;
  };
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return fail("create a temporary file", -1);
  tempMade = true;
  for (std::size_t done = 0; done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("write", fd);
    done += static_cast<std::size_t>(n);
  }
  // On disk before the rename makes it the real file, or a power cut could leave it empty.
  if (::fsync(fd) != 0) return fail("sync", fd);
  if (::close(fd) != 0) return fail("close", -1);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("rename", -1);
  const fs::path dir = fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);  // the new name lives in the folder
    ::close(dfd);
  }
  return true;
}

}  // namespace bb
