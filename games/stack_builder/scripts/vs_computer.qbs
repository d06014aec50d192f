# Stack builder against the computer: the computer joins by the code, the party counts down, the
# player misses at once and the computer stacks until its own miss; a replay the computer
# accepts; then the player leaves through the match's Menu button.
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
expect-hidden CountDownTimerObject 10
wait 1.05
press space
expect-text Player_2_TimeText ^[1-9] 20
screenshot stack_vs_computer_play.png
expect-active ResultsPanel 240
expect-text ResultsText "^Ann Score is 0\nComputer Score is [0-9]+$"
screenshot stack_vs_computer.png
click ReplayButton
expect-hidden ResultsPanel 15
expect-text CountDownText ^4$ 15
expect-text Player_2_NameText ^Computer$
expect-hidden CountDownTimerObject 10
click MatchMenuButton
expect-active main_menu_screen 15
quit
