// The OpenGL the renderer is written against: OpenGL 3.3 core through GLEW on the desktop, OpenGL ES 3.0
// (WebGL2) in the page. The renderer keeps to what both have; the few differences are named here once.
#pragma once

#include <string>
#include <string_view>

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <GL/glew.h>
#endif

namespace engine::gl {

#ifdef __EMSCRIPTEN__
// Render-target textures: ES reads and writes RGBA bytes only.
inline constexpr GLenum k_target_format = GL_RGBA;
inline constexpr GLenum k_target_type = GL_UNSIGNED_BYTE;
#else
// The X server's own pixel order, so a copy to the window needs no conversion.
inline constexpr GLenum k_target_format = GL_BGRA;
inline constexpr GLenum k_target_type = GL_UNSIGNED_INT_8_8_8_8_REV;
#endif

// The shaders are written in GLSL 3.30 core; ES 3.00 takes the same bodies under its own version line and a
// default float precision.
inline std::string shader_for_this_gl(std::string_view source) {
#ifdef __EMSCRIPTEN__
    constexpr std::string_view desktop_line = "#version 330 core";
    if (source.starts_with(desktop_line)) {
        return "#version 300 es\nprecision highp float;\nprecision highp int;" +
               std::string(source.substr(desktop_line.size()));
    }
#endif
    return std::string(source);
}

}  // namespace engine::gl
