#include <gtest/gtest.h>

#include <cmath>

#include "platform/display/Graphics.h"

using namespace korvel;

namespace {

Graphics circle(std::uint32_t rgb) {
    Graphics g;
    g.beginFill(rgb);
    g.drawCircle(0, 0, 10);
    g.endFill();
    return g;
}

}  // namespace

TEST(Pictures, OnePicturePerDrawingAndScaleSharedByEveryObjectShowingIt) {
    Graphics g = circle(0x3366cc);
    const std::uint64_t before = Graphics::picturesMade();
    const Graphics::Raster* r1 = g.rasterAt(1.0);
    ASSERT_TRUE(r1 && r1->image);
    ImagePtr first = r1->image;
    EXPECT_EQ(g.rasterAt(1.0)->image, first);  // reused
    // Soft edge: the centre is solid, a pixel just outside the circle is clear,
    // and the rim is partly covered.
    const Image& im = *first;
    auto alphaAt = [&](double lx, double ly) {
        int px = static_cast<int>((lx - r1->originX) * r1->scale),
            py = static_cast<int>((ly - r1->originY) * r1->scale);
        return im.pixels[(py * im.width + px) * 4 + 3];
    };
    EXPECT_EQ(alphaAt(0, 0), 255);
    EXPECT_EQ(alphaAt(11.5, 0), 0);
    int rim = alphaAt(7.07, 7.07);
    EXPECT_GT(rim, 0);
    EXPECT_LT(rim, 255);
    EXPECT_EQ(
        im.pixels[(static_cast<std::size_t>(im.height / 2) * im.width + im.width / 2) * 4 + 2],
        0xcc);

    // Objects drawn apart with the same content (two copies of a symbol) get
    // the same picture; the count of pictures made moves once.
    Graphics same = circle(0x3366cc);
    EXPECT_EQ(same.rasterAt(1.0)->image, first);
    Graphics copy = g;
    EXPECT_EQ(copy.rasterAt(1.0)->image, first);
    EXPECT_EQ(Graphics::picturesMade(), before + 1);

    EXPECT_NE(g.rasterAt(2.0)->image, first);                 // another scale, another picture
    EXPECT_NE(circle(0x3366cd).rasterAt(1.0)->image, first);  // another colour
    copy.beginFill(0xffffff);
    copy.drawRect(0, 0, 4, 4);
    EXPECT_NE(copy.rasterAt(1.0)->image, first);   // a change draws anew
    EXPECT_EQ(same.rasterAt(1.0)->image, first);   // and leaves the others alone
    EXPECT_EQ(Graphics().rasterAt(1.0), nullptr);  // nothing drawn, nothing to cache
}

TEST(Pictures, ColoursThatRoundToNothingDrawNothingButStillCount) {
    const std::uint64_t before = Graphics::picturesMade();
    Graphics g;
    g.beginFill(0x000000, 0.001);
    g.drawRect(0, 0, 540, 400);
    g.endFill();
    g.lineStyle(2, 0xffffff, 0.0);
    g.moveTo(0, 0);
    g.lineTo(10, 10);
    EXPECT_TRUE(g.invisible());
    EXPECT_EQ(g.rasterAt(1.0), nullptr);
    EXPECT_TRUE(g.mesh().empty());
    EXPECT_EQ(Graphics::picturesMade(), before);
    // Still a hit area with its size.
    EXPECT_TRUE(g.hitTest(300, 300));
    EXPECT_GE(g.bounds().width, 540);

    // Beside a shown part, the picture covers only what shows.
    g.beginFill(0xff0000);
    g.drawRect(10, 10, 20, 20);
    g.endFill();
    const Graphics::Raster* r = g.rasterAt(1.0);
    ASSERT_TRUE(r);
    EXPECT_LT(r->image->width, 30);
}

TEST(Pictures, OpaqueRectangleIsTheLargestPlainOpaqueOne) {
    struct Case {
        const char* what;
        double alpha;
        bool turned;
        Rect want;
    };
    const Case cases[] = {
        {"opaque", 1.0, false, Rect{0, 0, 50, 40}},
        {"translucent", 0.9, false, Rect{0, 0, 10, 10}},
        {"not along the axes", 1.0, true, Rect{0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        Graphics g;
        g.beginFill(0x102030);
        g.drawRect(0, 0, 10, 10);
        g.beginFill(0x405060, c.alpha);
        if (c.turned)
            g.drawPolygon({{0, 0}, {50, 5}, {50, 45}, {0, 40}});
        else
            g.drawRect(0, 0, 50, 40);
        g.endFill();
        Rect r = g.opaqueRect();
        EXPECT_EQ(r.x, c.want.x) << c.what;
        EXPECT_EQ(r.width, c.want.width) << c.what;
        EXPECT_EQ(r.height, c.want.height) << c.what;
    }
}

TEST(Pictures, ADrawingSteppingThroughScalesFindsItsPicturesAgain) {
    // A burst grows through a few scales, again and again, and is made anew
    // with each win: each scale is rasterised once.
    Graphics g;
    g.beginFill(0xf5a623);
    g.drawCircle(3, 4, 9);
    g.endFill();
    const std::uint64_t before = Graphics::picturesMade();
    for (int round = 0; round < 3; ++round) {
        Graphics burst = g;
        for (double s : {0.2, 0.3, 0.4, 0.5, 1.1, 1.2}) ASSERT_TRUE(burst.rasterAt(s));
    }
    EXPECT_EQ(Graphics::picturesMade(), before + 6);
}

TEST(Pictures, APictureThroughATurnLandsOnWholePixelsAndIsMadeOncePerTransform) {
    Graphics g;
    g.beginFill(0x2050c0);
    g.drawRect(-10, -10, 20, 20);
    g.endFill();
    const Matrix turned = Matrix::fromTransform(100.25, 50.5, 30, 1, 1);
    const std::uint64_t before = Graphics::picturesMade();
    const Graphics::Placed* p = g.rasterThrough(turned);
    ASSERT_TRUE(p && p->image);
    const ImagePtr first = p->image;
    const Image& im = *first;
    auto alphaAt = [&](double sx, double sy) {
        int px = static_cast<int>(std::floor(sx)) - p->x,
            py = static_cast<int>(std::floor(sy)) - p->y;
        if (px < 0 || py < 0 || px >= im.width || py >= im.height) return 0;
        return int(im.pixels[(static_cast<std::size_t>(py) * im.width + px) * 4 + 3]);
    };
    // The square's centre is solid; its corner stands out along the turn
    // (a point the unturned square would not reach), and the edge is soft.
    EXPECT_EQ(alphaAt(100.25, 50.5), 255);
    const Point corner = turned.apply(9, 9);
    EXPECT_EQ(alphaAt(corner.x, corner.y), 255);
    EXPECT_EQ(alphaAt(100.25 + 13.5, 50.5), 0);
    int soft = 0;
    for (std::size_t i = 3; i < im.pixels.size(); i += 4)
        soft += im.pixels[i] > 0 && im.pixels[i] < 255;
    EXPECT_GT(soft, 20);

    struct Case {
        const char* what;
        Matrix world;
        bool anew;
    };
    const Case cases[] = {
        {"the same transform", turned, false},
        {"moved by whole pixels", Matrix::fromTransform(103.25, 40.5, 30, 1, 1), false},
        {"moved within a pixel", Matrix::fromTransform(103.75, 40.5, 30, 1, 1), true},
        {"turned further", Matrix::fromTransform(103.75, 40.5, 31, 1, 1), true},
    };
    std::uint64_t made = Graphics::picturesMade();
    EXPECT_EQ(made, before + 1);
    for (const Case& c : cases) {
        const Graphics::Placed* q = g.rasterThrough(c.world);
        ASSERT_TRUE(q && q->image) << c.what;
        EXPECT_EQ(Graphics::picturesMade(), made + (c.anew ? 1 : 0)) << c.what;
        made = Graphics::picturesMade();
        // Where it lands follows the transform.
        const Point centre = c.world.apply(0, 0);
        const Image& qi = *q->image;
        int cx = static_cast<int>(std::floor(centre.x)) - q->x,
            cy = static_cast<int>(std::floor(centre.y)) - q->y;
        ASSERT_TRUE(cx >= 0 && cy >= 0 && cx < qi.width && cy < qi.height) << c.what;
        EXPECT_EQ(qi.pixels[(static_cast<std::size_t>(cy) * qi.width + cx) * 4 + 3], 255) << c.what;
    }
}
