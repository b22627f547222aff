#pragma once
// Writing a whole file so that readers only ever see the old content or the new one: the text
// goes to a temporary file beside the target, reaches the disk, and is renamed over it.
#include <string>

namespace bb {

// False, with the reason in `error` ("cannot write report.json: No such file or directory"),
// when any step fails; the target is then untouched and no temporary file is left behind.
bool writeFileAtomically(const std::string& path, const std::string& text, std::string* error = nullptr);

}  // namespace bb
