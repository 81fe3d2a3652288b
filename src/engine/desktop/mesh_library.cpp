// Generated meshes: rounded box, sphere, cylinder, gem, star and quad.
#include "engine/desktop/mesh_library.h"

#include <cmath>
#include <numbers>

namespace engine::gl {
namespace {

// Builds the unit-sized shapes as vertex and index lists and keeps one GPU copy of each. The
// builders wind their triangles counter-clockwise as seen from outside, which the renderer's face
// culling relies on. make_shape picks a builder; MeshLibrary::create runs it for each Shape below
// Count and stores the buffers at the enum's value, and draw looks them up there. create must
// therefore come before the first draw, with the GL context current.
constexpr float k_pi = std::numbers::pi_v<float>;

// A picture laid flat on the x-y plane, upright as seen from -z.
glm::vec2 planar_uv(const glm::vec3& p) { return {p.x + 0.5f, 0.5f - p.y}; }

// The normal is the cross product of b - a and c - a, so the corners must come counter-clockwise
// as seen from outside or the facet is lit from the wrong side. The corners must not lie on one
// line: the cross product would be zero and could not be normalized.
void add_triangle(MeshData& m, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    // Flat-shaded facet: its own three vertices with the face normal.
    glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({a, n, planar_uv(a)});
    m.vertices.push_back({b, n, planar_uv(b)});
    m.vertices.push_back({c, n, planar_uv(c)});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

// A cube subdivided more densely near its edges, each point pulled onto a box with rounded edges: the
// faces stay flat and the rims catch the light.
MeshData rounded_box() {
    constexpr float h = 0.5f;
    constexpr float r = 0.07f;
    // Eight steps from -0.5 to 0.5: -0.5, -0.479, -0.451, -0.43 and the same mirrored. Six of the
    // seven intervals lie in the rims; the one between -0.43 and 0.43 is the flat middle.
    const float steps[] = {-h, -h + r * 0.3f, -h + r * 0.7f, -h + r, h - r, h - r * 0.7f, h - r * 0.3f, h};
    constexpr int n = 8;
    MeshData m;
    for (int face = 0; face < 6; ++face) {
        int axis = face / 2;
        float sign = (face % 2 == 0) ? 1.0f : -1.0f;
        // The two other axes in cyclic order, so u cross v points along +axis; the winding below
        // depends on it. For axis 1 (y) they are z and x.
        int u_axis = (axis + 1) % 3, v_axis = (axis + 2) % 3;
        auto base = static_cast<std::uint32_t>(m.vertices.size());
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                glm::vec3 p(0.0f);
                p[axis] = sign * h;
                p[u_axis] = steps[i];
                p[v_axis] = steps[j];
                // The nearest point of an inner box that is smaller by r on each side. The vertex
                // is put r away from it, along the line to p. The face point (0.5, 0.43, 0.43)
                // stays where it is; the corner (0.5, 0.5, 0.5) moves in to about 0.47 on each
                // axis.
                glm::vec3 inner = glm::clamp(p, glm::vec3(-h + r), glm::vec3(h - r));
                glm::vec3 d = p - inner;
                float len = glm::length(d);
                glm::vec3 normal = len > 1e-6f ? d / len : glm::vec3(0.0f);
                if (len <= 1e-6f) normal[axis] = sign;
                m.vertices.push_back({inner + normal * r, normal,
                                      {static_cast<float>(i) / (n - 1), 1.0f - static_cast<float>(j) / (n - 1)}});
            }
        }
        for (int j = 0; j + 1 < n; ++j) {
            for (int i = 0; i + 1 < n; ++i) {
                std::uint32_t a = base + static_cast<std::uint32_t>(j * n + i);
                std::uint32_t b = a + 1, c = a + n, d = a + n + 1;
                // Winding so that the outward side is counter-clockwise.
                if (sign > 0) m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
                else m.indices.insert(m.indices.end(), {a, d, b, a, c, d});
            }
        }
    }
    return m;
}

// Rows run from the top pole (j = 0, v = 0) to the bottom one. Each row has 29 vertices for 28
// segments: the last repeats the first position with u = 1, so a texture does not run backwards
// across the seam. The quads at the poles have one side of zero length, so one of their two
// triangles is empty.
MeshData sphere() {
    constexpr int rings = 18, segments = 28;
    MeshData m;
    for (int j = 0; j <= rings; ++j) {
        float v = static_cast<float>(j) / rings;
        float phi = v * k_pi;
        for (int i = 0; i <= segments; ++i) {
            float theta = static_cast<float>(i) / segments * 2.0f * k_pi;
            glm::vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            m.vertices.push_back({n * 0.5f, n, {static_cast<float>(i) / segments, v}});
        }
    }
    for (int j = 0; j < rings; ++j) {
        for (int i = 0; i < segments; ++i) {
            auto a = static_cast<std::uint32_t>(j * (segments + 1) + i);
            std::uint32_t b = a + 1, c = a + segments + 1, d = c + 1;
            m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
        }
    }
    return m;
}

MeshData cylinder() {
    constexpr int segments = 40;
    MeshData m;
    // Side.
    for (int i = 0; i <= segments; ++i) {
        float t = static_cast<float>(i) / segments * 2.0f * k_pi;
        glm::vec3 n(std::cos(t), 0.0f, std::sin(t));
        float u = static_cast<float>(i) / segments;
        // Vertices go in pairs, top at an even index and bottom at the odd one after it, which is
        // why the index loop steps by two. Pair 40 repeats pair 0 with u = 1 to close the seam.
        m.vertices.push_back({glm::vec3(n.x * 0.5f, 0.5f, n.z * 0.5f), n, {u, 0.0f}});
        m.vertices.push_back({glm::vec3(n.x * 0.5f, -0.5f, n.z * 0.5f), n, {u, 1.0f}});
    }
    for (int i = 0; i < segments; ++i) {
        auto a = static_cast<std::uint32_t>(i * 2);
        m.indices.insert(m.indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
    // Caps.
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap == 0 ? 0.5f : -0.5f;
        glm::vec3 n(0.0f, cap == 0 ? 1.0f : -1.0f, 0.0f);
        // The caps have vertices of their own because their normals point along y, while the
        // side's point outwards. Each cap is a fan: the centre, then 41 rim points with the last
        // on top of the first.
        auto centre = static_cast<std::uint32_t>(m.vertices.size());
        m.vertices.push_back({glm::vec3(0.0f, y, 0.0f), n, {0.5f, 0.5f}});
        for (int i = 0; i <= segments; ++i) {
            float t = static_cast<float>(i) / segments * 2.0f * k_pi;
            glm::vec3 p(std::cos(t) * 0.5f, y, std::sin(t) * 0.5f);
            m.vertices.push_back({p, n, {p.x + 0.5f, p.z + 0.5f}});
        }
        for (int i = 0; i < segments; ++i) {
            auto a = centre + 1 + static_cast<std::uint32_t>(i);
            // Going round by growing angle runs clockwise when seen from above, so the top cap
            // swaps the two rim points to face up.
            if (cap == 0) m.indices.insert(m.indices.end(), {centre, a + 1, a});
            else m.indices.insert(m.indices.end(), {centre, a, a + 1});
        }
    }
    return m;
}

// A brilliant-cut gem: a flat table on top, a crown down to the girdle, a pavilion to the point.
MeshData diamond() {
    constexpr int sides = 8;
    constexpr float table_r = 0.27f, girdle_r = 0.5f;
    constexpr float table_y = 0.5f, girdle_y = 0.18f, point_y = -0.5f;
    MeshData m;
    auto ring = [&](float radius, float y, int i, float offset) {
        // The offset counts in facets. The table ring is turned by half of one, so each table
        // corner sits above the middle of a girdle edge: with 8 sides the girdle corners are at 0,
        // 45, 90 degrees and the table's at 22.5, 67.5.
        float t = (static_cast<float>(i) + offset) / sides * 2.0f * k_pi;
        return glm::vec3(std::cos(t) * radius, y, std::sin(t) * radius);
    };
    glm::vec3 top(0.0f, table_y, 0.0f), point(0.0f, point_y, 0.0f);
    for (int i = 0; i < sides; ++i) {
        glm::vec3 t0 = ring(table_r, table_y, i, 0.5f), t1 = ring(table_r, table_y, i + 1, 0.5f);
        glm::vec3 g0 = ring(girdle_r, girdle_y, i, 0.0f), g1 = ring(girdle_r, girdle_y, i + 1, 0.0f);
        // Each of the eight steps adds four facets: a slice of the table, two crown triangles that
        // interlock between the rings, and one pavilion triangle down to the point.
        add_triangle(m, top, t1, t0);
        add_triangle(m, t0, t1, g1);
        add_triangle(m, t0, g1, g0);
        add_triangle(m, g0, g1, point);
    }
    return m;
}

// Five points, a raised centre on both faces, so the facets catch the light as it spins.
MeshData star() {
    constexpr int points = 5;
    constexpr float outer = 0.5f, inner = 0.22f, depth = 0.16f;
    MeshData m;
    std::vector<glm::vec3> rim;
    for (int i = 0; i < points * 2; ++i) {
        // Starts at 90 degrees, so a tip points up. Ten rim points 36 degrees apart alternate
        // between the outer and inner radius.
        float t = k_pi / 2.0f + static_cast<float>(i) / (points * 2) * 2.0f * k_pi;
        float r = (i % 2 == 0) ? outer : inner;
        rim.emplace_back(std::cos(t) * r, std::sin(t) * r, 0.0f);
    }
    glm::vec3 front(0.0f, 0.0f, depth), back(0.0f, 0.0f, -depth);
    for (std::size_t i = 0; i < rim.size(); ++i) {
        const glm::vec3& a = rim[i];
        const glm::vec3& b = rim[(i + 1) % rim.size()];
        add_triangle(m, front, a, b);
        // The back takes the rim edge in the opposite direction, so its normal points to -z.
        add_triangle(m, back, b, a);
    }
    return m;
}

MeshData quad() {
    MeshData m;
    glm::vec3 n(0.0f, 0.0f, 1.0f);
    m.vertices = {{{-0.5f, -0.5f, 0.0f}, n, {0.0f, 1.0f}},
                  {{0.5f, -0.5f, 0.0f}, n, {1.0f, 1.0f}},
                  {{0.5f, 0.5f, 0.0f}, n, {1.0f, 0.0f}},
                  {{-0.5f, 0.5f, 0.0f}, n, {0.0f, 0.0f}}};
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

}  // namespace

MeshData make_shape(Shape shape) {
    switch (shape) {
        case Shape::Box: return rounded_box();
        case Shape::Sphere: return sphere();
        case Shape::Cylinder: return cylinder();
        case Shape::Diamond: return diamond();
        case Shape::Star: return star();
        case Shape::Quad:
        case Shape::Count: break;
    }
    // Quad, Count and values outside the enum end here, so the caller gets a drawable mesh in each
    // case.
    return quad();
}

// Names are zero until create() has run, so a library that was never filled makes no GL calls
// here; otherwise the context must still be current.
MeshLibrary::~MeshLibrary() {
    for (auto& g : m_meshes) {
        if (g.ebo) glDeleteBuffers(1, &g.ebo);
        if (g.vbo) glDeleteBuffers(1, &g.vbo);
        if (g.vao) glDeleteVertexArrays(1, &g.vao);
    }
}

void MeshLibrary::create() {
    for (int s = 0; s < static_cast<int>(Shape::Count); ++s) {
        MeshData data = make_shape(static_cast<Shape>(s));
        Gpu& g = m_meshes[s];
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        // The element buffer binding is recorded in the bound vertex array, so this has to happen
        // between binding g.vao and unbinding it. draw() then needs nothing but the vertex array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glBindVertexArray(0);
        g.count = static_cast<GLsizei>(data.indices.size());
    }
}

void MeshLibrary::draw(Shape shape) const {
    const Gpu& g = m_meshes[static_cast<int>(shape)];
    glBindVertexArray(g.vao);
    // The null pointer is a byte offset of 0 into the bound element buffer. GL_UNSIGNED_INT has to
    // match the uint32_t indices that create() uploaded.
    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
}

}  // namespace engine::gl
