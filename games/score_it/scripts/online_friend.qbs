# Score it online, the friend: join with the code from the file, shoot during the countdown, play
# the match out and accept the rematch.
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
expect-text Player_1_NameText ^Ann$ 0
expect-text Player_2_NameText ^Bob$ 0
drag 360 1024 360 800 0.1
expect-hidden CountDownTimerObject 6
expect-active ResultsPanel 45
expect-text ResultsText "^Ann  [0-9]+\nBob  [0-9]+$" 0
screenshot score_it_online_friend_result.png
save-text ResultsText friend_results.txt
expect-active ReplayRequestRecieved 60
click AcceptButton
expect-active CountDownTimerObject 10
expect-text GameTime ^30$ 0
quit
