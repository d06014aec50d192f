# Balloon pop against the computer: the computer joins by the code and pops balloons for 30 s
# while the player taps none, so the computer wins; a replay the computer accepts; the second
# match is played out and the player leaves from its result.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
click OnlineButton
expect-active MultiplayerManiMenu 15
click PlayVsComputerButton
expect-active GenerateCodePanel 15
expect-text CountDownParty "^Starting in \n3$" 20
expect-active Game_play_screen 10
expect-text Player_2NameLabel ^Computer$
expect-text time_txt ^29$ 10
expect-text time_txt ^0$ 40
expect-active level_fail_dialogue 10
expect-text user_score_txt ^0$ 0
expect-text opponent_socre_txt ^[1-9][0-9]*$ 0
screenshot balloon_pop_vs_computer.png
click RestartGameButton_Lose
expect-active CountDownTimerObject 15
expect-text user_score_txt ^0$ 0
expect-text time_txt ^29$ 10
expect-active level_fail_dialogue 45
click level_fail_dialogueMenuButton
expect-active main_menu_screen 10
quit
