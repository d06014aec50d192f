# Dodge online, the party creator: stands still between two drop points, so balls strike it; the
# results show the same scores as the friend's; it accepts the friend's replay and leaves the new
# match through its Menu button.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
click OnlineButton
expect-active MultiplayerManiMenu 15
click CreatePartyButton
expect-active GenerateCodePanel 15
expect-text PartyNametext ^[A-Z0-9]{6}$
save-text PartyNametext party_code.txt
expect-active CountDownpanel 60
expect-active Game_play_screen 40
expect-text Player_1_NameText ^Ann$
expect-text Player_2_NameText ^Bob$
expect-active Player_1_Name_Display 10
expect-hidden CountDownTimerObject 10
expect-text GameTimeText ^2[0-9]$ 15
screenshot dodge_online_play.png
expect-active ResultsPanel 45
expect-text ResultsText "^Ann  -?[0-9]+\nBob  -?[0-9]+$"
screenshot dodge_online_master.png
save-text ResultsText master_results.txt
expect-file-text ResultsText friend_results.txt 30
expect-active ReplayRequestRecieved 30
click AcceptButton
expect-active CountDownTimerObject 10
expect-text Player_1_TimeText ^0$
expect-hidden CountDownTimerObject 10
click MatchMenuButton
expect-active Game3Button 15
quit
