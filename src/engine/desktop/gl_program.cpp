// Shader compilation and linking, with the driver's log on failure.
#include "engine/desktop/gl_program.h"

#include <vector>

namespace engine::gl {
namespace {

// Turns GLSL source pairs into linked programs and hands out their uniform locations.
// Program::build compiles the vertex stage, then the fragment stage, and links them; a failing
// step frees what was made so far and leaves its log in *error. The new program replaces m_id only
// after the link succeeded, so a failed rebuild keeps the old program and its cached locations
// usable.
GLuint compile(GLenum kind, std::string_view written, std::string* error) {
    GLuint shader = glCreateShader(kind);
    const std::string source = shader_for_this_gl(written);
    const char* text = source.data();
    GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint log_length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &log_length);
    // At least one zeroed byte, so log.data() is a valid empty string even when the driver reports
    // a length of 0.
    std::vector<char> log(static_cast<std::size_t>(log_length > 1 ? log_length : 1), '\0');
    glGetShaderInfoLog(shader, log_length, nullptr, log.data());
    if (error) *error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
    glDeleteShader(shader);
    return 0;
}

}  // namespace

Program::~Program() {
    if (m_id) glDeleteProgram(m_id);
}

bool Program::build(std::string_view vertex_source, std::string_view fragment_source, std::string* error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex_source, error);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Both are still attached, so GL merely flags them and frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint log_length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &log_length);
        std::vector<char> log(static_cast<std::size_t>(log_length > 1 ? log_length : 1), '\0');
        glGetProgramInfoLog(program, log_length, nullptr, log.data());
        if (error) *error = std::string("link: ") + log.data();
        glDeleteProgram(program);
        return false;
    }
    if (m_id) glDeleteProgram(m_id);
    m_id = program;
    // Locations belong to one linked program; old ones could name other uniforms in the new one.
    m_locations.clear();
    return true;
}

GLint Program::location(const char* name) {
    auto it = m_locations.find(name);
    if (it != m_locations.end()) return it->second;
    GLint loc = glGetUniformLocation(m_id, name);
    // A -1 is cached as well, so an absent uniform is asked for once.
    m_locations.emplace(name, loc);
    return loc;
}

}  // namespace engine::gl
