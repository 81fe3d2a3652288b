// The menu controller: genre lists and favourites, the tab bar, the current song and its music, the diamond and
// star totals, the message panel, the stamina counter, the rewards and the start of a game.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/platform/rewarded_ads.h"

namespace engine {
class SceneObject;
class AudioPlayer;
class Button;
class Image;
class Sprite;
class Text;
class ScrollList;
}  // namespace engine

class thanhSong;

// Sits on the menu's screen root, a child of the root object ZedurorGame, which survives scene loads: the
// scene fields below all point into that tree and live as long as this component. Hiding the screen root
// (the loading screen does) disables the menu; showing it again (the results' back button) runs on_enable.
class ControllMenu : public engine::ComponentOf<ControllMenu> {
public:
    // The menu controller; null until one is created and after it is destroyed.
    static inline engine::Handle<ControllMenu> Instance;

    static constexpr const char* k_rewarded_placement = "rewardedVideo";
    static constexpr int k_stamina_period = 300;  // seconds per stamina point

    thanhSong* thanhSongTemplate = nullptr;
    engine::SceneObject* BG = nullptr;
    engine::Component* policy = nullptr;
    engine::SceneObject* contentFavorite = nullptr;
    engine::SceneObject* contentUS = nullptr;
    engine::SceneObject* contentKPOP = nullptr;
    engine::SceneObject* contentEDM = nullptr;
    engine::SceneObject* contentVPOP = nullptr;
    engine::SceneObject* contentMySongs = nullptr;  // the player's imported songs
    engine::SceneObject* MenuBt = nullptr;
    engine::SceneObject* PosMenu = nullptr;
    engine::SceneObject* PosDefault = nullptr;
    engine::Image* cd = nullptr;
    engine::Text* txtLastSong = nullptr;
    engine::Text* txtDiamond = nullptr;
    engine::Text* txtStamina = nullptr;
    engine::Text* txtTimeStamina = nullptr;
    engine::Text* txtAllStar = nullptr;
    engine::SceneObject* ObjFavorite = nullptr;
    engine::SceneObject* ObjUSSongs = nullptr;
    engine::SceneObject* ObjKPOPSongs = nullptr;
    engine::SceneObject* ObjEDMSongs = nullptr;
    engine::SceneObject* ObjVPOPSongs = nullptr;
    engine::SceneObject* ObjMySongs = nullptr;
    engine::SceneObject* Staminatab = nullptr;
    engine::AudioPlayer* audioBG = nullptr;
    engine::SceneObject* lineFavorite = nullptr;
    engine::SceneObject* lineUSSongs = nullptr;
    engine::SceneObject* lineKPOPSongs = nullptr;
    engine::SceneObject* lineEDMSongs = nullptr;
    engine::SceneObject* lineVPOPSongs = nullptr;
    engine::SceneObject* lineMySongs = nullptr;
    engine::SceneObject* groundmenu = nullptr;
    int lastMusic = 0;
    int lastsong = 0;
    int countSong = 0;
    engine::SceneObject* panelOutOF = nullptr;
    engine::Text* txtoutof = nullptr;
    engine::SceneObject* panelRemove = nullptr;  // "Remove <title> from your songs?" with REMOVE and KEEP
    engine::Text* txtRemove = nullptr;
    engine::SceneObject* ZedurorGame = nullptr;
    engine::SceneObject* LoadingGame = nullptr;
    engine::SceneObject* BgMainMenu = nullptr;

private:
    std::vector<float> _queDataSong;

public:
    const std::vector<float>& QueDataSong() const { return _queDataSong; }
    void QueDataSong(std::vector<float> value) { _queDataSong = std::move(value); }

    engine::Button* Playsong = nullptr;
    bool IsTutorial = false;
    float WidthSizeDefault = 0.0f;
    engine::SceneObject* CD = nullptr;
    std::array<std::shared_ptr<engine::Sprite>, 2> sprLike{};
    std::vector<float> nodes;
    engine::SceneObject* pn_noINternet = nullptr;
    engine::SceneObject* Pn_comingsoon = nullptr;
    bool RunTime = false;
    int timecurrent = k_stamina_period;

    // The menu's own scroll view (the lists, the current song and the tab bar scroll together); its moves
    // keep the tab bar pinned (ScrollViewUpdate).
    engine::ScrollList* menuScroll = nullptr;

    // Lifecycle.
    void on_create() override;
    void on_enable() override;
    void on_destroy() override;

    // Lists and tabs.
    void loadLastSong(bool IsPlay);
    void SetSongplay(int index, bool Isplay);
    // The loading screen could not load song `failed`: the menu's song is again the one it had before
    // (the first song when that was the failed one too), and its music plays.
    void song_failed_to_load(int failed);
    void clickPlay();
    void clickUSSongs();
    void clickKPOPSongs();
    void clickEDMSongs();
    void clickVPOPSongs();
    void clickMySongs();
    // Adds the row of a song imported while the menu runs (a file dropped on the window).
    void add_my_song_row(int index);
    // Asks whether the player's song `index` is to be removed; REMOVE calls confirm_remove().
    void ask_remove(int index);
    // Removes the song asked about: its files and its list entry, its rows and its place in the book (its
    // progress stays in the store). Not while an import runs: the player is told to wait.
    void confirm_remove();
    void clickFavorite();
    void Set_FalseScrollView();
    void ScrollViewUpdate();
    void showPanel(engine::SceneObject* panel);
    void changeTextDiamond();
    void OnChangedMenu(engine::ScrollList* RECT);
    void SetWidthScroll(int Count);

    // Music preview, timers, rewards and small handlers.
    void swapMusic(int index);
    engine::Routine ReadTextFile(std::string name);
    void Cd_animBeat();
    void TimeoutGame();
    void TimeInGame();
    void CounterTimeStamina();
    void runtime();
    void ADS_dimond();
    void HandleShowResult(engine::RewardedResult result);
    void clickReward();
    void HandlediamondComplete();
    void HandlediamondFail();
    void clickRank();
    void QuitGame();
    void EnterUi(engine::SceneObject* tranf);
    void ExitUi(engine::SceneObject* tranf);
    std::shared_ptr<engine::Sprite> Getlikesp(bool Active) const;
    void BTN_SHop();
    void BTn_backShop();
    void BTn_backInternet();

    // Plays the rewarded video for `owner` (a row, a shop item, the menu) and hands on_result the outcome, unless
    // the owner is gone by then; with no video ready the no-internet panel shows instead.
    static void watch_video(engine::Component& owner, std::function<void(engine::RewardedResult)> on_result);
    // The disc picture of a song, kept for the menu's life: each disc is decoded and handed to the screen once
    // per app run, not again each time the current song moves to it. Null for a song not in the catalogue.
    std::shared_ptr<engine::Sprite> disc_picture(int index);
    // Shows the message panel with `message` (every screen reports to the player this way).
    void show_message(const std::string& message);
    // The stamina label for a number of seconds left ("04 : 59").
    static std::string stamina_text(int seconds);

private:
    void choose_genre(engine::SceneObject* view, engine::SceneObject* line, engine::SceneObject* content);
    void build_rows();
    void refresh_rows(engine::SceneObject* content);
    thanhSong* add_row(engine::SceneObject* content, int index);
    // The list views and their tab markers in the order the tabs stand.
    std::array<engine::SceneObject*, 6> views() const;

    std::vector<std::shared_ptr<engine::Sprite>> m_discs;  // by song index
    bool m_rows_built = false;
    int m_remove_song = -1;  // the song the remove panel asks about
};
