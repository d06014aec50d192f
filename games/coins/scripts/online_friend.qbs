# Get the coins online, the friend: joins with the code from the file, rolls its ball off the
# edge once, sees both scores, asks for a replay, and is left alone when the creator leaves: it
# plays on to its own clock and still gets a result.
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
joystick getTgeCoinJoystick 1 0 0.35
expect-text Player_2_TimeText ^-1$ 8
joystick getTgeCoinJoystick -1 0 0.35
expect-active ResultsPanel 45
expect-text ResultsText "^Ann Score is -?[0-9]+\nBob Score is -?[0-9]+$"
screenshot coins_online_friend.png
save-text ResultsText friend_results.txt
expect-file-text ResultsText master_results.txt 30
click ReplayButton
expect-hidden ResultsPanel 10
expect-text GameTime ^30$ 15
expect-active ResultsPanel 45
screenshot coins_online_stayer.png
expect-text ResultsText "Bob Score is -?[0-9]+$"
quit
