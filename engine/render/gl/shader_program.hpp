#pragma once
#include <epoxy/gl.h>

#include <string>

namespace engine::gl {

// A linked vertex + fragment program.
class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // False with `error` naming the program and the compiler's log.
  bool Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error);
  void Use() const { glUseProgram(program_); }
  GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }

 private:
  GLuint program_ = 0;
};

}  // namespace engine::gl
