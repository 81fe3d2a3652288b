// The player's ball: hops timed to the beats, the landing test, pickups, the fall, the finish and steering.
#pragma once

#include <functional>

#include <glm/glm.hpp>

#include "engine/tween/tween.h"
#include "common/singleton.h"

namespace engine {
class SceneObject;
class RefMap;
}  // namespace engine

class Game_Manager;

class Ball_Controll : public Singleton<Ball_Controll> {
public:
    int speed = 0;           // units of z per second of song time, copied from the manager at creation
    int countHop = 0;        // rising: the node flown to; descending and at touchdown: nodes reached
    float scaleHeight = 0.0f;  // hop height per second of hop
    float minHeight = 0.0f;
    float maxHeight = 0.0f;
    float Senstivity = 0.0f;  // steering gain on the finger's world position
    float MaxX = 0.0f;
    float MinX = 0.0f;
    // The steered object (the ball itself in the GamePlay scene); authored, lives as long as the ball.
    engine::SceneObject* Tranf = nullptr;
    float curJump = 0.0f;
    float time2Node = 0.0f;
    float curZ = 0.0f;
    float OffsetR = 0.0f;
    bool isJump = false;
    Game_Manager* manager = nullptr;
    glm::vec3 StartPos{0.0f};

    // What a touchdown on a beat node saw: which node, the song's position at that moment and whether the
    // ball came down on a tile. Reported before the touchdown acts (the next hop, the fall, the finish).
    struct Touchdown {
        int node = 0;
        double song_time = 0.0;
        float beat_time = 0.0f;
        bool grounded = false;
    };
    // For the autoplayer and tests; empty by default.
    std::function<void(const Touchdown&)> touchdown_listener;

    void on_create() override;
    void on_update() override;
    void remap(const engine::RefMap& map) override;

    void First();
    void OnJumpUp();
    void JumpDown();
    bool isGrounded();
    void Effect();
    void BallFall();
    void Jump_FINISH();
    void JumpLoop();
    void Win_Game();

    void VerticalControl();
    void HandleMove(engine::SceneObject* tranf, float value, float _Speed);

private:
    void start_hop(int target, double duration);
    void touch_down();
    glm::vec3 finger_world_point() const;

    engine::TweenRef m_forward;
    glm::vec3 m_finish_point{0.0f};
};
