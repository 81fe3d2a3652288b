// Pictures of the assets folder: decoded on first use, shared by path, and a plain fallback for bad files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/log.h"
#include "engine/render/sprite.h"

namespace {

struct SpriteLoad : ::testing::Test {
    std::vector<std::string> errors;
    int sub = engine::log::subscribe([this](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Error) errors.push_back(line);
    });
    SpriteLoad() { engine::set_assets_root(TUMBLEROO_TEST_DATA); }
    ~SpriteLoad() override {
        engine::set_assets_root({});
        engine::log::unsubscribe(sub);
    }
};

TEST_F(SpriteLoad, PicturesDecodeOnFirstUseAndBadFilesGiveAnEmptyPictureWithOneError) {
    struct Case {
        const char* name;
        const char* path;
        glm::ivec2 size;
        float aspect;
        std::size_t errors;
    } cases[] = {
        {"png", "pixels_3x2.png", {3, 2}, 1.5f, 0},
        {"jpeg", "solid_8x4.jpg", {8, 4}, 2.0f, 0},
        {"missing file", "no_such_picture.png", {0, 0}, 1.0f, 1},
        {"not a picture", "tone_1s.mp3", {0, 0}, 1.0f, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        auto sprite = engine::Sprite::load(c.path);
        EXPECT_FALSE(sprite->is_decoded());
        EXPECT_EQ(sprite->pixel_size(), c.size);
        EXPECT_FLOAT_EQ(sprite->aspect(), c.aspect);
        sprite->picture();  // decoded once: no second error
        EXPECT_EQ(errors.size(), c.errors);
        EXPECT_EQ(engine::Sprite::load(c.path), sprite);  // one Sprite per path while held
    }
}

// Where nothing draws (headless), a generated picture is made only when asked for; where pictures are drawn,
// at once, so the frame that first shows it does not pay for it.
struct SpriteGenerated : ::testing::Test {
    ~SpriteGenerated() override { engine::Sprite::set_drawing(true); }
};

TEST_F(SpriteGenerated, WhereThingsAreDrawnItIsMadeAtOnce) {
    engine::Sprite::set_drawing(true);
    int made = 0;
    auto sprite = engine::Sprite::generated("test/box", 4, 4, [&made](engine::Picture&) { ++made; });
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(sprite->is_decoded());
    sprite->picture();
    EXPECT_EQ(made, 1);
}

TEST_F(SpriteGenerated, WhereNothingDrawsItKnowsItsSizeWithoutItsPixelsAndMakesThemOnceWhenFirstAskedFor) {
    engine::Sprite::set_drawing(false);
    int made = 0;
    auto sprite = engine::Sprite::generated("test/box", 40, 10, [&made](engine::Picture& p) {
        ++made;
        ASSERT_EQ(p.rgba.size(), 40u * 10u * 4u);
        p.rgba[3] = 200;
    });
    EXPECT_EQ(sprite->pixel_size(), glm::ivec2(40, 10));
    EXPECT_FLOAT_EQ(sprite->aspect(), 4.0f);
    EXPECT_FALSE(sprite->is_decoded()) << "size and aspect need no pixels";
    EXPECT_EQ(made, 0);
    const engine::Picture& p = sprite->picture();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(p.width, 40);
    EXPECT_EQ(p.height, 10);
    EXPECT_EQ(p.rgba[3], 200);
    sprite->picture();
    EXPECT_EQ(made, 1) << "made once";
    EXPECT_EQ(sprite->pixel_size(), glm::ivec2(40, 10));

    auto empty = engine::Sprite::generated("test/empty", 0, 5, [](engine::Picture&) {});
    EXPECT_EQ(empty->pixel_size(), glm::ivec2(0, 0));
    EXPECT_FLOAT_EQ(empty->aspect(), 1.0f);
    EXPECT_TRUE(empty->picture().rgba.empty());
}

}  // namespace
