// GameSetting: the tuning numbers of the shooting game, loaded once from the asset
// "GameSetting" (assets/GameSetting.json). A field the asset leaves out keeps its default;
// lists and counts that the readers index directly are padded to safe values, with a log line.
//   float slow = GameSetting::Instance()->BulletTimeScale;
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"

class GameSetting {
public:
    struct FocoEnergiaInfo {
        int HitBoss = 2;
        int HitObstacle = 2;
    };
    struct BountyModeInfo {
        int MaxScore = 10;
        int TargetbCount = 10;
        int TargetProb = 40;
        int BossProb = 60;
        int GoldProb = 80;
        int PitfallProb = 80;
        engine::Vector2 TargetSpeed{3, 6};
    };
    struct BountyModeLevelInfo {
        std::vector<BountyModeInfo> BountyModeInfos;
        engine::Vector2 pigCount{5, 8};
        int AllScore = 60;
    };
    enum class TargetKind { Target, GoldTarget, Boss };

    static constexpr int kGrades = 3;      // charge grades 0, 1, 2
    static constexpr int kSceneries = 6;   // 0-3 campaign, 4 Bounty, 5 Hell
    static constexpr int kMinMapCount = 2;

    bool IsOpenParkingDefault = false;
    bool IsEdit = false;
    std::array<std::string, 5> lis_Level;
    int MaxLevelAscending = 50;
    float CameraMoveSpeed = 60;
    engine::Vector3 CameraPos_Start{0, 3.25f, -6};
    engine::Vector3 WeaponPos_Start{0, 1, 0};
    float BulletTimeScale = 0.3f;
    float SpeedTimeScale = 1.5f;
    float Speed = 3;
    float One_Ring = 0.3f;
    float Two_Ring = 0.8f;
    float Three_Ring = 1.3f;
    float Four_Ring = 1.3f;
    float CamareMaxAngle = 10;
    float CamareSmoothFactor = 3;
    int CamareMaxfieldOfView = 40;
    int CamareToMaxTime = 3;
    std::vector<FocoEnergiaInfo> FocoEnergiaInfos;
    int Boss_Gold_One_Ring = 3, Boss_Gold_Two_Ring = 2, Boss_Gold_Three_Ring = 1, Boss_Gold_Four_Ring = 0;
    int Gold_Gold_One_Ring = 8, Gold_Gold_Two_Ring = 7, Gold_Gold_Three_Ring = 6, Gold_Gold_Four_Ring = 5;
    int Target_Gold_One_Ring = 2, Target_Gold_Two_Ring = 1, Target_Gold_Three_Ring = 0, Target_Gold_Four_Ring = 0;
    int MapCount = 0;
    int Map_0_Unlock = 0, Map_1_Unlock = 0, Map_2_Unlock = 50, Map_3_Unlock = 100;
    std::vector<engine::Color> FogColor;
    std::vector<engine::Color> LightColor;
    std::vector<engine::Color> BackGroudColor;
    std::vector<BountyModeLevelInfo> BountyModeLevelInfos;
    int MaxTargetbIndex = 10;
    int Boss_Score_One_Ring = 3, Boss_Score_Two_Ring = 2, Boss_Score_Three_Ring = 1, Boss_Score_Four_Ring = 0;
    int Gold_Score_One_Ring = 8, Gold_Score_Two_Ring = 7, Gold_Score_Three_Ring = 6, Gold_Score_Four_Ring = 5;
    int Target_Score_One_Ring = 2, Target_Score_Two_Ring = 1, Target_Score_Three_Ring = 0, Target_Score_Four_Ring = 0;
    engine::Vector2 pigCount{5, 8};
    int pigHp = 10;
    engine::Vector2 pigGold{8, 10};
    engine::Vector2 pigDie{3, 5};
    engine::Color PigModelFogColor{0, 0, 0, 0};
    engine::Color PigModelLightColor{0, 0, 0, 0};
    engine::Color PigModelBackGroudColor{0, 0, 0, 0};
    engine::Vector2 TargetRegion{0.4f, 0.6f};
    int AllPigTime = 60;
    int TryPlayPigModel = 80;
    int TryPlayPigModelInterval = 30;
    int TryPlayPigModelProbability = 20;
    engine::Vector2 HellModelPigGold{8, 10};
    engine::Vector2 HellModelPigDie{3, 5};

    // The shared asset, loaded on first use (defaults, logged, when the asset is missing).
    static GameSetting* Instance();
    // Reads the fields a document gives over the defaults, then makes the result safe to index.
    static std::unique_ptr<GameSetting> FromJson(const nlohmann::json& doc, const std::string& origin);
    // Forgets the loaded asset (tests).
    static void Unload();

    // Ring 1 to 4 of a hit `distance` from a target's centre (lower bounds inclusive).
    int Ring(float distance) const;
    int GoldForRing(TargetKind kind, int ring) const;
    int ScoreForRing(TargetKind kind, int ring) const;
    // Campaign sceneries unlocked at a campaign level, at most MapCount.
    int UnlockedSceneryCount(int campaignLevel) const;
    // The Bounty level for the stored win count, clamped to the last level.
    const BountyModeLevelInfo& BountyLevel(int wins) const;

private:
    void MakeSafe(const std::string& origin);
};
