// A game killed with SIGKILL in the middle of its stored-settings writes: a child process
// plays the game's scene with its settings on disk and makes a burst of the writes play
// makes (coins landing, purchases in the shop, level raises), announcing each one on a
// pipe before and after it; the parent kills it at a random moment and reopens the file.
// What it finds must be the state after the last write that returned, or after the one in
// flight, never anything between: a purchase is all of its writes or none of them.
//
// SS_KILL_ITERATIONS sets the number of kills (default 60; a long run takes 1000).
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "content/game_content.h"
#include "content/scene_loader.h"
#include "engine/frame_driver.h"
#include "engine/runtime.h"
#include "engine/settings_store.h"
#include "level/level_manager.h"
#include "squad/soliders_manager.h"
#include "ui/ui_manager.h"

namespace ss {
namespace {

namespace fs = std::filesystem;

constexpr int kCoin = 250;
constexpr int kOpsPerChild = 100000;  // far more than a child lives to make

struct Progress {
    int level = 0;
    uint32_t moneyBits = 0;  // the float's bits: the stored balance compares exactly
    int upgrade1 = 0;
    int upgrade2 = 0;
    int soliders = 0;

    bool operator==(const Progress&) const = default;
    std::string Text() const {
        std::ostringstream out;
        out << "Level " << level << ", Money " << std::bit_cast<float>(moneyBits)
            << ", UpgradeLevel1 " << upgrade1 << ", UpgradeLevel2 " << upgrade2 << ", SoliderCount "
            << soliders;
        return out.str();
    }
};

// ---- the child: the game with its settings on disk ---------------------------------

class Game {
public:
    explicit Game(const std::string& dataDir) {
        RuntimeOptions runtime;
        runtime.dataDir = dataDir;
        world_ = CreateRuntime(runtime);
        world_->log().SetSink([](LogLevel, std::string_view) {});
        content::RegisterGameTypesAndActions(*world_);
        content::LoadOptions load;
        load.checks = content::GameLoadChecks();
        content::LoadedContent loaded;
        std::string error;
        if (!content::LoadSceneFile(*world_, std::string(SS_SOURCE_DIR) + "/Assets/scene.json",
                                    load, loaded, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::_Exit(3);
        }
        FrameDriver::Tick(*world_, kFrame);  // the first frame seeds every key
        ui_ = UIManager::instance(*world_);
        levels_ = LevelManager::instance(*world_);
        squad_ = SolidersManager::instance(*world_);
        if (ui_ == nullptr || levels_ == nullptr || squad_ == nullptr) std::_Exit(4);
    }

    Progress Now() const {
        return {levels_->level, std::bit_cast<uint32_t>(ui_->Money), ui_->upgradeLevel1(),
                ui_->upgradeLevel2(), squad_->createSoliderCount};
    }

    // The next write of the burst, with the state it must leave.
    struct Step {
        enum class Kind { Coin, BuySolider, BuyKillMoney, NextLevel } kind;
        Progress after;
    };
    Step Choose(std::mt19937& rng) const {
        Progress after = Now();
        const float money = ui_->Money;
        if (money >= static_cast<float>(ui_->upgradeNeedMoneyCount1) && rng() % 2 == 0) {
            after.moneyBits =
                std::bit_cast<uint32_t>(money + static_cast<float>(-ui_->upgradeNeedMoneyCount1));
            ++after.upgrade1;
            ++after.soliders;
            return {Step::Kind::BuySolider, after};
        }
        if (money >= static_cast<float>(ui_->upgradeNeedMoneyCount2) && rng() % 2 == 0) {
            after.moneyBits =
                std::bit_cast<uint32_t>(money + static_cast<float>(-ui_->upgradeNeedMoneyCount2));
            ++after.upgrade2;
            return {Step::Kind::BuyKillMoney, after};
        }
        if (rng() % 12 == 0) {
            // Outside a win no soldier is gathered, so the reward is 0 and only the level moves.
            ++after.level;
            return {Step::Kind::NextLevel, after};
        }
        after.moneyBits = std::bit_cast<uint32_t>(money + static_cast<float>(kCoin));
        return {Step::Kind::Coin, after};
    }

    void Make(const Step& step) {
        switch (step.kind) {
            case Step::Kind::Coin:
                ui_->UpdateMoney(kCoin);  // what a landing coin does
                break;
            case Step::Kind::BuySolider:
                ui_->UpgradeSolidersCount();
                break;
            case Step::Kind::BuyKillMoney:
                ui_->UpgradeKillMoney();
                break;
            case Step::Kind::NextLevel: {
                const int before = levels_->level;
                ui_->NextLevel();
                for (int frame = 0; frame < 600 && levels_->level == before; ++frame)
                    FrameDriver::Tick(*world_, kFrame);
                break;
            }
        }
    }

private:
    static constexpr float kFrame = 1.0f / 60.0f;
    std::unique_ptr<World> world_;
    UIManager* ui_ = nullptr;
    LevelManager* levels_ = nullptr;
    SolidersManager* squad_ = nullptr;
};

void Announce(int fd, const char* what, const Progress& p) {
    char line[128];
    const int n = std::snprintf(line, sizeof line, "%s %d %u %d %d %d\n", what, p.level,
                                p.moneyBits, p.upgrade1, p.upgrade2, p.soliders);
    // One short write is atomic on a pipe; the parent never sees half a line.
    if (::write(fd, line, static_cast<size_t>(n)) != n) std::_Exit(5);
}

[[noreturn]] void RunBurst(const std::string& dataDir, int fd, uint32_t seed) {
    Game game(dataDir);
    Announce(fd, "done", game.Now());
    std::mt19937 rng(seed);
    for (int op = 0; op < kOpsPerChild; ++op) {
        const Game::Step step = game.Choose(rng);
        Announce(fd, "pending", step.after);
        game.Make(step);
        if (!(game.Now() == step.after)) {
            Announce(fd, "mismatch", game.Now());
            std::_Exit(2);
        }
        Announce(fd, "done", step.after);
    }
    std::_Exit(0);
}

// ---- the parent: kill, reopen, compare ---------------------------------------------

struct Reports {
    std::optional<Progress> done;     // after the last write that returned
    std::optional<Progress> pending;  // after the write in flight, if one was
    std::string trouble;              // the child's complaint, if any
    std::string partial;              // an unfinished line

    void Take(const std::string& text) {
        partial += text;
        size_t end;
        while ((end = partial.find('\n')) != std::string::npos) {
            std::istringstream line(partial.substr(0, end));
            partial.erase(0, end + 1);
            std::string what;
            Progress p;
            line >> what >> p.level >> p.moneyBits >> p.upgrade1 >> p.upgrade2 >> p.soliders;
            if (what == "done") {
                done = p;
                pending.reset();
            } else if (what == "pending") {
                pending = p;
            } else {
                trouble = what + ": " + p.Text();
            }
        }
    }
};

bool Drain(int fd, Reports& reports) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            reports.Take(std::string(buffer, static_cast<size_t>(n)));
            continue;
        }
        return n == 0;  // end of the pipe; -1 with EAGAIN: nothing more for now
    }
}

Progress Reopen(const std::string& path, std::vector<std::string>& errors) {
    Log log;
    log.SetSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) errors.emplace_back(line);
    });
    auto settings = OpenSqliteSettings(path, log);
    return {settings->GetInt(LevelManager::LevelKey, -1),
            std::bit_cast<uint32_t>(settings->GetFloat(UIManager::MoneyString, NAN)),
            settings->GetInt(UIManager::UpgradeString1, -1),
            settings->GetInt(UIManager::UpgradeString2, -1),
            settings->GetInt(SolidersManager::SoliderCountKey, -1)};
}

int Iterations() {
    const char* value = std::getenv("SS_KILL_ITERATIONS");
    const int n = value != nullptr ? std::atoi(value) : 0;
    return n > 0 ? n : 60;
}

TEST(PurchaseDurability, AKilledGameReopensWithEveryReturnedWriteAndNoHalfPurchase) {
    const int iterations = Iterations();
    const fs::path dataDir =
        fs::path(::testing::TempDir()) / ("purchase_durability_" + std::to_string(::getpid()));
    std::mt19937 rng(20261224);
    int purchasesInFlight = 0;
    for (int i = 0; i < iterations; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i));
        fs::remove_all(dataDir);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const uint32_t seed = static_cast<uint32_t>(rng());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            RunBurst(dataDir.string(), fds[1], seed);
        }
        ::close(fds[1]);
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
        Reports reports;

        // The kill lands at a random moment once the game has started writing.
        const auto startLimit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool ended = false;
        while (!reports.done && !ended && std::chrono::steady_clock::now() < startLimit) {
            pollfd p{fds[0], POLLIN, 0};
            ::poll(&p, 1, 50);
            ended = Drain(fds[0], reports);
        }
        const auto killAt =
            std::chrono::steady_clock::now() + std::chrono::microseconds(rng() % 40000);
        while (!ended && std::chrono::steady_clock::now() < killAt) ended = Drain(fds[0], reports);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        Drain(fds[0], reports);
        ::close(fds[0]);

        ASSERT_TRUE(reports.trouble.empty()) << reports.trouble;
        ASSERT_TRUE(reports.done) << "the child never started; status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended on its own; status " << status;
        std::vector<std::string> errors;
        const Progress found = Reopen((dataDir / "settings.db").string(), errors);
        EXPECT_TRUE(errors.empty()) << errors.front();
        if (reports.pending && reports.pending->upgrade1 + reports.pending->upgrade2 !=
                                   reports.done->upgrade1 + reports.done->upgrade2) {
            ++purchasesInFlight;
        }
        const bool asDone = found == *reports.done;
        const bool asPending = reports.pending && found == *reports.pending;
        EXPECT_TRUE(asDone || asPending)
            << "reopened: " << found.Text() << "\nlast returned: " << reports.done->Text()
            << "\nin flight: " << (reports.pending ? reports.pending->Text() : "nothing");
    }
    fs::remove_all(dataDir);
    std::printf("%d kills, %d of them during a purchase\n", iterations, purchasesInFlight);
}

}  // namespace
}  // namespace ss
