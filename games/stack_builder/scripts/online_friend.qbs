# Stack builder online, the friend: joins with the code from the file, places two blocks and
# misses; wins 2 to 1; asks for a replay, and is left alone when the creator leaves: its own miss
# still ends its match with a result.
expect-active NicknamePanel
type NickNameText Bob
click SaveNameButton
click OnlineButton
expect-active MultiplayerManiMenu 15
click JoinPartyButton
type-file JoiPartcCodeField party_code.txt 60
click JoinButton
expect-active GenerateCodePanel 15
expect-active Game_play_screen 60
expect-text Player_1_NameText ^Ann$
expect-hidden CountDownTimerObject 10
wait 0.3
press space
wait 0.05
press space
wait 0.85
press space
expect-active ResultsPanel 45
expect-active YouWinPanel
expect-text ResultsText "^Ann Score is 1\nBob Score is 2$"
screenshot stack_online_friend.png
click ReplayButton
expect-hidden ResultsPanel 10
expect-text CountDownText ^4$ 15
expect-hidden CountDownTimerObject 10
wait 1.05
press space
expect-active ResultsPanel 20
expect-text ResultsText "Bob Score is 0$"
screenshot stack_online_stayer.png
quit
