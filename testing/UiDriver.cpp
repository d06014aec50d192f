/*
 * Looks up scene objects by name and acts on their components, so a test can press, type and read
 * as a person would. The helpers go through find() afresh on each call and keep no pointer between
 * calls. The two flows, make_party and play_vs_computer, chain them: click, run the harness until
 * the expected state shows, and give up at the first step that fails.
 */
#include "testing/UiDriver.h"

#include "party/ComputerOpponent.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "testing/Harness.h"

namespace qb::testing {

platform::GameObject* find(platform::Device& d, const std::string& name) {
  platform::Scene* s = d.scene();
  if (!s) return nullptr;
  // An active object wins over a hidden one of the same name. The fallback can return an inactive
  // object, so a non-null result does not mean it is on screen.
  if (auto* o = s->find_active(name)) return o;
  return s->find(name);
}

bool click(platform::Device& d, const std::string& name) {
  auto* o = find(d, name);
  auto* b = o ? o->get_component<platform::Button>() : nullptr;
  return b && b->click();
}

bool type(platform::Device& d, const std::string& name, const std::string& value) {
  auto* o = find(d, name);
  auto* f = o ? o->get_component<platform::InputField>() : nullptr;
  // find() may return a hidden field, so the hierarchy is checked here before the text changes.
  if (!f || !o->active_in_hierarchy()) return false;
  f->set_text(value);
  return true;
}

std::string text(platform::Device& d, const std::string& name) {
  auto* o = find(d, name);
  if (!o) return "<missing>";
  // Visibility is not checked, so a hidden label is read too.
  if (auto* t = o->get_component<platform::Text>()) return t->text;
  if (auto* f = o->get_component<platform::InputField>()) return f->text();
  return "<missing>";
}

bool active(platform::Device& d, const std::string& name) {
  auto* o = find(d, name);
  return o && o->active_in_hierarchy();
}

std::string make_party(Harness& h) {
  auto& m = h.master();
  auto& f = h.friend_device();
  if (!click(m, "OnlineButton") || !click(f, "OnlineButton")) return "";
  if (!h.run_until([&] { return active(m, "MultiplayerManiMenu") && active(f, "MultiplayerManiMenu"); })) return "";
  if (!click(m, "CreatePartyButton")) return "";
  if (!h.run_until([&] { return active(m, "GenerateCodePanel"); })) return "";
  const std::string code = text(m, "PartyNametext");
  if (!click(f, "JoinPartyButton")) return "";
  // Gives the join click a frame to take effect, because type() refuses a field that is not active
  // yet.
  h.step();
  if (!type(f, "JoiPartcCodeField", code) || !click(f, "JoinButton")) return "";
  // With no party countdown the match may start in the very frame the friend arrives.
  if (!h.run_until([&] { return active(f, "GenerateCodePanel") || active(f, "Game_play_screen"); })) return "";
  return code;
}

}  // namespace qb::testing

namespace qb::testing {

bool play_vs_computer(Harness& h, int index) {
  auto& p = h.device(index);
  // Looked up before any click, so a device without this subsystem fails with its menus untouched.
  auto* computer = p.subsystem<party::ComputerOpponent>();
  if (!computer || !click(p, "OnlineButton")) return false;
  if (!h.run_until([&] { return active(p, "MultiplayerManiMenu"); })) return false;
  if (!click(p, "PlayVsComputerButton")) return false;
  // Waits 1.0 longer than the opponent's own join timeout, so a join just inside that limit still
  // counts.
  return h.run_until([&] { return computer->joined(); }, party::ComputerOpponent::kJoinTimeout + 1.0);
}

}  // namespace qb::testing
