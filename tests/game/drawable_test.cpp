#include "drawable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int sAlive = 0;

// A drawable that counts its instances and adds up its updates.
class CountingDrawable : public Drawable
{
public:
    explicit CountingDrawable(int layer) : Drawable(layer) { ++sAlive; }
    CountingDrawable(const CountingDrawable& other) : Drawable(other), time(other.time) { ++sAlive; }
    ~CountingDrawable() override { --sAlive; }
    void draw(void*, int, int) override {}
    Drawable* clone() const override { return new CountingDrawable(*this); }
    bool isAlive() const override { return true; }
    void update(float dt) override { time += dt; }

    float time = 0.0f;
};

TEST(DrawableTest, VisibilityRemembersItsLastValueAndAlphaStopsAtOne)
{
    CountingDrawable drawable(3);
    EXPECT_FALSE(drawable.isVisible());
    EXPECT_TRUE(drawable.isRestartOnShow());
    EXPECT_EQ(drawable.getAlpha(), 1.0f);
    struct Case
    {
        bool visible;
        bool was;
    } cases[] = {{true, false}, {true, true}, {false, true}, {false, false}};
    for (const Case& c : cases) {
        drawable.setVisible(c.visible);
        EXPECT_EQ(drawable.isVisible(), c.visible);
        EXPECT_EQ(drawable.wasVisible(), c.was);
    }
    for (float alpha : {0.25f, 1.0f, 1.5f, 0.0f, -0.5f}) {
        drawable.setAlpha(alpha);
        EXPECT_EQ(drawable.getAlpha(), alpha > 1.0f ? 1.0f : alpha) << alpha;
    }
}

TEST(DrawableTest, AGroupOwnsItsDrawablesAndPassesItsOperationsOn)
{
    sAlive = 0;
    {
        DrawablesGroup group;
        for (int layer : {1, 2, 3})
            group.add(new CountingDrawable(layer));
        auto* loose = new CountingDrawable(9);
        group.add(loose);
        group.remove(loose);
        group.remove(loose);
        EXPECT_EQ(group.getCount(), 3);
        delete loose;

        group.setVisible(true);
        group.setAlpha(1.5f);
        group.setRestartOnShow(false);
        group.update(0.5f);
        std::vector<int> layers;
        for (const Drawable* drawable : group) {
            EXPECT_TRUE(drawable->isVisible());
            EXPECT_EQ(drawable->getAlpha(), 1.0f);
            EXPECT_FALSE(drawable->isRestartOnShow());
            EXPECT_EQ(static_cast<const CountingDrawable*>(drawable)->time, 0.5f);
            layers.push_back(drawable->getLayer());
        }
        EXPECT_EQ(layers, (std::vector<int>{1, 2, 3}));

        DrawablesGroup copy;
        copy.copyFrom(group);
        EXPECT_EQ(sAlive, 6);
        layers.clear();
        for (const Drawable* drawable : copy)
            layers.push_back(drawable->getLayer());
        EXPECT_EQ(layers, (std::vector<int>{1, 2, 3}));
        copy.clear();
        EXPECT_EQ(copy.getCount(), 0);
        EXPECT_EQ(sAlive, 3);
    }
    EXPECT_EQ(sAlive, 0);
}

} // namespace
