// Tells the window when a device node comes, goes or changes, so that it can
// sleep while it waits and still find a game controller plugged in
// meanwhile: SDL looks for new controllers only when it is asked (it would
// otherwise wake every few seconds to look).
#pragma once

#include <filesystem>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace host {

class DeviceWatch {
public:
    // Watches `folders` (those that exist now, and those among them made
    // later in one that is watched) and calls `changed`, on a thread of its
    // own, after each batch of changes in them.
    DeviceWatch(std::vector<std::filesystem::path> folders, std::function<void()> changed);
    ~DeviceWatch();
    DeviceWatch(const DeviceWatch&) = delete;
    DeviceWatch& operator=(const DeviceWatch&) = delete;

    // False when nothing could be watched (no inotify, no such folder).
    bool watching() const { return watching_; }

    // Where game controllers' device nodes appear: evdev's folder and the
    // one holding hidraw's.
    static std::vector<std::filesystem::path> controller_folders() { return {"/dev", "/dev/input"}; }

private:
    void run();
    void watch(const std::filesystem::path& folder);

    std::vector<std::filesystem::path> folders_;
    std::vector<std::pair<int, std::filesystem::path>> watched_;  // by inotify's watch descriptor
    std::function<void()> changed_;
    int inotify_ = -1;
    int stop_ = -1;  // an eventfd: written to end the thread
    bool watching_ = false;
    std::thread thread_;
};

}  // namespace host
