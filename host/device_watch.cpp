#include "host/device_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace host {

namespace {

constexpr uint32_t changes = IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO;

}  // namespace

DeviceWatch::DeviceWatch(std::vector<std::filesystem::path> folders, std::function<void()> changed)
    : folders_(std::move(folders)), changed_(std::move(changed)) {
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    stop_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (inotify_ < 0 || stop_ < 0) return;
    for (const auto& folder : folders_) watch(folder);
    if (watching_) thread_ = std::thread([this] { run(); });
}

DeviceWatch::~DeviceWatch() {
    if (thread_.joinable()) {
        uint64_t one = 1;
        (void)!write(stop_, &one, sizeof one);
        thread_.join();
    }
    if (inotify_ >= 0) close(inotify_);
    if (stop_ >= 0) close(stop_);
}

void DeviceWatch::watch(const std::filesystem::path& folder) {
    int wd = inotify_add_watch(inotify_, folder.c_str(), changes | IN_ONLYDIR);
    if (wd < 0) return;
    watched_.emplace_back(wd, folder);
    watching_ = true;
}

void DeviceWatch::run() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{inotify_, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) {
            if (fds[0].revents) return;  // the inotify descriptor failed
            continue;
        }
        bool any = false;
        ssize_t got;
        while ((got = read(inotify_, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                any = true;
                // A watched folder made now (/dev/input when the first
                // input device comes) is watched from now on.
                if ((event->mask & (IN_CREATE | IN_MOVED_TO)) && (event->mask & IN_ISDIR) && event->len > 0) {
                    for (size_t i = 0; i < watched_.size(); ++i) {
                        if (watched_[i].first != event->wd) continue;
                        std::filesystem::path made = watched_[i].second / event->name;
                        for (const auto& folder : folders_)
                            if (folder == made) watch(folder);
                        break;
                    }
                }
            }
        }
        if (any && changed_) changed_();
    }
}

}  // namespace host
