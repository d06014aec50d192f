# Tower against the computer: the computer joins by the code, the party counts down 3 s, the
# player answers nothing, so the computer climbs to the top and wins; a replay the computer
# accepts; then the player leaves through the match's Menu button.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
click OnlineButton
expect-active MultiplayerManiMenu 15
click PlayVsComputerButton
expect-active GenerateCodePanel 15
expect-active OptionsButtonsPanel 20
expect-text Player_1_NameText ^Ann$
expect-text Player_2_NameText ^Computer$
expect-hidden CountDownTimerObject 10
screenshot tower_vs_computer_match.png
expect-active ResultsPanel 60
expect-active YoulosePanel
expect-text ResultsText "^Computer wins!\nAnn  0\nComputer  "
screenshot tower_vs_computer_result.png
click ReplayButton
expect-active CountDownTimerObject 15
expect-hidden ResultsPanel 0
expect-text Player_1_TimeText ^0$
click MatchMenuButton
expect-active OnlineButton 15
quit
