# Tower online, the party creator: create the party, share the code through a file, climb the
# tower to the top and win. The fixed seed of the online play tests draws this match's symbols
# (W W W X Z W O Z O Z O O); the friend requests a replay once this side has shown the same
# result, this side accepts and, once the new match has begun on both sides, leaves.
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
expect-active OptionsButtonsPanel 40
expect-text Player_1_NameText ^Ann$
expect-text Player_2_NameText ^Bob$
expect-hidden CountDownTimerObject 10
wait 1.5
press w
wait 0.3
press w
wait 0.3
press w
wait 0.3
press x
wait 0.3
press z
wait 0.3
press w
wait 0.3
expect-text Player_1_TimeText ^6$
screenshot tower_online_master_climb.png
press o
wait 0.3
press z
wait 0.3
press o
wait 0.3
press z
wait 0.3
press o
wait 0.3
press o
expect-active ResultsPanel 10
expect-active YouWinPanel
expect-text ResultsText "^Ann wins!\nAnn  12\nBob  0$" 5
screenshot tower_online_master_result.png
save-text ResultsText master_results.txt
expect-active ReplayRequestRecieved 30
click AcceptButton
expect-active CountDownTimerObject 15
expect-text Player_1_TimeText ^0$
wait 2
click MatchMenuButton
expect-active OnlineButton 15
quit
