# Balloon pop alone against the computer, on a fresh profile. Nobody taps, so the computer wins
# (a tie would lose too); then a restart starts a new 30-second match with fresh scores.
#   quillbox --headless --scene 1 --script games/balloon_pop/scripts/single_player.qbs

expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
expect-hidden NicknamePanel

click PlayButton
expect-active Game_play_screen 0
expect-hidden main_menu_screen 0
expect-hidden CountDownTimerObject 0
expect-hidden Player_1Name 0
expect-text time_txt ^30$ 0
expect-text time_txt ^29$ 2
expect-text opponent_socre_txt ^[1-9] 10

expect-active level_fail_dialogue 35
expect-text time_txt ^0$ 0
expect-text user_score_txt ^0$ 0
expect-hidden level_clear_dialogue 0
expect-active RestartGameButton_Lose 0

click RestartGameButton_Lose
expect-hidden level_fail_dialogue 0
expect-text time_txt ^30$ 0
expect-text opponent_socre_txt ^0$ 0
expect-text time_txt ^29$ 2

quit
