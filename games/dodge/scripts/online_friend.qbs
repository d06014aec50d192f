# Dodge online, the friend: joins with the code, stands still between two drop points, checks that
# its results match the creator's, asks for a replay, and wins when the creator leaves mid-match.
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
hold left 0.2
expect-active ResultsPanel 45
expect-text ResultsText "^Ann  -?[0-9]+\nBob  -?[0-9]+$"
screenshot dodge_online_friend.png
save-text ResultsText friend_results.txt
expect-file-text ResultsText master_results.txt 30
click ReplayButton
expect-active WaotingForReplayResponse 5
expect-active CountDownTimerObject 30
expect-active YouWinPanel 40
expect-text ResultsText "^Your friend left the match.$"
screenshot dodge_online_stayer.png
quit
