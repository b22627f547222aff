#pragma once
// Opens a web address in the player's browser through the desktop's opener (xdg-open).
#include <string>

namespace bb {

// Only http:// and https:// addresses with a host and without control characters are opened;
// anything else (file:, javascript:, a leading space, an embedded newline) is refused with a
// warning. The address reaches the opener as one argument, never through a shell. Returns once the
// opener has started, without waiting for it; false when refused or when it could not be started.
bool openUrl(const std::string& url);

// The check openUrl applies, for callers that want to grey out a link.
bool isOpenableUrl(const std::string& url);

// The program run to open addresses (looked up on PATH unless it holds a '/'). An empty value
// restores the default: $PREFIX_URL_OPENER (see AppNames) when set, else xdg-open. Tests point this at a script.
void setUrlOpener(const std::string& program);

}  // namespace bb
