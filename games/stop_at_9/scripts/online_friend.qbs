# Stop at 9 online, the friend: join with the code from the file and stop late, so the creator wins.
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
wait 10.5
click StopButton
expect-active ResultsPanel 60
expect-active YoulosePanel
expect-text ResultsText "Bob Time Is : "
screenshot stop_at_9_online_friend.png
save-text ResultsText friend_results.txt
quit
