# Monster road against the computer: the computer joins by the code, the party counts down, the
# player changes lanes and the match runs its 40 s to a result; a replay the computer accepts;
# then the player leaves through the match's Menu button.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
click OnlineButton
expect-active MultiplayerManiMenu 15
click PlayVsComputerButton
expect-active GenerateCodePanel 15
expect-active Game_play_screen 30
expect-text Player_1_NameText ^Ann$
expect-text Player_2_NameText ^Computer$
expect-active SwipeController 10
click MoveLeftButton
hold a 0.1
screenshot monster_road_vs_computer_play.png
expect-active ResultsPanel 60
expect-text ResultsText "^Ann  -?[0-9]+\nComputer  -?[0-9]+$"
screenshot monster_road_vs_computer.png
click ReplayButton
expect-hidden ResultsPanel 15
expect-active SwipeController 15
expect-text Player_2_NameText ^Computer$
click MatchMenuButton
expect-active GameButtons 15
quit
