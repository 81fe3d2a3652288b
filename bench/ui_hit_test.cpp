// A tap's hit test over a song list of 10 and of 1,000 rows (each row a button with a picture, a title, a heart
// and stars, as the menu's): a long list should cost what its visible rows cost.
#include <benchmark/benchmark.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_rect.h"

namespace {

engine::UiRect* element(engine::SceneObject* parent, const char* name, glm::vec2 centre, glm::vec2 size) {
    auto* o = parent->create_child(name);
    auto* r = o->add_component<engine::UiRect>();
    r->place({0, 0}, centre - size * 0.5f, size);
    o->add_component<engine::Image>();
    return r;
}

void BM_TapHitTestInAList(benchmark::State& state) {
    engine::HeadlessBackend hb;
    engine::Scene& scene = hb.world().create_scene("bench");
    engine::SceneObject* canvas = scene.create_object("Canvas");
    canvas->add_component<engine::Canvas>();
    engine::UiRect* viewport = element(canvas, "list", {270, 480}, {540, 800});
    auto* list = viewport->object()->add_component<engine::ScrollList>();
    list->content = viewport->object()->create_child("content");
    list->content->add_component<engine::UiRect>();
    list->spacing = 10.0f;
    for (int i = 0; i < state.range(0); ++i) {
        engine::UiRect* row = element(list->content, "row", {270, 0}, {500, 100});
        row->object()->add_component<engine::Button>();
        element(row->object(), "disc", {-200, 0}, {80, 80});
        element(row->object(), "title", {0, 20}, {200, 30});
        element(row->object(), "heart", {200, 0}, {40, 40})->object()->add_component<engine::Button>();
        for (int s = 0; s < 3; ++s) element(row->object(), "star", {-40.0f + 40.0f * static_cast<float>(s), -30}, {30, 30});
    }
    hb.step();  // the rows are laid out
    const glm::vec2 tap = engine::UiEvents::screen_center_of(*list->content->children().front());
    for (auto _ : state) benchmark::DoNotOptimize(hb.world().ui_events().find_button_at(tap));
}
BENCHMARK(BM_TapHitTestInAList)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
