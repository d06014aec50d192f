# Helix jump against the computer: the computer joins by the code, the party counts down 3 s, the
# player leaves its tower alone while the computer drops its ball to the bottom, so the computer
# wins; a replay the computer accepts; then the player leaves through the match's Menu button.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
screenshot helix_jump_main_menu.png
click OnlineButton
expect-active MultiplayerManiMenu 15
screenshot helix_jump_menu.png
click PlayVsComputerButton
expect-active GenerateCodePanel 15
expect-active Game_play_screen 20
expect-text Player_1_NameText ^Ann$
expect-text Player_2_NameText ^Computer$
expect-text CountDownText ^4$ 8
screenshot helix_jump_countdown.png
expect-text CountDownText ^GO!$ 8
expect-hidden CountDownTimerObject 3
expect-active SwipeController
screenshot helix_jump_vs_computer_play.png
expect-active ResultsPanel 120
expect-active YoulosePanel
expect-text GameTimeText ^40$
screenshot helix_jump_vs_computer_result.png
click ReplayButton
expect-hidden ResultsPanel 15
expect-text Player_2_NameText ^Computer$
expect-text CountDownText ^GO!$ 10
expect-hidden CountDownTimerObject 3
click MatchMenuButton
expect-active GameButtons 15
quit
