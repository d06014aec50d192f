# Helix jump online, the friend (a 24-character nickname): joins with the code from the file and
# keeps its tower turning steadily, slow enough that each gap stays under the bouncing ball for a
# whole bounce, so the ball drops down the tower and wins; both sides show the same result. It
# asks for a replay, and wins at once when the creator leaves during the new match.
expect-active NicknamePanel
type NickNameText Bartholomew Ringspinners
click SaveNameButton
click OnlineButton
expect-active MultiplayerManiMenu 15
click JoinPartyButton
type-file JoiPartcCodeField party_code.txt 60
click JoinButton
expect-active GenerateCodePanel 15
expect-active Game_play_screen 60
expect-text Player_1_NameText ^Ann$
expect-text CountDownText ^GO!$ 20
expect-hidden CountDownTimerObject 3
screenshot helix_jump_online_friend_play.png
drag 40 1000 680 1000 5.8
drag 40 1000 680 1000 5.8
drag 40 1000 680 1000 5.8
drag 40 1000 680 1000 5.8
drag 40 1000 680 1000 5.8
drag 40 1000 680 1000 5.8
drag 40 1000 680 1000 5.8
drag 40 1000 680 1000 5.8
drag 40 1000 680 1000 5.8
drag 40 1000 680 1000 5.8
drag 40 1000 680 1000 5.8
drag 40 1000 680 1000 5.8
drag 40 1000 680 1000 5.8
drag 40 1000 680 1000 5.8
expect-active ResultsPanel 60
expect-active YouWinPanel
screenshot helix_jump_online_friend.png
save-text ResultsText friend_results.txt
expect-file-text ResultsText master_results.txt 30
click ReplayButton
expect-active WaotingForReplayResponse 5
expect-hidden ResultsPanel 15
expect-text CountDownText ^GO!$ 20
expect-active YouWinPanel 40
expect-text ResultsText "^Your friend left the match.$"
screenshot helix_jump_online_stayer.png
quit
