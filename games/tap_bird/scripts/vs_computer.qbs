# Tap bird against the computer: the computer joins by the code, the party counts down 3 s; the
# player never flaps, so its bird keeps falling while the computer's flies the rings and wins;
# a replay the computer accepts; then the player leaves through the match's Menu button.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
expect-active main_menu_screen
click OnlineButton
expect-active MultiplayerManiMenu 15
screenshot tap_bird_online_menu.png
click PlayVsComputerButton
expect-active GenerateCodePanel 15
expect-active Game_play_screen 20
expect-text Player_1_NameText ^Ann$
expect-text Player_2_NameText ^Computer$
expect-hidden CountDownTimerObject 10
wait 4
screenshot tap_bird_vs_computer_play.png
expect-active YoulosePanel 90
expect-text ResultsText Computer
screenshot tap_bird_vs_computer.png
click ReplayButton
expect-active CountDownTimerObject 15
expect-hidden ResultsPanel 0
expect-text Player_1_ScoreText ^0$
expect-text Player_2_NameText ^Computer$
expect-hidden CountDownTimerObject 10
click MatchMenuButton
expect-active main_menu_screen 15
quit
