// A linked OpenGL shader program with its uniform locations looked up once by name.
#pragma once

#include "engine/desktop/gl_api.h"

#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <unordered_map>

namespace engine::gl {

class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Compiles and links; false with the driver's log in *error. Needs a current GL context.
    bool build(std::string_view vertex_source, std::string_view fragment_source, std::string* error);
    void use() const { glUseProgram(m_id); }
    GLuint id() const { return m_id; }

    // -1 for a uniform the driver optimised away; setting it is then a no-op, as GL defines.
    GLint location(const char* name);
    void set(const char* name, float v) { glUniform1f(location(name), v); }
    void set(const char* name, int v) { glUniform1i(location(name), v); }
    void set(const char* name, const glm::vec2& v) { glUniform2f(location(name), v.x, v.y); }
    void set(const char* name, const glm::vec3& v) { glUniform3f(location(name), v.x, v.y, v.z); }
    void set(const char* name, const glm::vec4& v) { glUniform4f(location(name), v.x, v.y, v.z, v.w); }
    void set(const char* name, const glm::mat4& m) { glUniformMatrix4fv(location(name), 1, GL_FALSE, &m[0][0]); }
    void set(const char* name, const glm::mat3& m) { glUniformMatrix3fv(location(name), 1, GL_FALSE, &m[0][0]); }

private:
    GLuint m_id = 0;
    std::unordered_map<std::string, GLint> m_locations;
};

}  // namespace engine::gl
