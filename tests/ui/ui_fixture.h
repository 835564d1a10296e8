// A world with the UI installed on a 1080 x 1920 screen, and builders for UI elements.
#pragma once

#include "engine/render_install.h"
#include "platform/ui.h"
#include "world_fixture.h"

namespace ss::test {

class UiFixture : public WorldFixture {
protected:
    UiFixture() { InstallRenderAndUi(world, {1080, 1920}); }

    Canvas* MakeCanvas(const char* name, int sortingOrder) {
        auto* canvas = world.CreateObject(name)->AddComponent<Canvas>();
        canvas->sortingOrder(sortingOrder);
        return canvas;
    }
    // An element whose pivot is its centre, at a point of the screen (1 unit = 1 pixel).
    template <class T = Image>
    T* MakeElement(const char* name, Transform& parent, glm::vec2 centre, glm::vec2 size) {
        GameObject* object = world.CreateObject(name, &parent);
        auto* rect = object->AddComponent<RectTransform>();
        rect->anchorMin({0, 0});
        rect->anchorMax({0, 0});
        rect->sizeDelta(size);
        rect->anchoredPosition(centre);
        return object->AddComponent<T>();
    }
    // A full-screen element.
    Image* MakeBackdrop(const char* name, Transform& parent) {
        GameObject* object = world.CreateObject(name, &parent);
        auto* rect = object->AddComponent<RectTransform>();
        rect->anchorMin({0, 0});
        rect->anchorMax({1, 1});
        rect->sizeDelta({0, 0});
        return object->AddComponent<Image>();
    }
    void Tap(glm::vec2 point) { Press(point), Release(point); }
    void Press(glm::vec2 point) {
        world.input().QueuePointerDown(point);
        Step();
    }
    void Release(glm::vec2 point) {
        world.input().QueuePointerUp(point);
        Step();
    }
    std::vector<UiHit> HitsAt(glm::vec2 point) {
        std::vector<UiHit> hits;
        world.Service<UiSystem>().RaycastAll(point, hits);
        return hits;
    }
};

}  // namespace ss::test
