#pragma once
// Drives a device's UI the way a person would in tests: buttons by object name, typing into fields,
// reading texts and panels.
#include <string>

namespace qb::platform {
class Device;
class GameObject;
}  // namespace qb::platform

namespace qb::testing {

class Harness;

// The active object of that name in the device's scene, else any object of that name, else null.
platform::GameObject* find(platform::Device& d, const std::string& name);
// Clicks the button; false if it is missing, hidden or not interactable.
bool click(platform::Device& d, const std::string& name);
// Replaces the text of the input field; false if missing or hidden.
bool type(platform::Device& d, const std::string& name, const std::string& text);
// The text of a Text (or InputField) of that name; "<missing>" when there is none.
std::string text(platform::Device& d, const std::string& name);
// Whether the object of that name is active in the hierarchy.
bool active(platform::Device& d, const std::string& name);

// Goes online on both devices through the menus and makes a party: the master creates it, the
// friend types its code. Returns the code, or "" if a step did not happen in time. Both devices
// must have their game scene loaded and a stored nickname.
std::string make_party(Harness& h);

// The player (device `index`, with a computer added) goes online and presses "Play vs computer";
// true once the computer is in the party. The scene must be loaded and a nickname stored.
bool play_vs_computer(Harness& h, int index = 0);

}  // namespace qb::testing
