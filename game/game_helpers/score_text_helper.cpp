/*
 * Gathers points between updates and shows their sum as one animated text over a field cell. The
 * helper keeps one template scene; update() writes the sum into it, clones it, picks a marker by
 * the amount and hands the clone to a new effect in the renderer's list. That effect owns the
 * clone, listens to its marker and marks itself finished when the marker ends.
 */
#include "game_helpers/score_text_helper.h"

#include "alloc_operators.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "game_level/game_level.h"
#include "log_system.h"
#include "orientation_layout.h"

#include <algorithm>

namespace {

constexpr int kTextNodeType = 4;

} // namespace

TextScoreEffect::TextScoreEffect(AE::ISceneNode* scene, const std::string& markerName)
    : GameFieldEffect(2000), mScene(scene), mMarkerName(markerName)
{
    if (mScene != nullptr)
        mMarker = mScene->findMarker(markerName);
    if (mMarker == nullptr)
        return;
    // Listening starts before playing, so the end of the marker cannot be missed.
    mMarker->addListener(this);
    mMarker->play(true);
}

TextScoreEffect::~TextScoreEffect()
{
    delete mScene;
}

void TextScoreEffect::update(float dt)
{
    // Nothing to play would leave the text on the field for ever.
    if (mMarker == nullptr) {
        markFinished();
        return;
    }
    mScene->update(dt);
}

void TextScoreEffect::render()
{
    if (mScene != nullptr)
        mScene->renderTree();
}

// Only sets the flag. The list deletes the effect later, so the scene is not destroyed inside its
// own marker's callback.
void TextScoreEffect::onMarkerFinished(AE::Marker* marker)
{
    if (marker == mMarker)
        markFinished();
}

bool readSizeMarkerLimit(const std::string& markerName, int& limit)
{
    if (markerName.find("limit:") == std::string::npos)
        return false;
    limit = 0;
    parseInt(markerName.c_str() + 6, limit);
    return true;
}

ScoreTextHelper::ScoreTextHelper() : mTemplate(AE::ISceneNode::loadScene("score_text_scene_xml"))
{
    if (mTemplate == nullptr) {
        ZK::logMessage("ScoreTextHelper: scene score_text_scene_xml not found; no score text is shown");
        return;
    }
    // The first missing index ends the search: with texts 0, 1 and 3 the last is not found. A node
    // of another type is skipped without ending it.
    for (int i = 0;; ++i) {
        AE::ISceneNode* text = mTemplate->findChild(("#text[" + std::to_string(i) + "]").c_str());
        if (text == nullptr)
            break;
        if (text->getType() == kTextNodeType)
            mTexts.push_back(static_cast<AE::TextSceneNode*>(text));
    }
    for (int i = 0; i < mTemplate->getMarkersCount(); ++i) {
        const std::string& name = mTemplate->getMarkerAt(i)->getName();
        int limit = 0;
        if (readSizeMarkerLimit(name, limit))
            mSizeMarkers.emplace_back(limit, name);
    }
    // Equal limits keep their scene order, and update() then takes the last of them.
    std::stable_sort(mSizeMarkers.begin(), mSizeMarkers.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

ScoreTextHelper::~ScoreTextHelper()
{
    delete mTemplate;
}

void ScoreTextHelper::setCell(int column, int row)
{
    mColumn = column;
    mRow = row;
}

void ScoreTextHelper::addPoints(int points)
{
    mPendingPoints += points;
}

void ScoreTextHelper::update(float dt)
{
    (void)dt;
    if (mPendingPoints == 0)
        return;
    // The sum is taken and cleared before the checks below, so points that cannot be shown are
    // dropped rather than saved for a later text.
    const int points = mPendingPoints;
    mPendingPoints = 0;

    GameField* field = getLevel() != nullptr ? getLevel()->getField() : nullptr;
    GameFieldRenderer* renderer = field != nullptr ? field->getRenderer() : nullptr;
    // A template without a size marker has nothing that would ever end the
    // text: none is made.
    if (mTemplate == nullptr || mSizeMarkers.empty() || renderer == nullptr)
        return;

    const std::string text = "+" + std::to_string(points);
    // These nodes belong to the template, so the number has to be written before the clone is
    // made.
    for (AE::TextSceneNode* node : mTexts)
        node->setText(text);
    AE::ISceneNode* copy = mTemplate->clone(nullptr);
    const float cellSize = static_cast<float>(field->getCellSize());
    // The half puts the text at the cell's middle: column 3, row 2 at a cell size of 64 gives
    // (224, 160).
    copy->setPosition(ZK::Vector2((static_cast<float>(mColumn) + 0.5f) * cellSize,
                                  (static_cast<float>(mRow) + 0.5f) * cellSize));

    // Points below every limit take the smallest, not no marker at all.
    const std::string* marker = &mSizeMarkers.front().second;
    // The list is sorted, so the last match is the greatest: limits 0, 100 and 500 with 250 points
    // choose 100.
    for (const auto& [limit, name] : mSizeMarkers) {
        if (limit <= points)
            marker = &name;
    }
    renderer->getEffectList()->add(ZK_NEW TextScoreEffect(copy, *marker));
}
