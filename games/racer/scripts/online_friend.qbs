# Racer online, the friend: joins with the code, races with the game's own computer driver at its
# stick, checks that its results match the creator's, asks for a replay, and wins when the creator
# leaves the new race.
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
expect-text Player_2_NameText ^Bob$
expect-text CountDownText ^GO!$ 20
wait 4
screenshot racer_online_play.png
bot-play ResultsPanel 150
expect-text ResultsText "^Ann  [0-4]\nBob  [0-4]$"
screenshot racer_online_friend.png
save-text ResultsText friend_results.txt
expect-file-text ResultsText master_results.txt 30
click ReplayButton
expect-active WaotingForReplayResponse 5
expect-active CountDownTimerObject 30
expect-active YouWinPanel 40
expect-text ResultsText "^Your friend left the match.$"
screenshot racer_online_stayer.png
quit
