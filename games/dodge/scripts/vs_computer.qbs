# Dodge against the computer: the computer joins by the code, the party counts down 3 s, the player
# walks about and the match runs its 30 balls to a result; a replay the computer accepts; then the
# player leaves through the match's Menu button, back to the hub.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
expect-active main_menu_screen
screenshot dodge_menu.png
click OnlineButton
expect-active MultiplayerManiMenu 15
click PlayVsComputerButton
expect-active GenerateCodePanel 15
expect-active Game_play_screen 20
expect-text Player_1_NameText ^Ann$
expect-text Player_2_NameText ^Computer$
expect-hidden CountDownTimerObject 10
hold right 0.4
wait 3
hold left 0.8
screenshot dodge_vs_computer_play.png
expect-active ResultsPanel 45
expect-text ResultsText "^Ann  -?[0-9]+\nComputer  -?[0-9]+$"
screenshot dodge_vs_computer.png
click ReplayButton
expect-active CountDownTimerObject 15
expect-hidden ResultsPanel 0
expect-text Player_1_TimeText ^0$
expect-text Player_2_NameText ^Computer$
expect-hidden CountDownTimerObject 10
click MatchMenuButton
expect-active Game3Button 15
quit
