// A file dropped onto the window reaches the app's drop handler, once, with its path, on the main loop.
#include <SDL2/SDL.h>

#include <cstring>
#include <string>
#include <thread>

#include "window_fixture.h"

namespace {

void push_drop(const std::string& path) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.file = static_cast<char*>(SDL_malloc(path.size() + 1));  // SDL frees it after the handler
    std::memcpy(e.drop.file, path.c_str(), path.size() + 1);
    e.drop.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    SDL_PushEvent(&e);
}

using DropTest = desktop_test::WindowTest;

TEST_F(DropTest, ADroppedFileReachesTheDropHandlerWithItsPath) {
    std::vector<std::string> dropped;
    std::thread::id handled_on;
    backend->on_file_dropped = [&](const std::string& path) {
        dropped.push_back(path);
        handled_on = std::this_thread::get_id();
    };
    push_drop("/music/My Song (live).mp3");
    ASSERT_TRUE(backend->frame());
    ASSERT_TRUE(backend->frame());
    EXPECT_EQ(dropped, (std::vector<std::string>{"/music/My Song (live).mp3"}));
    EXPECT_EQ(handled_on, std::this_thread::get_id());

    backend->on_file_dropped = nullptr;  // no handler: the drop is let go
    push_drop("/music/other.mp3");
    EXPECT_TRUE(backend->frame());
}

}  // namespace
