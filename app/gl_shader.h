// A linked GLSL program from vertex and fragment sources written in the GL 3.3 / GLES 3.0
// common subset. The version line is prepended here, so shader sources never carry one.
#pragma once

#include <string>
#include <string_view>

#include "app/gl_api.h"

namespace ss {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links; on failure returns false and leaves the reason in error.
    bool Build(std::string_view name, std::string_view vertexSource,
               std::string_view fragmentSource, std::string& error);
    GLuint id() const { return program_; }
    // -1 when the program has no such active uniform (GL ignores writes to -1).
    GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }
    void Use() const { glUseProgram(program_); }

private:
    GLuint program_ = 0;
};

}  // namespace ss
