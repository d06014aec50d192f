# The party creator in Stop at 9 while the friend leaves the lobby and comes back
# (rejoin_friend.qbs): the creator is player 1 and the friend player 2 on both screens all along.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
click OnlineButton
expect-active MultiplayerManiMenu 15
click CreatePartyButton
expect-active GenerateCodePanel 15
expect-text PartyNametext ^[A-Z0-9]{6}$
save-text PartyNametext party_code.txt
# The friend arrives, then leaves: the countdown stops. Only then is it told to come back.
expect-active CountDownpanel 60
expect-hidden CountDownpanel 30
save-text PartyNametext rejoin_code.txt
# Back again: a full countdown, then the match.
expect-active CountDownpanel 60
expect-active Game_play_screen 40
expect-text Player_1_NameText ^Ann$
expect-text Player_2_NameText ^Bob$
expect-hidden CountDownTimerObject 10
wait 8.9
click StopButton
expect-active ResultsPanel 60
expect-active YouWinPanel
expect-text ResultsText "^Ann Time Is : .*\nBob Time Is : "
save-text ResultsText master_results.txt
quit
