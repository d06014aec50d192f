# Racer online, the party creator: the game's own computer driver races its car (through this app's
# input) until the race ends; both apps show the same counts; it accepts the friend's replay and
# leaves the new race through its Menu button.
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
expect-text GameTimeText ^40$
expect-active Player_1_Name_Display 10
expect-text CountDownText ^GO!$ 20
bot-play ResultsPanel 150
expect-text ResultsText "^Ann  [0-4]\nBob  [0-4]$"
expect-text GameTimeText ^40$
screenshot racer_online_master.png
save-text ResultsText master_results.txt
expect-file-text ResultsText friend_results.txt 30
expect-active ReplayRequestRecieved 30
click AcceptButton
expect-active CountDownTimerObject 10
expect-text Player_1_TimeText ^0$
expect-text Player_2_TimeText ^0$
expect-hidden CountDownTimerObject 10
click MatchMenuButton
expect-active Game8Button 15
quit
