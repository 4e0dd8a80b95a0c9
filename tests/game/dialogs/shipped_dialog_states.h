#pragma once
// Every shipped dialog in each state a player meets, over a running game on
// its episode map (the whole game on the shipped content): the level's start
// dialog for every level, with no passive bonus and with one, two and three
// unlocked, logged out and in, with and without the silver panel; the end of
// a level won, lost and out of moves with goals of each kind; the menus,
// questions and help; the purchases and the message of too little silver or
// gold; the social windows. (The holiday offer
// opens only during a discount, which this store never runs.) Each state is
// filled and opened (exclusively, as its owner opens it), through the
// caller's opener when it gives one, and handed to the caller, who lets it
// open, looks and closes it before the next. The
// friends' requests and the friends to ask are the social layer's own, with
// a row for each.
#include "dialogs/blocker_message_window.h"
#include "dialogs/buy_bonus_window.h"
#include "dialogs/buy_moves_time_window.h"
#include "dialogs/buy_valuta_window.h"
#include "dialogs/confirm_window.h"
#include "dialogs/cutscenes_window.h"
#include "dialogs/fail_level_window.h"
#include "dialogs/help_window.h"
#include "dialogs/info_passive_bonus_window.h"
#include "dialogs/ingame_menu_window.h"
#include "dialogs/map_menu_window.h"
#include "dialogs/nomoves_level_window.h"
#include "dialogs/options_window.h"
#include "dialogs/play_level_window.h"
#include "dialogs/reset_question_window.h"
#include "dialogs/short_of_money_window.h"
#include "dialogs/win_level_window.h"
#include "facebook/facebook_integration.h"
#include "facebook/ui/facebook_message_wnd.h"
#include "facebook/ui/facebook_request_wnd.h"
#include "facebook/ui/friend_passed_wnd.h"
#include "facebook/ui/help_random_friends_wnd.h"
#include "game_properties.h"
#include "game_state_manager.h"
#include "modes/main_mode.h"
#include "profile.h"
#include "progress_saver.h"
#include "remote_storage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cxxabi.h>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace ZKTest {

// A remote store that knows three friends' results on every level.
class FriendsResultsStore : public RemoteStorage
{
public:
    std::map<uint64_t, int32_t> getLevelResults(const LevelInfo&) const override
    {
        return {{1, 900}, {2, 700}, {3, 500}};
    }
};

// The requests the social layer hands the map, as they come.
class HeardRequests : public FacebookMessageListener
{
public:
    HeardRequests() : FacebookMessageListener(true) {}
    void onFacebookMessage(const FacebookMessage& message) override
    {
        if (message.type == 8)
            requests = message.requests;
    }
    std::vector<FacebookRequest> requests;
};

// The dialog's class and its layout's table ("ConfirmWindow/ExitQuestionWindow").
inline std::string dialogKind(DialogWindow& dialog)
{
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(dialog).name(), nullptr, nullptr, &status);
    std::string kind = status == 0 && name != nullptr ? name : typeid(dialog).name();
    std::free(name);
    return kind + "/" + (dialog.getWidget() != nullptr ? dialog.getWidget()->getName() : std::string("?"));
}

class ShippedDialogStates
{
public:
    // Every dialog the walk opens, as dialogKind names it.
    static const std::set<std::string>& walkedDialogs()
    {
        static const std::set<std::string> dialogs = {"BlockerMessageWindow/BlockerMessageWindow",
                                                      "BuyBonusWindow/BuyBonusWindow",
                                                      "BuyMovesTimeWindow/BuyBonusWindow",
                                                      "BuyValutaWindowSingleton/BuyValutaWindow",
                                                      "ConfirmWindow/ConfirmExitLevelWindow",
                                                      "ConfirmWindow/ExitQuestionWindow",
                                                      "CutscenesWindow/AuthorsWindow",
                                                      "FacebookMessageWnd/FacebookMessageWnd",
                                                      "FacebookRequestWnd/RequestsWnd",
                                                      "FailLevelWindow/FailLevelWindow",
                                                      "HelpRandomFriendsWnd/HelpRandomFriendsWnd",
                                                      "HelpWindow/HelpWindow",
                                                      "InfoPassiveBonusWindow/InfoPassiveBonusWindow",
                                                      "IngameMenuWindow/InGameMenu",
                                                      "MapMenuWindow/MapMenu",
                                                      "NomovesLevelWindow/NomovesLevelWindow",
                                                      "OptionsWindow/OptionsWindow",
                                                      "PlayLevelWindow/PlayLevelWindow",
                                                      "ResetQuestionWindow/ResetQuestionWindow",
                                                      "ShortOfMoneyWindow/ShortOfMoneyWindow",
                                                      "WinLevelWindow/WinLevelWindow"};
        return dialogs;
    }

    using Visit = std::function<void(DialogWindow& dialog, const std::string& state)>;
    // Runs `fill`, which fills a state and opens its dialog; without one
    // the walk runs it at once, between two frames.
    using Open = std::function<void(const std::function<void()>& fill)>;

    explicit ShippedDialogStates(MainMode& mode, Open open = nullptr) : mMode(mode), mOpen(std::move(open)) {}

    // Opens each state in turn and calls `visit` with it; `visit` leaves the
    // dialog closed.
    void forEach(const Visit& visit)
    {
        levelDialogs(visit);
        endDialogs(visit);
        menus(visit);
        purchases(visit);
        social(visit);
    }

private:
    std::vector<LevelInfo*> levels() const
    {
        std::vector<LevelInfo*> all;
        for (int id = 0; LevelInfo* level = mMode.findLevelById(id); ++id)
            all.push_back(level);
        return all;
    }

    static void setSession(bool open)
    {
        FacebookIntegration* social = FacebookIntegration::getInstance();
        if (social->isSessionOpen() == open)
            return;
        if (open)
            social->openSession();
        else
            social->closeSession();
    }

    void levelDialogs(const Visit& visit)
    {
        // Dialogs of their own: the mode's own would act on their results.
        auto owned = std::make_unique<PlayLevelWindow>();
        owned->setMode(&mMode);
        PlayLevelWindow* play = owned.get();
        Profile* profile = GameProperties::getInstance()->getProfile();
        const std::vector<LevelInfo*> all = levels();
        // No passive bonus yet: every level, its goals of each kind.
        for (LevelInfo* level : all) {
            opened([&] { play->setLevel(level, false); });
            visit(*play, "start of " + level->getTitle() + ", no bonus");
        }
        for (int unlocked = 0; unlocked < Profile::kPassiveBonusCount; ++unlocked) {
            profile->addUnlockedPassiveBonus(unlocked);
            for (LevelInfo* level : {all.front(), all.back()}) {
                opened([&] { play->setLevel(level, false); });
                visit(*play, "start of " + level->getTitle() + ", " + std::to_string(unlocked + 1) + " bonuses");
            }
        }
        opened([&] { play->setLevel(all.front(), true); });
        visit(*play, "start of the first level again, with the silver");
        setSession(true);
        for (LevelInfo* level : {all.front(), all.back()}) {
            opened([&] { play->setLevel(level, false); });
            visit(*play, "start of " + level->getTitle() + ", logged in");
        }
        withFriendsResults([&] {
            opened([&] { play->setLevel(all.front(), false); });
            visit(*play, "start of the first level, friends' results");
        });
        setSession(false);
    }

    // Runs `states` while the remote store knows friends' results (the
    // shipped one knows none) and the player is logged in.
    static void withFriendsResults(const std::function<void()>& states)
    {
        setSession(true);
        RemoteStorage::destroyInstance();
        ZK_NEW FriendsResultsStore();
        RemoteStorage::getInstance()->addListener(ProgressSaver::getInstance());
        states();
        RemoteStorage::destroyInstance();
        RemoteStorage::createInstance();
        RemoteStorage::getInstance()->addListener(ProgressSaver::getInstance());
    }

    void endDialogs(const Visit& visit)
    {
        LevelInfo* level = levels().front();
        auto fail = std::make_unique<FailLevelWindow>();
        fail->setMode(&mMode);
        auto win = std::make_unique<WinLevelWindow>();
        win->setMode(&mMode);
        for (bool loggedIn : {false, true}) {
            setSession(loggedIn);
            const std::string who = loggedIn ? ", logged in" : "";
            opened([&] { fail->setResult("1234", level); });
            visit(*fail, "level failed" + who);
            opened([&] { win->setResult(level, 2345, 60); });
            visit(*win, "level won" + who);
        }
        withFriendsResults([&] {
            opened([&] { fail->setResult("1234", level); });
            visit(*fail, "level failed, friends' results");
            opened([&] { win->setResult(level, 2345, 60); });
            visit(*win, "level won, friends' results");
        });
        setSession(false);
        // Out of moves or time: no goal, one goal of each kind, two goals.
        struct Goals
        {
            int type1, amount1, type2, amount2;
        } goals[] = {{0, 0, 0, 0}, {1, 4, 0, 0}, {2, 8, 0, 0}, {3, 5, 0, 0}, {5, 2, 0, 0},
                     {6, 3, 0, 0}, {1, 2, 5, 2}, {3, 5, 5, 2}, {2, 12, 6, 3}};
        auto owned = std::make_unique<NomovesLevelWindow>();
        NomovesLevelWindow* nomoves = owned.get();
        for (int limit : {0, 1}) {
            for (const Goals& g : goals) {
                opened([&] {
                    nomoves->setLimitType(limit);
                    nomoves->setGoals(g.type1, g.amount1, g.type2, g.amount2, 5000);
                    nomoves->setLevelTitle(level->getTitle(), level->isTitleKey());
                    nomoves->setGoalProgress(g.amount1 / 2, g.amount2);
                });
                visit(*nomoves, "out of " + std::string(limit == 0 ? "moves" : "time") + ", goals " +
                                    std::to_string(g.type1) + " and " + std::to_string(g.type2));
            }
        }
    }

    void menus(const Visit& visit)
    {
        auto ingame = std::make_unique<IngameMenuWindow>();
        opened([&] { ingame->open(); });
        visit(*ingame, "the level's menu");
        auto map = std::make_unique<MapMenuWindow>();
        opened([&] { map->open(); });
        visit(*map, "the map's menu");
        auto help = std::make_unique<HelpWindow>();
        opened([&] { help->show(true); });
        visit(*help, "help");
        auto authors = std::make_unique<CutscenesWindow>();
        opened([&] { authors->show(true); });
        visit(*authors, "authors");
        for (const auto& [script, table] : {std::pair{"confirm_exit_level_window_ui", "ConfirmExitLevelWindow"},
                                            std::pair{"exit_question_window_ui", "ExitQuestionWindow"}}) {
            auto question = std::make_unique<ConfirmWindow>(script, table);
            opened([&] { question->show(true); });
            visit(*question, table);
        }
        if (OptionsWindow::hasInstance()) {
            opened([&] { OptionsWindow::getInstance()->open(true, false); });
            visit(*OptionsWindow::getInstance(), "options");
        }
        auto reset = std::make_unique<ResetQuestionWindow>();
        opened([&] { reset->show(true); });
        visit(*reset, "reset question");
    }

    void purchases(const Visit& visit)
    {
        const ZK::Vector2 middle = GameStateManager::getInstance()->getDesignSize() * 0.5f;
        auto bonus = std::make_unique<BuyBonusWindow>();
        for (int id = 0; id < 5; ++id) {
            opened([&] {
                bonus->setBonus(id, "bonus" + std::to_string(id), false);
                bonus->moveTo(middle);
            });
            visit(*bonus, "buy bonus " + std::to_string(id));
        }
        auto more = std::make_unique<BuyMovesTimeWindow>();
        for (int limit : {0, 1}) {
            opened([&] { more->open(limit); });
            visit(*more, limit == 0 ? "buy moves" : "buy time");
        }
        auto info = std::make_unique<InfoPassiveBonusWindow>();
        for (int id = 0; id < 3; ++id) {
            for (const char* side : {"left", "center", "right"}) {
                opened([&] {
                    info->open(id, side);
                    info->moveTo(middle);
                });
                visit(*info, "passive bonus " + std::to_string(id) + " " + side);
            }
        }
        if (BuyValutaWindowSingleton::hasInstance()) {
            opened([&] { BuyValutaWindowSingleton::getInstance()->open(3, true); });
            visit(*BuyValutaWindowSingleton::getInstance(), "star store");
            // The longest numbers a price and a balance short of it have in
            // this game: the dearest star pack, the extra moves in gold.
            ShortOfMoneyWindow* message = BuyValutaWindowSingleton::getInstance()->getShortOfMoneyWindow();
            for (const CurrencyAmount& price :
                 {CurrencyAmount{600, kCurrencySilver}, CurrencyAmount{250, kCurrencyGold}}) {
                opened([&] { message->open(price, price.amount - 1); });
                visit(*message, price.currency == kCurrencySilver ? "not enough silver" : "not enough gold");
            }
        }
        auto blocker = std::make_unique<BlockerMessageWindow>();
        opened([&] { blocker->show(true); });
        visit(*blocker, "closed part");
    }

    void social(const Visit& visit)
    {
        auto message = std::make_unique<FacebookMessageWnd>();
        for (int m = 0; m < 5; ++m) {
            opened([&] {
                message->setMode(m);
                message->show(true);
            });
            visit(*message, "social message " + std::to_string(m));
        }
        setSession(true);
        auto requests = std::make_unique<FacebookRequestWnd>();
        {
            HeardRequests heard;
            FacebookIntegration::getInstance()->requestIncomingRequests();
            requests->setRequests(heard.requests);
        }
        if (requests->getRequestCount() == 0)
            ADD_FAILURE() << "the social layer's requests give rows";
        opened([&] { requests->show(true); });
        visit(*requests, "the friends' requests");
        // The friends one may ask for moves; it opens itself when it has any.
        auto help = std::make_unique<HelpRandomFriendsWnd>();
        opened([&] { help->fillList(); });
        if (help->getState() == DialogWindow::kHidden)
            ADD_FAILURE() << "the social layer has friends to ask for moves";
        else
            visit(*help, "asking friends for moves");
        setSession(false);
    }

    void opened(const std::function<void()>& fill)
    {
        if (mOpen)
            mOpen(fill);
        else
            fill();
    }

    MainMode& mMode;
    Open mOpen;
};

} // namespace ZKTest
