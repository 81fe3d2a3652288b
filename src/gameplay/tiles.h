// On every tile: its two renderers take the material of the manager's current colour scheme.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"

namespace engine {
class MeshRenderer;
class Material;
class RefMap;
}  // namespace engine

struct GamePlayAuthoring;

class Tiles : public engine::ComponentOf<Tiles> {
public:
    std::vector<std::shared_ptr<engine::Material>> materials;  // by colour scheme, 0..3

    // Every frame, instead of listening for scheme changes: all tiles change in the frame the background does.
    void on_update() override;
    void remap(const engine::RefMap& map) override;

private:
    friend struct GamePlayAuthoring;
    // The tile's own renderers (children of the tile).
    engine::MeshRenderer* firts_tile1 = nullptr;
    engine::MeshRenderer* firts_tile2 = nullptr;
};
