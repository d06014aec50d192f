# Match-3 duel against the computer: the computer joins by the code, the party counts down 3 s,
# the player leaves its board alone while the computer plays, so the computer wins; a replay the
# computer accepts; then the player leaves through the match's Menu button.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
screenshot match3_main_menu.png
click OnlineButton
expect-active MultiplayerManiMenu 15
screenshot match3_menu.png
click PlayVsComputerButton
expect-active GenerateCodePanel 15
expect-active Game_play_screen 20
expect-text Player_1_NameText ^Ann$
expect-text Player_2_NameText ^Computer$
expect-text CountDownText ^GO!$ 8
expect-hidden CountDownTimerObject 3
expect-text GameTimeText ^3[0-9]$ 12
screenshot match3_vs_computer_play.png
expect-active ResultsPanel 45
expect-active YoulosePanel
expect-text ResultsText "^Ann  [0-9]+\nComputer  [1-9][0-9]*$"
screenshot match3_vs_computer_result.png
click ReplayButton
expect-hidden ResultsPanel 15
expect-text GameTimeText ^40$ 15
expect-text Player_2_NameText ^Computer$
expect-hidden CountDownTimerObject 8
click MatchMenuButton
expect-active GameButtons 15
quit
