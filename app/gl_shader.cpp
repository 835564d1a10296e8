// Shader compilation with the log of the stage that failed.
#include "app/gl_shader.h"

#include <vector>

namespace ss {

namespace {

// GLSL 330 core and GLSL ES 300 accept the same bodies once the precision is set.
constexpr std::string_view kVersionLine = "#version 330 core\n";

// Returns a shader the caller must delete, or 0 with the compile log in error. A failed shader is
// deleted here, so the caller has nothing to release after a 0.
GLuint Compile(GLenum stage, std::string_view source, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    const char* parts[] = {kVersionLine.data(), source.data()};
    // Explicit lengths are needed because a string_view may not end in a zero byte. GL joins the
    // two parts in order, which keeps the version line ahead of the body.
    const GLint lengths[] = {static_cast<GLint>(kVersionLine.size()),
                             static_cast<GLint>(source.size())};
    glShaderSource(shader, 2, parts, lengths);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the closing zero and is 0 when there is no log. One zeroed byte then
    // still reads as an empty string.
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = (stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") +
            std::string(log.data());
    glDeleteShader(shader);
    return 0;
}

}  // namespace

// Deleting a program is a GL call, so the context must still be current when this object goes.
ShaderProgram::~ShaderProgram() {
    if (program_ != 0) glDeleteProgram(program_);
}

// The new program stays local until it has linked, so a failed Build leaves the earlier program in
// place and usable. After a success, the old id and any uniform locations read from it no longer
// apply.
bool ShaderProgram::Build(std::string_view name, std::string_view vertexSource,
                          std::string_view fragmentSource, std::string& error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (vs == 0) {
        error = std::string(name) + " " + error;
        return false;
    }
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (fs == 0) {
        glDeleteShader(vs);
        error = std::string(name) + " " + error;
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here and go when the program is deleted, so
    // neither the failing nor the good path has to release them again.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        // A link log longer than 1023 characters is cut, still with its closing zero.
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string(name) + " link: " + log;
        glDeleteProgram(program);
        return false;
    }
    if (program_ != 0) glDeleteProgram(program_);
    program_ = program;
    return true;
}

}  // namespace ss
