# Monster road online, the friend: joins with the code from the file, plays the match with the
# lane buttons, sees the master's result, asks for a replay and is left alone when the creator
# leaves: the stayer wins.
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
expect-text Player_1_NameText ^Annabel-Longname-Rider$
expect-active SwipeController 10
click MoveLeftButton
press d
expect-active ResultsPanel 60
expect-text ResultsText "^Annabel-Longname-Rider  -?[0-9]+\nBob  -?[0-9]+$"
screenshot monster_road_online_friend.png
click ReplayButton
expect-hidden ResultsPanel 10
expect-active YouWinPanel 60
expect-text ResultsText "^Your friend left the match.$"
screenshot monster_road_online_stayer.png
quit
