// The game's shared vocabulary: named string constants and three small enumerations.
#pragma once

// The host of the content address is a build setting.
#ifndef TUMBLEROO_CONTENT_HOST
#define TUMBLEROO_CONTENT_HOST "tumbleroo.invalid"
#endif

// Gathers fixed strings and small state enums that are reached through the class name alone, since
// every constant is static and no object or set-up call is needed. The strings cover results and
// scores, keys and panels, the content address, song unlock kinds and analytics events. The
// address is joined from adjacent literals at compile time, so a host given by the build must
// itself be a quoted literal, without scheme or slashes. Identifier and text do not always match,
// so renaming an identifier leaves the string as it was, while editing the text changes the name
// that is looked up or sent.
class Data {
public:
    // The numbers are written out, so a new state can be placed anywhere without shifting the
    // others. A scoped enum does not turn into an int by itself; that takes a cast.
    enum class StateGame { Win = 0, Lose = 1, Continue = 2, Pause = 3, Playing = 4, Stop = 5, FirstPlay = 6 };
    enum class TypeDoor { Idle = 0, Rotate = 1 };
    enum class StateGiftSong { Lock = 0, Unlock = 1, OpenGift = 2, OpenedGift = 3 };

    // Results and scores.
    static constexpr const char* Star1 = "StarResult 1";
    static constexpr const char* Star2 = "StarResult 2";
    static constexpr const char* Star3 = "StarResult 3";
    static constexpr const char* GlowDoor = "Glow_Fx";
    static constexpr const char* NormalScore = "NormalScore";
    static constexpr const char* BestScore = "BestScore";

    // Keys and panels.
    static constexpr const char* KeyRate = "RateStar";
    static constexpr const char* PanelShop = "PanelShop";
    static constexpr const char* PanelSetting = "PanelSetting";
    static constexpr const char* PanelRate = "PanelRate";
    static constexpr const char* PanelReward = "PanelReward";
    static constexpr const char* PanelExitGame = "PanelExitGame";
    static constexpr const char* KeyTimeOut = "KeyTimeOut";
    static constexpr const char* FirstLogin = "FirstLogin";
    static constexpr const char* Quanlity = "Quanlity";

    // Content address and unlock kinds (a song's baseSong::typeUnlock is one of these or "").
    static constexpr const char* Link = "https://" TUMBLEROO_CONTENT_HOST "/content/";
    // A song with this kind or the next starts locked: record_of in database.cpp sets unlock only
    // when typeUnlock is empty.
    static constexpr const char* LockByads = "ads";
    static constexpr const char* LockByGem = "diamond";

    // Analytics event names.
    static constexpr const char* song_start = "song_start";
    static constexpr const char* song_end = "song_end";
    static constexpr const char* song_result = "song_result";
    static constexpr const char* song_fail = "song_fail";
    static constexpr const char* tutorial_end = "tutorial_end";
    static constexpr const char* tutorial_start = "tutorial_start";
    static constexpr const char* tutorial_result = "tutorial_result";
    static constexpr const char* button_click = "button_click";
    static constexpr const char* share = "share";
    static constexpr const char* item_buy = "item_buy";
    static constexpr const char* currency_income = "currency_income";
    static constexpr const char* item_usage = "item_usage";
    static constexpr const char* iap_success = "iap_success";
    static constexpr const char* status_change = "status_change";
    static constexpr const char* level_up = "level_up";
    static constexpr const char* song_Replay = "song_replay";
    static constexpr const char* song_suggest = "song_suggest";
    static constexpr const char* song_impression = "song_impression";
    static constexpr const char* song_revive = "song_revive";
    static constexpr const char* kiv_logo = "kiv_logo";
    static constexpr const char* open_game = "open_game";
    static constexpr const char* headphone_suggestion = "headphone_suggestion";
    static constexpr const char* ingame_screen = "ingame_screen";
    static constexpr const char* tutorial_fail = "tutorial_fail";
    static constexpr const char* tutorial_revive = "tutorial_revive";
    static constexpr const char* tutorial_replay = "tutorial_replay";
    // The text puts the words the other way round from the identifier; what counts for an event is
    // the text.
    static constexpr const char* Gift_Song = "song_gift";
};
