# Platform jumper online, the friend: joins with the code, walks and hops about on the floor while
# the creator climbs, shows the same result as the creator, asks for a replay, and wins when the
# creator leaves the new match.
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
expect-hidden CountDownTimerObject 20
hold left 0.4
press space
wait 2
screenshot platform_jumper_online_friend_play.png
expect-active ResultsPanel 120
expect-active YoulosePanel
wait 0.2
screenshot platform_jumper_online_friend.png
save-text ResultsText friend_results.txt
expect-file-text ResultsText master_results.txt 30
click ReplayButton
expect-active WaotingForReplayResponse 5
expect-active CountDownTimerObject 30
expect-active YouWinPanel 40
expect-text ResultsText "^Your friend left the match.$"
wait 0.2
screenshot platform_jumper_online_stayer.png
quit
