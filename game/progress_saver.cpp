/*
 * Merges what the remote store holds into the player's local progress, then writes the profile
 * file. One listener callback swaps the profile to the store's user, the other runs the merge and
 * save again. The merge starts from copies of the passed levels and star grants, strikes out what
 * the store already has, and sends back the remainder. Stars that arrive can save again from
 * inside the merge, so the code has to stand being re-entered.
 */
#include "progress_saver.h"

#include "game_properties.h"
#include "map/main_mode_map_state.h"
#include "modes/game_event.h"
#include "modes/main_mode.h"
#include "store/store.h"
#include "tutorial/tutorial_manager.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Every passed level of the mode, in tree order.
std::vector<LevelInfo*> passedLevels(const MainMode& mode)
{
    std::vector<LevelInfo*> levels;
    for (int e = 0; e < mode.getEpisodeCount(); ++e) {
        const Episode* episode = mode.getEpisode(e);
        for (int p = 0; p < episode->getPartCount(); ++p) {
            const EpisodePart* part = episode->getPart(p);
            for (int l = 0; l < part->getLevelCount(); ++l)
                if (part->getLevel(l)->isPassed())
                    levels.push_back(part->getLevel(l));
        }
    }
    return levels;
}

} // namespace

bool ProgressSaver::save()
{
    // Merged first, so that the file written next already holds the remote results; when the merge
    // returns early the local save still goes ahead.
    mergeRemoteProgress();
    return GameProperties::hasInstance() && GameProperties::getInstance()->save();
}

void ProgressSaver::mergeRemoteProgress()
{
    // 1.
    if (!RemoteStorage::hasInstance() || !GameProperties::hasInstance())
        return;
    RemoteStorage* remote = RemoteStorage::getInstance();
    Profile* profile = GameProperties::getInstance()->getProfile();
    if (!remote->isConnected() || profile->getUserId().isZero())
        return;
    // 2. (Progress lives in the main mode's tree; without it there is nothing to merge into.)
    auto* mode = dynamic_cast<MainMode*>(GameProperties::getInstance()->getMode("MainMode"));
    if (mode == nullptr)
        return;
    // Both lists are taken before anything is merged, so levels and grants that come from the
    // store below are not in them and are not sent back to it.
    std::vector<LevelInfo*> unconfirmed = passedLevels(*mode);
    std::vector<StarGrant> pending = profile->getStarGrants();

    // 3.
    const bool refuseResultsBefore = mRefuseRemoteResults;
    if (profile->isProgressReset()) {
        remote->clearRemoteProgress();
        profile->clearProgressReset();
        // The profile's own flag is already cleared, so a nested merge could not learn of the
        // reset from it; this member carries the refusal inward.
        mRefuseRemoteResults = true;
    }
    // 4.
    if (!mRefuseRemoteResults) {
        std::vector<LevelInfo*> newlyPassed;
        for (const RemoteLevelResult& result : remote->getUserResults(profile->getUserId())) {
            LevelInfo* level = mode->findLevelById(result.levelId);
            // For a level passed locally with 500, a remote 300 is skipped and the 500 is uploaded
            // in step 8; a remote 500 or 800 goes on and takes the level off the upload list.
            if (level == nullptr || result.score < level->getScore())
                continue;
            if (!level->isPassed())
                newlyPassed.push_back(level);
            // Read before setPassed, so that a level going from 1 star to 3 adds 2 and not 3.
            const int starsBefore = level->getStars(-1);
            level->setPassed(result.score);
            profile->markLevelWon();
            unconfirmed.erase(std::remove(unconfirmed.begin(), unconfirmed.end(), level), unconfirmed.end());
            profile->addStars(level->getStars(-1) - starsBefore, 0);
            if (Store::hasInstance()) {
                for (int32_t bonus : Store::getInstance()->getPassiveBonusUnlocks(result.levelId))
                    profile->addUnlockedPassiveBonus(bonus);
                for (int32_t bonus : Store::getInstance()->getBonusUnlocks(result.levelId))
                    profile->addUnlockedBonus(bonus);
            }
        }
        for (const LevelInfo* level : newlyPassed)
            TutorialManager::getInstance()->onGameEvent(std::make_unique<LevelFinishedEvent>(level->getResourceId()));
    }

    // 5. A new grant saves, and so merges once more inside this merge; that
    // merge finds the grant known, so the nesting ends.
    for (const RemoteTransaction& transaction : remote->getTransactions()) {
        // A stamp of 0 cannot be kept as a grant: its stars would be added again on every save.
        if (transaction.id == 0)
            continue;
        // With two new grants, the nested merge of the first adds the second; back here the second
        // is known and is not added twice.
        if (!profile->hasStarGrant(transaction.id)) {
            profile->addStars(transaction.amount, transaction.id);
            continue;
        }
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [&](const StarGrant& grant) { return grant.time == transaction.id; }),
                      pending.end());
    }
    // Puts back the value found on entry: a nested merge leaves the refusal on, and the outermost
    // one takes it off.
    mRefuseRemoteResults = refuseResultsBefore;

    // 6.
    if (Store::hasInstance()) {
        // Comes after the star grants because the total counts: a completed part with id 2 needs
        // 85 stars and is not unlocked at 84. Part 0 of an episode is left out.
        for (int e = 0; e < mode->getEpisodeCount(); ++e) {
            const Episode* episode = mode->getEpisode(e);
            for (int p = 1; p < episode->getPartCount(); ++p) {
                EpisodePart* part = episode->getPart(p);
                if (part->isCompleted() && profile->getStars() >= Store::getInstance()->getPartStarsNeeded(part->getId()))
                    part->unlock();
            }
        }
    }
    // 7.
    mode->updatePosition();
    // 8.
    for (const LevelInfo* level : unconfirmed)
        remote->submitLevelResult({level->getId(), level->getScore()});
    for (const StarGrant& grant : pending)
        remote->submitTransaction({grant.time, grant.amount});
    // 9.
    MainModeMapState* map = mode->getMapState();
    if (map != nullptr && map->isLoaded())
        map->refreshButtons();
}

void ProgressSaver::onUserChanged()
{
    if (!RemoteStorage::hasInstance() || !GameProperties::hasInstance())
        return;
    const UserId remote = RemoteStorage::getInstance()->getUserId();
    GameProperties* properties = GameProperties::getInstance();
    // The old player is saved through GameProperties and not through save(): the store already
    // answers for the new user, and a merge here could bring that user's grants into the old
    // profile.
    if (!properties->getProfile()->getUserId().isZero()) {
        if (properties->getProfile()->getUserId() == remote)
            return;
        // The old player's file first, then the new player's, when there is one.
        properties->save();
        if (properties->load(remote))
            return;
    }
    properties->getProfile()->getUserId() = remote;
}

void ProgressSaver::onUserDataReceived(const UserId& userId)
{
    if (GameProperties::hasInstance() && userId == GameProperties::getInstance()->getProfile()->getUserId())
        save();
}
