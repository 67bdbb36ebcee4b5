/*
 * Writes small images with WritePng and reads one back with stb_image to check the row order, then
 * checks that refused writes return false, explain themselves and leave no file.
 */
#include "engine/render/gl/png_file.hpp"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>

namespace engine::gl {
namespace {

// Rows come bottom-up from GL; the file must show the bottom row at the bottom.
TEST(PngFile, WritesBottomUpRowsAsAnUprightImage) {
  const int width = 3, height = 2;
  std::vector<uint8_t> bottomUp(width * height * 4);
  // The 24 bytes run from 0 to 230 in tens, so no two are alike and a swapped row, column or
  // channel shows.
  for (size_t i = 0; i < bottomUp.size(); ++i) bottomUp[i] = static_cast<uint8_t>(i * 10);
  const std::string path = (std::filesystem::temp_directory_path() / "haunt_png_file_test.png").string();
  std::string error;
  ASSERT_TRUE(WritePng(path, width, height, bottomUp, error)) << error;

  int w = 0, h = 0, channels = 0;
  uint8_t* read = stbi_load(path.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(read, nullptr) << stbi_failure_reason();
  ASSERT_EQ(w, width);
  ASSERT_EQ(h, height);
  for (int row = 0; row < height; ++row) {
    for (int byte = 0; byte < width * 4; ++byte) {
      // With height 2, file row 0 is compared with memory row 1, which is bytes 12 to 23 holding
      // 120 to 230.
      EXPECT_EQ(read[row * width * 4 + byte], bottomUp[(height - 1 - row) * width * 4 + byte])
          << "file row " << row << " byte " << byte;
    }
  }
  stbi_image_free(read);
  std::filesystem::remove(path);
}

TEST(PngFile, FailuresNameTheFileAndTheReason) {
  const std::vector<uint8_t> pixel(4, 255);
  struct Case {
    std::string path;
    int width;
    const std::vector<uint8_t>* rgba;
    const char* reason;
  };
  // A 1 by 1 RGBA image needs 4 bytes, so 2 are refused for the data and not for the path.
  const std::vector<uint8_t> tooFew(2, 0);
  const Case cases[] = {{"/nonexistent/dir/shot.png", 1, &pixel, "No such file"},
                        {(std::filesystem::temp_directory_path() / "haunt_short.png").string(), 1, &tooFew, "bytes"}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(WritePng(c.path, c.width, 1, *c.rgba, error));
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(c.path));
  }
}

}  // namespace
}  // namespace engine::gl
