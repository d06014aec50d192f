# Stop at 9 against the computer: the computer joins by the code, the party counts down 3 s, the
# player stops far too early (3 s) so the computer wins; a replay the computer accepts; then the
# player leaves through the match's Menu button.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
click OnlineButton
expect-active MultiplayerManiMenu 30
click PlayVsComputerButton
expect-active GenerateCodePanel 15
expect-text CountDownParty "^Starting in \n3$" 20
expect-active Game_play_screen 10
expect-text Player_1_NameText ^Ann$
expect-text Player_2_NameText ^Computer$
expect-hidden CountDownTimerObject 10
wait 3
click StopButton
expect-active ResultsPanel 30
expect-active YoulosePanel
expect-text ResultsText "^Ann Time Is : .*\nComputer Time Is : "
screenshot stop_at_9_vs_computer.png
click ReplayButton
expect-active CountDownTimerObject 15
expect-hidden ResultsPanel 0
expect-text Player_2_NameText ^Computer$
expect-hidden CountDownTimerObject 10
click MatchMenuButton
expect-active MultiplayerManiMenu 10
quit
