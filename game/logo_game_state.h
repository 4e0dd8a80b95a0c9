#pragma once
#include "game_state_manager.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ZK {
class Sprite;
}

// One logo of "logo.xml": its sprite (owned through the sprite manager; null
// when the picture could not be made), how long it is shown, whether a click
// skips it, and how long it has been shown.
struct LogoItem
{
    ZK::Sprite* sprite = nullptr;
    float duration = 0.0f;
    unsigned skippable = 0;
    float elapsed = 0.0f;
};

// What "logo.xml" says of one logo, before any picture is made: the four
// attributes of one child of "root", each at its default when missing.
struct LogoEntry
{
    std::string file;
    std::string table;
    float duration = 0.0f;
    unsigned skippable = 0;
};

// Reads the text of a logo list (`name` is the file named in messages): the
// children of "root" in document order. Text that is not XML is a fatal
// error naming the file with the parser's reason and offset.
std::vector<LogoEntry> readLogoEntries(const char* text, std::size_t size, const std::string& name);

// The first state of the game: shows the logos listed in "logo.xml" one
// after another, each for its duration with a one-second fade in and out; a
// click of either mouse button skips a logo that allows it. After the last
// one it requests "MainMenu". Loads at once (no loading job) and lives on the
// main thread; the game-state manager makes and owns it.
class LogoGameState : public IGameState
{
public:
    LogoGameState() = default;
    // Unloads.
    ~LogoGameState() override;

    // Reads "logo_xml" of package "default" and makes each logo's sprite;
    // nothing when already loaded. Without the file there are no logos.
    void load() override;
    // Gives the sprites back and forgets the logos.
    void unload() override;
    // A click skips a skippable logo; the shown one ages by the step and
    // gives way when its time is up; with none left, "MainMenu" is requested.
    void update(float dt) override;
    // The shown logo, centred and scaled so that it is as wide as the design
    // area's longer side, under the render system's fade.
    void render() override;
    // Lifts the fade, so the next state is not dimmed, and unloads.
    void onDeactivate() override;
    std::string getName() const override { return "LogoGameState"; }

    const std::vector<LogoItem>& getItems() const { return mItems; }
    // The index of the logo being shown (the count when all are done).
    unsigned getCurrent() const { return mCurrent; }

private:
    // The logo's sprite by the four ways "file" and "table" may name it; the
    // not-a-picture case clears the duration and makes the logo skippable.
    void makeSprite(const LogoEntry& entry, LogoItem& item);
    void next();

    std::vector<LogoItem> mItems;
    unsigned mCurrent = 0;
};
