# Racer against the computer: the computer joins by the code, the party counts down 3 s, the
# player drives over the line for its first lap point and parks by the inside wall while the
# computer races its four; a replay the computer accepts; then the player leaves through the
# match's Menu button, back to the hub.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
expect-active main_menu_screen
screenshot racer_menu.png
click OnlineButton
expect-active MultiplayerManiMenu 15
click PlayVsComputerButton
expect-active GenerateCodePanel 15
expect-active Game_play_screen 20
expect-text Player_1_NameText ^Ann$
expect-text Player_2_NameText ^Computer$
expect-text CountDownText ^3$ 10
screenshot racer_countdown.png
expect-text CountDownText ^GO!$ 10
expect-active SwipeController 5
joystick RacerJoystick 0 1 0.6
joystick RacerJoystick -1 0 0.5
expect-text Player_1_TimeText ^1$ 5
wait 1
screenshot racer_vs_computer_play.png
expect-active YoulosePanel 120
expect-text ResultsText "^Ann  1\nComputer  4$"
screenshot racer_vs_computer.png
click ReplayButton
expect-active CountDownTimerObject 15
expect-hidden ResultsPanel 0
expect-text Player_1_TimeText ^0$
expect-text Player_2_NameText ^Computer$
expect-hidden CountDownTimerObject 10
click MatchMenuButton
expect-active Game8Button 15
quit
