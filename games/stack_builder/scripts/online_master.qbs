# Stack builder online, the party creator: one drop that cuts, then a miss (1 block); loses to the
# friend's 2 once both have missed; accepts the friend's replay and leaves mid-match.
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
expect-hidden CountDownTimerObject 10
wait 0.3
press space
wait 0.85
press space
expect-active ResultsPanel 45
expect-active YoulosePanel
expect-text ResultsText "^Ann Score is 1\nBob Score is 2$"
screenshot stack_online_master.png
expect-active ReplayRequestRecieved 30
click AcceptButton
expect-hidden ResultsPanel 10
expect-hidden CountDownTimerObject 10
click MatchMenuButton
expect-active main_menu_screen 15
quit
