# Score it against the computer: the computer joins by the code and shoots for 30 s while the
# player does not, so the computer wins; a replay the computer accepts; then the player leaves
# through the match's Menu button.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
click OnlineButton
expect-active MultiplayerManiMenu 15
click PlayVsComputerButton
expect-active GenerateCodePanel 15
expect-text CountDownParty "^Starting in \n3$" 20
expect-active Game_play_screen 10
expect-text Player_2_NameText ^Computer$
expect-hidden CountDownTimerObject 10
expect-active ResultsPanel 40
expect-active YoulosePanel
expect-text ResultsText "^Ann  0\nComputer  [1-9][0-9]*$"
screenshot score_it_vs_computer.png
click ReplayButton
expect-active CountDownTimerObject 15
expect-text GameTime ^30$ 0
click MatchMenuButton
expect-active main_menu_screen 10
quit
