#include "host/error_box.h"

#include <SDL.h>
#include <unistd.h>

#include <string>

namespace host {

bool errors_unseen() { return ::isatty(STDERR_FILENO) == 0; }

void show_error_box(std::string_view text) {
    // The text as a terminal shows it: DOS line ends become plain ones, and
    // the blank lines around it go.
    std::string message;
    for (char c : text)
        if (c != '\r') message += c;
    size_t first = message.find_first_not_of(" \n");
    if (first == std::string::npos) return;
    message = message.substr(first, message.find_last_not_of(" \n") + 1 - first);
    // Long lines broken at spaces, so the box fits a small screen.
    constexpr size_t width = 60;
    size_t line_start = 0, last_space = std::string::npos;
    for (size_t i = 0; i < message.size(); ++i) {
        if (message[i] == '\n') {
            line_start = i + 1;
            last_space = std::string::npos;
        } else if (message[i] == ' ') {
            last_space = i;
        }
        if (i - line_start >= width && last_space != std::string::npos && last_space > line_start) {
            message[last_space] = '\n';
            line_start = last_space + 1;
            last_space = std::string::npos;
        }
    }
    // SDL shows the box without being started; on failure (no display) the
    // line on standard error is all there is.
    (void)SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Hideout", message.c_str(), nullptr);
}

}  // namespace host
