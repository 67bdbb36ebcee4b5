/*
 * Compiles a vertex and a fragment shader, links them into a program and reports failures with the
 * driver's log. Build does the work through two local helpers, and the object owns the finished
 * program until it is destroyed. After a failed Build no shader or program is left behind.
 */
#include "engine/render/gl/shader_program.hpp"

namespace engine::gl {
namespace {

// GL's length counts the closing zero, and may be 0 when there is no log. One byte is kept at
// least, and the trailing zeros and newlines are trimmed afterwards.
std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
  if (isProgram) {
    glGetProgramInfoLog(object, length, nullptr, log.data());
  } else {
    glGetShaderInfoLog(object, length, nullptr, log.data());
  }
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

// Returns 0 on failure, and only then writes `log`.
GLuint Compile(GLenum stage, const char* source, std::string& log) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  log = InfoLog(shader, false);
  glDeleteShader(shader);
  return 0;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
  if (program_ != 0) glDeleteProgram(program_);
}

bool ShaderProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error) {
  std::string log;
  const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, log);
  if (vertex == 0) {
    error = std::string(name) + " vertex shader: " + log;
    return false;
  }
  const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, log);
  if (fragment == 0) {
    glDeleteShader(vertex);
    error = std::string(name) + " fragment shader: " + log;
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vertex);
  glAttachShader(program_, fragment);
  glLinkProgram(program_);
  // An attached shader is only marked for deletion and goes when the program does.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return true;
  error = std::string(name) + " program: " + InfoLog(program_, true);
  glDeleteProgram(program_);
  // Keeps the destructor from deleting the same name again.
  program_ = 0;
  return false;
}

}  // namespace engine::gl
