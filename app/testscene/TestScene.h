#pragma once

namespace qb::platform {
class Scene;
}

namespace qb::app::test_scene {

// A scene with every kind of drawing the app does (panels, texts, buttons, a text field, a toggle,
// a joystick, 2D sprites, 3D cubes and 3D text, the banner), for looking at the front end and for
// scripted play. Its named objects are listed in docs/scenes.md.
void build_scene(platform::Scene& scene);

}  // namespace qb::app::test_scene
