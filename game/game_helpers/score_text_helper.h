#pragma once
#include "animationeditor/markers/marker.h"
#include "game_level/game_field_effect.h"
#include "game_level/game_helper.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace AE {
class ISceneNode;
class TextSceneNode;
}

// The floating score text: a copy of the score-text template playing one of
// its size markers over the field, deleted when the marker ends.
class TextScoreEffect : public GameFieldEffect, public AE::MarkerListener
{
public:
    // Takes the scene (placed already) and plays its marker of that name; a
    // scene without it ends at the first update.
    TextScoreEffect(AE::ISceneNode* scene, const std::string& markerName);
    // Deletes the scene.
    ~TextScoreEffect() override;

    void update(float dt) override;
    void render() override;
    void onMarkerFinished(AE::Marker* marker) override;

    AE::ISceneNode* getScene() const { return mScene; }
    const std::string& getMarkerName() const { return mMarkerName; }

private:
    AE::ISceneNode* mScene;
    std::string mMarkerName;
    AE::Marker* mMarker = nullptr;
};

// The points earned in one frame, shown as one "+<points>" over the cell
// where the last of them was earned. The template "score_text_scene_xml"
// writes the number into its texts "#text[0]", "#text[1]"... and chooses the
// animation by the amount: of its markers "limit:<points>", the one of the
// greatest limit not above the amount plays. The mode owns the helper for
// its whole life; the texts go to the field renderer's effect list of the
// level the helper is in. Main thread only.
class ScoreTextHelper : public GameHelper
{
public:
    // Loads the template; without it (or without any "limit:" marker) no
    // text is ever shown.
    ScoreTextHelper();
    // Deletes the template.
    ~ScoreTextHelper() override;

    // The cell of the next text.
    void setCell(int column, int row);
    int getColumn() const { return mColumn; }
    int getRow() const { return mRow; }
    void addPoints(int points);
    int getPendingPoints() const { return mPendingPoints; }

    // With points pending: shows them as one text and forgets them.
    void update(float dt) override;

    // (limit, marker name), smallest limit first.
    const std::vector<std::pair<int, std::string>>& getSizeMarkers() const { return mSizeMarkers; }

private:
    AE::ISceneNode* mTemplate = nullptr;
    std::vector<AE::TextSceneNode*> mTexts;
    int32_t mColumn = 0;
    int32_t mRow = 0;
    int32_t mPendingPoints = 0;
    std::vector<std::pair<int, std::string>> mSizeMarkers;
};

// The limit of a size marker's name: true for a name holding "limit:", with
// the whole number read from its seventh character on ("limit:500" is 500).
// Reads no further than the name.
bool readSizeMarkerLimit(const std::string& markerName, int& limit);
