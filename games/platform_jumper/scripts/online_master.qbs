# Platform jumper online, the party creator: lets the scene's computer opponent climb for it (its
# jumps through this app's own keys) up to the gold platform, while the friend stays on the floor;
# both show the same result; it accepts the friend's replay and leaves the new match by its Menu.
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
expect-text CountDownText ^[0-4]$ 20
screenshot platform_jumper_online_countdown.png
expect-hidden CountDownTimerObject 10
bot-play ResultsPanel 120
expect-active YouWinPanel
expect-text ResultsText "^Ann wins!\nAnn  platform 8\nBob  platform [0-9]$"
wait 0.2
screenshot platform_jumper_online_master.png
save-text ResultsText master_results.txt
expect-file-text ResultsText friend_results.txt 30
expect-active ReplayRequestRecieved 30
click AcceptButton
expect-active CountDownTimerObject 10
expect-text Player_1_TimeText ^0$ 10
expect-hidden CountDownTimerObject 10
click MatchMenuButton
expect-active Game7Button 15
quit
