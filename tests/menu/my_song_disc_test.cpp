// The disc drawn for an imported song: the same title always gives the same disc, another title another one,
// with its initials in ink on the label and nothing drawn outside the disc.
#include <gtest/gtest.h>

#include "engine/render/sprite.h"
#include "menu/my_song_disc.h"

namespace {

int dark_pixels_on_label(const engine::Picture& p) {
    int dark = 0;
    for (int y = 88; y < 168; ++y)
        for (int x = 88; x < 168; ++x) {
            const std::uint8_t* px = &p.rgba[static_cast<std::size_t>((y * p.width + x) * 4)];
            if (px[0] < 40 && px[1] < 40 && px[2] < 40 && px[3] == 255) ++dark;
        }
    return dark;
}

TEST(TitleDisc, IsTheSameForATitleAndDiffersBetweenTitles) {
    const engine::Picture a = title_disc("Night Drive");
    EXPECT_EQ(a.width, 256);
    EXPECT_EQ(a.height, 256);
    EXPECT_EQ(title_disc("Night Drive").rgba, a.rgba);
    EXPECT_NE(title_disc("Night Drivf").rgba, a.rgba);
    EXPECT_EQ(a.rgba[3], 0) << "the corner lies outside the disc";
}

TEST(TitleDisc, CarriesTheInitialsOfTheTitle) {
    // Titles without a letter or digit (or none at all) get a question mark.
    for (const char* title : {"Night Drive", "zebra 9", "!!!", ""}) {
        SCOPED_TRACE(title);
        EXPECT_GT(dark_pixels_on_label(title_disc(title)), 400);
    }
    // Two letters are more ink than one.
    EXPECT_GT(dark_pixels_on_label(title_disc("Night Drive")), dark_pixels_on_label(title_disc("I")));
}

TEST(DiscPicture, ACatalogueSongKeepsItsOwnPicture) {
    baseSong shipped;
    shipped.nameSong = "Sunday Highway";
    shipped.imgCD = "pictures/discs/sundayhighway.png";
    EXPECT_EQ(disc_picture(shipped)->asset_path(), shipped.imgCD);

    baseSong own;
    own.nameSong = "Night Drive";
    const auto drawn = disc_picture(own);
    EXPECT_EQ(drawn->picture().rgba, title_disc("Night Drive").rgba);
    EXPECT_EQ(disc_picture(own), drawn) << "drawn once while it is shown";
}

}  // namespace
