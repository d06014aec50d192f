# Score it online, the party creator: create the party, share its code through a file, shoot during
# the countdown, play the match out and ask for a rematch. Runs beside online_friend.qbs.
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
expect-text CountDownParty "Starting in"
expect-active Game_play_screen 40
expect-text Player_1_NameText ^Ann$ 0
expect-text Player_2_NameText ^Bob$ 0
expect-active CountDownTimerObject 0
drag 360 1024 360 800 0.1
expect-hidden CountDownTimerObject 6
expect-text GameTime ^2[0-9]$ 2
screenshot score_it_online_master.png
expect-active ResultsPanel 40
expect-text ResultsText "^Ann  [0-9]+\nBob  [0-9]+$" 0
screenshot score_it_online_master_result.png
save-text ResultsText master_results.txt
click ReplayButton
expect-active WaotingForReplayResponse 0
expect-active CountDownTimerObject 60
expect-text GameTime ^30$ 0
expect-text Player_1_TimeText ^0$ 0
quit
