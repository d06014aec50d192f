/*
 * Pairs each game's scene with a bot type and turns the pair into a plain record that a match
 * simulation can run. The table is built on the first call to matches() and shared from then on.
 * It is const, so callers that want another seed copy the match out of it and change the copy.
 */
#include "bench/match/Matches.h"

#include "games/balloon_pop/BalloonPopBot.h"
#include "games/balloon_pop/Scene.h"
#include "games/coins/BotGetTheCoins.h"
#include "games/coins/Scene.h"
#include "games/dodge/DodgeBot.h"
#include "games/dodge/Scene.h"
#include "games/helix_jump/HelixJumpBot.h"
#include "games/helix_jump/Scene.h"
#include "games/match3/Match3Bot.h"
#include "games/match3/Scene.h"
#include "games/monster_road/BotMonsterRoad.h"
#include "games/monster_road/Scene.h"
#include "games/score_it/Scene.h"
#include "games/score_it/ScoreItBot.h"
#include "games/stack_builder/BotStackBuilder.h"
#include "games/stack_builder/Scene.h"
#include "games/stop_at_9/Scene.h"
#include "games/stop_at_9/StopAt9Bot.h"
#include "platform/engine/Device.h"

namespace qb::bench {

namespace {
// A game's entry: its scene, registered on each device, and the scripted player for its side.
template <class Bot>
MatchEntry entry(std::string name, int scene, void (*register_scene)(platform::SceneRegistry&)) {
  MatchEntry e;
  e.name = std::move(name);
  e.match.scene = scene;
  // The lambda keeps its own copy of the function pointer, so setup stays usable after entry() has
  // returned.
  e.match.setup = [register_scene](platform::Device& d) { register_scene(d.scenes()); };
  // Bot matters only here. The finished MatchEntry has no template parameter, which lets different
  // games sit in one vector.
  e.match.player = testing::scripted_player<Bot>;
  return e;
}
}  // namespace

const std::vector<MatchEntry>& matches() {
  // A local static is built on first use. match_bench.cpp needs that, as it calls matches() from a
  // static initialiser, before main. Names also serve as filter text: "St" picks both "Stop at 9"
  // and "Stack builder".
  static const std::vector<MatchEntry> all = {
      entry<games::stop_at_9::StopAt9Bot>("Stop at 9", games::stop_at_9::kBuildIndex,
                                          games::stop_at_9::register_scene),
      entry<games::score_it::ScoreItBot>("Score it", games::score_it::kBuildIndex,
                                         games::score_it::register_scene),
      entry<games::dodge::DodgeBot>("Dodge", games::dodge::kBuildIndex, games::dodge::register_scene),
      entry<games::coins::BotGetTheCoins>("Get the coins", games::coins::kBuildIndex,
                                          games::coins::register_scene),
      entry<games::balloon_pop::BalloonPopBot>("Balloon pop", games::balloon_pop::kBuildIndex,
                                               games::balloon_pop::register_scene),
      entry<games::match3::Match3Bot>("Match-3 duel", games::match3::kBuildIndex,
                                      games::match3::register_scene),
      entry<games::stack_builder::BotStackBuilder>("Stack builder", games::stack_builder::kBuildIndex,
                                                   games::stack_builder::register_scene),
      entry<games::helix_jump::HelixJumpBot>("Helix jump", games::helix_jump::kBuildIndex,
                                             games::helix_jump::register_scene),
      entry<games::monster_road::BotMonsterRoad>("Monster road", games::monster_road::kBuildIndex,
                                                 games::monster_road::register_scene),
  };
  return all;
}

}  // namespace qb::bench
