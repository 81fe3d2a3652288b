// The log windows drawn over the game with Dear ImGui.
#include "engine/desktop/log_window_overlay.h"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <string>

#include "engine/io/log.h"
#include "engine/platform/log_window.h"

namespace engine {

// Shows the open log windows as ImGui windows on top of the finished picture. create() sets up the
// context and both backends, and m_created, set once both have started, gates events, drawing and
// teardown. In each frame handle_event() feeds input first, then draw() builds and renders one
// ImGui frame from log_windows(). The link back to the log windows is close_pressed, which is set
// here and acted on elsewhere.
LogWindowOverlay::~LogWindowOverlay() {
    if (!m_created) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool LogWindowOverlay::create(SDL_Window* window, void* gl_context) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini in the player's folder
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(window, gl_context) || !ImGui_ImplOpenGL3_Init("#version 330")) {
        log::error("Desktop: the log window's immediate-mode UI could not start");
        ImGui::DestroyContext();
        return false;
    }
    m_created = true;
    return true;
}

bool LogWindowOverlay::any_open() const {
    for (const auto& w : log_windows())
        if (w->open) return true;
    return false;
}

bool LogWindowOverlay::handle_event(const SDL_Event& event) {
    if (!m_created) return false;
    // ImGui gets the event before the check for open windows, so it follows the input while none
    // is shown too.
    ImGui_ImplSDL2_ProcessEvent(&event);
    if (!any_open()) return false;
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        // Keyboard and other events fall to the default and reach the game even while a log window
        // is open.
        case SDL_MOUSEMOTION: return io.WantCaptureMouse;
        default: return false;
    }
}

void LogWindowOverlay::draw() {
    if (!m_created || !any_open()) return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    for (const auto& w : log_windows()) {
        if (!w->open) continue;
        // FirstUseEver applies the stored place once per window id, so a window the player has
        // dragged is not pulled back.
        ImGui::SetNextWindowPos(ImVec2(w->position.x, w->position.y), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(ImVec2(w->size.x, w->size.y), ImGuiCond_FirstUseEver);
        // "###id": the window keeps its place and size under its id whatever its title says.
        const std::string label = w->title + "###" + std::to_string(w->window_id);
        if (ImGui::Begin(label.c_str(), nullptr, ImGuiWindowFlags_NoCollapse)) {
            if (ImGui::Button("X")) w->close_pressed = true;
            ImGui::BeginChild("log", ImVec2(0.0f, 0.0f), true, ImGuiWindowFlags_HorizontalScrollbar);
            ImGui::TextUnformatted(w->text.c_str(), w->text.c_str() + w->text.size());
            // Follow the newest line while the view is at the bottom.
            if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
            ImGui::EndChild();
        }
        // End() must follow Begin() even when Begin() returned false; EndChild() pairs with
        // BeginChild() inside the block.
        ImGui::End();
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace engine
