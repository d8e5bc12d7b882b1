#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>

#include "host/device_watch.h"
#include "host/window_wake.h"
#include "test_support.h"

namespace {

using host::WindowWake;

constexpr uint64_t never = UINT64_MAX;
constexpr uint64_t now = 100'000;

// A window waiting at a menu with nothing of its own to do: watched device
// nodes, no controller, the picture shown, no notice.
WindowWake idle() {
    WindowWake wake;
    wake.devices_watched = true;
    wake.last_draw_ms = now - 5000;
    return wake;
}

TEST(WindowWake, AWaitingWindowWakesOnlyForWhatIsDue) {
    struct Case {
        const char* what;
        void (*set)(WindowWake&);
        uint64_t next;
    };
    const Case cases[] = {
        {"nothing due: it sleeps until an event", [](WindowWake&) {}, never},
        {"a device changed a while ago", [](WindowWake& w) { w.devices_changed_ms = now - host::device_settle_ms; },
         never},
        {"a picture to show, the last frame old", [](WindowWake& w) { w.picture_stale = true; },
         now - 5000 + host::window_frame_ms},
        {"a picture to show right after a frame",
         [](WindowWake& w) {
             w.picture_stale = true;
             w.last_draw_ms = now - 4;
         },
         now - 4 + host::window_frame_ms},
        {"a notice in the title",
         [](WindowWake& w) { w.notice_until_ms = now + 3000; }, now + 3000},
        {"a notice over the picture ends first",
         [](WindowWake& w) {
             w.notice_until_ms = now + 4000;
             w.overlay_until_ms = now + 2000;
         },
         now + 2000},
        {"the mark walks to a clicked item", [](WindowWake& w) { w.walking = true; }, now + host::walk_check_ms},
        {"a controller is open", [](WindowWake& w) { w.controllers_open = true; }, now + host::controller_read_ms},
        {"a device node just came",
         [](WindowWake& w) { w.devices_changed_ms = now - 10; }, now + host::device_look_ms},
        {"device nodes not watched", [](WindowWake& w) { w.devices_watched = false; }, now + host::device_fallback_ms},
        {"a notice due before the next look",
         [](WindowWake& w) {
             w.devices_changed_ms = now;
             w.notice_until_ms = now + 1;
         },
         now + 1},
    };
    for (const Case& c : cases) {
        WindowWake wake = idle();
        c.set(wake);
        EXPECT_EQ(host::next_wake_ms(wake, now), c.next) << c.what;
    }
}

TEST(WindowWake, LooksForControllersAWhileAfterADeviceChanged) {
    WindowWake wake = idle();
    EXPECT_FALSE(host::looking_for_devices(wake, now));
    wake.devices_changed_ms = now;
    EXPECT_TRUE(host::looking_for_devices(wake, now + host::device_settle_ms - 1));
    EXPECT_FALSE(host::looking_for_devices(wake, now + host::device_settle_ms));
    wake.devices_watched = false;  // nobody tells: it always looks
    EXPECT_TRUE(host::looking_for_devices(wake, now + 60'000));
}

// Waits up to ten seconds (a loaded machine is slow) for `done`.
template <class Done>
bool eventually(Done done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done();
}

TEST(DeviceWatch, TellsOfNodesMadeRemovedOrChangedAndOfAFolderMadeLater) {
    testing_support::ScratchFolder dev;
    std::filesystem::path input = dev.path() / "input";
    std::atomic<int> told{0};
    host::DeviceWatch watch({dev.path(), input}, [&] { ++told; });
    ASSERT_TRUE(watch.watching());
    auto told_after = [&](auto change) {
        int before = told;
        change();
        return eventually([&] { return told > before; });
    };
    EXPECT_TRUE(told_after([&] { std::ofstream(dev.path() / "hidraw0"); })) << "a node made";
    EXPECT_TRUE(told_after([&] {
        std::filesystem::permissions(dev.path() / "hidraw0", std::filesystem::perms::owner_read);
    })) << "its permissions changed, as the system sets them up";
    EXPECT_TRUE(told_after([&] { std::filesystem::remove(dev.path() / "hidraw0"); })) << "a node removed";
    // The input folder comes with the first input device; what is made in it is told too.
    EXPECT_TRUE(told_after([&] { std::filesystem::create_directory(input); })) << "the folder made";
    EXPECT_TRUE(told_after([&] { std::ofstream(input / "event3"); })) << "a node made in the folder made later";
}

TEST(DeviceWatch, WithNothingToWatchSaysSo) {
    testing_support::ScratchFolder dev;
    host::DeviceWatch watch({dev.path() / "none"}, [] {});
    EXPECT_FALSE(watch.watching());
}

}  // namespace
