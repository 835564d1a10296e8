// World-space labels (an enemy's health) are drawn farthest first: they blend without
// writing depth, so the nearer label has to come later to show over the farther one,
// however the labels were shown, hidden and shown again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/draw_list.h"
#include "app/scene_gather.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/world_text.h"
#include "world_fixture.h"

namespace ss::app {
namespace {

struct OrderCase {
    const char* name;
    glm::vec3 cameraAt;
    glm::vec3 cameraEuler;
    std::string farToNear;  // the labels' texts, farthest first
};

TEST(WorldTextOrder, LabelsAreDrawnFarthestFirstWhateverOrderTheyCameAndWent) {
    const OrderCase cases[] = {
        {"looking down the track", {0, 2, 0}, {0, 0, 0}, "DCBA"},
        {"looking back along it", {0, 2, 30}, {0, 180, 0}, "ABCD"},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        test::InstallGraphicsAndUi(world);
        GameObject* eye = world.CreateObject("Camera");
        eye->transform().position(c.cameraAt);
        eye->transform().eulerAngles(c.cameraEuler);
        eye->AddComponent<Camera>();
        // Shown nearest first down the track: A at 5 m, B at 10, C at 15, D at 20.
        std::vector<WorldText*> labels;
        for (int i = 0; i < 4; ++i) {
            GameObject* enemy = world.CreateObject("Enemy " + std::to_string(i));
            enemy->transform().position({(i % 2) * 0.3f, 2.0f, 5.0f * static_cast<float>(i + 1)});
            labels.push_back(enemy->AddComponent<WorldText>());
            labels.back()->text(std::string(1, static_cast<char>('A' + i)));
        }
        // A death hides a label from the middle of the list, a restart shows it again.
        labels[1]->gameObject().SetActive(false);
        labels[0]->enabled(false);
        EXPECT_EQ(world.Service<Graphics>().texts().size(), 2u);
        labels[1]->gameObject().SetActive(true);
        labels[0]->enabled(true);

        DrawList list;
        UiGatherer ui;
        GatherScene(world, {1080, 1920}, list, ui, 0.01f);
        std::string drawn;
        for (const DrawWorldText& text : list.worldTexts) drawn += list.Text(text.text);
        EXPECT_EQ(drawn, c.farToNear);
    }
}

}  // namespace
}  // namespace ss::app
