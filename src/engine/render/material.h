// A surface look shared by mesh renderers (the tile materials of each colour scheme): colour, picture, glow.
#pragma once

#include <glm/glm.hpp>

#include <map>
#include <memory>
#include <string>

#include "engine/render/color.h"

namespace engine {

class Sprite;

// Held by std::shared_ptr: renderers that share a material change colour together when it changes.
class Material {
public:
    Material() = default;
    Material(std::string name, Color base_color) : name(std::move(name)), base_color(base_color) {}
    static std::shared_ptr<Material> make(std::string name, Color base_color) {
        return std::make_shared<Material>(std::move(name), base_color);
    }

    std::string name;
    Color base_color = k_white;
    std::shared_ptr<Sprite> texture;  // optional picture, multiplied by base_color
    glm::vec3 emission{0.0f};         // added light, 0 to 1 per channel
    bool unlit = false;               // drawn in its flat colour, without the light

    // Named float properties the look reads ("_Glow", "_Speed"); unknown names read `fallback`.
    void set_float(const std::string& key, float value) { m_floats[key] = value; }
    float get_float(const std::string& key, float fallback = 0.0f) const {
        auto it = m_floats.find(key);
        return it == m_floats.end() ? fallback : it->second;
    }
    const std::map<std::string, float>& floats() const { return m_floats; }

private:
    std::map<std::string, float> m_floats;
};

}  // namespace engine
