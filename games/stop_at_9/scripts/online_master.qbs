# Stop at 9 online, the party creator: create the party, share the code through a file, stop
# close to 9 seconds. Runs beside online_friend.qbs against one relay.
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
expect-text Player_2_NameText ^Bob$
expect-hidden CountDownTimerObject 10
wait 8.9
click StopButton
expect-active ResultsPanel 60
expect-active YouWinPanel
expect-text ResultsText "^Ann Time Is : .*\nBob Time Is : "
screenshot stop_at_9_online_master.png
save-text ResultsText master_results.txt
quit
