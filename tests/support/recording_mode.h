#pragma once
// A game mode for tests: records every operation called on it, with its
// arguments, and answers the questions as the test sets it up.
#include "animationeditor/vector_stream.h"
#include "chip_info.h"
#include "modes/mode.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ZKTest {

class RecordingMode : public Mode
{
public:
    // `name` prefixes the lines this mode adds to `sharedLog` (when given), so
    // that a test sees the order of calls across several modes, deletion too.
    explicit RecordingMode(std::string name = std::string(), std::vector<std::string>* sharedLog = nullptr)
        : mName(std::move(name)), mSharedLog(sharedLog)
    {
    }
    ~RecordingMode() override { record("~"); }

    // The calls in order: the operation's name, then its arguments after a
    // space ("onStateLeft GameLevel", "layoutInterface 1", "update 0.5").
    std::vector<std::string> calls;

    // Answers.
    bool groupClickedAnswer = false;
    bool chipBlockedAnswer = false;
    bool levelStarted = false;
    GameHelper* helper = nullptr;
    // Written by save as one 32-bit value; load reads it back into here.
    int32_t blobValue = 0;
    // Whether activate and deactivate go on to the base (which sets and clears
    // the current mode of GameProperties).
    bool callBase = true;

    int count(const std::string& operation) const
    {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const std::string& call) {
            return call == operation || call.rfind(operation + " ", 0) == 0;
        }));
    }

    void activate() override
    {
        record("activate");
        if (callBase)
            Mode::activate();
    }
    void deactivate() override
    {
        record("deactivate");
        if (callBase)
            Mode::deactivate();
    }
    void createStates() override { record("createStates"); }
    void prepareLevel() override { record("prepareLevel"); }
    void beginLevel() override { record("beginLevel"); }
    void update(float dt) override { record("update " + number(dt)); }
    bool onGroupClicked(const Point& cell, const std::vector<Chip*>& group) override
    {
        record("onGroupClicked " + cellText(cell) + " " + std::to_string(group.size()));
        return groupClickedAnswer;
    }
    void onMoveMade(const std::vector<ChipInfo>& group, const Point& cell) override
    {
        record("onMoveMade " + std::to_string(group.size()) + " " + cellText(cell));
    }
    void onEffectPlayed(GameLevelEffect effect) override
    {
        record("onEffectPlayed " + std::to_string(static_cast<int>(effect)));
    }
    void onStateEntered(const std::string& stateName) override { record("onStateEntered " + stateName); }
    void onStateLeft(const std::string& stateName) override { record("onStateLeft " + stateName); }
    void save(AE::DataStream& stream) override
    {
        record("save");
        stream << blobValue;
    }
    void load(AE::DataStream& stream) override
    {
        stream >> blobValue;
        record("load " + std::to_string(blobValue));
    }
    void loadLevel(ZK::LuaState&) override { record("loadLevel"); }
    void checkLevelEnd() override { record("checkLevelEnd"); }
    void onChipDestroyed(const ChipInfo& info) override { record("onChipDestroyed " + cellText(info.mCell)); }
    void addChipScore(const BehaviorInfo&, Chip*) override { record("addChipScore"); }
    void layoutInterface(int orientation) override { record("layoutInterface " + std::to_string(orientation)); }
    void onTileDestroyed(const Cell&) override { record("onTileDestroyed"); }
    void reset(bool progressOnly) override { record(std::string("reset ") + (progressOnly ? "1" : "0")); }
    void returnToLevel() override { record("returnToLevel"); }
    void showIngameMenu() override { record("showIngameMenu"); }
    bool isChipBlocked(Chip*, Chip*) override
    {
        record("isChipBlocked");
        return chipBlockedAnswer;
    }
    GameHelper* getHelper(int kind) override
    {
        record("getHelper " + std::to_string(kind));
        return helper;
    }
    bool isLevelStarted() override
    {
        record("isLevelStarted");
        return levelStarted;
    }

private:
    static std::string cellText(const Point& cell) { return std::to_string(cell.x) + "," + std::to_string(cell.y); }
    // Shortest text that reads back as the value, whatever the locale ("0.5").
    static std::string number(float value)
    {
        char text[32];
        const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
        return std::string(text, result.ptr);
    }
    void record(const std::string& call)
    {
        if (call != "~")
            calls.push_back(call);
        if (mSharedLog != nullptr)
            mSharedLog->push_back(mName + ": " + call);
    }

    std::string mName;
    std::vector<std::string>* mSharedLog;
};

} // namespace ZKTest
