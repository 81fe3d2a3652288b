// GLSL 3.30 sources of the renderer's programs: lit meshes, world sprites and labels, particles, UI quads.
#pragma once

namespace engine::gl::shaders {

// Lit meshes: a warm key light, a sky/ground ambient, a soft specular and a rim that outlines shapes
// against the background picture; a little emission lets pickups glow.
inline constexpr const char* k_lit_vertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_view_proj;
uniform mat3 u_normal_matrix;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out float v_height;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_uv = a_uv;
    v_normal = normalize(u_normal_matrix * a_normal);
    v_height = a_position.y + 0.5;
    gl_Position = u_view_proj * world;
}
)";

// Output is (albedo × shade × (ambient + wrapped key light)) plus specular, rim and emission. The
// normal is flipped on back faces so both sides of an open mesh are lit. The key light wraps past
// the edge: a surface side-on to the light (dot 0) still gets 0.35 / 1.35, about 0.26, and reaches
// zero only at dot -0.35. The dot products use u_light_dir as given, so it must arrive normalised.
// v_height is the model-space y plus 0.5, so the darkening spans a mesh running from -0.5 to 0.5.
// u_unlit keeps only albedo and emission; alpha is the albedo's either way.
inline constexpr const char* k_lit_fragment = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in float v_height;
uniform sampler2D u_texture;
uniform int u_use_texture;
uniform int u_unlit;
uniform vec3 u_emission;
uniform vec4 u_color;
uniform vec3 u_light_dir;     // towards the light, normalised
uniform vec3 u_light_color;
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform vec3 u_camera_pos;
uniform float u_rim;
uniform float u_specular;
out vec4 o_color;
void main() {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(u_camera_pos - v_world);
    float wrap = max((dot(n, u_light_dir) + 0.35) / 1.35, 0.0);
    vec3 ambient = mix(u_ground, u_sky, n.y * 0.5 + 0.5);
    vec3 h = normalize(u_light_dir + v);
    float spec = pow(max(dot(n, h), 0.0), 40.0) * u_specular;
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * u_rim;
    vec4 albedo = u_color;
    if (u_use_texture == 1) albedo *= texture(u_texture, v_uv);
    vec3 base = albedo.rgb;
    // A gentle darkening towards the bottom of each shape gives the soft gradient of a toy-like look.
    float shade = mix(0.82, 1.0, clamp(v_height, 0.0, 1.0));
    vec3 lit = base * shade * (ambient + wrap * u_light_color) + spec * u_light_color
             + rim * mix(vec3(1.0), base, 0.35) + u_emission;
    if (u_unlit == 1) lit = base + u_emission;
    o_color = vec4(lit, albedo.a);
}
)";

// Textured quads in the world (sprites, 3D text labels) and on the screen (the background picture).
inline constexpr const char* k_textured_vertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
uniform mat4 u_mvp;
uniform vec4 u_uv_rect;  // u0, v0, u1, v1
out vec2 v_uv;
void main() {
    vec2 t = a_position.xy + 0.5;
    v_uv = mix(u_uv_rect.xy, u_uv_rect.zw, t);
    gl_Position = u_mvp * vec4(a_position, 1.0);
}
)";

// The tint multiplies all four channels, so u_color.a fades the whole quad and white leaves the
// picture unchanged. The cut at 0.004 lies just above one step of 8-bit alpha: 1/255 is about
// 0.0039 and is dropped, 2/255 is about 0.0078 and stays. A discarded fragment writes no depth
// either, so the empty surroundings of a sprite or label cannot hide what is drawn behind them
// later. The vertex stage maps the corner at -0.5, -0.5 to u0, v0, so swapping v0 and v1 in
// u_uv_rect turns the picture upside down.
inline constexpr const char* k_textured_fragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_texture;
uniform vec4 u_color;
out vec4 o_color;
void main() {
    vec4 t = texture(u_texture, v_uv);
    o_color = t * u_color;
    if (o_color.a < 0.004) discard;
}
)";

// Particles: one instanced quad per particle, always facing the camera, a soft round glow.
inline constexpr const char* k_particle_vertex = R"(#version 330 core
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 a_center_size;  // xyz, size
layout(location = 2) in vec4 a_color;
uniform mat4 u_view_proj;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_corner;
out vec4 v_color;
void main() {
    vec3 p = a_center_size.xyz + (u_right * a_corner.x + u_up * a_corner.y) * a_center_size.w;
    v_corner = a_corner * 2.0;
    v_color = a_color;
    gl_Position = u_view_proj * vec4(p, 1.0);
}
)";

// The vertex stage doubles the corner, so with corners at plus and minus 0.5 the circle d = 1 just
// touches the quad's edges, and the particle's size is its full diameter. Outside that circle
// nothing is written. Alpha is full up to d = 0.3 and fades to zero at 1, while the centre is
// mixed up to 55% towards white, an effect gone by 0.55. At d = 0.65, for example, the core is 0
// and the glow 0.5: the plain particle colour at half its alpha.
inline constexpr const char* k_particle_fragment = R"(#version 330 core
in vec2 v_corner;
in vec4 v_color;
out vec4 o_color;
void main() {
    float d = length(v_corner);
    if (d > 1.0) discard;
    float core = 1.0 - smoothstep(0.0, 0.55, d);
    float glow = 1.0 - smoothstep(0.3, 1.0, d);
    vec3 c = mix(v_color.rgb, vec3(1.0), core * 0.55);
    o_color = vec4(c, v_color.a * glow);
}
)";

// UI quads in canvas pixels (origin bottom-left). A quad is a picture or a plain colour, with rounded
// corners, a soft vertical gradient, a fill (horizontal, vertical or radial) and an alpha-only mode for
// text, whose glyphs are rasterised white and tinted here.
inline constexpr const char* k_ui_vertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
uniform vec4 u_rect;     // x, y, w, h in canvas pixels
uniform vec2 u_screen;   // canvas size in pixels
uniform vec4 u_uv_rect;
uniform vec2 u_pivot;    // rotation/scale pivot in canvas pixels
uniform float u_angle;   // radians, counter-clockwise
out vec2 v_uv;
out vec2 v_local;
void main() {
    vec2 t = a_position.xy + 0.5;
    v_uv = mix(u_uv_rect.xy, u_uv_rect.zw, vec2(t.x, 1.0 - t.y));
    v_local = t;
    vec2 p = u_rect.xy + t * u_rect.zw - u_pivot;
    float c = cos(u_angle), s = sin(u_angle);
    p = vec2(c * p.x - s * p.y, s * p.x + c * p.y) + u_pivot;
    gl_Position = vec4(p / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The order is colour, fill, shine, corners. The radial fill turns each pixel into a share of a
// full circle from the origin: with origin 2 (top) and clockwise, a pixel straight right has angle
// 0, minus PI/2, negated to PI/2, so 0.25, and shows once u_fill_amount reaches 0.25. mod() brings
// negative angles back into 0 to 1. The shine's centre runs from -width to 1 + width, so the band
// is off the quad at both ends of its sweep. Corner alpha is 0.5 on the outline and ramps over
// u_px, which must be above zero when u_radius is.
inline constexpr const char* k_ui_fragment = R"(#version 330 core
in vec2 v_uv;
in vec2 v_local;
uniform sampler2D u_texture;
uniform int u_mode;          // 0 plain colour, 1 picture, 2 text (texture alpha)
uniform vec4 u_color;
uniform vec2 u_size;         // quad size in canvas pixels
uniform float u_radius;      // corner radius in canvas pixels
uniform float u_px;          // canvas pixels per device pixel, for antialiasing
uniform float u_gradient;    // top lighter, bottom darker, for plain quads
uniform int u_fill_method;   // 0 none, 1 horizontal, 2 vertical, 3 radial 360
uniform float u_fill_amount;
uniform int u_fill_origin;   // horizontal: 0 left 1 right; vertical: 0 bottom 1 top; radial: 0 bottom 1 right 2 top 3 left
uniform int u_clockwise;
uniform vec2 u_shine;        // x: where the shine's sweep stands (0 .. 1), y: its width (0: no shine)
out vec4 o_color;
const float PI = 3.14159265;
void main() {
    vec4 c;
    if (u_mode == 1) c = texture(u_texture, v_uv) * u_color;
    else if (u_mode == 2) c = vec4(u_color.rgb, u_color.a * texture(u_texture, v_uv).a);
    else c = vec4(u_color.rgb * mix(1.0 - u_gradient, 1.0 + u_gradient, v_local.y), u_color.a);
    if (u_fill_method == 1) {
        float x = u_fill_origin == 1 ? 1.0 - v_local.x : v_local.x;
        if (x > u_fill_amount) discard;
    } else if (u_fill_method == 2) {
        float y = u_fill_origin == 1 ? 1.0 - v_local.y : v_local.y;
        if (y > u_fill_amount) discard;
    } else if (u_fill_method == 3) {
        vec2 d = v_local - 0.5;
        float start = u_fill_origin == 0 ? -PI * 0.5 : u_fill_origin == 1 ? 0.0 : u_fill_origin == 2 ? PI * 0.5 : PI;
        float a = atan(d.y, d.x) - start;
        if (u_clockwise == 1) a = -a;
        a = mod(a, 2.0 * PI) / (2.0 * PI);
        if (a > u_fill_amount) discard;
    }
    if (u_shine.y > 0.0) {
        // A band across the picture from its top left to its bottom right.
        float s = (v_local.x + 1.0 - v_local.y) * 0.5;
        float centre = mix(-u_shine.y, 1.0 + u_shine.y, u_shine.x);
        c.rgb += vec3(0.45 * (1.0 - smoothstep(0.0, u_shine.y, abs(s - centre))));
    }
    if (u_radius > 0.0) {
        vec2 p = (v_local - 0.5) * u_size;
        vec2 q = abs(p) - u_size * 0.5 + u_radius;
        float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - u_radius;
        c.a *= clamp(0.5 - dist / u_px, 0.0, 1.0);
    }
    if (c.a < 0.004) discard;
    o_color = c;
}
)";

}  // namespace engine::gl::shaders
