// Mipmapped textures: every level down to 1 x 1 is made on upload, each the mean of the one above.
#include "engine/desktop/texture.h"

#include <cstdint>
#include <string>
#include <vector>

#include "window_fixture.h"

namespace {

using Pixels = std::vector<std::uint8_t>;

// The cases work by hand: the red bytes 0, 100, 200 and 60 average to 90, while blue sums to 510,
// whose quarter 127.5 must round up to 128. In the 3 x 3 case the expected 6 is the mean of 4, 8,
// 4, 8, so a 255 from the last row or column would show.
TEST(HalfSize, EachPixelIsTheRoundedMeanOfWhatItCovers) {
    struct Case {
        const char* name;
        int width, height;
        Pixels rgba;
        int half_width, half_height;
        Pixels expected;
    };
    const std::vector<Case> cases = {
        {"2 x 2 to one pixel, each channel alone", 2, 2,
         {0, 10, 255, 255, 100, 30, 255, 0, 200, 50, 0, 255, 60, 70, 0, 0}, 1, 1, {90, 40, 128, 128}},
        {"a row halves along its length", 4, 1, {0, 0, 0, 0, 255, 255, 255, 255, 8, 8, 8, 8, 12, 12, 12, 12}, 2, 1,
         {128, 128, 128, 128, 10, 10, 10, 10}},
        {"a column halves along its height", 1, 2, {0, 0, 0, 255, 255, 255, 255, 255}, 1, 1, {128, 128, 128, 255}},
        {"an odd side leaves its last column and row out", 3, 3,
         {4, 4, 4, 4, 8, 8, 8, 8, 255, 255, 255, 255,  //
          4, 4, 4, 4, 8, 8, 8, 8, 255, 255, 255, 255,  //
          255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
         1, 1, {6, 6, 6, 6}},
        {"one pixel stays itself", 1, 1, {1, 2, 3, 4}, 1, 1, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // half_size gets a bare pointer, so a table row with too few bytes has to stop here before
        // it is read past its end.
        ASSERT_EQ(c.rgba.size(), static_cast<std::size_t>(c.width * c.height * 4));
        EXPECT_EQ(engine::gl::half_size(c.width, c.height, c.rgba.data()), c.expected);
        EXPECT_EQ(c.expected.size(), static_cast<std::size_t>(c.half_width * c.half_height * 4));
    }
}

class TextureLevels : public desktop_test::WindowTest {};

// A texture sampled with mipmaps whose chain stops short is incomplete, and draws black.
TEST_F(TextureLevels, AMipmappedUploadFillsEveryLevelDownToOnePixel) {
    // The sides reach one at different levels, which tests the clamp: 3 x 1 must go to 1 x 1, not
    // to a height of 0.
    constexpr int k_width = 12, k_height = 5;
    Pixels rgba(k_width * k_height * 4);
    // 37 and 251 share no factor, so 251 bytes in a row all differ and a shifted or swapped pixel
    // cannot match by chance.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 37 % 251);
    engine::gl::Texture texture;
    texture.upload(k_width, k_height, rgba.data(), true);
    texture.bind();
    Pixels expected = rgba;
    int w = k_width, h = k_height, level = 0;
    while (true) {
        SCOPED_TRACE("level " + std::to_string(level));
        GLint gl_w = 0, gl_h = 0;
        // A level that was not made reports width 0, so the asserts stop before its pixels are
        // read.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &gl_w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &gl_h);
        ASSERT_EQ(gl_w, w);
        ASSERT_EQ(gl_h, h);
        Pixels got(static_cast<std::size_t>(w * h * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, got.data());
        EXPECT_EQ(got, expected);
        if (w == 1 && h == 1) break;
        // Derived from the previous expected level, not from what GL returned.
        expected = engine::gl::half_size(w, h, expected.data());
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        ++level;
    }
    EXPECT_EQ(level, 3) << "12 x 5, 6 x 2, 3 x 1, 1 x 1";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
