# Platform jumper against the computer: the computer joins by the code, the party counts down 3 s;
# the player walks and hops on the floor while the computer climbs to the gold platform and wins;
# a replay the computer accepts; then the player leaves through the match's Menu button.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
expect-active main_menu_screen
screenshot platform_jumper_menu.png
click OnlineButton
expect-active MultiplayerManiMenu 15
click PlayVsComputerButton
expect-active GenerateCodePanel 15
expect-active Game_play_screen 20
expect-text Player_1_NameText ^Ann$
expect-text Player_2_NameText ^Computer$
expect-text Player_1_TimeText ^0$ 10
expect-hidden CountDownTimerObject 10
hold right 0.3
press space
wait 1
screenshot platform_jumper_vs_computer_play.png
expect-active ResultsPanel 90
expect-active YoulosePanel
expect-text ResultsText "^Computer wins!\nAnn  platform [0-9]\nComputer  platform 8$"
wait 0.2
screenshot platform_jumper_vs_computer.png
click ReplayButton
expect-active CountDownTimerObject 15
expect-hidden ResultsPanel 0
expect-text Player_2_NameText ^Computer$
expect-hidden CountDownTimerObject 10
click MatchMenuButton
expect-active Game7Button 15
quit
