// The shapes the game draws (tiles, ball, platform, pickups), generated in code and kept on the GPU.
#pragma once

#include <GL/glew.h>

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace engine::gl {

enum class Shape { Box, Sphere, Cylinder, Diamond, Star, Quad, Count };

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv{0.0f};  // v = 0 at the top of a picture
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
};

// Every shape fits the unit cube centred on the origin (-0.5 .. 0.5), so an object's scale is its size.
// Box: edges rounded by a small bevel; Cylinder: axis along y; Diamond: a cut gem, point down; Star: a
// puffed five-pointed star facing +z; Quad: facing +z.
MeshData make_shape(Shape shape);

class MeshLibrary {
public:
    MeshLibrary() = default;
    ~MeshLibrary();
    MeshLibrary(const MeshLibrary&) = delete;
    MeshLibrary& operator=(const MeshLibrary&) = delete;

    // Uploads every shape. Needs a current GL context.
    void create();
    // Binds the shape's vertex array and issues one indexed draw.
    void draw(Shape shape) const;
    std::size_t index_count(Shape shape) const { return m_meshes[static_cast<int>(shape)].count; }

private:
    struct Gpu {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;
    };
    std::array<Gpu, static_cast<int>(Shape::Count)> m_meshes{};
};

}  // namespace engine::gl
