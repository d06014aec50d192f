# Get the coins against the computer: the computer joins by the code, the party counts down 3 s,
# the player drops its ball off the edge and the match runs its 30 s to a result; a replay the
# computer accepts; then the player leaves through the match's Menu button.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
click OnlineButton
expect-active MultiplayerManiMenu 15
click PlayVsComputerButton
expect-active GenerateCodePanel 15
expect-active Game_play_screen 20
expect-text Player_1_NameText ^Ann$
expect-text Player_2_NameText ^Computer$
joystick getTgeCoinJoystick 1 0 2.5
expect-active ResultsPanel 45
expect-text ResultsText "^Ann Score is -?[0-9]+\nComputer Score is -?[0-9]+$"
screenshot coins_vs_computer.png
click ReplayButton
expect-hidden ResultsPanel 15
expect-text GameTime ^30$ 15
expect-text Player_2_NameText ^Computer$
click MatchMenuButton
expect-active main_menu_screen 15
quit
